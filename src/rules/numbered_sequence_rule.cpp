#include "rules/numbered_sequence_rule.h"

#include "rules/path_helpers.h"
#include "support/text.h"

#include <QChar>

#include <limits>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

QString scope_of(const SequenceRuleConfig& config) {
    if (!config.scope_relative_dir || config.scope_relative_dir->trimmed().isEmpty()) {
        return u"."_s;
    }
    return normalize_relative_path(*config.scope_relative_dir);
}

// Values of the decimal digits making up all of `text`, or empty when anything else is in it.
std::vector<int> digit_values(QStringView text) {
    std::vector<int> values;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t point = text.at(i).unicode();
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            point = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (QChar::category(point) != QChar::Number_DecimalDigit) {
            return {};
        }
        values.push_back(QChar::digitValue(point));
    }
    return values;
}

// The number the digits spell when it lies in [start, end]; absent otherwise, however long the run.
std::optional<qint64> number_in_range(const std::vector<int>& digits, qint64 start, qint64 end) {
    qint64 value = 0;
    for (const int digit : digits) {
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    if (value < start || value > end) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<QString> validate_sequence_rule_config(const SequenceRuleConfig& config) {
    if (config.start < 0 || config.end < 0) {
        return u"Sequence start and end must be >= 0."_s;
    }
    if (config.start > config.end) {
        return u"Sequence start must be less than or equal to sequence end."_s;
    }
    if (config.zero_padding_width < 0) {
        return u"zero_padding_width must be >= 0."_s;
    }
    if (config.zero_padding_width > MAX_PADDING_WIDTH) {
        return u"zero_padding_width exceeds safe limit "_s + QString::number(MAX_PADDING_WIDTH) + u"."_s;
    }
    // Unsigned, so a range of every representable number still counts without overflowing.
    const quint64 count = static_cast<quint64>(config.end - config.start) + 1;
    if (count > static_cast<quint64>(MAX_SEQUENCE_RANGE)) {
        return u"Configured sequence range ("_s + QString::number(count) + u" items) exceeds safe limit "_s +
               QString::number(MAX_SEQUENCE_RANGE) + u"."_s;
    }
    if (config.scope_relative_dir && !config.scope_relative_dir->trimmed().isEmpty()) {
        if (auto error = validate_root_relative_path(*config.scope_relative_dir)) {
            return u"Invalid sequence scope '"_s + *config.scope_relative_dir + u"': "_s + *error;
        }
    }
    return std::nullopt;
}

QString format_sequence_number(qint64 number, qint64 zero_padding_width) {
    QString digits = QString::number(number);
    if (zero_padding_width > digits.size()) {
        digits = digits.rightJustified(zero_padding_width, u'0');
    }
    return digits;
}

QString expected_sequence_name(const SequenceRuleConfig& config, qint64 number) {
    return config.prefix + format_sequence_number(number, config.zero_padding_width) + config.suffix;
}

MissingSequenceRule::MissingSequenceRule(SequenceRuleConfig config)
    : m_config(std::move(config)) {}

QString MissingSequenceRule::rule_id() const {
    return u"missing_sequence"_s;
}

std::vector<AuditIssue> MissingSequenceRule::evaluate(const ScanInventory& inventory) const {
    const SequenceRuleConfig& config = m_config;
    if (auto error = validate_sequence_rule_config(config)) {
        return {profile_error_issue(rule_id(), *error)};
    }

    const bool case_sensitive = config.case_sensitive;
    const QString scope = scope_of(config);
    const QString scope_key = rule_case_key(scope, case_sensitive);
    const QString prefix_key = rule_case_key(config.prefix, case_sensitive);
    const QString suffix_key = rule_case_key(config.suffix, case_sensitive);
    const qint64 width = config.zero_padding_width;

    std::vector<bool> present(static_cast<std::size_t>(config.end - config.start + 1), false);
    for (const FileRecord& file : inventory.files) {
        const bool in_scope = case_sensitive ? file.parent_relative_dir == scope_key
                                             : equals_folded_key(file.parent_relative_dir, scope_key);
        if (!in_scope) {
            continue;
        }
        // Prefix and suffix have fixed lengths, so the number is whatever lies between them;
        // folding leaves digits as they are.
        const QString name_key = rule_case_key(file.filename, case_sensitive);
        if (name_key.size() <= prefix_key.size() + suffix_key.size() || !name_key.startsWith(prefix_key) ||
            !name_key.endsWith(suffix_key)) {
            continue;
        }
        const std::vector<int> digits = digit_values(QStringView(name_key).mid(
            prefix_key.size(), name_key.size() - prefix_key.size() - suffix_key.size()));
        if (digits.empty()) {
            continue;
        }
        // Padded names carry exactly `width` digits; a number too long for the width is written at its
        // natural width, so such a run counts only without leading zeros, as the expected name has it.
        const auto count = static_cast<qint64>(digits.size());
        if (width > 0 && count != width && !(count > width && digits.front() != 0)) {
            continue;
        }
        if (auto number = number_in_range(digits, config.start, config.end)) {
            present[static_cast<std::size_t>(*number - config.start)] = true;
        }
    }

    std::vector<AuditIssue> issues;
    // Counted by offset, so a range ending at the largest representable number never overflows.
    for (std::size_t offset = 0; offset < present.size(); ++offset) {
        if (present[offset]) {
            continue;
        }
        const QString expected = expected_sequence_name(config, config.start + static_cast<qint64>(offset));
        issues.push_back(AuditIssue{
            .issue_code = IssueCode::MISSING_SEQUENCE_ITEM,
            .severity = Severity::FAIL,
            .relative_path = scope == u"."_s ? expected : scope + u'/' + expected,
            .title = u"Missing sequence item"_s,
            .explanation = u"Expected sequence file '"_s + expected + u"' is missing."_s,
            .expected = expected,
            .actual = u"Missing"_s,
            .rule_id = rule_id(),
        });
    }
    return issues;
}

} // namespace norvale
