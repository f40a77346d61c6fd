/*
 * Converts package profiles between JSON and PackageProfile with strict validation, and loads and
 * saves them as files. Reading runs load_profile (chunked read, UTF-8 check, size limit), then
 * profile_from_json_bytes (strict parse, depth limit), then profile_from_dict and read_rules. Each
 * rule reader uses rule_object and RuleReader and throws on the first problem it finds. Writing
 * builds sorted-key JSON through profile_to_sorted_json and rules_to_json, then emits canonical
 * bytes. validated_profile sends a profile through both directions so that in-memory profiles meet
 * the same rules as files.
 */
#include "profiles/profile_format.h"

#include "profiles/rule_configs.h"
#include "rules/content_type_table.h"
#include "rules/path_helpers.h"
#include "support/atomic_file.h"
#include "support/regular_file.h"
#include "support/text.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <limits>
#include <set>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Every content refusal passes through here, so bad data surfaces as ProfileValidationError.
// Failures to open, read or write a file are thrown as ProfileIOError instead.
[[noreturn]] void fail(const QString& message) {
    throw ProfileValidationError(message);
}

QString quoted_name(const QString& name) {
    return u"'"_s + name + u"'"_s;
}

// Used for every string taken from the profile, including list items and map keys, so no field can
// carry a NUL or exceed the length limit.
void check_text(const QString& text, const QString& field) {
    if (text.contains(QChar(u'\0'))) {
        fail(u"Field "_s + quoted_name(field) + u" must not contain null characters."_s);
    }
    // The cheap UTF-16 size test runs first, and only longer texts are counted by code point,
    // because a surrogate pair is two units but one character. With a limit of 10, an 11-unit text
    // holding one pair has 10 code points and passes.
    if (text.size() > MAX_STRING_FIELD_CHARS && code_point_count(text) > MAX_STRING_FIELD_CHARS) {
        fail(u"Field "_s + quoted_name(field) + u" exceeds maximum supported length ("_s +
             QString::number(MAX_STRING_FIELD_CHARS) + u" characters)."_s);
    }
}

// Callers confirm the value is a string before calling, since the reference getter needs a string
// value.
QString text_of(const JsonValue& value) {
    return from_json_string(value.get_ref<const std::string&>());
}

// A JSON integer that fits in qint64; booleans, fractions and exponents are not integers.
std::optional<qint64> integer_of(const JsonValue& value) {
    // An unsigned value above the qint64 maximum, such as 2^63, is refused instead of wrapping to
    // a negative number.
    if (value.is_number_unsigned()) {
        const auto unsigned_value = value.get<std::uint64_t>();
        if (unsigned_value > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return static_cast<qint64>(unsigned_value);
    }
    if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    return std::nullopt;
}

// The pointer tells a missing key (nullptr) apart from a present null value. It is valid only
// while the object lives.
const JsonValue* member(const JsonValue& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The allowed set holds the JSON (UTF-8) form of each key, so keys are compared without
// conversion; only the unknown ones are converted for the message.
void check_known_keys(const JsonValue& object, const std::set<std::string>& allowed, const QString& where) {
    QStringList unknown;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!allowed.contains(it.key())) {
            unknown.append(from_json_string(it.key()));
        }
    }
    // Every unknown key is gathered and sorted by code point before failing, so the message lists
    // all of them in a stable order, not the object's iteration order.
    if (!unknown.isEmpty()) {
        std::stable_sort(unknown.begin(), unknown.end(), less_code_points);
        fail(u"Unknown field(s) in "_s + where + u": "_s + unknown.join(u", "_s));
    }
}

// The later of each pair of entries that share a key, each once, in case-fold order.
QStringList later_duplicates(const QStringList& entries, const QStringList& keys) {
    // entries and keys are parallel lists: keys[i] is the comparison key for entries[i], and the
    // message shows the entry. Example: entries "A/b", "a/B", "a/b" with folded key "a/b" each:
    // the first is seen, and "a/B" and "a/b" are reported.
    QStringList duplicates;
    QSet<QString> seen;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (seen.contains(keys.at(i))) {
            // An entry text that occurs three or more times is reported once.
            if (!duplicates.contains(entries.at(i))) {
                duplicates.append(entries.at(i));
            }
        } else {
            seen.insert(keys.at(i));
        }
    }
    std::vector<QString> sorted(duplicates.begin(), duplicates.end());
    // The identity projection sorts by folded text; the stable sort keeps first-seen order among
    // entries that fold equal.
    stable_sort_by_folded_text(sorted, [](const QString& text) { return text; });
    return QStringList(sorted.begin(), sorted.end());
}

// Reads the keys of one rule object with the messages of the profile format.
class RuleReader {
public:
    // Only a reference to the rule object is kept, so the reader must not outlive the JSON value
    // it reads.
    RuleReader(const JsonValue& object, QString where)
        : m_object(object)
        , m_where(std::move(where)) {}

    const QString& where() const { return m_where; }

    // The optional readers fall back only when the key is absent. A present null is refused here
    // as not a boolean. Their messages name the bare key.
    bool optional_bool(const char* key, bool fallback) const {
        const JsonValue* value = member(m_object, key);
        if (value == nullptr) {
            return fallback;
        }
        if (!value->is_boolean()) {
            fail(u"Field "_s + quoted_name(QLatin1String(key)) + u" must be a boolean."_s);
        }
        return value->get<bool>();
    }

