#include "rules/required_path_rules.h"

#include "rules/path_helpers.h"
#include "support/text.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

struct RequiredPathWording {
    QString rule_id;
    QString invalid_path; // "Invalid required file path '%1': %2"
    IssueCode code;
    QString title;
    QString explanation; // "Required file '%1' was not found in the package."
};

// Shared by both rules: they differ only in the records they look at and their wording.
std::vector<AuditIssue> evaluate_required_paths(const QStringList& required_paths, bool case_sensitive,
                                                const QSet<QString>& present_keys,
                                                const RequiredPathWording& wording) {
    for (const QString& raw : required_paths) {
        if (const auto problem = validate_root_relative_path(raw)) {
            return {profile_error_issue(wording.rule_id, wording.invalid_path.arg(raw, *problem))};
        }
    }
    std::vector<QString> paths;
    QSet<QString> seen;
    for (const QString& raw : required_paths) {
        QString path = normalize_relative_path(raw);
        if (!seen.contains(path)) {
            seen.insert(path);
            paths.push_back(std::move(path));
        }
    }
    stable_sort_by_folded_text(paths, [](const QString& path) -> const QString& { return path; });

    std::vector<AuditIssue> issues;
    for (const QString& path : paths) {
        if (present_keys.contains(rule_case_key(path, case_sensitive))) {
            continue;
        }
        issues.push_back(AuditIssue{
            .issue_code = wording.code,
            .severity = Severity::FAIL,
            .relative_path = path,
            .title = wording.title,
            .explanation = wording.explanation.arg(path),
            .expected = path,
            .actual = u"Missing"_s,
            .rule_id = wording.rule_id,
        });
    }
    return issues;
}

template <typename Records> QSet<QString> case_keys_of(const Records& records, bool case_sensitive) {
    QSet<QString> keys;
    keys.reserve(static_cast<qsizetype>(records.size()));
    for (const auto& record : records) {
        keys.insert(rule_case_key(record.relative_path, case_sensitive));
    }
    return keys;
}

} // namespace

RequiredFilesRule::RequiredFilesRule(QStringList required_paths, bool case_sensitive)
    : m_required_paths(std::move(required_paths))
    , m_case_sensitive(case_sensitive) {}

QString RequiredFilesRule::rule_id() const {
    return u"required_files"_s;
}

std::vector<AuditIssue> RequiredFilesRule::evaluate(const ScanInventory& inventory) const {
    static const RequiredPathWording wording{
        .rule_id = u"required_files"_s,
        .invalid_path = u"Invalid required file path '%1': %2"_s,
        .code = IssueCode::MISSING_REQUIRED_FILE,
        .title = u"Required file is missing"_s,
        .explanation = u"Required file '%1' was not found in the package."_s,
    };
    return evaluate_required_paths(m_required_paths, m_case_sensitive,
                                   case_keys_of(inventory.files, m_case_sensitive), wording);
}

RequiredFoldersRule::RequiredFoldersRule(QStringList required_paths, bool case_sensitive)
    : m_required_paths(std::move(required_paths))
    , m_case_sensitive(case_sensitive) {}

QString RequiredFoldersRule::rule_id() const {
    return u"required_folders"_s;
}

std::vector<AuditIssue> RequiredFoldersRule::evaluate(const ScanInventory& inventory) const {
    static const RequiredPathWording wording{
        .rule_id = u"required_folders"_s,
        .invalid_path = u"Invalid required folder path '%1': %2"_s,
        .code = IssueCode::MISSING_REQUIRED_FOLDER,
        .title = u"Required folder is missing"_s,
        .explanation = u"Required folder '%1' was not found in the package."_s,
    };
    return evaluate_required_paths(m_required_paths, m_case_sensitive,
                                   case_keys_of(inventory.directories, m_case_sensitive), wording);
}

} // namespace norvale
