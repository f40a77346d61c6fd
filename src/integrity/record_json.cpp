/*
 * Helpers the record readers share: bounded reading of a record file, UTF-8 validation with line
 * ends made uniform, strict JSON parsing within size and depth limits, and checking an object's
 * keys against allowed and required lists. Each helper returns the problem as a message instead of
 * throwing, so each reader can wrap it in its own error class.
 */
#include "integrity/record_json.h"

#include "support/error.h"
#include "support/regular_file.h"
#include "support/text.h"
#include "support/utf8.h"

#include <QFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace norvale::record_json {

FileBytes read_file_bytes(const QString& path, qint64 max_text_bytes) {
    // The limit on disk is twice the text limit, since each CR LF pair shrinks to one LF. For
    // example, a 1000-byte text limit allows a file of up to 2000 bytes.
    const qint64 max_file_bytes = 2 * max_text_bytes;
    FileBytes result{{}, {}, false};
    QFile file;
    if (!open_regular_file(file, path, result.error)) {
        return result;
    }
    if (file.size() > max_file_bytes) {
        result.too_large = true;
        return result;
    }
    // The size may have grown since: never read more than one byte beyond the limit.
    result.bytes = file.read(max_file_bytes + 1);
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        result.bytes.clear();
        return result;
    }
    // Getting max_file_bytes + 1 bytes back means the file grew past the limit after the size
    // check.
    result.too_large = result.bytes.size() > max_file_bytes;
    return result;
}

std::optional<QByteArray> normalized_utf8_text(const QByteArray& bytes) {
    if (!is_valid_utf8_strict(bytes)) {
        return std::nullopt;
    }
    if (!bytes.contains('\r')) {
        return bytes;
    }
    // A carriage return byte never occurs inside a multi-byte UTF-8 sequence.
    QByteArray text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == '\r') {
            text.append('\n');
            // A CR LF pair becomes one LF by skipping the LF, and a lone CR becomes an LF too. For
            // example, "a\r\r\nb" yields "a\n\nb".
            if (i + 1 < bytes.size() && bytes.at(i + 1) == '\n') {
                ++i;
            }
        } else {
            text.append(bytes.at(i));
        }
    }
    return text;
}

QString malformed_json_message(const JsonParseProblem& problem) {
    struct Detail {
        QString operator()(const JsonDuplicateKeys& duplicates) const {
            // Only the first reported duplicate key is named in the message.
            return u"Duplicate JSON key '%1' is not allowed."_s.arg(duplicates.keys.value(0));
        }
        QString operator()(const JsonNonFiniteLiteral& literal) const {
            return u"Non-finite numeric value '%1' is not allowed."_s.arg(literal.token);
        }
        QString operator()(const JsonTooDeep& too_deep) const { return describe_json_problem(too_deep); }
        QString operator()(const JsonSyntaxError& syntax) const { return syntax.description; }
    };
    return u"Malformed JSON: "_s + std::visit(Detail{}, problem);
}

std::variant<JsonValue, QString> parse(const QByteArray& utf8, const Limits& limits) {
    if (utf8.size() > limits.max_bytes) {
        return limits.size_message;
    }
    StrictJsonResult parsed = parse_strict_json(utf8, true);
    if (!parsed.document) {
        return malformed_json_message(*parsed.problem);
    }
    // The parser counts the top-level value as depth 1.
    if (parsed.document->max_depth - 1 > limits.max_depth) {
        return limits.depth_message;
    }
    return std::move(parsed.document->value);
}

QStringList unknown_keys(const JsonValue& object, const QStringList& allowed) {
    std::vector<QString> unknown;
    for (const auto& member : object.items()) {
        QString key = from_json_string(member.key());
        if (!allowed.contains(key)) {
            unknown.push_back(std::move(key));
        }
    }
    // Sorting by folded text lists unknown keys in a fixed order, whatever order the JSON members
    // came in.
    stable_sort_by_folded_text(unknown, [](const QString& key) -> const QString& { return key; });
    return QStringList(unknown.begin(), unknown.end());
}

QStringList missing_keys(const JsonValue& object, const QStringList& required) {
    QStringList missing;
    for (const QString& key : required) {
        if (!object.contains(to_json_string(key))) {
            missing.append(key);
        }
    }
    // Missing keys are listed in code-point order, unlike unknown keys, which are ordered by
    // folded text.
    std::stable_sort(missing.begin(), missing.end(), less_code_points);
    return missing;
}

QString unknown_fields_message(const QString& context, const QStringList& keys) {
    return u"Unknown field(s) in %1: %2"_s.arg(context, keys.join(u", "_s));
}

QString missing_fields_message(const QStringList& keys) {
    return u"Missing required field(s): "_s + keys.join(u", "_s);
}

bool is_non_negative_integer(const JsonValue& value) {
    return value.is_number_integer() && value.get<qint64>() >= 0;
}

QString display_value(const JsonValue& value) {
    if (value.is_string()) {
        return text_of(value);
    }
    // Other values are dumped as compact JSON, with invalid UTF-8 replaced instead of throwing.
    return QString::fromStdString(value.dump(-1, ' ', false, JsonValue::error_handler_t::replace));
}

} // namespace norvale::record_json