    // As with booleans, null is refused; only an absent key yields the fallback.
    qint64 optional_integer(const char* key, qint64 fallback) const {
        const JsonValue* value = member(m_object, key);
        if (value == nullptr) {
            return fallback;
        }
        const auto integer = integer_of(*value);
        if (!integer) {
            fail(u"Field "_s + quoted_name(QLatin1String(key)) + u" must be an integer."_s);
        }
        return *integer;
    }

    // Here absence and null both mean no value, and either gives nullopt.
    std::optional<qint64> optional_integer_or_null(const char* key) const {
        const JsonValue* value = member(m_object, key);
        if (value == nullptr || value->is_null()) {
            return std::nullopt;
        }
        const auto integer = integer_of(*value);
        if (!integer) {
            fail(u"Field "_s + quoted_name(QLatin1String(key)) + u" must be an integer or null."_s);
        }
        return integer;
    }

    // Absence and null give nullopt; a present string goes through the same NUL and length checks
    // as other text.
    std::optional<QString> optional_string_or_null(const char* key) const {
        const JsonValue* value = member(m_object, key);
        if (value == nullptr || value->is_null()) {
            return std::nullopt;
        }
        if (!value->is_string()) {
            fail(u"Field "_s + quoted_name(QLatin1String(key)) + u" must be a string or null."_s);
        }
        QString text = text_of(*value);
        check_text(text, QLatin1String(key));
        return text;
    }

    // A missing key and a wrong type give one message, qualified with the rule path, such as
    // "rules.min_file_size.size_bytes must be an integer."
    qint64 required_integer(const char* key) const {
        const JsonValue* value = member(m_object, key);
        const auto integer = value == nullptr ? std::nullopt : integer_of(*value);
        if (!integer) {
            fail(qualified(key) + u" must be an integer."_s);
        }
        return *integer;
    }

    // Empty strings are accepted; only the type, NULs and length are checked.
    QString required_string(const char* key) const {
        const JsonValue* value = member(m_object, key);
        if (value == nullptr || !value->is_string()) {
            fail(qualified(key) + u" must be a string."_s);
        }
        QString text = text_of(*value);
        check_text(text, qualified(key));
        return text;
    }

    // With required false an absent key reads as an empty list, but a present null is still
    // refused as not an array.
    QStringList string_list(const char* key, bool required) const {
        const JsonValue* value = member(m_object, key);
        if (value == nullptr && !required) {
            return {};
        }
        if (value == nullptr || !value->is_array()) {
            fail(qualified(key) + u" must be an array of strings."_s);
        }
        // The item count is checked before any item is decoded, so an oversized array fails
        // without converting its strings.
        if (value->size() > static_cast<std::size_t>(MAX_LIST_ITEMS)) {
            fail(qualified(key) + u" exceeds maximum supported length ("_s + QString::number(MAX_LIST_ITEMS) +
                 u")."_s);
        }
        // Item messages use the key with "[]" appended, such as "rules.required_files.paths[]",
        // which names the list but not the index.
        const QString item_field = qualified(key) + u"[]"_s;
        QStringList items;
        items.reserve(static_cast<qsizetype>(value->size()));
        for (const JsonValue& item : *value) {
            if (!item.is_string()) {
                fail(qualified(key) + u" must contain only strings."_s);
            }
            QString text = text_of(item);
            check_text(text, item_field);
            items.append(std::move(text));
        }
        return items;
    }

    // Example: where "rules.required_files" and key "paths" give "rules.required_files.paths".
    QString qualified(const char* key) const { return m_where + u"."_s + QLatin1String(key); }

private:
    const JsonValue& m_object;
    QString m_where;
};

// The rule's object, or absent for a missing or null rule. Refuses a non-object and unknown keys.
const JsonValue* rule_object(const JsonValue& rules, const char* key, const std::set<std::string>& allowed) {
    // A null rule is treated like a missing one, so writing null turns a rule off.
    const JsonValue* value = member(rules, key);
    if (value == nullptr || value->is_null()) {
        return nullptr;
    }
    const QString where = u"rules."_s + QLatin1String(key);
    if (!value->is_object()) {
        fail(where + u" must be an object."_s);
    }
    // Unknown keys are refused before any value is read, so a misspelt key is reported ahead of
    // type errors in the other fields.
    check_known_keys(*value, allowed, where);
    return value;
}

std::optional<RequiredPathsProfileRule> read_required_paths(const JsonValue& rules, const char* key) {
    const JsonValue* object = rule_object(rules, key, {"enabled", "paths", "case_sensitive"});
    if (object == nullptr) {
        return std::nullopt;
    }
    const RuleReader reader(*object, u"rules."_s + QLatin1String(key));
    RequiredPathsProfileRule rule;
    rule.enabled = reader.optional_bool("enabled", true);
    rule.paths = reader.string_list("paths", true);
    // Each path is checked on its own before duplicates are looked for, so the first bad path
    // stops reading.
    for (const QString& path : rule.paths) {
        if (const auto problem = validate_root_relative_path(path)) {
            fail(reader.where() + u".paths contains invalid path '"_s + path + u"': "_s + *problem);
        }
    }
    // Duplicates are compared with backslashes read as slashes and with case folded, regardless of
    // case_sensitive. "docs\a.txt" and "Docs/A.txt" collide, and the later one is reported as
    // "Docs/A.txt". The stored paths keep their original separators.
    QStringList slash_forms;
    QStringList keys;
    for (const QString& path : rule.paths) {
        QString slashed = path;
        slashed.replace(u'\\', u'/');
        keys.append(fold_case(slashed));
        slash_forms.append(std::move(slashed));
    }
    if (const QStringList duplicates = later_duplicates(slash_forms, keys); !duplicates.isEmpty()) {
        fail(reader.where() + u".paths contains duplicate entries: "_s + duplicates.join(u", "_s));
    }
    rule.case_sensitive = reader.optional_bool("case_sensitive", false);
    return rule;
}

