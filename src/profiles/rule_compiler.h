#pragma once

#include "core/rule.h"
#include "profiles/profile_model.h"

namespace norvale {

// The rules of every present and enabled setting, in the fixed order required files, required
// folders, minimum and maximum count, allowed, forbidden and required extensions, minimum and maximum
// size, empty files, filename, sequence, duplicate content. No second validation: each rule reports
// a remaining configuration problem as its own finding. The duplicate-content rule has no cancel
// test; the check pipeline runs duplicate detection itself with cancellation and progress.
RuleList build_rules_from_profile(const PackageProfile& profile);

} // namespace norvale
