#include "ui/verify/verification_findings_model.h"

#include "ui/verify/verify_page_texts.h"

using namespace Qt::StringLiterals;

namespace norvale {

VerificationFindingsModel::VerificationFindingsModel(QObject* parent)
    : QAbstractTableModel(parent) {}

void VerificationFindingsModel::set_rows(const VerificationRows& rows) {
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(rows.rows.size());
    for (const VerificationRow& row : rows.rows) {
        m_rows.push_back(
            {row.kind_label, row.path, verify_finding_shown_detail(row.kind_label, row.detail), row.detail});
    }
    endResetModel();
}

void VerificationFindingsModel::clear() {
    if (m_rows.empty()) {
        return;
    }
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    endResetModel();
}

int VerificationFindingsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int VerificationFindingsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant VerificationFindingsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const VerificationFindingRow& row = row_at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case StatusColumn:
            return row.status;
        case FileColumn:
            return row.file;
        case DetailsColumn:
            return row.shown_detail;
        default:
            return {};
        }
    case Qt::ToolTipRole:
        switch (index.column()) {
        case StatusColumn:
            return row.status;
        case FileColumn:
            return row.file;
        case DetailsColumn:
            return row.full_detail;
        default:
            return {};
        }
    case Qt::TextAlignmentRole:
        if (index.column() == StatusColumn) {
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        }
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant VerificationFindingsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
    case StatusColumn:
        return u"Status"_s;
    case FileColumn:
        return u"File"_s;
    case DetailsColumn:
        return u"Details"_s;
    default:
        return {};
    }
}

Qt::ItemFlags VerificationFindingsModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace norvale
