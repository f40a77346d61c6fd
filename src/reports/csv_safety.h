#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <variant>

namespace norvale {

// First characters that make a spreadsheet read a cell as a formula.
inline const QStringList SPREADSHEET_DANGEROUS_PREFIXES = {QStringLiteral("="), QStringLiteral("+"),
                                                           QStringLiteral("-"), QStringLiteral("@")};

// One cell before serialisation: absent, a whole number or text.
using CsvValue = std::variant<std::monostate, qint64, QString>;

CsvValue csv_value(const std::optional<QString>& text);
CsvValue csv_value(const std::optional<qint64>& number);

// Absent -> empty text, a number -> its decimal text, text unchanged.
QString serialize_csv_value(const CsvValue& value);

// Every NUL becomes the four characters "\x00"; a text whose first character after leading
// blanks, tabs, carriage returns and line feeds is a dangerous prefix gets an apostrophe in front
// of the whole text, so a spreadsheet shows it instead of evaluating it.
QString sanitize_for_spreadsheet(const QString& text);

} // namespace norvale
