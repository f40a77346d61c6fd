#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace norvale {

// Limits of the profile JSON format.
inline constexpr qint64 MAX_PROFILE_JSON_BYTES = 4194304;
inline constexpr int MAX_PROFILE_NESTING_DEPTH = 64;
inline constexpr qsizetype MAX_STRING_FIELD_CHARS = 8192;
inline constexpr qsizetype MAX_LIST_ITEMS = 50000;
inline constexpr int SCHEMA_VERSION = 1;
inline constexpr char PROFILE_ID_PATTERN[] = "^[A-Za-z0-9][A-Za-z0-9._-]{0,127}$";
inline constexpr qint64 DEFAULT_DUPLICATE_CHUNK_SIZE = 1048576;

// True when `profile_id` matches PROFILE_ID_PATTERN as a whole (no trailing line feed either).
bool is_valid_profile_id(const QString& profile_id);

// required_files, required_folders.
struct RequiredPathsProfileRule {
    bool enabled = true;
    QStringList paths; // as written, backslashes included
    bool case_sensitive = false;

    bool operator==(const RequiredPathsProfileRule&) const = default;
};

// min_total_file_count, max_total_file_count.
struct CountProfileRule {
    bool enabled = true;
    qint64 value = 0;

    bool operator==(const CountProfileRule&) const = default;
};

// allowed_extensions, forbidden_extensions, required_extensions.
struct ExtensionsProfileRule {
    bool enabled = true;
    QStringList extensions; // normalised: leading dot, case kept
    bool case_sensitive = false;

    bool operator==(const ExtensionsProfileRule&) const = default;
};

// min_file_size, max_file_size.
struct FileSizeProfileRule {
    bool enabled = true;
    qint64 size_bytes = 0;

    bool operator==(const FileSizeProfileRule&) const = default;
};

struct EmptyFileProfileRule {
    bool enabled = true;

    bool operator==(const EmptyFileProfileRule&) const = default;
};

// The settings of the filename rule, field for field and with the rule's defaults.
struct FilenameValidationProfileRule {
    bool enabled = true;
    std::optional<QString> required_prefix;
    std::optional<QString> required_suffix_before_extension;
    bool require_version = false;
    std::optional<QString> version_regex;
    std::optional<QString> version_prefix;
    qint64 version_min_digits = 1;
    std::optional<QString> required_date_format;
    QStringList prohibited_characters;
    std::optional<qint64> max_filename_length;
    std::optional<QString> name_pattern_regex;
    bool case_sensitive = false;

    bool operator==(const FilenameValidationProfileRule&) const = default;
};

struct SequenceValidationProfileRule {
    bool enabled = true;
    QString prefix;
    QString suffix;
    qint64 start = 0;
    qint64 end = 0;
    qint64 zero_padding_width = 0;
    std::optional<QString> scope_relative_dir;
    bool case_sensitive = false;

    bool operator==(const SequenceValidationProfileRule&) const = default;
};

struct DuplicateContentProfileRule {
    bool enabled = true;
    qint64 chunk_size = DEFAULT_DUPLICATE_CHUNK_SIZE;

    bool operator==(const DuplicateContentProfileRule&) const = default;
};

// Names that will not survive the trip to the target systems (their profile ids: "windows",
// "macos", "linux", "removable_media"), every one of them unless the profile narrows it.
struct PortableNamesProfileRule {
    bool enabled = true;
    QStringList targets = {QStringLiteral("windows"), QStringLiteral("macos"), QStringLiteral("linux"),
                           QStringLiteral("removable_media")};
    bool require_nfc = false;
    qint64 max_path_length = 260;

    bool operator==(const PortableNamesProfileRule&) const = default;
};

// Whether each file's content agrees with its extension. The built-in table of common delivery
// formats applies unless `builtin_types` is off; the profile's own entries take the place of the
// table's for the same extension and add the rest.
struct ContentTypeProfileRule {
    bool enabled = true;
    QMap<QString, QStringList> types; // ".pdf" (lower case) -> accepted media types, lower case
    bool builtin_types = true;
    bool flag_executables = false; // programs are reported under any extension

    bool operator==(const ContentTypeProfileRule&) const = default;
};

// The rule settings; an absent member is a rule that is not configured at all.
struct ProfileRules {
    std::optional<RequiredPathsProfileRule> required_files;
    std::optional<RequiredPathsProfileRule> required_folders;
    std::optional<CountProfileRule> min_total_file_count;
    std::optional<CountProfileRule> max_total_file_count;
    std::optional<ExtensionsProfileRule> allowed_extensions;
    std::optional<ExtensionsProfileRule> forbidden_extensions;
    std::optional<ExtensionsProfileRule> required_extensions;
    std::optional<FileSizeProfileRule> min_file_size;
    std::optional<FileSizeProfileRule> max_file_size;
    std::optional<EmptyFileProfileRule> empty_file;
    std::optional<FilenameValidationProfileRule> filename_validation;
    std::optional<SequenceValidationProfileRule> sequence_validation;
    std::optional<DuplicateContentProfileRule> duplicate_content;
    std::optional<PortableNamesProfileRule> portable_names;
    std::optional<ContentTypeProfileRule> content_type;

    bool operator==(const ProfileRules&) const = default;
};

// The JSON keys of the rule settings in their fixed validation and compilation order.
const QStringList& profile_rule_keys();

struct PackageProfile {
    qint64 schema_version = SCHEMA_VERSION;
    QString profile_id;
    QString name;
    std::optional<QString> description;
    ProfileRules rules;
    std::optional<QString> created_utc; // opaque texts, never parsed
    std::optional<QString> modified_utc;

    bool operator==(const PackageProfile&) const = default;
};

} // namespace norvale
