/*
 * Parses UTF-8 JSON into an ordered nlohmann value through a SAX handler, Builder, that builds the
 * tree itself. Building it this way lets the parse stop at repeated keys and at nesting past
 * kParserNestingLimit, record integers outside qint64, and name the non-finite literals the
 * library rejects. Builder keeps a stack of open containers and records the first problem,
 * returning false so the parse ends there. parse_strict_json turns that problem into the result,
 * shifting syntax offsets past a skipped byte-order mark. The library's exception messages are
 * rewritten into short descriptions with a line and column.
 */
#include "support/strict_json.h"

#include "support/text.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace norvale {

namespace {

using SaxBase = nlohmann::json_sax<JsonValue>;

// The UTF-8 encoding of U+FEFF.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// "line 3, column 7" of a byte offset; columns count characters (UTF-8 lead bytes), both from 1.
QString line_and_column(std::string_view text, std::size_t offset) {
    // Offsets past the end, such as the text size given for an early end of input, count as the
    // end.
    offset = std::min(offset, text.size());
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    std::size_t column = 1;
    for (std::size_t i = line_start; i < offset; ++i) {
        // Bytes of the form 10xxxxxx continue a character, so only lead bytes move the column:
        // after "é" (two bytes) at a line's start, the next byte is column 2.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

// Escapes a JSON pointer token. '~' is replaced before '/' so that the "~1" written for a slash is
// not turned into "~01".
QString escape_pointer_token(const std::string& key) {
    QString token = QString::fromStdString(key);
    token.replace(QLatin1Char('~'), QStringLiteral("~0"));
    token.replace(QLatin1Char('/'), QStringLiteral("~1"));
    return token;
}

// A number lexeme with no fraction or exponent was written as an integer, whatever type the parser
// chose for it.
bool is_integer_lexeme(const std::string& lexeme) {
    return lexeme.find_first_of(".eE") == std::string::npos;
}

// The parser's wording of what it expected, in plain terms.
QString expected_text(std::string_view expected) {
    if (expected == "'[', '{', or a literal") {
        return QStringLiteral("a value");
    }
    if (expected == "string literal") {
        return QStringLiteral("a quoted key");
    }
    // After an array element either a comma or the closing bracket would do, so both are named.
    if (expected == "']'") {
        return QStringLiteral("',' or ']'");
    }
    if (expected == "'}'") {
        return QStringLiteral("',' or '}'");
    }
    return QString::fromUtf8(expected.data(), static_cast<qsizetype>(expected.size()));
}

QString problem_text(std::string_view problem) {
    // Any problem starting with "invalid BOM" becomes one fixed wording.
    if (problem.starts_with("invalid BOM")) {
        return QStringLiteral("invalid byte-order mark");
    }
    std::string text(problem);
    // "unexpected number literal" reads better as "unexpected number".
    if (text.ends_with(" literal") && text.starts_with("unexpected ")) {
        text.resize(text.size() - std::string_view(" literal").size());
    }
    return QString::fromStdString(text);
}

// Keys met again in a complete object, each once, in the order of their second occurrence.
QStringList repeated_keys(const JsonValue::object_t& members) {
    QStringList repeated;
    std::vector<std::string_view> reported;
    const auto note = [&](std::string_view key) {
        if (std::find(reported.begin(), reported.end(), key) == reported.end()) {
            reported.push_back(key);
            repeated.append(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
        }
    };
    // Small objects compare each member with the earlier ones. Larger ones use a hash set to avoid
    // quadratic work.
    constexpr std::size_t kLinearScanLimit = 16;
    if (members.size() <= kLinearScanLimit) {
        for (auto current = members.begin(); current != members.end(); ++current) {
            const auto same_key = [&](const auto& earlier) {
                return earlier.first == current->first;
            };
            if (std::any_of(members.begin(), current, same_key)) {
                note(current->first);
            }
        }
        return repeated;
    }
    // The string_views point into the members' keys, which outlive this call.
    std::unordered_set<std::string_view> seen;
    seen.reserve(members.size());
    for (const auto& member : members) {
        if (!seen.insert(member.first).second) {
            note(member.first);
        }
    }
    return repeated;
}

// Receives parser events and builds the tree in `document`. When it meets a problem it sets
// `problem` and returns false, which ends the parse, so only the first problem is ever kept.
class Builder final : public SaxBase {
public:
    explicit Builder(std::string_view text)
        : m_text(text) {}

    // Once this is set, `document` is left half built and parse_strict_json does not use it.
    std::optional<JsonParseProblem> problem;
    StrictJsonDocument document;

    bool null() override { return add_scalar(JsonValue(nullptr)); }
    bool boolean(bool value) override { return add_scalar(JsonValue(value)); }
    bool number_integer(number_integer_t value) override { return add_scalar(JsonValue(value)); }
    bool number_unsigned(number_unsigned_t value) override {
        // Example: 18446744073709551615 is above qint64's maximum of 9223372036854775807, so its
        // pointer is recorded and the value is stored as a double.
        if (value > static_cast<number_unsigned_t>(std::numeric_limits<qint64>::max())) {
            // Past qint64: keep it out of the integers so that no reader wraps it to a negative number.
            document.oversized_integers.append(current_pointer());
            return add_scalar(JsonValue(static_cast<double>(value)));
        }
        return add_scalar(JsonValue(static_cast<number_integer_t>(value)));
    }
    bool number_float(number_float_t value, const string_t& lexeme) override {
        // The library falls back to a double for an integer literal too large for its integer
        // types. An integer-looking lexeme arriving here is therefore one outside the 64-bit
        // range.
        if (is_integer_lexeme(lexeme)) {
            document.oversized_integers.append(current_pointer());
        }
        return add_scalar(JsonValue(value));
    }
    bool string(string_t& value) override { return add_scalar(JsonValue(std::move(value))); }
    bool binary(binary_t& value) override { return add_scalar(JsonValue(std::move(value))); }

    bool start_object(std::size_t) override { return open(JsonValue::object(), true); }
    bool key(string_t& name) override {
        // The key stays in the frame until the next key replaces it. place reads it for the
        // member's value, and current_pointer reads it for the pointers of nested values.
        m_frames.back().key = std::move(name);
        return true;
    }
    bool end_object() override {
        // Repeats are checked only once the object is complete, so problems inside its later
        // members are reported first.
        QStringList repeated =
            repeated_keys(m_frames.back().container->get_ref<const JsonValue::object_t&>());
        if (!repeated.isEmpty()) {
            problem = JsonDuplicateKeys{std::move(repeated)};
            return false;
        }
        m_frames.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return open(JsonValue::array(), false); }
    bool end_array() override {
        m_frames.pop_back();
        return true;
    }

    // Called by the library for lexer and parser errors. The exception's message is taken apart
    // into a JsonParseProblem.
    bool parse_error(std::size_t position, const std::string& last_token,
                     const nlohmann::detail::exception& error) override {
        problem = translate_error(position, last_token, error);
        return false;
    }

private:
    struct Frame {
        JsonValue* container;
        bool is_object;
        std::string key; // of the member being read (kept for the pointers of nested values)
    };

    // Called before the value is placed, so an array's current size is the index the value will
    // take. Example: inside {"files":[{"size_bytes":…}]} the frames give "/files", "/0" and
    // "/size_bytes".
    QString current_pointer() const {
        QString pointer;
        for (const Frame& frame : m_frames) {
            pointer += QLatin1Char('/');
            pointer +=
                frame.is_object ? escape_pointer_token(frame.key) : QString::number(frame.container->size());
        }
        return pointer;
    }

    // Places a value at the current position and returns where it now lives. Ancestors on the frame
    // stack never move: a container only grows while it is the innermost open one.
    JsonValue* place(JsonValue&& value) {
        if (m_frames.empty()) {
            document.value = std::move(value);
            return &document.value;
        }
        Frame& parent = m_frames.back();
        if (parent.is_object) {
            // Appended directly: ordered_map's own insertion searches linearly and would drop repeats,
            // which are reported when the object closes instead.
            auto& members = parent.container->get_ref<JsonValue::object_t&>();
            members.emplace_back(parent.key, std::move(value));
            return &members.back().second;
        }
        auto& elements = parent.container->get_ref<JsonValue::array_t&>();
        elements.push_back(std::move(value));
        return &elements.back();
    }

    // The value being added sits one level below the innermost open container. A top-level scalar
    // has depth 1, and the elements of a top-level array have depth 2.
    void note_depth() {
        document.max_depth = std::max(document.max_depth, static_cast<int>(m_frames.size()) + 1);
    }

    bool add_scalar(JsonValue&& value) {
        note_depth();
        place(std::move(value));
        return true;
    }

    bool open(JsonValue&& container, bool is_object) {
        // With 1000 containers already open, a new one would sit at depth 1001, one past the
        // limit.
        if (static_cast<int>(m_frames.size()) >= kParserNestingLimit) {
            problem = JsonTooDeep{};
            return false;
        }
        note_depth();
        JsonValue* placed = place(std::move(container));
        m_frames.push_back(Frame{placed, is_object, {}});
        return true;
    }

    std::optional<JsonNonFiniteLiteral> non_finite_at(std::size_t offset) const {
        // The offset is clamped to the text, then each non-finite spelling is tried at the byte
        // where the lexer stopped.
        const std::string_view rest = m_text.substr(std::min(offset, m_text.size()));
        for (const std::string_view token :
             {std::string_view("NaN"), std::string_view("Infinity"), std::string_view("-Infinity")}) {
            if (rest.starts_with(token)) {
                return JsonNonFiniteLiteral{
                    QString::fromLatin1(token.data(), static_cast<qsizetype>(token.size()))};
            }
        }
        return std::nullopt;
    }

    // Turns the parser's exception into a problem. Its message reads "... while parsing {context} -
    // {problem}[; last read: '{token}'][; expected {what}]"; the "last read" part marks a lexer error,
    // whose `position` is just past the offending byte.
    JsonParseProblem translate_error(std::size_t position, const std::string& last_token,
                                     const nlohmann::detail::exception& error) const {
        const std::string_view what = error.what();
        // For a lexer error `position` is one past the offending byte, so this is that byte. A
        // position of zero stays zero.
        const std::size_t last_byte = position > 0 ? position - 1 : 0;
        // An overflowing number is reported at its start, found by stepping back over the token
        // text.
        if (what.find("number overflow") != std::string_view::npos) {
            return syntax_error(QStringLiteral("number out of range"),
                                token_start(position, last_token.size()));
        }
        // A message without the " - " separator gets only a generic description.
        const std::size_t body_start = what.find(" - ");
        if (body_start == std::string_view::npos) {
            return syntax_error(QStringLiteral("invalid JSON"), last_byte);
        }
        const std::string_view context = what.substr(0, body_start);
        const std::string_view body = what.substr(body_start + 3);

        // The search uses the actual token text, so the split lands exactly where the token ends,
        // and whatever follows is the expected part.
        const std::string last_read = "; last read: '" + last_token + "'";
        const std::size_t last_read_at = body.find(last_read);
        const bool lexer_error = last_read_at != std::string_view::npos;
        std::string_view problem_part;
        std::string_view expected;
        if (lexer_error) {
            problem_part = body.substr(0, last_read_at);
            expected = body.substr(last_read_at + last_read.size());
        } else {
            // Parser errors carry no token text. The body is cut at "; expected ", and when that
            // is absent the whole body is the problem.
            const std::size_t cut = body.find("; expected ");
            problem_part = body.substr(0, cut);
            expected = cut == std::string_view::npos ? std::string_view() : body.substr(cut);
        }
        constexpr std::string_view kExpected = "; expected ";
        if (expected.starts_with(kExpected)) {
            expected.remove_prefix(kExpected.size());
        }
        // Expecting the end of input means a complete value was read and more text followed.
        const bool trailing = expected == "end of input";

        // Non-finite literals show up as lexer errors while a value is expected. Other contexts
        // and trailing data keep the generic wording.
        if (lexer_error && !trailing && context.ends_with("while parsing value")) {
            // NaN and Infinity fail on their first letter, -Infinity on the letter after its sign.
            const bool after_sign =
                problem_part.starts_with("invalid number") && last_byte > 0 && m_text[last_byte - 1] == '-';
            // Example: for -Infinity the lexer stops at 'I' with position 2. last_byte is then 1
            // and the byte before it is '-', so the search starts at 0 and finds "-Infinity".
            if (auto literal = non_finite_at(after_sign ? last_byte - 1 : last_byte)) {
                return *literal;
            }
        }

        // By default the problem points at the offending byte; the cases below move it to a better
        // place.
        std::size_t offset = last_byte;
        if (problem_part == "unexpected end of input") {
            // An early end points past the last byte, so the line and column are those of the end.
            offset = m_text.size();
        } else if (problem_part == "unexpected true literal" || problem_part == "unexpected null literal") {
            // A literal in the wrong place ends at `position`. Stepping back its length (4 for
            // true and null, 5 for false) points at its first letter.
            offset = token_start(position, 4);
        } else if (problem_part == "unexpected false literal") {
            offset = token_start(position, 5);
        } else if (problem_part == "unexpected string literal" ||
                   problem_part == "unexpected number literal") {
            // The lexer restarts its token text for strings and numbers, so it holds exactly the token.
            offset = token_start(position, last_token.size());
        }
        // Trailing data keeps the offset chosen above, so it points at the start of the extra
        // token.
        if (trailing) {
            return syntax_error(QStringLiteral("extra data after the JSON value"), offset);
        }
        QString description = problem_text(problem_part);
        if (!expected.empty()) {
            description += QStringLiteral(", expected ") + expected_text(expected);
        }
        return syntax_error(description, offset);
    }

    // Clamped at 0 so that a token longer than the position cannot wrap the unsigned subtraction.
    static std::size_t token_start(std::size_t position, std::size_t length) {
        return position >= length ? position - length : 0;
    }

    JsonSyntaxError syntax_error(const QString& description, std::size_t offset) const {
        return JsonSyntaxError{description + QStringLiteral(" at ") + line_and_column(m_text, offset),
                               static_cast<qsizetype>(offset)};
    }

    std::string_view m_text;
    std::vector<Frame> m_frames;
};

// Adds the length of the skipped mark so that offsets count from the caller's first byte.
JsonSyntaxError shifted(JsonSyntaxError error, qsizetype by) {
    error.byte_offset += by;
    return error;
}

} // namespace

StrictJsonResult parse_strict_json(const QByteArray& utf8, bool allow_bom) {
    std::string_view text(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    qsizetype skipped = 0;
    if (allow_bom && text.starts_with(kBom)) {
        text.remove_prefix(kBom.size());
        skipped = static_cast<qsizetype>(kBom.size());
    }
    StrictJsonResult result;
    // Reached for any mark when `allow_bom` is false. It is also reached for a second mark after
    // the first was skipped, and the offset is then 3, where that second mark begins.
    if (text.starts_with(kBom)) {
        // The parser would pass over a mark silently; only the caller may allow one.
        result.problem =
            JsonSyntaxError{QStringLiteral("unexpected byte-order mark at line 1, column 1"), skipped};
        return result;
    }
    Builder builder(text);
    // A false result means either the Builder refused a value or the library met an error and
    // reported it through parse_error.
    const bool complete = JsonValue::sax_parse(text.begin(), text.end(), &builder);
    if (complete && !builder.problem) {
        result.document = std::move(builder.document);
        return result;
    }
    // Fallback for a stop that left no problem recorded, so `problem` is still set whenever
    // `document` is absent.
    if (!builder.problem) {
        builder.problem = JsonSyntaxError{QStringLiteral("invalid JSON"), 0};
    }
    // Only syntax errors carry an offset to shift.
    if (auto* syntax = std::get_if<JsonSyntaxError>(&*builder.problem)) {
        result.problem = shifted(*syntax, skipped);
    } else {
        result.problem = std::move(builder.problem);
    }
    return result;
}

QString describe_json_problem(const JsonParseProblem& problem) {
    struct Describe {
        QString operator()(const JsonDuplicateKeys& duplicates) const {
            QStringList keys = duplicates.keys;
            // Only the message is sorted; the problem itself keeps the keys in the order they were
            // met.
            std::stable_sort(keys.begin(), keys.end(), less_code_points);
            return QStringLiteral("duplicate key(s): ") + keys.join(QStringLiteral(", "));
        }
        QString operator()(const JsonNonFiniteLiteral& literal) const {
            return QStringLiteral("non-finite numeric literal '%1' is not allowed").arg(literal.token);
        }
        QString operator()(const JsonTooDeep&) const {
            return QStringLiteral("payload nesting is too deep.");
        }
        QString operator()(const JsonSyntaxError& syntax) const { return syntax.description; }
    };
    return std::visit(Describe{}, problem);
}

// error_handler_t::replace writes invalid UTF-8 in strings as U+FFFD instead of throwing.
QByteArray write_canonical_json(const nlohmann::json& value) {
    // nlohmann::json keeps object keys in a std::map: byte order, which is code-point order for UTF-8.
    std::string text = value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    text += '\n';
    return QByteArray::fromStdString(text);
}

QByteArray write_ordered_json(const JsonValue& value, bool ascii_only, bool final_newline) {
    // Invalid UTF-8 is replaced rather than thrown on, as in write_canonical_json.
    std::string text = value.dump(2, ' ', ascii_only, JsonValue::error_handler_t::replace);
    if (final_newline) {
        text += '\n';
    }
    return QByteArray::fromStdString(text);
}

QString from_json_string(const std::string& text) {
    // Only a text starting with the mark's bytes takes the slower path, where decode_utf8_strict
    // keeps U+FEFF as the first character.
    if (text.size() < 3 || text.compare(0, 3, "\xEF\xBB\xBF") != 0) {
        return QString::fromStdString(text);
    }
    // The parser has checked the UTF-8 already.
    return decode_utf8_strict(QByteArray::fromStdString(text)).value_or(QString::fromStdString(text));
}

} // namespace norvale