std::optional<CountProfileRule> read_count(const JsonValue& rules, const char* key) {
    const JsonValue* object = rule_object(rules, key, {"enabled", "value"});
    if (object == nullptr) {
        return std::nullopt;
    }
    const RuleReader reader(*object, u"rules."_s + QLatin1String(key));
    CountProfileRule rule;
    rule.enabled = reader.optional_bool("enabled", true);
    // The value is required; zero is accepted. Whether a min exceeds a max is checked later, in
    // read_rules.
    rule.value = reader.required_integer("value");
    if (rule.value < 0) {
        fail(reader.where() + u".value must be >= 0."_s);
    }
    return rule;
}

std::optional<ExtensionsProfileRule> read_extensions(const JsonValue& rules, const char* key) {
    const JsonValue* object = rule_object(rules, key, {"enabled", "extensions", "case_sensitive"});
    if (object == nullptr) {
        return std::nullopt;
    }
    const RuleReader reader(*object, u"rules."_s + QLatin1String(key));
    ExtensionsProfileRule rule;
    rule.enabled = reader.optional_bool("enabled", true);
    // case_sensitive is read before the entries because it decides the duplicate keys below.
    rule.case_sensitive = reader.optional_bool("case_sensitive", false);
    const QStringList entries = reader.string_list("extensions", true);
    QStringList keys;
    for (const QString& entry : entries) {
        // The blank test runs on the raw entry, before normalization can change it.
        if (entry.trimmed().isEmpty()) {
            fail(reader.where() + u".extensions contains a blank extension entry."_s);
        }
        const QString normalized = normalize_extension(entry);
        // Normalization can yield a bare dot or a path; both are refused because they would not
        // name an extension.
        if (normalized == u"."_s || normalized == u".."_s || normalized.contains(u'/') ||
            normalized.contains(u'\\')) {
            fail(reader.where() + u".extensions contains invalid extension '"_s + entry + u"'."_s);
        }
        // With case_sensitive false, ".JPG" and ".jpg" share a key and the second is reported.
        // With true, both are kept.
        keys.append(rule.case_sensitive ? normalized : fold_case(normalized));
        // The normalized form is stored, so a saved profile holds the normalized text, not the
        // text that was read.
        rule.extensions.append(normalized);
    }
    if (const QStringList duplicates = later_duplicates(rule.extensions, keys); !duplicates.isEmpty()) {
        fail(reader.where() + u".extensions contains duplicate entries: "_s + duplicates.join(u", "_s));
    }
    return rule;
}

std::optional<FileSizeProfileRule> read_file_size(const JsonValue& rules, const char* key) {
    const JsonValue* object = rule_object(rules, key, {"enabled", "size_bytes"});
    if (object == nullptr) {
        return std::nullopt;
    }
    const RuleReader reader(*object, u"rules."_s + QLatin1String(key));
    FileSizeProfileRule rule;
    rule.enabled = reader.optional_bool("enabled", true);
    // The size is required; zero is accepted and negative values are refused.
    rule.size_bytes = reader.required_integer("size_bytes");
    if (rule.size_bytes < 0) {
        fail(reader.where() + u".size_bytes must be >= 0."_s);
    }
    return rule;
}

std::optional<EmptyFileProfileRule> read_empty_file(const JsonValue& rules) {
    const JsonValue* object = rule_object(rules, "empty_file", {"enabled"});
    if (object == nullptr) {
        return std::nullopt;
    }
    const RuleReader reader(*object, u"rules.empty_file"_s);
    // Only "enabled" is allowed, so the rule carries nothing else.
    return EmptyFileProfileRule{reader.optional_bool("enabled", true)};
}

std::optional<FilenameValidationProfileRule> read_filename_validation(const JsonValue& rules) {
    const JsonValue* object =
        rule_object(rules, "filename_validation",
                    {"enabled", "required_prefix", "required_suffix_before_extension", "require_version",
                     "version_regex", "version_prefix", "version_min_digits", "required_date_format",
                     "prohibited_characters", "max_filename_length", "name_pattern_regex", "case_sensitive"});
    if (object == nullptr) {
        return std::nullopt;
    }
    const RuleReader reader(*object, u"rules.filename_validation"_s);
    FilenameValidationProfileRule rule;
    rule.enabled = reader.optional_bool("enabled", true);
    // Each field gets its own type check here. Whether the fields fit together is left to
    // validate_filename_profile_rule, whose message is prefixed with the rule path.
    rule.prohibited_characters = reader.string_list("prohibited_characters", false);
    rule.required_prefix = reader.optional_string_or_null("required_prefix");
    rule.required_suffix_before_extension =
        reader.optional_string_or_null("required_suffix_before_extension");
    rule.require_version = reader.optional_bool("require_version", false);
    rule.version_regex = reader.optional_string_or_null("version_regex");
    rule.version_prefix = reader.optional_string_or_null("version_prefix");
    // An absent minimum means one digit; an explicit value is type-checked only, and its range is
    // judged by the rule validator.
    rule.version_min_digits = reader.optional_integer("version_min_digits", 1);
    rule.required_date_format = reader.optional_string_or_null("required_date_format");
    // An absent or null max_filename_length leaves the field empty.
    rule.max_filename_length = reader.optional_integer_or_null("max_filename_length");
    rule.name_pattern_regex = reader.optional_string_or_null("name_pattern_regex");
    rule.case_sensitive = reader.optional_bool("case_sensitive", false);
    if (const auto problem = validate_filename_profile_rule(rule)) {
        fail(u"rules.filename_validation is invalid: "_s + *problem);
    }
    return rule;
}

