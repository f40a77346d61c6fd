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
struct JsonTooDeep {}; // more arrays/objects inside each other than the parser follows (kParserNestingLimit)
struct JsonSyntaxError {
    QString description;       // short, human-readable: "unexpected end of input at line 3, column 1"
    qsizetype byte_offset = 0; // where the problem was noticed, counted in the bytes given to the parser
};
using JsonParseProblem = std::variant<JsonDuplicateKeys, JsonNonFiniteLiteral, JsonTooDeep, JsonSyntaxError>;

struct StrictJsonDocument {
    JsonValue value;
    // Depth of the deepest value, the top-level value counting as 1.
    int max_depth = 0;
    // JSON pointers ("/files/0/size_bytes") of integer literals outside the signed 64-bit range, in
    // document order; such values are stored as doubles, so an integer JsonValue always fits in qint64.
    QStringList oversized_integers;
};

struct StrictJsonResult {
    std::optional<StrictJsonDocument> document;
    std::optional<JsonParseProblem> problem; // set exactly when document is absent
};

// Arrays and objects the parser follows inside each other before giving up with JsonTooDeep (a
// container at depth kParserNestingLimit + 1). Formats apply their own lower limits.
inline constexpr int kParserNestingLimit = 1000;

// Parses UTF-8 JSON strictly: stops at the first duplicate key, non-finite literal, too-deep nesting
// or syntax error, in the order a reader meets them (an object's duplicate keys count when the object
// closes). A leading UTF-8 byte-order mark is skipped only when `allow_bom` is set; a second one is
// always an error. Invalid UTF-8 anywhere is a syntax error. A number beyond the range of a double
// (1e400) is a syntax error too.
StrictJsonResult parse_strict_json(const QByteArray& utf8, bool allow_bom = false);

// Human-readable text of a problem, for formats that show the parser's own wording:
// "duplicate key(s): a, b" (keys in code-point order), "non-finite numeric literal 'NaN' is not
// allowed", "payload nesting is too deep." or the syntax error's description.
QString describe_json_problem(const JsonParseProblem& problem);

// Canonical bytes: keys in code-point order at every level, two-space indentation, ": " after keys,
// non-ASCII written as UTF-8, and one final line feed. (An ordered JsonValue converts: nlohmann::json(v).)
QByteArray write_canonical_json(const nlohmann::json& value);

// Bytes of a value with its keys in their stored order and two-space indentation, for formats that fix
// their own key order. `ascii_only` writes every character above U+007E as \uXXXX (lower-case hex,
// surrogate pairs beyond U+FFFF); otherwise non-ASCII stays UTF-8. `final_newline` adds one line feed.
QByteArray write_ordered_json(const JsonValue& value, bool ascii_only, bool final_newline);

// Converters between QString and the UTF-8 std::string the JSON values hold.
inline std::string to_json_string(const QString& text) {
    return text.toStdString();
}
// A JSON string's text. A leading U+FEFF is part of the string (a name may begin with it), not a
// byte-order mark to drop, as QString::fromStdString would.
QString from_json_string(const std::string& text);

} // namespace norvale
