#pragma once

#include "workflows/compare_service.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

namespace norvale {

// Read-only rows of text for the comparison tables. Every cell's tool tip is its full text; with
// `colour_change_column` the first column is centred and tinted by its change label.
class ComparisonTableModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ComparisonTableModel)

public:
    ComparisonTableModel(QStringList headers, bool colour_change_column, QObject* parent = nullptr);

    void set_headers(const QStringList& headers);
    void set_rows(std::vector<QStringList> rows);
    void clear();
    const std::vector<QStringList>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_headers;
    bool m_colour_change_column;
    std::vector<QStringList> m_rows;
};

// The page table's rows of a comparison: change, old path, new path, details.
std::vector<QStringList> comparison_table_rows(const ComparisonRows& rows);

// Background and text colour of a change label in the results table; absent for an unknown label.
struct ChangeColours {
    QString background;
    QString text;
};
std::optional<ChangeColours> change_label_colours(const QString& change_label);

} // namespace norvale