std::optional<SequenceValidationProfileRule> read_sequence_validation(const JsonValue& rules) {
    const JsonValue* object = rule_object(rules, "sequence_validation",
                                          {"enabled", "prefix", "suffix", "start", "end",
                                           "zero_padding_width", "scope_relative_dir", "case_sensitive"});
    if (object == nullptr) {
        return std::nullopt;
    }
    const RuleReader reader(*object, u"rules.sequence_validation"_s);
    SequenceValidationProfileRule rule;
    rule.enabled = reader.optional_bool("enabled", true);
    // prefix and suffix must be present as strings but may be empty.
    rule.prefix = reader.required_string("prefix");
    rule.suffix = reader.required_string("suffix");
    // start and end are both required; their order and range are judged by
    // validate_sequence_profile_rule below.
    rule.start = reader.required_integer("start");
    rule.end = reader.required_integer("end");
    rule.zero_padding_width = reader.optional_integer("zero_padding_width", 0);
    rule.scope_relative_dir = reader.optional_string_or_null("scope_relative_dir");
    rule.case_sensitive = reader.optional_bool("case_sensitive", false);
    if (const auto problem = validate_sequence_profile_rule(rule)) {
        fail(u"rules.sequence_validation is invalid: "_s + *problem);
    }
    return rule;
}

std::optional<DuplicateContentProfileRule> read_duplicate_content(const JsonValue& rules) {
    const JsonValue* object = rule_object(rules, "duplicate_content", {"enabled", "chunk_size"});
    if (object == nullptr) {
        return std::nullopt;
    }
    const RuleReader reader(*object, u"rules.duplicate_content"_s);
    DuplicateContentProfileRule rule;
    rule.enabled = reader.optional_bool("enabled", true);
    // An absent chunk_size takes the default; zero and negative values are refused.
    rule.chunk_size = reader.optional_integer("chunk_size", DEFAULT_DUPLICATE_CHUNK_SIZE);
    if (rule.chunk_size <= 0) {
        fail(u"rules.duplicate_content.chunk_size must be > 0."_s);
    }
    return rule;
}

std::optional<PortableNamesProfileRule> read_portable_names(const JsonValue& rules) {
    const JsonValue* object =
        rule_object(rules, "portable_names", {"enabled", "targets", "require_nfc", "max_path_length"});
    if (object == nullptr) {
        return std::nullopt;
    }
    const RuleReader reader(*object, u"rules.portable_names"_s);
    PortableNamesProfileRule rule;
    rule.enabled = reader.optional_bool("enabled", true);
    // "all", or a list of target systems; absent means all.
    if (const JsonValue* targets = member(*object, "targets");
        targets != nullptr && !(targets->is_string() && text_of(*targets) == u"all"_s)) {
        // Any string other than "all" is refused. Arrays fall through to string_list, which also
        // refuses null and non-string items.
        if (targets->is_string()) {
            fail(u"rules.portable_names.targets must be \"all\" or an array of target systems."_s);
        }
        const QStringList ids = reader.string_list("targets", true);
        if (ids.isEmpty()) {
            fail(u"rules.portable_names.targets must name at least one target system."_s);
        }
        // The default target list is cleared before the named targets are added, so only the
        // listed systems remain.
        rule.targets.clear();
        for (const QString& id : ids) {
            if (!parse_portable_target(id)) {
                fail(
                    u"rules.portable_names.targets has unknown target '%1'; use windows, macos, linux or removable_media."_s
                        .arg(id));
            }
            // Ids are compared as written, after parse_portable_target has accepted each one.
            if (rule.targets.contains(id)) {
                fail(u"rules.portable_names.targets names '%1' twice."_s.arg(id));
            }
            rule.targets << id;
        }
    }
    rule.require_nfc = reader.optional_bool("require_nfc", false);
    rule.max_path_length = reader.optional_integer("max_path_length", DEFAULT_MAX_PORTABLE_PATH_LENGTH);
    // The rule is converted to its runtime config and checked there. The problem text is appended
    // to "rules.", so it is expected to start with the field's path inside rules.
    if (const auto problem = validate_portable_names_config(to_portable_names_config(rule))) {
        fail(u"rules."_s + *problem);
    }
    return rule;
}

