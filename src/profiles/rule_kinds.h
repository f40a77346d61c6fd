#pragma once

#include "profiles/profile_model.h"

#include <QString>

#include <vector>

namespace norvale {

// One kind of rule a profile can turn on, with every name the program shows for it. Each surface
// has its own wording, so each has its own column; a new kind is one more row.
struct RuleKind {
    QString rule_id;        // the id its findings carry
    QString profile_label;  // the profile checklist and the profile test
    QString findings_label; // the Check page's findings table
    QString pdf_label;      // the PDF receipt's findings
    QString enabled_label;  // a check's list of enabled checks
    QString receipt_label;  // the Check page's receipt list of enabled checks
    bool (*is_enabled)(const ProfileRules& rules);
};

// Every rule kind, in the order the lists of enabled checks use.
const std::vector<RuleKind>& rule_kinds();

// The kind whose id is `rule_id` exactly, or null.
const RuleKind* find_rule_kind(const QString& rule_id);

} // namespace norvale
