#pragma once

#include "support/strict_json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// Reading steps shared by the saved-record and comparison-record readers. They return the
// problem's message; each reader throws it as its own error class.
namespace norvale::record_json {

// A record file's bytes, or the operating system's error text.
struct FileBytes {
    QByteArray bytes;
    QString error;  // set when the file could not be read
    bool too_large; // more bytes than any text within `max_text_bytes` can take
};

// Reads at most what a record of `max_text_bytes` can occupy on disk (line ends read as line feeds
// shrink it by at most half), so a huge or endless file is never read whole.
FileBytes read_file_bytes(const QString& path, qint64 max_text_bytes);

// The bytes as UTF-8 text with CR LF and lone CR read as LF; absent when they are not valid UTF-8.
std::optional<QByteArray> normalized_utf8_text(const QByteArray& bytes);

struct Limits {
    qint64 max_bytes;
    int max_depth; // the root value has depth 0
    QString size_message;
    QString depth_message;
};

// Size limit, one leading byte-order mark removed, strict parsing ("Malformed JSON: ...") and the
// depth limit, in that order.
std::variant<JsonValue, QString> parse(const QByteArray& utf8, const Limits& limits);

// "Malformed JSON: {detail}" for a parser problem.
QString malformed_json_message(const JsonParseProblem& problem);

// Keys of `object` not in `allowed`, ordered by case-folded text.
QStringList unknown_keys(const JsonValue& object, const QStringList& allowed);
// Keys of `required` missing from `object`, in code-point order.
QStringList missing_keys(const JsonValue& object, const QStringList& required);

// "Unknown field(s) in {context}: {keys}".
QString unknown_fields_message(const QString& context, const QStringList& keys);
// "Missing required field(s): {keys}".
QString missing_fields_message(const QStringList& keys);

inline QString text_of(const JsonValue& value) {
    return from_json_string(value.get_ref<const std::string&>());
}

// A JSON integer (not a boolean, not 1.0) that is at least 0.
bool is_non_negative_integer(const JsonValue& value);

// A value as a reader quotes it in a message: strings as they are, other values as compact JSON.
QString display_value(const JsonValue& value);

} // namespace norvale::record_json
