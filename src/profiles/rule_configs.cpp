/*
 * Converts profile rule settings into the configuration structs the rules themselves take.
 * Filename and sequence settings are copied field by field; portable-name targets are mapped from
 * stored ids to PortableTarget values; content types are merged with the built-in table. The two
 * validators convert first and then call the rule's own validator, so a profile is judged by the
 * same checks its rule applies.
 */
#include "profiles/rule_configs.h"

#include "rules/content_type_table.h"

namespace norvale {

FilenameRuleConfig to_filename_rule_config(const FilenameValidationProfileRule& rule) {
    FilenameRuleConfig config;
    config.required_prefix = rule.required_prefix;
    config.required_suffix_before_extension = rule.required_suffix_before_extension;
    config.require_version = rule.require_version;
    config.version_regex = rule.version_regex;
    config.version_prefix = rule.version_prefix;
    config.version_min_digits = rule.version_min_digits;
    config.required_date_format = rule.required_date_format;
    config.prohibited_characters = rule.prohibited_characters;
    config.max_filename_length = rule.max_filename_length;
    config.name_pattern_regex = rule.name_pattern_regex;
    config.case_sensitive = rule.case_sensitive;
    return config;
}

SequenceRuleConfig to_sequence_rule_config(const SequenceValidationProfileRule& rule) {
    SequenceRuleConfig config;
    config.prefix = rule.prefix;
    config.suffix = rule.suffix;
    config.start = rule.start;
    config.end = rule.end;
    config.zero_padding_width = rule.zero_padding_width;
    config.scope_relative_dir = rule.scope_relative_dir;
    config.case_sensitive = rule.case_sensitive;
    return config;
}

std::optional<QString> validate_filename_profile_rule(const FilenameValidationProfileRule& rule) {
    return validate_filename_rule_config(to_filename_rule_config(rule));
}

std::optional<QString> validate_sequence_profile_rule(const SequenceValidationProfileRule& rule) {
    return validate_sequence_rule_config(to_sequence_rule_config(rule));
}

PortableNamesConfig to_portable_names_config(const PortableNamesProfileRule& rule) {
    PortableNamesConfig config;
    // Cleared first so that whatever targets a default-built config holds do not survive; only
    // targets the profile lists remain.
    config.targets.clear();
    // Walking portable_targets() rather than the profile's list puts targets in that list's order
    // whatever order the profile stores, and an id with no matching target is simply not found.
    for (const PortableTarget target : portable_targets()) {
        if (rule.targets.contains(portable_target_id(target))) {
            config.targets << target;
        }
    }
    config.require_nfc = rule.require_nfc;
    config.max_path_length = rule.max_path_length;
    return config;
}

ContentTypeConfig to_content_type_config(const ContentTypeProfileRule& rule) {
    ContentTypeConfig config;
    // Built-in entries are written first, so the loop below replaces a built-in entry whenever the
    // profile has the same extension key; with builtin_types off only the profile's entries exist.
    if (rule.builtin_types) {
        for (const BuiltinContentType& entry : builtin_content_types()) {
            config.types[entry.extension] = entry.media_types;
        }
    }
    for (auto it = rule.types.begin(); it != rule.types.end(); ++it) {
        config.types[it.key()] = it.value();
    }
    // flag_executables is copied unchanged, whether or not the built-in table was used.
    config.flag_executables = rule.flag_executables;
    return config;
}

} // namespace norvale
