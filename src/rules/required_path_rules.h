#pragma once

#include "rules/rule.h"

#include <QString>
#include <QStringList>

namespace norvale {

// Files that must exist, as root-relative paths. Only file records satisfy it (a file link does;
// a folder of that name does not).
class RequiredFilesRule final : public Rule {
public:
    explicit RequiredFilesRule(QStringList required_paths, bool case_sensitive = false);

    QString rule_id() const override;
    std::vector<AuditIssue> evaluate(const ScanInventory& inventory) const override;

    const QStringList& required_paths() const { return m_required_paths; }
    bool case_sensitive() const { return m_case_sensitive; }

private:
    QStringList m_required_paths;
    bool m_case_sensitive;
};

// Folders that must exist. A folder link the scanner skipped is not a folder record, so it is missing.
class RequiredFoldersRule final : public Rule {
public:
    explicit RequiredFoldersRule(QStringList required_paths, bool case_sensitive = false);

    QString rule_id() const override;
    std::vector<AuditIssue> evaluate(const ScanInventory& inventory) const override;

    const QStringList& required_paths() const { return m_required_paths; }
    bool case_sensitive() const { return m_case_sensitive; }

private:
    QStringList m_required_paths;
    bool m_case_sensitive;
};

} // namespace norvale
