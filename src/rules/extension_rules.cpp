/*
 * Implements three extension rules over a scanned inventory. They report files whose extension is
 * not in an allowed list, files whose extension is in a forbidden list, and required extensions
 * that no file has. Each rule prepares its configured list the same way, turns it into case keys,
 * and compares them with the distinct extension groups the InventoryView provides, so a key is
 * computed once per group rather than per file. An entry that normalises to empty makes a rule
 * return a single profile error instead of findings. evaluate wraps the inventory in a fresh view,
 * while evaluate_with lets a caller share one view.
 */
#include "rules/extension_rules.h"

#include "rules/path_helpers.h"
#include "support/text.h"

#include <QSet>
#include <QStringBuilder>

#include <variant>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// The configured extensions normalised, without exact duplicates, in case-folded order.
struct ExtensionList {
    // Normalised extensions as shown in messages and iterated for required checks.
    std::vector<QString> extensions;
    // Keys from rule_case_key for lookups. Entries that differ as text can share one key, so this
    // set can be smaller than extensions.
    QSet<QString> keys;
    QString text; // joined with ", " for messages
};

// Either the prepared list or the configuration finding to return instead.
std::variant<ExtensionList, AuditIssue> prepare_extensions(const QStringList& configured, bool case_sensitive,
                                                           const QString& rule_id,
                                                           const QString& empty_message) {
    ExtensionList list;
    QSet<QString> seen;
    for (const QString& raw : configured) {
        // Any entry that normalises to empty aborts preparation, even when the others are usable.
        QString extension = normalize_extension(raw);
        if (extension.isEmpty()) {
            return profile_error_issue(rule_id, empty_message);
        }
        // Only exact duplicates after normalisation are dropped, and the first occurrence is kept.
        if (!seen.contains(extension)) {
            seen.insert(extension);
            list.extensions.push_back(std::move(extension));
        }
    }
    stable_sort_by_folded_text(list.extensions, [](const QString& text) -> const QString& { return text; });
    QStringList joined;
    for (const QString& extension : list.extensions) {
        list.keys.insert(rule_case_key(extension, case_sensitive));
        joined.append(extension);
    }
    list.text = joined.join(u", "_s);
    return list;
}

// For each distinct extension of the inventory, whether its case key is among `keys`.
std::vector<bool> groups_in(const InventoryView& view, const QSet<QString>& keys, bool case_sensitive) {
    // One flag per extension group, in the same index order as the numbers in group_of_file, so
    // each file's verdict is a single lookup.
    std::vector<bool> flags;
    for (const QString& extension : view.extension_groups().extensions) {
        flags.push_back(keys.contains(rule_case_key(extension, case_sensitive)));
    }
    return flags;
}

} // namespace

AllowedExtensionsRule::AllowedExtensionsRule(QStringList allowed_extensions, bool case_sensitive)
    : m_allowed_extensions(std::move(allowed_extensions))
    , m_case_sensitive(case_sensitive) {}

QString AllowedExtensionsRule::rule_id() const {
    return u"allowed_extensions"_s;
}

std::vector<AuditIssue> AllowedExtensionsRule::evaluate(const ScanInventory& inventory) const {
    return evaluate_with(InventoryView(inventory));
}

std::vector<AuditIssue> AllowedExtensionsRule::evaluate_with(const InventoryView& view) const {
    const ScanInventory& inventory = view.inventory();
    auto prepared = prepare_extensions(m_allowed_extensions, m_case_sensitive, rule_id(),
                                       u"Allowed extensions cannot be empty."_s);
    if (auto* error = std::get_if<AuditIssue>(&prepared)) {
        return {std::move(*error)};
    }
    const auto& allowed = std::get<ExtensionList>(prepared);
    const std::vector<bool> allowed_groups = groups_in(view, allowed.keys, m_case_sensitive);
    const std::vector<int>& group_of_file = view.extension_groups().group_of_file;
    std::vector<AuditIssue> issues;
    for (std::size_t i = 0; i < inventory.files.size(); ++i) {
        // A file is skipped when its group's key is allowed; every other file gets one finding.
        if (allowed_groups[static_cast<std::size_t>(group_of_file[i])]) {
            continue;
        }
        const FileRecord& file = inventory.files[i];
        // Findings follow inventory order, and each carries the whole prepared list as its
        // expected value.
        issues.push_back(AuditIssue{
            .issue_code = IssueCode::FORBIDDEN_EXTENSION,
            .severity = Severity::FAIL,
            .relative_path = file.relative_path,
            .title = u"File extension is not allowed"_s,
            // Joined rather than arg()-formatted: one finding per file adds up on large packages.
            .explanation = u"File '"_s % file.relative_path % u"' has extension '"_s % file.extension %
                           u"', which is not in the allowed extension list."_s,
            .expected = allowed.text,
            .actual = file.extension,
            .rule_id = rule_id(),
        });
    }
    return issues;
}

