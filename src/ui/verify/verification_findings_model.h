#pragma once

#include "ui/widgets/sortable_rows_model.h"
#include "workflows/verify_service.h"

#include <QString>

#include <vector>

namespace norvale {

// One row of the Verify page's findings table: the full detail is kept for the tool tip and for copying,
// the table shows the shorter text.
struct VerificationFindingRow {
    QString status;
    QString file;
    QString shown_detail;
    QString full_detail;
};

// The findings table's rows, read-only: columns "Status", "File" and "Details". Each cell's tool tip is its
// full text. Holds plain rows so a very long list costs no widgets. Sorts by status rank (missing first,
// as the reports list them), by path, or by the full details with numbers by value.
class VerificationFindingsModel final : public SortableRowsModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VerificationFindingsModel)

public:
    enum Column { StatusColumn = 0, FileColumn = 1, DetailsColumn = 2 };

    explicit VerificationFindingsModel(QObject* parent = nullptr);

    // Takes the rows in the given order.
    void set_rows(const VerificationRows& rows);
    void clear();
    // The row shown at `row`.
    const VerificationFindingRow& row_at(int row) const {
        return m_rows[static_cast<std::size_t>(item_at(row))];
    }

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    int item_count() const override { return static_cast<int>(m_rows.size()); }
    int compare_items(int column, int a, int b) const override;

private:
    std::vector<VerificationFindingRow> m_rows;
};

} // namespace norvale