std::optional<ContentTypeProfileRule> read_content_type(const JsonValue& rules) {
    const JsonValue* object =
        rule_object(rules, "content_type", {"enabled", "types", "builtin_types", "flag_executables"});
    if (object == nullptr) {
        return std::nullopt;
    }
    const RuleReader reader(*object, u"rules.content_type"_s);
    ContentTypeProfileRule rule;
    rule.enabled = reader.optional_bool("enabled", true);
    rule.builtin_types = reader.optional_bool("builtin_types", true);
    rule.flag_executables = reader.optional_bool("flag_executables", false);
    // An object of extensions, each with the media types its content may show.
    if (const JsonValue* types = member(*object, "types"); types != nullptr) {
        if (!types->is_object()) {
            fail(u"rules.content_type.types must be an object of extensions and their media types."_s);
        }
        if (types->size() > static_cast<std::size_t>(MAX_LIST_ITEMS)) {
            fail(u"rules.content_type.types exceeds maximum supported length ("_s +
                 QString::number(MAX_LIST_ITEMS) + u")."_s);
        }
        for (auto it = types->begin(); it != types->end(); ++it) {
            // Each key is checked for NULs and length like any other text before it is normalized.
            const QString entry = from_json_string(it.key());
            check_text(entry, u"rules.content_type.types"_s);
            // Keys are normalized and then case-folded, so ".PNG" and ".png" name the same
            // extension and the later one is refused as named twice.
            const QString extension = fold_case(normalize_extension(entry));
            if (extension.isEmpty() || extension == u"."_s || extension == u".."_s ||
                extension.contains(u'/') || extension.contains(u'\\')) {
                fail(u"rules.content_type.types contains invalid extension '"_s + entry + u"'."_s);
            }
            if (rule.types.contains(extension)) {
                fail(u"rules.content_type.types names '%1' twice."_s.arg(extension));
            }
            // The location in messages uses the key as written, while the twice-message shows the
            // folded form.
            const QString where = u"rules.content_type.types['%1']"_s.arg(entry);
            if (!it->is_array() || it->empty()) {
                fail(where + u" must be a non-empty array of media types."_s);
            }
            if (it->size() > static_cast<std::size_t>(MAX_LIST_ITEMS)) {
                fail(where + u" exceeds maximum supported length ("_s + QString::number(MAX_LIST_ITEMS) +
                     u")."_s);
            }
            QStringList accepted;
            for (const JsonValue& item : *it) {
                if (!item.is_string()) {
                    fail(where + u" must contain only strings."_s);
                }
                // Media types are lowercased before the pattern check and the duplicate test, so
                // "Image/PNG" after "image/png" counts as named twice. The pattern message quotes
                // the original text.
                const QString type = text_of(item).toLower();
                check_text(type, where);
                if (!is_media_type_pattern(type)) {
                    fail(where +
                         u" has '%1', which is not a media type such as \"image/png\" or \"image/*\"."_s.arg(
                             text_of(item)));
                }
                if (accepted.contains(type)) {
                    fail(where + u" names '%1' twice."_s.arg(type));
                }
                accepted << type;
            }
            // The stored key is the folded, normalized extension, and that is what rules_to_json
            // writes back.
            rule.types.insert(extension, accepted);
        }
    }
    // With the built-in table off, at least one own mapping is needed.
    if (!rule.builtin_types && rule.types.isEmpty()) {
        fail(u"rules.content_type.types must name at least one extension when builtin_types is false."_s);
    }
    return rule;
}

// Limits conflict only when both rules are present and enabled; a disabled or absent bound is
// ignored.
template <typename T> bool both_enabled(const std::optional<T>& a, const std::optional<T>& b) {
    return a && b && a->enabled && b->enabled;
}

// Rules are read in this fixed order, which decides which error is reported when several rules are
// wrong.
ProfileRules read_rules(const JsonValue& rules) {
    ProfileRules result;
    result.required_files = read_required_paths(rules, "required_files");
    result.required_folders = read_required_paths(rules, "required_folders");
    result.min_total_file_count = read_count(rules, "min_total_file_count");
    result.max_total_file_count = read_count(rules, "max_total_file_count");
    result.allowed_extensions = read_extensions(rules, "allowed_extensions");
    result.forbidden_extensions = read_extensions(rules, "forbidden_extensions");
    result.required_extensions = read_extensions(rules, "required_extensions");
    result.min_file_size = read_file_size(rules, "min_file_size");
    result.max_file_size = read_file_size(rules, "max_file_size");
    result.empty_file = read_empty_file(rules);
    result.filename_validation = read_filename_validation(rules);
    result.sequence_validation = read_sequence_validation(rules);
    result.duplicate_content = read_duplicate_content(rules);
    result.portable_names = read_portable_names(rules);
    result.content_type = read_content_type(rules);

    // Example: min 100 and max 50 bytes, both enabled, are refused. With max disabled, the same
    // values are accepted.
    if (both_enabled(result.min_file_size, result.max_file_size) &&
        result.min_file_size->size_bytes > result.max_file_size->size_bytes) {
        fail(u"The minimum file size cannot exceed the maximum when both checks are enabled. Adjust one of "
             u"the "
             u"limits or disable one check."_s);
    }
    if (both_enabled(result.min_total_file_count, result.max_total_file_count) &&
        result.min_total_file_count->value > result.max_total_file_count->value) {
        fail(u"The minimum file count cannot exceed the maximum when both checks are enabled. Adjust one of "
             u"the "
             u"limits or disable one check."_s);
    }
    return result;
}

