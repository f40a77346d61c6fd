/*
 * Builds the CSV text of the reports. csv_field quotes one value and csv_line joins a row.
 * readable_csv_cell makes a cell displayable and inert. build_sorted_csv_report orders the rows by
 * rank and by folded tie-break texts, then writes the header and every row through the other three
 * functions.
 */
#include "reports/csv_writer.h"

#include "reports/csv_safety.h"
#include "support/text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace norvale {

QString csv_field(const QString& value) {
    const bool needs_quotes =
        value.contains(u',') || value.contains(u'"') || value.contains(u'\n') || value.contains(u'\r');
    if (!needs_quotes) {
        return value;
    }
    QString escaped = value;
    // For example, a"b becomes "a""b" inside outer quotes. Values with no comma, quote, CR or LF
    // go out bare, even with leading spaces.
    escaped.replace(u'"', u"\"\""_s);
    return u'"' + escaped + u'"';
}

QString csv_line(const QStringList& fields) {
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            line += u',';
        }
        line += csv_field(fields.at(i));
    }
    // The header and every row end in LF, so a report always ends with a line feed.
    line += u'\n';
    return line;
}

QString readable_csv_cell(const QString& value) {
    return sanitize_for_spreadsheet(show_bidi_controls(value));
}

QString build_sorted_csv_report(const QStringList& columns, std::vector<CsvReportRow> rows) {
    // Fold every sort text once, not once per comparison.
    struct Keyed {
        int rank;
        QStringList folded;
        // The index keeps the row's original position, so the rows are never moved and their cells
        // are read back after sorting.
        std::size_t index;
    };
    std::vector<Keyed> keys;
    keys.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QStringList folded;
        folded.reserve(rows[i].sort_texts.size());
        for (const QString& text : rows[i].sort_texts) {
            folded.append(fold_case(text));
        }
        keys.push_back(Keyed{rows[i].rank, std::move(folded), i});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Keyed& a, const Keyed& b) {
        if (a.rank != b.rank) {
            return a.rank < b.rank;
        }
        // The texts are compared pairwise up to the shorter list. If all of those are equal, the
        // row with fewer sort texts comes first, and stable_sort keeps input order for complete
        // ties.
        const qsizetype count = std::min(a.folded.size(), b.folded.size());
        for (qsizetype i = 0; i < count; ++i) {
            const int order = compare_code_points(a.folded.at(i), b.folded.at(i));
            if (order != 0) {
                return order < 0;
            }
        }
        return a.folded.size() < b.folded.size();
    });

    QString text = csv_line(columns);
    for (const Keyed& key : keys) {
        QStringList cells;
        cells.reserve(rows[key.index].cells.size());
        for (const QString& cell : rows[key.index].cells) {
            // Sanitising happens after sorting, so the order follows the raw folded texts, not the
            // apostrophe-prefixed ones.
            cells.append(readable_csv_cell(cell));
        }
        text += csv_line(cells);
    }
    return text;
}

} // namespace norvale
