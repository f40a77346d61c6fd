/*
 * Implements the required-files and required-folders rules with one template that differs only in
 * the records it looks at and in its wording. The template validates every configured path and
 * stops at the first invalid one with a single profile error. It then normalizes the paths, drops
 * duplicates, sorts them and marks which ones a record matches. It emits one FAIL finding for each
 * unmatched path, in that sorted order. Matching goes through rule_case_key, so the
 * case-insensitive setting decides whether letter case counts.
 */
#include "rules/required_path_rules.h"

#include "rules/path_helpers.h"
#include "support/text.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// invalid_path receives the raw path and the validation message through arg; explanation receives
// the normalized path.
struct RequiredPathWording {
    QString rule_id;
    QString invalid_path; // "Invalid required file path '%1': %2"
    IssueCode code;
    QString title;
    QString explanation; // "Required file '%1' was not found in the package."
};

// Beyond this many required paths, keying every record once is cheaper than comparing in place.
constexpr std::size_t kInPlaceLimit = 8;

// Shared by both rules: they differ only in the records they look at and their wording.
template <typename Records>
std::vector<AuditIssue> evaluate_required_paths(const QStringList& required_paths, bool case_sensitive,
                                                const Records& records, const RequiredPathWording& wording) {
    // All raw paths are validated before any matching, so one bad path replaces every missing-path
    // finding with a single profile error.
    for (const QString& raw : required_paths) {
        if (const auto problem = validate_root_relative_path(raw)) {
            return {profile_error_issue(wording.rule_id, wording.invalid_path.arg(raw, *problem))};
        }
    }
    std::vector<QString> paths;
    QSet<QString> seen;
    for (const QString& raw : required_paths) {
        QString path = normalize_relative_path(raw);
        // Duplicates are compared after normalization and exactly, so "docs/", "./docs" and "docs"
        // count once, at the first spelling's position.
        if (!seen.contains(path)) {
            seen.insert(path);
            paths.push_back(std::move(path));
        }
    }
    // Stable sort on folded text, so paths that fold alike keep their input order; findings follow
    // this order.
    stable_sort_by_folded_text(paths, [](const QString& path) -> const QString& { return path; });

    // A few required paths against many records: compare in place instead of keying every record.
    std::vector<QString> keys;
    keys.reserve(paths.size());
    for (const QString& path : paths) {
        keys.push_back(rule_case_key(path, case_sensitive));
    }
    std::vector<bool> present(keys.size(), false);
    std::size_t missing = keys.size();
    // Above eight paths, every record is keyed once into a set and each path is looked up there.
    // missing is then set to 0, which makes the loop below stop before comparing anything. With
    // eight or fewer, no set is built, and each record is compared only against keys not yet
    // found.
    if (keys.size() > kInPlaceLimit) {
        QSet<QString> record_keys;
        record_keys.reserve(static_cast<qsizetype>(records.size()));
        for (const auto& record : records) {
            record_keys.insert(rule_case_key(record.relative_path, case_sensitive));
        }
        for (std::size_t i = 0; i < keys.size(); ++i) {
            present[i] = record_keys.contains(keys[i]);
        }
        missing = 0;
    }
    for (const auto& record : records) {
        if (missing == 0) {
            break;
        }
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (present[i]) {
                continue;
            }
            // In the case-insensitive mode, the record path goes to equals_folded_key together
            // with the already-folded key, instead of being keyed itself.
            const bool same = case_sensitive ? record.relative_path == keys[i]
                                             : equals_folded_key(record.relative_path, keys[i]);
            if (same) {
                present[i] = true;
                // A found key is skipped from then on, so each key counts down once and missing
                // reaches 0 exactly when every path has been found.
                --missing;
            }
        }
    }

    std::vector<AuditIssue> issues;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // present lines up with paths because keys were built from paths in the same order.
        if (present[i]) {
            continue;
        }
        const QString& path = paths[i];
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

} // namespace

RequiredFilesRule::RequiredFilesRule(QStringList required_paths, bool case_sensitive)
    : m_required_paths(std::move(required_paths))
    , m_case_sensitive(case_sensitive) {}

QString RequiredFilesRule::rule_id() const {
    return u"required_files"_s;
}

std::vector<AuditIssue> RequiredFilesRule::evaluate(const ScanInventory& inventory) const {
    // The wording is built on the first call and kept for the life of the program.
    static const RequiredPathWording wording{
        .rule_id = u"required_files"_s,
        .invalid_path = u"Invalid required file path '%1': %2"_s,
        .code = IssueCode::MISSING_REQUIRED_FILE,
        .title = u"Required file is missing"_s,
        .explanation = u"Required file '%1' was not found in the package."_s,
    };
    return evaluate_required_paths(m_required_paths, m_case_sensitive, inventory.files, wording);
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
    return evaluate_required_paths(m_required_paths, m_case_sensitive, inventory.directories, wording);
}

} // namespace norvale
