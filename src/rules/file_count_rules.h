/*
 * Declares the minimum and maximum total file count rules, each storing one qint64 bound given at
 * construction and exposing it through an accessor.
 */
#pragma once

#include "rules/rule.h"

#include <QtGlobal>

namespace norvale {

// Counts every file record (regular or not, hidden or not).
class MinTotalFileCountRule final : public Rule {
public:
    explicit MinTotalFileCountRule(qint64 min_count);

    QString rule_id() const override;
    std::vector<AuditIssue> evaluate(const ScanInventory& inventory) const override;

    qint64 min_count() const { return m_min_count; }

private:
    qint64 m_min_count;
};

// Counts the same records as the minimum rule; a negative bound becomes a profile error at
// evaluation.
class MaxTotalFileCountRule final : public Rule {
public:
    explicit MaxTotalFileCountRule(qint64 max_count);

    QString rule_id() const override;
    std::vector<AuditIssue> evaluate(const ScanInventory& inventory) const override;

    qint64 max_count() const { return m_max_count; }

private:
    qint64 m_max_count;
};

} // namespace norvale
