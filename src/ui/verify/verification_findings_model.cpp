/*
 * Holds the Verify page's findings as plain rows and serves them to a Qt table view, leaving the
 * sorting to the SortableRowsModel base. set_rows and clear replace the whole list inside a model
 * reset. Views reach stored rows through row_at, which maps a view row through item_at, while
 * compare_items is handed indices into m_rows. Status sorts by its place in STATUS_RANKS, File as
 * a path, and Details by the full text.
 */
#include "ui/verify/verification_findings_model.h"

#include "ui/verify/verify_page_texts.h"

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// The order the reports list the statuses in; an exact match says the least.
const QStringList STATUS_RANKS = {u"Missing"_s,    u"Unexpected"_s,          u"Modified"_s,
                                  u"Scan Issue"_s, u"Not in Saved Record"_s, u"Not Examined"_s,
                                  u"Exact Match"_s};

} // namespace

VerificationFindingsModel::VerificationFindingsModel(QObject* parent)
    : SortableRowsModel(parent) {}

// Each row keeps its full detail and a shorter shown detail derived from its kind label.
// order_items runs before endResetModel, so the order views read after the reset is built for the
// new rows.
void VerificationFindingsModel::set_rows(const VerificationRows& rows) {
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(rows.rows.size());
    for (const VerificationRow& row : rows.rows) {
        m_rows.push_back(
            {row.kind_label, row.path, verify_finding_shown_detail(row.kind_label, row.detail), row.detail});
    }
    order_items();
    endResetModel();
}

void VerificationFindingsModel::clear() {
    // An empty model skips the reset, so the findings table's modelReset handler does no work.
    // shrink_to_fit gives back the memory of a long list.
    if (m_rows.empty()) {
        return;
    }
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    order_items();
    endResetModel();
}

// a and b index m_rows directly. Details compare the full text the tool tip shows, not the shorter
// display text. An unknown column compares equal.
int VerificationFindingsModel::compare_items(int column, int a, int b) const {
    const VerificationFindingRow& left = m_rows[static_cast<std::size_t>(a)];
    const VerificationFindingRow& right = m_rows[static_cast<std::size_t>(b)];
    switch (column) {
    case StatusColumn:
        return compare_cells(ColumnOrder::Rank, STATUS_RANKS, left.status, right.status);
    case FileColumn:
        return compare_cells(ColumnOrder::Path, {}, left.file, right.file);
    case DetailsColumn:
        return compare_natural_text(left.full_detail, right.full_detail);
    default:
        return 0;
    }
}

int VerificationFindingsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant VerificationFindingsModel::data(const QModelIndex& index, int role) const {
    // Rejects indexes from a larger earlier list, since row_at does not check bounds.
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
    // No ItemIsEditable flag, so cells stay read-only.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace norvale
