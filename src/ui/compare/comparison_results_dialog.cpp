/*
 * Builds the modal details dialog for a finished comparison. build_comparison_detail_rows flattens
 * the five change lists of a ManifestComparisonResult into five-column rows and sorts them; the
 * constructor copies these rows into a ComparisonTableModel. comparison_details_summary_text
 * builds the bold heading text. The change and size columns size to their contents, and the two
 * path columns start at 280 and can be resized. Sorting is on but has no initial indicator, so
 * rows show in built order until a header is clicked.
 */
#include "ui/compare/comparison_results_dialog.h"

#include "support/text.h"
#include "support/text_sort.h"
#include "ui/compare/comparison_table_model.h"
#include "ui/shell/screen_fit.h"
#include "workflows/help_topics.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// Added only to the new size of a modified file whose fingerprints differ, so the cell can read
// "2048 (File contents changed ...)".
const QString CONTENTS_CHANGED_NOTE = u" (File contents changed (digital fingerprints differ).)"_s;

} // namespace

std::vector<ComparisonDetailRow> build_comparison_detail_rows(const ManifestComparisonResult& comparison) {
    std::vector<ComparisonDetailRow> rows;
    // One row per entry across all five lists.
    rows.reserve(comparison.added_files.size() + comparison.removed_files.size() +
                 comparison.modified_files.size() + comparison.likely_renamed_files.size() +
                 comparison.unchanged_files.size());
    // Added rows fill only the new path and new size; removed rows, below, fill only the old ones.
    for (const ComparedFile& file : comparison.added_files) {
        rows.push_back(
            {u"ADDED"_s, QString(), file.relative_path, QString(), QString::number(file.size_bytes)});
    }
    for (const ComparedFile& file : comparison.removed_files) {
        rows.push_back(
            {u"REMOVED"_s, file.relative_path, QString(), QString::number(file.size_bytes), QString()});
    }
    for (const ModifiedComparisonFile& file : comparison.modified_files) {
        QString new_size = QString::number(file.new_size_bytes);
        // A modified entry whose fingerprints are equal shows its new size as a plain number.
        if (file.old_sha256 != file.new_sha256) {
            new_size += CONTENTS_CHANGED_NOTE;
        }
        rows.push_back({u"MODIFIED"_s, file.relative_path, file.relative_path,
                        QString::number(file.old_size_bytes), new_size});
    }
    for (const LikelyRenamedFile& file : comparison.likely_renamed_files) {
        const QString size = QString::number(file.size_bytes);
        // A rename/move row shows the same size in both size columns.
        rows.push_back(
            {u"Possible rename/move"_s, file.old_relative_path, file.new_relative_path, size, size});
    }
    for (const ComparedFile& file : comparison.unchanged_files) {
        const QString size = QString::number(file.size_bytes);
        rows.push_back({u"UNCHANGED"_s, file.relative_path, file.relative_path, size, size});
    }

    // Rows are ordered by the change label first, then by case-folded old and new paths, then by
    // the size texts. The sort is stable, so rows with equal keys keep the order they were pushed
    // in.
    stable_sort_by_text_keys(rows, [](const ComparisonDetailRow& row) {
        return QStringList{row.change, fold_case(row.old_path), fold_case(row.new_path), row.old_size,
                           row.new_size};
    });
    return rows;
}

QString comparison_details_summary_text(const ManifestComparisonResult& comparison) {
    // The empty string gives a blank line between the package lines and the counts.
    const QStringList lines{
        u"Status: "_s + to_string(comparison.status),
        u"Old package: %1 (%2 files)"_s.arg(comparison.old_package_name).arg(comparison.old_total_files),
        u"New package: %1 (%2 files)"_s.arg(comparison.new_package_name).arg(comparison.new_total_files),
        QString(),
        u"Added: %1"_s.arg(comparison.added_files.size()),
        u"Removed: %1"_s.arg(comparison.removed_files.size()),
        u"Modified: %1"_s.arg(comparison.modified_files.size()),
        u"Possible rename/move candidates: %1"_s.arg(comparison.likely_renamed_files.size()),
        u"Unchanged: %1"_s.arg(comparison.unchanged_files.size()),
    };
    return lines.join(u'\n');
}

ComparisonResultsDialog::ComparisonResultsDialog(const QString& mode_name,
                                                 const ManifestComparisonResult& comparison, QWidget* parent)
    : QDialog(parent)
    , m_summary(new QLabel(this))
    , m_table(new QTableView(this))
    , m_model(new ComparisonTableModel(
          {u"Change"_s, u"Old Path"_s, u"New Path"_s, u"Old Size"_s, u"New Size"_s}, false, this)) {
    setObjectName(u"comparisonResultsDialog"_s);
    setWindowTitle(mode_name + u" - Comparison Details"_s);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);

    m_summary->setObjectName(u"comparisonDetailsSummary"_s);
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setText(comparison_details_summary_text(comparison));
    QFont bold = m_summary->font();
    bold.setBold(true);
    m_summary->setFont(bold);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_summary);

    // The help topic's text, followed by a disclaimer that a match is not proof of a rename.
    auto* hint = new QLabel(get_help_topic(u"compare.likely_renamed"_s).what_is_it +
                                u" This is not proof of a rename or move event."_s,
                            this);
    hint->setObjectName(u"comparisonDetailsHint"_s);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    std::vector<QStringList> rows;
    const std::vector<ComparisonDetailRow> details = build_comparison_detail_rows(comparison);
    rows.reserve(details.size());
    // Copied in the header's column order: change, old path, new path, old size, new size.
    for (const ComparisonDetailRow& row : details) {
        rows.push_back({row.change, row.old_path, row.new_path, row.old_size, row.new_size});
    }
    m_model->set_rows(std::move(rows));

    m_table->setObjectName(u"comparisonDetailsTable"_s);
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->verticalHeader()->setVisible(false);
    // A fixed 30-pixel row height means no row has to be measured.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(30);
    m_table->setMinimumHeight(160);
    QHeaderView* header = m_table->horizontalHeader();
    // Sized from the header and the first rows only, so a large comparison opens at once.
    header->setResizeContentsPrecision(200);
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::Interactive);
    header->setSectionResizeMode(2, QHeaderView::Interactive);
    header->resizeSection(1, 280);
    header->resizeSection(2, 280);
    header->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(4, QHeaderView::ResizeToContents);
    // A click on a header sorts (sizes by value); the rows open in the order above.
    header->setSortIndicatorClearable(true);
    // With a clearable indicator, -1 means no column is sorted at start, so the build order
    // stands.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    m_table->setSortingEnabled(true);
    layout->addWidget(m_table, 1);

    auto* close = new QPushButton(u"Close"_s, this);
    close->setObjectName(u"comparisonDetailsCloseButton"_s);
    // The dialog's only button; it accepts and closes.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);

    fit_to_available_screen(this, 1080, 700, 520, 460);
}

} // namespace norvale
