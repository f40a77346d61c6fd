#pragma once

#include "profiles/profile_model.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace norvale {

// Short user-facing label of a rule id (trimmed and case-folded before the look-up); "Profile check"
// for an id without a label.
QString profile_rule_label(const QString& rule_id);

// A configured text as the checklist shows it: between single quotes, or double quotes when it holds
// a single quote and no double quote; backslashes doubled, the enclosing quote escaped, tab, line
// feed, carriage return and other non-printable characters as \t, \n, \r, \xhh, \uhhhh or \Uhhhhhhhh.
QString quoted_checklist_value(const QString& text);
// Quoted items joined by ", ".
QString quoted_checklist_list(const QStringList& items);

// One plain-language sentence per enabled setting, in compilation order.
QStringList profile_rules_checklist(const ProfileRules& rules);

// "No checks enabled." for an empty checklist, else its sentences as "- " lines joined by line feeds.
QString profile_rules_summary(const ProfileRules& rules);

} // namespace norvale
