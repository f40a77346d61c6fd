/*
 * Turns optional report values into CSV cells and stops text from being read as a spreadsheet
 * formula. csv_value wraps an optional into the CsvValue variant, and serialize_csv_value turns
 * that variant into text. sanitize_for_spreadsheet is applied last, to the final text of a cell.
 */
#include "reports/csv_safety.h"

using namespace Qt::StringLiterals;

namespace norvale {

CsvValue csv_value(const std::optional<QString>& text) {
    if (!text) {
        return std::monostate{};
    }
    return *text;
}

CsvValue csv_value(const std::optional<qint64>& number) {
    if (!number) {
        return std::monostate{};
    }
    return *number;
}

QString serialize_csv_value(const CsvValue& value) {
    if (const auto* number = std::get_if<qint64>(&value)) {
        return QString::number(*number);
    }
    if (const auto* text = std::get_if<QString>(&value)) {
        return *text;
    }
    return {};
}

QString sanitize_for_spreadsheet(const QString& text) {
    if (text.isEmpty()) {
        return text;
    }
    QString cleaned = text;
    cleaned.replace(QChar(u'\0'), u"\\x00"_s);
    // Only space, tab, CR and LF are skipped. For example, "  =1" finds "=" at index 2 and becomes
    // "'  =1", with the apostrophe placed before the blanks.
    qsizetype first = 0;
    while (first < cleaned.size()) {
        const QChar c = cleaned.at(first);
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') {
            break;
        }
        ++first;
    }
    // If first equals the size, the text was all blanks, so nothing is prefixed.
    if (first < cleaned.size() && SPREADSHEET_DANGEROUS_PREFIXES.contains(QString(cleaned.at(first)))) {
        cleaned.prepend(u'\'');
    }
    return cleaned;
}

} // namespace norvale
