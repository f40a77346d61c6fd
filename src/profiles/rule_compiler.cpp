/*
 * Turns a profile's rule settings into the list of rule objects a check runs. Each optional
 * setting adds one rule only when it is present and enabled, and the order of the if blocks fixes
 * the order of the list. Counts, sizes, paths and extensions go to the rule constructors as they
 * stand; filename, sequence, portable-name and content-type settings are first converted by the
 * rule_configs functions.
 */
#include "profiles/rule_compiler.h"

#include "integrity/duplicates.h"
#include "profiles/rule_configs.h"
#include "rules/extension_rules.h"
#include "rules/file_count_rules.h"
#include "rules/file_size_rules.h"
#include "rules/required_path_rules.h"

#include <memory>

namespace norvale {

namespace {

// Returns a pointer into the optional, valid only while `setting` lives, or null when the setting
// is absent or disabled; this lets each test below double as a null check and a binding.
template <typename T> const T* enabled(const std::optional<T>& setting) {
    return setting && setting->enabled ? &*setting : nullptr;
}

} // namespace

RuleList build_rules_from_profile(const PackageProfile& profile) {
    const ProfileRules& rules = profile.rules;
    RuleList compiled;
    if (const auto* setting = enabled(rules.required_files)) {
        compiled.push_back(std::make_shared<RequiredFilesRule>(setting->paths, setting->case_sensitive));
    }
    if (const auto* setting = enabled(rules.required_folders)) {
        compiled.push_back(std::make_shared<RequiredFoldersRule>(setting->paths, setting->case_sensitive));
    }
    if (const auto* setting = enabled(rules.min_total_file_count)) {
        compiled.push_back(std::make_shared<MinTotalFileCountRule>(setting->value));
    }
    if (const auto* setting = enabled(rules.max_total_file_count)) {
        compiled.push_back(std::make_shared<MaxTotalFileCountRule>(setting->value));
    }
    if (const auto* setting = enabled(rules.allowed_extensions)) {
        compiled.push_back(
            std::make_shared<AllowedExtensionsRule>(setting->extensions, setting->case_sensitive));
    }
    if (const auto* setting = enabled(rules.forbidden_extensions)) {
        compiled.push_back(
            std::make_shared<ForbiddenExtensionsRule>(setting->extensions, setting->case_sensitive));
    }
    if (const auto* setting = enabled(rules.required_extensions)) {
        compiled.push_back(
            std::make_shared<RequiredExtensionPresentRule>(setting->extensions, setting->case_sensitive));
    }
    if (const auto* setting = enabled(rules.min_file_size)) {
        compiled.push_back(std::make_shared<MinFileSizeRule>(setting->size_bytes));
    }
    if (const auto* setting = enabled(rules.max_file_size)) {
        compiled.push_back(std::make_shared<MaxFileSizeRule>(setting->size_bytes));
    }
    // Only the test is needed here: the empty-file rule takes no settings.
    if (enabled(rules.empty_file)) {
        compiled.push_back(std::make_shared<EmptyFileRule>());
    }
    if (const auto* setting = enabled(rules.filename_validation)) {
        compiled.push_back(std::make_shared<FilenameValidationRule>(to_filename_rule_config(*setting)));
    }
    if (const auto* setting = enabled(rules.sequence_validation)) {
        compiled.push_back(std::make_shared<MissingSequenceRule>(to_sequence_rule_config(*setting)));
    }
    if (const auto* setting = enabled(rules.duplicate_content)) {
        // Only chunk_size reaches the rule; the remaining fields of the setting are not read here.
        compiled.push_back(std::make_shared<DuplicateContentRule>(setting->chunk_size));
    }
    if (const auto* setting = enabled(rules.portable_names)) {
        compiled.push_back(std::make_shared<PortableNamesRule>(to_portable_names_config(*setting)));
    }
    if (const auto* setting = enabled(rules.content_type)) {
        compiled.push_back(std::make_shared<ContentTypeRule>(to_content_type_config(*setting)));
    }
    // A profile with no enabled settings gives an empty list.
    return compiled;
}

} // namespace norvale
