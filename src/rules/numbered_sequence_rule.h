#pragma once

#include "rules/rule.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace norvale {

// Most numbers one range may cover, and the widest zero padding.
inline constexpr qint64 MAX_SEQUENCE_RANGE = 1000000;
inline constexpr qint64 MAX_PADDING_WIDTH = 32;

// A numbered series of files named prefix, number, suffix, directly inside one folder.
struct SequenceRuleConfig {
    QString prefix; // may be empty
    QString suffix; // normally ends with the extension; may be empty
    qint64 start = 0;
    qint64 end = 0; // inclusive
    // 0: numbers written unpadded, any digit count matches; above 0: written zero-padded to this
    // width, exactly this many digits match (numbers too long for the width: their natural width).
    qint64 zero_padding_width = 0;
    std::optional<QString> scope_relative_dir; // absent or blank: the package root
    bool case_sensitive = false;               // prefix, suffix and scope

    bool operator==(const SequenceRuleConfig& other) const = default;
};

// Absent for a usable configuration, otherwise the first problem's message. Shared by the
// profile reader and the profile editor.
std::optional<QString> validate_sequence_rule_config(const SequenceRuleConfig& config);

// `number` in decimal, left-padded with zeros to `zero_padding_width` digits when that is above 0;
// a longer number is never cut.
QString format_sequence_number(qint64 number, qint64 zero_padding_width);

// The file name the sequence expects for `number`: prefix, formatted number, suffix.
QString expected_sequence_name(const SequenceRuleConfig& config, qint64 number);

// Reports every number of the range that has no matching file directly inside the scope folder,
// as MISSING_SEQUENCE_ITEM findings in ascending order. Extra files, numbers outside the range
// and files elsewhere are ignored.
class MissingSequenceRule final : public Rule {
public:
    explicit MissingSequenceRule(SequenceRuleConfig config);

    QString rule_id() const override;
    std::vector<AuditIssue> evaluate(const ScanInventory& inventory) const override;

    const SequenceRuleConfig& config() const { return m_config; }

private:
    SequenceRuleConfig m_config;
};

} // namespace norvale
