#pragma once

#include "integrity/comparison_model.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class QLabel;
class QTableView;

namespace norvale {

class ComparisonTableModel;

// One row of the detail dialog's table.
struct ComparisonDetailRow {
    QString change; // "ADDED", "REMOVED", "MODIFIED", "Possible rename/move", "UNCHANGED"
    QString old_path;
    QString new_path;
    QString old_size;
    QString new_size;

    bool operator==(const ComparisonDetailRow& other) const = default;
};

// Every file of the comparison as a detail row, ordered by change label (code points), then the
// case-folded old and new paths, then the size texts.
std::vector<ComparisonDetailRow> build_comparison_detail_rows(const ManifestComparisonResult& comparison);

// The bold summary above the detail table.
QString comparison_details_summary_text(const ManifestComparisonResult& comparison);

// The full file-change review of one comparison: summary, rename hint and a table of every file.
class ComparisonResultsDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ComparisonResultsDialog)

public:
    // `mode_name` is "Live Folders" or "Saved Versions".
    ComparisonResultsDialog(const QString& mode_name, const ManifestComparisonResult& comparison,
                            QWidget* parent = nullptr);

    QTableView* table() const { return m_table; }
    QLabel* summary_label() const { return m_summary; }

private:
    QLabel* m_summary;
    QTableView* m_table;
    ComparisonTableModel* m_model;
};

} // namespace norvale