ForbiddenExtensionsRule::ForbiddenExtensionsRule(QStringList forbidden_extensions, bool case_sensitive)
    : m_forbidden_extensions(std::move(forbidden_extensions))
    , m_case_sensitive(case_sensitive) {}

QString ForbiddenExtensionsRule::rule_id() const {
    return u"forbidden_extensions"_s;
}

std::vector<AuditIssue> ForbiddenExtensionsRule::evaluate(const ScanInventory& inventory) const {
    return evaluate_with(InventoryView(inventory));
}

std::vector<AuditIssue> ForbiddenExtensionsRule::evaluate_with(const InventoryView& view) const {
    const ScanInventory& inventory = view.inventory();
    auto prepared = prepare_extensions(m_forbidden_extensions, m_case_sensitive, rule_id(),
                                       u"Forbidden extensions cannot be empty."_s);
    if (auto* error = std::get_if<AuditIssue>(&prepared)) {
        return {std::move(*error)};
    }
    const auto& forbidden = std::get<ExtensionList>(prepared);
    const std::vector<bool> forbidden_groups = groups_in(view, forbidden.keys, m_case_sensitive);
    const std::vector<int>& group_of_file = view.extension_groups().group_of_file;
    std::vector<AuditIssue> issues;
    for (std::size_t i = 0; i < inventory.files.size(); ++i) {
        // The inverse of the allowed test: only files whose group key is in the list are reported.
        if (!forbidden_groups[static_cast<std::size_t>(group_of_file[i])]) {
            continue;
        }
        const FileRecord& file = inventory.files[i];
        issues.push_back(AuditIssue{
            .issue_code = IssueCode::FORBIDDEN_EXTENSION,
            .severity = Severity::FAIL,
            .relative_path = file.relative_path,
            .title = u"File extension is forbidden"_s,
            .explanation = u"File '"_s % file.relative_path % u"' uses forbidden extension '"_s %
                           file.extension % u"'."_s,
            .expected = u"Not one of: "_s + forbidden.text,
            .actual = file.extension,
            .rule_id = rule_id(),
        });
    }
    return issues;
}

RequiredExtensionPresentRule::RequiredExtensionPresentRule(QStringList required_extensions,
                                                           bool case_sensitive)
    : m_required_extensions(std::move(required_extensions))
    , m_case_sensitive(case_sensitive) {}

QString RequiredExtensionPresentRule::rule_id() const {
    return u"required_extension_present"_s;
}

std::vector<AuditIssue> RequiredExtensionPresentRule::evaluate(const ScanInventory& inventory) const {
    return evaluate_with(InventoryView(inventory));
}

std::vector<AuditIssue> RequiredExtensionPresentRule::evaluate_with(const InventoryView& view) const {
    auto prepared = prepare_extensions(m_required_extensions, m_case_sensitive, rule_id(),
                                       u"Required extensions cannot be empty."_s);
    if (auto* error = std::get_if<AuditIssue>(&prepared)) {
        return {std::move(*error)};
    }
    const auto& required = std::get<ExtensionList>(prepared);
    // Keys of every extension present, built with the same case setting as the required keys so
    // both sides compare alike.
    QSet<QString> present;
    for (const QString& extension : view.extension_groups().extensions) {
        present.insert(rule_case_key(extension, m_case_sensitive));
    }
    std::vector<AuditIssue> issues;
    // Iterates the prepared list, so findings follow its order, one per missing extension. Each
    // carries no path, since no single file is at fault.
    for (const QString& extension : required.extensions) {
        if (present.contains(rule_case_key(extension, m_case_sensitive))) {
            continue;
        }
        issues.push_back(AuditIssue{
            .issue_code = IssueCode::REQUIRED_EXTENSION_MISSING,
            .severity = Severity::FAIL,
            .relative_path = std::nullopt,
            .title = u"Required extension missing"_s,
            .explanation = u"No files with required extension '%1' were found."_s.arg(extension),
            .expected = extension,
            .actual = u"Missing"_s,
            .rule_id = rule_id(),
        });
    }
    return issues;
}

} // namespace norvale
