/*
 * Turns a results table into CSV text, passing the headers and every row through readable_csv_cell
 * and csv_line in the given order. The text is then written through the shared CSV export path.
 */
#include "reports/table_rows_csv.h"

#include "reports/csv_writer.h"

namespace norvale {
namespace {

QStringList readable_cells(const QStringList& cells) {
    QStringList readable;
    readable.reserve(cells.size());
    for (const QString& cell : cells) {
        readable.append(readable_csv_cell(cell));
    }
    return readable;
}

} // namespace

QString build_table_rows_csv_text(const QStringList& headers, const std::vector<QStringList>& rows) {
    QString text = csv_line(readable_cells(headers));
    for (const QStringList& row : rows) {
        text += csv_line(readable_cells(row));
    }
    return text;
}

void export_table_rows_csv(const QStringList& headers, const std::vector<QStringList>& rows,
                           const QString& destination, bool overwrite,
                           const std::vector<QString>& protected_folders) {
    // The lambda produces the text only when write_csv_export asks for it. The references it holds
    // point at this call's parameters.
    write_csv_export<TableRowsCsvIOError>(
        Exporter::TableRowsCsv, destination, overwrite, protected_folders,
        [&headers, &rows] { return build_table_rows_csv_text(headers, rows); });
}

} // namespace norvale
