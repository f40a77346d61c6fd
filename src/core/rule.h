#pragma once

#include "core/audit_issue.h"
#include "core/inventory_view.h"
#include "core/scan_model.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

namespace norvale {

// The protocol every check implements. A rule is an immutable value: `evaluate` has no side
// effects, depends only on the configuration and the inventory, and may run on any thread.
// The protocol sits beside the engine that runs it; the rules themselves live in src/rules.
class Rule {
public:
    virtual ~Rule() = default;

    virtual QString rule_id() const = 0;
    virtual std::vector<AuditIssue> evaluate(const ScanInventory& inventory) const = 0;
    // The same findings, from a view the engine shares between all rules of one run. Rules that
    // use the view's shared work override this; the rest just evaluate the inventory.
    virtual std::vector<AuditIssue> evaluate_with(const InventoryView& view) const {
        return evaluate(view.inventory());
    }

    // Size thresholds the engine cross-checks; only the size rules have one.
    virtual std::optional<qint64> min_size_bytes() const { return std::nullopt; }
    virtual std::optional<qint64> max_size_bytes() const { return std::nullopt; }

protected:
    Rule() = default;
    Rule(const Rule&) = default;
    Rule& operator=(const Rule&) = default;
};

using RulePtr = std::shared_ptr<const Rule>;
using RuleList = std::vector<RulePtr>;

} // namespace norvale
