#pragma once

#include "profiles/profile_model.h"
#include "rules/content_type_rule.h"
#include "rules/filename_rule.h"
#include "rules/numbered_sequence_rule.h"
#include "rules/portable_names_rule.h"

#include <QString>

#include <optional>

namespace norvale {

// The rule configurations that the profile settings carry unchanged.
FilenameRuleConfig to_filename_rule_config(const FilenameValidationProfileRule& rule);
SequenceRuleConfig to_sequence_rule_config(const SequenceValidationProfileRule& rule);
// Unknown target ids are left out; the reader has refused them already.
PortableNamesConfig to_portable_names_config(const PortableNamesProfileRule& rule);
// The built-in table (unless the profile turned it off) with the profile's entries in place of its own.
ContentTypeConfig to_content_type_config(const ContentTypeProfileRule& rule);

// The rules' own configuration validators applied to the settings: absent when usable, otherwise
// the validator's first message.
std::optional<QString> validate_filename_profile_rule(const FilenameValidationProfileRule& rule);
std::optional<QString> validate_sequence_profile_rule(const SequenceValidationProfileRule& rule);

} // namespace norvale
