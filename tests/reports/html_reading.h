#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

// Reads the reports' own markup back the way a reader sees it: cell texts with character references
// resolved.
namespace norvale::test {

inline QString html_unescape(QString text) {
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&#x27;"), QStringLiteral("'"));
    return text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// The header and body rows of the table with this caption; empty when there is none.
inline std::vector<QStringList> html_table_rows(const QString& html, const QString& caption) {
    const QString opening = QStringLiteral("<caption>") + caption + QStringLiteral("</caption>");
    const qsizetype start = html.indexOf(opening);
    if (start < 0) {
        return {};
    }
    const qsizetype end = html.indexOf(QStringLiteral("</table>"), start);
    const QString table = html.mid(start, end - start);
    static const QRegularExpression row_pattern(QStringLiteral("<tr>(.*?)</tr>"));
    static const QRegularExpression cell_pattern(QStringLiteral("<t[hd][^>]*>(.*?)</t[hd]>"));
    std::vector<QStringList> rows;
    for (const QRegularExpressionMatch& row : row_pattern.globalMatch(table)) {
        QStringList cells;
        for (const QRegularExpressionMatch& cell : cell_pattern.globalMatch(row.captured(1))) {
            cells << html_unescape(cell.captured(1));
        }
        rows.push_back(cells);
    }
    return rows;
}

// The lines of the document from the one equal to `first` up to (not including) the one equal to `stop`.
inline QStringList html_lines_between(const QString& html, const QString& first, const QString& stop) {
    const QStringList lines = html.split(u'\n');
    const qsizetype from = lines.indexOf(first);
    if (from < 0) {
        return {};
    }
    const qsizetype to = lines.indexOf(stop, from + 1);
    return lines.mid(from, to < 0 ? -1 : to - from);
}

} // namespace norvale::test
