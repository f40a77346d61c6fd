#pragma once

#include "rules/rule.h"

#include <QtGlobal>

namespace norvale {

// Reports every file smaller than the minimum. Its threshold takes part in the engine's
// minimum-versus-maximum consistency check.
class MinFileSizeRule final : public Rule {
public:
    explicit MinFileSizeRule(qint64 min_size_bytes);

    QString rule_id() const override;
    std::vector<AuditIssue> evaluate(const ScanInventory& inventory) const override;
    std::optional<qint64> min_size_bytes() const override { return m_min_size_bytes; }

private:
    qint64 m_min_size_bytes;
};

class MaxFileSizeRule final : public Rule {
public:
    explicit MaxFileSizeRule(qint64 max_size_bytes);

    QString rule_id() const override;
    std::vector<AuditIssue> evaluate(const ScanInventory& inventory) const override;
    std::optional<qint64> max_size_bytes() const override { return m_max_size_bytes; }

private:
    qint64 m_max_size_bytes;
};

// Reports every zero-byte file, independently of any minimum size rule.
class EmptyFileRule final : public Rule {
public:
    EmptyFileRule() = default;

    QString rule_id() const override;
    std::vector<AuditIssue> evaluate(const ScanInventory& inventory) const override;
};

} // namespace norvale