QString required_top_text(const JsonValue& root, const char* key) {
    const JsonValue* value = member(root, key);
    const QString name = QLatin1String(key);
    if (value == nullptr || !value->is_string()) {
        fail(u"Missing or invalid required string field "_s + quoted_name(name) + u"."_s);
    }
    QString text = text_of(*value);
    // Whitespace-only text is refused as blank, which the optional top-level fields allow.
    if (text.trimmed().isEmpty()) {
        fail(u"Field "_s + quoted_name(name) + u" must not be blank."_s);
    }
    check_text(text, name);
    return text;
}

std::optional<QString> optional_top_text(const JsonValue& root, const char* key) {
    const JsonValue* value = member(root, key);
    if (value == nullptr || value->is_null()) {
        return std::nullopt;
    }
    const QString name = QLatin1String(key);
    if (!value->is_string()) {
        fail(u"Field "_s + quoted_name(name) + u" must be a string or null."_s);
    }
    QString text = text_of(*value);
    check_text(text, name);
    return text;
}

// Strict UTF-8 (well-formed sequences only: no overlong forms, surrogates or values above U+10FFFF),
// fed piece by piece so that a large file need not be held whole.
class Utf8Validator {
public:
    // State is kept between calls, so a multi-byte sequence split across two chunks is still
    // checked as one.
    void feed(const QByteArray& bytes) {
        for (const char c : bytes) {
            // After the first bad byte the rest of the input is ignored, and the result stays
            // invalid.
            if (!m_valid) {
                return;
            }
            const auto byte = static_cast<unsigned char>(c);
            // m_lower and m_upper narrow only the first continuation byte after a lead byte. They
            // are reset to 80..BF once it passes.
            if (m_needed > 0) {
                if (byte < m_lower || byte > m_upper) {
                    m_valid = false;
                    return;
                }
                m_lower = 0x80;
                m_upper = 0xBF;
                --m_needed;
                continue;
            }
            if (byte <= 0x7F) {
                continue;
            }
            // C0 and C1 are excluded because they could only start overlong two-byte forms.
            if (byte >= 0xC2 && byte <= 0xDF) {
                m_needed = 1;
            } else if (byte >= 0xE0 && byte <= 0xEF) {
                m_needed = 2;
                // After E0 the next byte must be A0..BF (no overlong forms); after ED it must be
                // 80..9F (no surrogates). Example: ED A0 80 fails at A0.
                m_lower = byte == 0xE0 ? 0xA0 : 0x80;
                m_upper = byte == 0xED ? 0x9F : 0xBF;
            } else if (byte >= 0xF0 && byte <= 0xF4) {
                m_needed = 3;
                // After F0 the next byte must be 90..BF (no overlong forms); after F4 it must be
                // 80..8F (nothing above U+10FFFF). F5 and higher are refused in the branch below.
                m_lower = byte == 0xF0 ? 0x90 : 0x80;
                m_upper = byte == 0xF4 ? 0x8F : 0xBF;
            } else {
                m_valid = false;
            }
        }
    }

    // A sequence cut off at the end of input leaves m_needed above zero and counts as invalid.
    bool valid_at_end() const { return m_valid && m_needed == 0; }

private:
    int m_needed = 0;
    unsigned char m_lower = 0x80;
    unsigned char m_upper = 0xBF;
    bool m_valid = true;
};

[[noreturn]] void fail_oversize() {
    fail(u"Profile JSON exceeds maximum supported size ("_s + QString::number(MAX_PROFILE_JSON_BYTES) +
         u" bytes)."_s);
}

// Paths in messages use the platform's separators.
QString display_path(const QString& path) {
    return QDir::toNativeSeparators(path);
}

void put_text(nlohmann::json& object, const char* key, const QString& text) {
    object[key] = to_json_string(text);
}

void put_optional_text(nlohmann::json& object, const char* key, const std::optional<QString>& text) {
    if (text) {
        put_text(object, key, *text);
    } else {
        // An absent optional is written as JSON null, not left out, so each of these fields always
        // appears in output.
        object[key] = nullptr;
    }
}

nlohmann::json text_array(const QStringList& items) {
    nlohmann::json array = nlohmann::json::array();
    for (const QString& item : items) {
        array.push_back(to_json_string(item));
    }
    return array;
}

