#pragma once

#include "rules/rule.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace norvale {

// The naming convention a filename rule checks. Every test whose setting is absent is off; the
// stem is the file name without its extension.
struct FilenameRuleConfig {
    std::optional<QString> required_prefix;                  // the stem starts with it
    std::optional<QString> required_suffix_before_extension; // the stem ends with it
    bool require_version = false;
    std::optional<QString> version_regex;  // searched anywhere in the stem; wins over version_prefix
    std::optional<QString> version_prefix; // this text followed by at least version_min_digits digits
    qint64 version_min_digits = 1;
    std::optional<QString> required_date_format; // %Y, %y, %m, %d and literal characters
    QStringList prohibited_characters;           // entries of one or more characters, case-sensitive
    std::optional<qint64> max_filename_length;   // code points, extension included
    std::optional<QString> name_pattern_regex;   // must match the whole name, extension included
    bool case_sensitive = false;                 // prefix, suffix, version and name pattern tests

    bool operator==(const FilenameRuleConfig& other) const = default;
};

// Absent for a usable configuration, otherwise the first problem's message. Shared by the
// profile reader and the rule itself.
std::optional<QString> validate_filename_rule_config(const FilenameRuleConfig& config);

// Checks every file's name against the configured convention: one INVALID_FILENAME finding per
// failed test, in the order prefix, suffix, version, date, prohibited, length, name pattern.
// An unusable configuration yields one PROFILE_ERROR finding. Raises PatternError (rules/user_regex.h)
// when version_regex does not compile although the version test is off, or when a pattern needs
// too many steps on one name.
class FilenameValidationRule final : public Rule {
public:
    explicit FilenameValidationRule(FilenameRuleConfig config);

    QString rule_id() const override;
    std::vector<AuditIssue> evaluate(const ScanInventory& inventory) const override;

    const FilenameRuleConfig& config() const { return m_config; }

private:
    FilenameRuleConfig m_config;
};

} // namespace norvale
