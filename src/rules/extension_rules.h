/*
 * Declares three extension rules that share one shape. Each keeps a list of extensions and a case
 * flag given at construction. Each overrides rule_id, evaluate over a ScanInventory and
 * evaluate_with over an InventoryView. Each exposes both settings through read-only accessors.
 */
#pragma once

#include "rules/rule.h"

#include <QString>
#include <QStringList>

namespace norvale {

// Every file's extension must be one of the list; an empty list allows nothing.
class AllowedExtensionsRule final : public Rule {
public:
    // The list is taken by value; case_sensitive defaults to false when omitted.
    explicit AllowedExtensionsRule(QStringList allowed_extensions, bool case_sensitive = false);

    QString rule_id() const override;
    std::vector<AuditIssue> evaluate(const ScanInventory& inventory) const override;
    // Second entry point, taking an InventoryView instead of the whole ScanInventory; all three
    // rules override both entry points.
    std::vector<AuditIssue> evaluate_with(const InventoryView& view) const override;

    const QStringList& allowed_extensions() const { return m_allowed_extensions; }
    bool case_sensitive() const { return m_case_sensitive; }

private:
    QStringList m_allowed_extensions;
    bool m_case_sensitive;
};

// Reports every file whose extension is on the list.
class ForbiddenExtensionsRule final : public Rule {
public:
    // Same constructor shape as AllowedExtensionsRule, with case_sensitive again defaulting to
    // false.
    explicit ForbiddenExtensionsRule(QStringList forbidden_extensions, bool case_sensitive = false);

    QString rule_id() const override;
    std::vector<AuditIssue> evaluate(const ScanInventory& inventory) const override;
    std::vector<AuditIssue> evaluate_with(const InventoryView& view) const override;

    const QStringList& forbidden_extensions() const { return m_forbidden_extensions; }
    bool case_sensitive() const { return m_case_sensitive; }

private:
    QStringList m_forbidden_extensions;
    bool m_case_sensitive;
};

// At least one file must carry each listed extension.
class RequiredExtensionPresentRule final : public Rule {
public:
    explicit RequiredExtensionPresentRule(QStringList required_extensions, bool case_sensitive = false);

    QString rule_id() const override;
    std::vector<AuditIssue> evaluate(const ScanInventory& inventory) const override;
    std::vector<AuditIssue> evaluate_with(const InventoryView& view) const override;

    const QStringList& required_extensions() const { return m_required_extensions; }
    bool case_sensitive() const { return m_case_sensitive; }

private:
    QStringList m_required_extensions;
    bool m_case_sensitive;
};

} // namespace norvale