// Absent rules are left out of the output, while a present rule writes all its fields, defaults
// included. Reading such output back yields the same rule.
nlohmann::json rules_to_json(const ProfileRules& rules) {
    nlohmann::json object = nlohmann::json::object();
    const auto put_paths = [&object](const char* key, const std::optional<RequiredPathsProfileRule>& rule) {
        if (rule) {
            object[key] = {{"enabled", rule->enabled},
                           {"paths", text_array(rule->paths)},
                           {"case_sensitive", rule->case_sensitive}};
        }
    };
    const auto put_count = [&object](const char* key, const std::optional<CountProfileRule>& rule) {
        if (rule) {
            object[key] = {{"enabled", rule->enabled}, {"value", rule->value}};
        }
    };
    const auto put_extensions = [&object](const char* key, const std::optional<ExtensionsProfileRule>& rule) {
        if (rule) {
            object[key] = {{"enabled", rule->enabled},
                           {"extensions", text_array(rule->extensions)},
                           {"case_sensitive", rule->case_sensitive}};
        }
    };
    const auto put_size = [&object](const char* key, const std::optional<FileSizeProfileRule>& rule) {
        if (rule) {
            object[key] = {{"enabled", rule->enabled}, {"size_bytes", rule->size_bytes}};
        }
    };
    put_paths("required_files", rules.required_files);
    put_paths("required_folders", rules.required_folders);
    put_count("min_total_file_count", rules.min_total_file_count);
    put_count("max_total_file_count", rules.max_total_file_count);
    put_extensions("allowed_extensions", rules.allowed_extensions);
    put_extensions("forbidden_extensions", rules.forbidden_extensions);
    put_extensions("required_extensions", rules.required_extensions);
    put_size("min_file_size", rules.min_file_size);
    put_size("max_file_size", rules.max_file_size);
    if (rules.empty_file) {
        object["empty_file"] = {{"enabled", rules.empty_file->enabled}};
    }
    if (const auto& rule = rules.filename_validation) {
        nlohmann::json filename = nlohmann::json::object();
        filename["enabled"] = rule->enabled;
        put_optional_text(filename, "required_prefix", rule->required_prefix);
        put_optional_text(filename, "required_suffix_before_extension",
                          rule->required_suffix_before_extension);
        filename["require_version"] = rule->require_version;
        put_optional_text(filename, "version_regex", rule->version_regex);
        put_optional_text(filename, "version_prefix", rule->version_prefix);
        filename["version_min_digits"] = rule->version_min_digits;
        put_optional_text(filename, "required_date_format", rule->required_date_format);
        filename["prohibited_characters"] = text_array(rule->prohibited_characters);
        if (rule->max_filename_length) {
            filename["max_filename_length"] = *rule->max_filename_length;
        } else {
            filename["max_filename_length"] = nullptr;
        }
        put_optional_text(filename, "name_pattern_regex", rule->name_pattern_regex);
        filename["case_sensitive"] = rule->case_sensitive;
        object["filename_validation"] = std::move(filename);
    }
    if (const auto& rule = rules.sequence_validation) {
        nlohmann::json sequence = nlohmann::json::object();
        sequence["enabled"] = rule->enabled;
        put_text(sequence, "prefix", rule->prefix);
        put_text(sequence, "suffix", rule->suffix);
        sequence["start"] = rule->start;
        sequence["end"] = rule->end;
        sequence["zero_padding_width"] = rule->zero_padding_width;
        put_optional_text(sequence, "scope_relative_dir", rule->scope_relative_dir);
        sequence["case_sensitive"] = rule->case_sensitive;
        object["sequence_validation"] = std::move(sequence);
    }
    if (rules.duplicate_content) {
        object["duplicate_content"] = {{"enabled", rules.duplicate_content->enabled},
                                       {"chunk_size", rules.duplicate_content->chunk_size}};
    }
    if (const auto& rule = rules.portable_names) {
        nlohmann::json portable = nlohmann::json::object();
        portable["enabled"] = rule->enabled;
        // A default-constructed rule supplies the default target list. A list equal to it, in the
        // same order, is written as "all", which reads back as that default.
        const PortableNamesProfileRule defaults;
        if (rule->targets == defaults.targets) {
            put_text(portable, "targets", u"all"_s);
        } else {
            portable["targets"] = text_array(rule->targets);
        }
        portable["require_nfc"] = rule->require_nfc;
        portable["max_path_length"] = rule->max_path_length;
        object["portable_names"] = std::move(portable);
    }
    if (const auto& rule = rules.content_type) {
        nlohmann::json content = nlohmann::json::object();
        content["enabled"] = rule->enabled;
        content["builtin_types"] = rule->builtin_types;
        content["flag_executables"] = rule->flag_executables;
        nlohmann::json types = nlohmann::json::object();
        // Keys are written as stored, already normalized and case-folded by read_content_type.
        for (auto it = rule->types.begin(); it != rule->types.end(); ++it) {
            types[to_json_string(it.key())] = text_array(it.value());
        }
        content["types"] = std::move(types);
        object["content_type"] = std::move(content);
    }
    return object;
}

// Sorted keys at every level (std::map), which is what the file text requires.
nlohmann::json profile_to_sorted_json(const PackageProfile& profile) {
    nlohmann::json root = nlohmann::json::object();
    // The schema version is written from the profile as held; reading it back refuses any value
    // other than the supported one.
    root["schema_version"] = profile.schema_version;
    put_text(root, "profile_id", profile.profile_id);
    put_text(root, "name", profile.name);
    put_optional_text(root, "description", profile.description);
    put_optional_text(root, "created_utc", profile.created_utc);
    put_optional_text(root, "modified_utc", profile.modified_utc);
    root["rules"] = rules_to_json(profile.rules);
    return root;
}

} // namespace

