#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <variant>

namespace norvale {

// Values keep the key order of the document so that readers can report it.
using JsonValue = nlohmann::ordered_json;

// What went wrong first while parsing, in document order. Each file format words its own message.
struct JsonDuplicateKeys {
    // The repeated keys of the first object (in closing order, innermost first) that repeats any,
    // each once, in the order their second occurrence was met.
    QStringList keys;
};
struct JsonNonFiniteLiteral {
    QString token; // "NaN", "Infinity" or "-Infinity"
};
struct JsonTooDeep {}; // deeper than the parser follows (kParserNestingLimit)
struct JsonSyntaxError {
    QString description; // short, human-readable: "unexpected end of input at line 3, column 1"
    qsizetype byte_offset = 0;
};
using JsonParseProblem = std::variant<JsonDuplicateKeys, JsonNonFiniteLiteral, JsonTooDeep, JsonSyntaxError>;

struct StrictJsonDocument {
    JsonValue value;
    // Depth of the deepest value, the top-level value counting as 1.
    int max_depth = 0;
    // JSON pointers of integer literals that do not fit in 64 bits; such values are stored as doubles.
    QStringList oversized_integers;
};

struct StrictJsonResult {
    std::optional<StrictJsonDocument> document;
    std::optional<JsonParseProblem> problem; // set exactly when document is absent
};

// Nesting the parser follows before giving up with JsonTooDeep. Formats apply their own lower limits.
inline constexpr int kParserNestingLimit = 1000;

// Parses UTF-8 JSON strictly: stops at the first duplicate key, non-finite literal, too-deep nesting
// or syntax error. A leading UTF-8 byte-order mark is skipped only when `allow_bom` is set.
StrictJsonResult parse_strict_json(const QByteArray& utf8, bool allow_bom = false);

// Human-readable text of a problem, for formats that show the parser's own wording.
QString describe_json_problem(const JsonParseProblem& problem);

// Canonical bytes: keys in code-point order at every level, two-space indentation, ": " after keys,
// non-ASCII written as UTF-8, and one final line feed.
QByteArray write_canonical_json(const nlohmann::json& value);

// Converters between QString and the UTF-8 std::string the JSON values hold.
inline std::string to_json_string(const QString& text) { return text.toStdString(); }
inline QString from_json_string(const std::string& text) { return QString::fromStdString(text); }

} // namespace norvale
