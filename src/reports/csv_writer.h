#pragma once

#include "integrity/export_write.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace norvale {

// One field of the CSV dialect: quoted only when it holds a comma, a quotation mark, a line feed
// or a carriage return, with inner quotation marks doubled.
QString csv_field(const QString& value);

// The fields joined by commas, ending in a single line feed.
QString csv_line(const QStringList& fields);

// A cell as every CSV export writes it: bidirectional controls shown as markers
// (show_bidi_controls), then sanitised so that a spreadsheet shows it as text instead of
// evaluating it (sanitize_for_spreadsheet). Names come from outside, so none may become a formula.
QString readable_csv_cell(const QString& value);

// A report row: its cells serialised (not yet sanitised) in column order, a rank that sorts first,
// and the serialised texts that break ties, in the order they count.
struct CsvReportRow {
    int rank = 0;
    QStringList cells;
    QStringList sort_texts;
};

// The header and the rows sorted stably by rank, then by the case-folded sort texts compared by
// code point, every cell written as readable_csv_cell.
QString build_sorted_csv_report(const QStringList& columns, std::vector<CsvReportRow> rows);

// Writes UTF-8 text through the export procedure with the exporter's messages and rethrows a
// refusal or failure as `IOError`. The text is built only after the destination passed the tests.
template <typename IOError, typename BuildText>
void write_csv_export(Exporter exporter, const QString& destination, bool overwrite,
                      std::vector<QString> protected_paths, BuildText build_text) {
    ExportRequest request;
    request.destination = destination;
    request.overwrite = overwrite;
    request.protected_paths = std::move(protected_paths);
    request.variant = export_write_variant(exporter);
    request.messages = export_messages(exporter);
    try {
        write_export(request, [&build_text] { return QString(build_text()).toUtf8(); });
    } catch (const ExportWriteError& error) {
        throw IOError(error.message());
    }
}

inline std::vector<QString> protected_path_list(const std::optional<QString>& root) {
    return root ? std::vector<QString>{*root} : std::vector<QString>{};
}

} // namespace norvale