PackageProfile profile_from_dict(const JsonValue& value) {
    if (!value.is_object()) {
        fail(u"Profile JSON root must be an object."_s);
    }
    // Unknown top-level keys are refused before any field is read.
    check_known_keys(
        value,
        {"schema_version", "profile_id", "name", "description", "created_utc", "modified_utc", "rules"},
        u"profile"_s);

    PackageProfile profile;
    const JsonValue* schema = member(value, "schema_version");
    if (schema == nullptr) {
        fail(u"Missing required field 'schema_version'."_s);
    }
    const auto version = integer_of(*schema);
    if (!version) {
        fail(u"Field 'schema_version' must be an integer."_s);
    }
    // Newer versions get their own message; any other mismatch, such as an older version, falls
    // through to the generic one below.
    if (*version > SCHEMA_VERSION) {
        fail(u"Unsupported future schema_version %1; supported version is %2."_s.arg(*version).arg(
            SCHEMA_VERSION));
    }
    if (*version != SCHEMA_VERSION) {
        fail(u"Unsupported schema_version %1; supported version is %2."_s.arg(*version).arg(SCHEMA_VERSION));
    }
    profile.schema_version = *version;

    profile.profile_id = required_top_text(value, "profile_id");
    // The id is checked for blanks, NULs and length first, then against the id pattern.
    if (!is_valid_profile_id(profile.profile_id)) {
        fail(u"Field 'profile_id' must match pattern "_s + QLatin1String(PROFILE_ID_PATTERN));
    }
    profile.name = required_top_text(value, "name");
    profile.description = optional_top_text(value, "description");
    profile.created_utc = optional_top_text(value, "created_utc");
    profile.modified_utc = optional_top_text(value, "modified_utc");

    const JsonValue* rules = member(value, "rules");
    if (rules == nullptr) {
        fail(u"Missing required field 'rules'."_s);
    }
    if (!rules->is_object()) {
        fail(u"Field 'rules' must be an object."_s);
    }
    // The allowed rule keys come from profile_rule_keys, converted to the UTF-8 form the JSON keys
    // use.
    std::set<std::string> rule_keys;
    for (const QString& key : profile_rule_keys()) {
        rule_keys.insert(to_json_string(key));
    }
    check_known_keys(*rules, rule_keys, u"rules"_s);
    profile.rules = read_rules(*rules);
    return profile;
}

PackageProfile profile_from_json_bytes(const QByteArray& utf8) {
    // The byte limit is checked before parsing, so oversized input is never parsed.
    if (utf8.size() > MAX_PROFILE_JSON_BYTES) {
        fail_oversize();
    }
    // A leading byte order mark is accepted; every other problem found by the strict parser is
    // refused with its description.
    const StrictJsonResult parsed = parse_strict_json(utf8, /*allow_bom=*/true);
    if (parsed.problem) {
        fail(u"Malformed JSON: "_s + describe_json_problem(*parsed.problem));
    }
    // Depth is checked after parsing, from the depth the parser recorded.
    if (parsed.document->max_depth > MAX_PROFILE_NESTING_DEPTH) {
        fail(u"Profile JSON nesting exceeds maximum supported depth ("_s +
             QString::number(MAX_PROFILE_NESTING_DEPTH) + u")."_s);
    }
    return profile_from_dict(parsed.document->value);
}

PackageProfile profile_from_json_text(const QString& text) {
    // The limit applies to the UTF-8 bytes, so a non-ASCII character counts as two to four bytes,
    // not one.
    return profile_from_json_bytes(text.toUtf8());
}

PackageProfile load_profile(const QString& path) {
    QFile file;
    const auto read_failure = [&path](const QString& error) {
        return ProfileIOError(u"Unable to read profile file '"_s + display_path(path) + u"': "_s + error);
    };
    // Open failures become ProfileIOError, while bad content read later is reported as
    // ProfileValidationError.
    if (QString error; !open_regular_file(file, path, error)) {
        throw read_failure(error);
    }
    // The whole file is decoded before the size is judged, as a reader of the full text would; only
    // the bytes up to the limit are kept.
    constexpr qint64 kChunk = 1 << 20;
    QByteArray kept;
    qint64 total = 0;
    Utf8Validator validator;
    // An empty read ends the loop; it counts as a failure only when the device reports an error.
    for (;;) {
        const QByteArray chunk = file.read(kChunk);
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError) {
                throw read_failure(file.errorString());
            }
            break;
        }
        validator.feed(chunk);
        total += chunk.size();
        // Once the running total passes the limit, later chunks are validated but no longer kept.
        // Only a file within the limit is ever parsed, from the full kept text.
        if (total <= MAX_PROFILE_JSON_BYTES) {
            kept += chunk;
        }
    }
    // The encoding check is reported before the size check, so an oversized file that is not UTF-8
    // is refused for its encoding.
    if (!validator.valid_at_end()) {
        fail(u"Profile file '"_s + display_path(path) + u"' is not valid UTF-8 text."_s);
    }
    if (total > MAX_PROFILE_JSON_BYTES) {
        fail_oversize();
    }
    return profile_from_json_bytes(kept);
}

JsonValue profile_to_dict(const PackageProfile& profile) {
    return JsonValue(profile_to_sorted_json(profile));
}

QString profile_to_json_text(const PackageProfile& profile) {
    // The text is decoded from the same canonical bytes that save_profile writes.
    return QString::fromUtf8(write_canonical_json(profile_to_sorted_json(profile)));
}

void save_profile(const PackageProfile& profile, const QString& path) {
    const QByteArray bytes = write_canonical_json(profile_to_sorted_json(profile));
    AtomicWriteOptions options;
    // The writer converts line endings to the platform's form.
    options.native_line_endings = true;
    try {
        write_file_atomically(path, bytes, options);
    } catch (const FileSystemError& error) {
        throw ProfileIOError(u"Unable to save profile '"_s + display_path(path) + u"': "_s + error.message());
    }
}

PackageProfile validated_profile(const PackageProfile& profile) {
    // The profile is written to JSON and read back, so it must pass every reading check. The
    // result holds normalized values, such as normalized extensions and the default targets for
    // "all".
    return profile_from_dict(profile_to_dict(profile));
}

} // namespace norvale
