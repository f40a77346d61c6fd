/*
 * Names and checks manifest comparison results and puts their lists in a fixed order. The
 * check_compared_* helpers each return one field's problem, and validate_compared_file_values
 * throws the first of them. validate_comparison_result runs these checks on every row, then checks
 * that totals, renamed pairs, categories and status agree. Path identity throughout is
 * manifest_path_identity_key, so spellings that key alike count as one path. sort_comparison_lists
 * orders every list by case-folded path.
 */
#include "integrity/comparison_model.h"

#include "integrity/manifest_model.h"
#include "rules/path_helpers.h"
#include "support/text.h"
#include "support/text_sort.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace norvale {

QString to_string(ComparisonStatus status) {
    // Any status but IDENTICAL prints CHANGED. Parsing is the exact, case-sensitive inverse, so
    // "changed" gives nullopt.
    return status == ComparisonStatus::IDENTICAL ? u"IDENTICAL"_s : u"CHANGED"_s;
}

std::optional<ComparisonStatus> parse_comparison_status(const QString& text) {
    for (const auto status : {ComparisonStatus::IDENTICAL, ComparisonStatus::CHANGED}) {
        if (to_string(status) == text) {
            return status;
        }
    }
    return std::nullopt;
}

std::optional<QString> check_compared_path(const QString& context, const QString& relative_path) {
    if (relative_path.isEmpty()) {
        return context + u".relative_path must be a non-empty string."_s;
    }
    // Tested before validate_record_path, so surrounding blanks get this specific message rather
    // than a general path reason.
    if (has_outer_whitespace(relative_path)) {
        return u"%1.relative_path '%2' must not contain leading or trailing whitespace."_s.arg(context,
                                                                                               relative_path);
    }
    if (const auto reason = validate_record_path(relative_path)) {
        return u"%1.relative_path is invalid: %2"_s.arg(context, *reason);
    }
    return std::nullopt;
}

std::optional<QString> check_compared_size(const QString& context, qint64 size_bytes) {
    if (size_bytes < 0) {
        // Zero is accepted, for an empty file.
        return context + u".size_bytes must be an integer >= 0."_s;
    }
    return std::nullopt;
}

std::optional<QString> check_compared_sha256(const QString& context, const QString& sha256) {
    if (!is_lowercase_sha256_hex(sha256)) {
        return context + u".sha256 must be a lowercase 64-char hex digest."_s;
    }
    return std::nullopt;
}

void validate_compared_file_values(const QString& context, const QString& relative_path, qint64 size_bytes,
                                   const QString& sha256) {
    // All three checks are evaluated, but only the first problem in path, size, digest order is
    // thrown. A row with both a bad path and a bad digest therefore reports the path.
    for (const auto& problem :
         {check_compared_path(context, relative_path), check_compared_size(context, size_bytes),
          check_compared_sha256(context, sha256)}) {
        if (problem) {
            throw ComparisonValidationError(*problem);
        }
    }
}

namespace {

[[noreturn]] void fail(const QString& message) {
    throw ComparisonValidationError(message);
}

// Every row checked, and no path identity key twice in one list.
void check_file_list(const QString& list, const std::vector<ComparedFile>& rows) {
    std::unordered_set<QString> keys;
    keys.reserve(rows.size());
    for (const ComparedFile& row : rows) {
        validate_compared_file_values(list, row.relative_path, row.size_bytes, row.sha256);
        // insert's second is false when the key is already present, so two rows whose paths key
        // alike fail even if their sizes and digests differ.
        if (!keys.insert(manifest_path_identity_key(row.relative_path)).second) {
            fail(u"Duplicate path in %1 under current path policy."_s.arg(list));
        }
    }
}

void check_modified_list(const QString& list, const std::vector<ModifiedComparisonFile>& rows) {
    std::unordered_set<QString> keys;
    keys.reserve(rows.size());
    for (const ModifiedComparisonFile& row : rows) {
        validate_compared_file_values(list + u".old"_s, row.relative_path, row.old_size_bytes,
                                      row.old_sha256);
        validate_compared_file_values(list + u".new"_s, row.relative_path, row.new_size_bytes,
                                      row.new_sha256);
        if (!keys.insert(manifest_path_identity_key(row.relative_path)).second) {
            fail(u"Duplicate path in %1 under current path policy."_s.arg(list));
        }
        // Only a row equal in both size and digest is refused. A change in either field, e.g. the
        // same size with a new digest, stays a modification.
        if (row.old_size_bytes == row.new_size_bytes && row.old_sha256 == row.new_sha256) {
            fail(u"%1 contains an unchanged row."_s.arg(list));
        }
    }
}

void check_renamed_list(const QString& list, const std::vector<LikelyRenamedFile>& rows) {
    // Old and new keys are kept apart, so one path may be one rename's old side and another
    // rename's new side.
    std::unordered_set<QString> old_keys;
    std::unordered_set<QString> new_keys;
    for (const LikelyRenamedFile& row : rows) {
        // Both sides are checked with the row's single size and digest, since a rename pair
        // carries identical content.
        validate_compared_file_values(list + u".old"_s, row.old_relative_path, row.size_bytes, row.sha256);
        validate_compared_file_values(list + u".new"_s, row.new_relative_path, row.size_bytes, row.sha256);
        const QString old_key = manifest_path_identity_key(row.old_relative_path);
        const QString new_key = manifest_path_identity_key(row.new_relative_path);
        // Two paths that key alike name the same file, so they cannot form a rename.
        if (old_key == new_key) {
            fail(u"%1 old/new path must differ under current path identity policy."_s.arg(list));
        }
        if (!old_keys.insert(old_key).second) {
            fail(u"Duplicate old path in %1 under current path policy."_s.arg(list));
        }
        if (!new_keys.insert(new_key).second) {
            fail(u"Duplicate new path in %1 under current path policy."_s.arg(list));
        }
    }
}

// The keys of one list, used below to test rename membership.
std::unordered_set<QString> keys_of(const std::vector<ComparedFile>& rows) {
    std::unordered_set<QString> keys;
    keys.reserve(rows.size());
    for (const ComparedFile& row : rows) {
        keys.insert(manifest_path_identity_key(row.relative_path));
    }
    return keys;
}

// One side of the comparison: which category each path identity has there.
class CategorySide {
public:
    // Repeating a key with the same category is accepted; only a different category fails, e.g. a
    // path both REMOVED and UNCHANGED in the earlier record.
    void add(const QString& path, const QString& category) {
        const auto [it, inserted] = m_categories.emplace(manifest_path_identity_key(path), category);
        if (!inserted && it->second != category) {
            fail(u"Conflicting categories for path identity '%1': %2 vs %3."_s.arg(path, it->second,
                                                                                   category));
        }
    }

private:
    // Maps each identity key to the category first given for it.
    std::unordered_map<QString, QString> m_categories;
};

} // namespace

void validate_comparison_result(const ManifestComparisonResult& result) {
    // Only COMPARISON_VERSION is accepted.
    if (result.comparison_version != COMPARISON_VERSION) {
        fail(u"Unsupported comparison_version %1; supported version is %2."_s.arg(
            QString::number(result.comparison_version), QString::number(COMPARISON_VERSION)));
    }
    // trimmed() makes an all-whitespace name count as blank.
    if (result.old_package_name.trimmed().isEmpty()) {
        fail(u"old_package_name must not be blank."_s);
    }
    if (result.new_package_name.trimmed().isEmpty()) {
        fail(u"new_package_name must not be blank."_s);
    }
    if (result.old_total_files < 0) {
        fail(u"old_total_files must be an integer >= 0."_s);
    }
    if (result.new_total_files < 0) {
        fail(u"new_total_files must be an integer >= 0."_s);
    }

    const auto count = [](const auto& list) {
        return static_cast<qint64>(list.size());
    };
    const qint64 renamed = count(result.likely_renamed_files);
    const qint64 old_sum =
        count(result.removed_files) + count(result.modified_files) + count(result.unchanged_files);
    const qint64 new_sum =
        count(result.added_files) + count(result.modified_files) + count(result.unchanged_files);
    // E.g. with 2 removed, 1 modified, 5 unchanged and 1 renamed, old_total_files may be 8 under
    // the current partition or 9 under the legacy one; anything else fails.
    if (result.old_total_files != old_sum && result.old_total_files != old_sum + renamed) {
        fail(
            u"old_total_files must equal removed + modified + unchanged counts (legacy support also accepts + likely_renamed)."_s);
    }
    if (result.new_total_files != new_sum && result.new_total_files != new_sum + renamed) {
        fail(
            u"new_total_files must equal added + modified + unchanged counts (legacy support also accepts + likely_renamed)."_s);
    }
    // Older records counted renamed files in the totals and left them out of removed and added.
    const bool legacy_partition = renamed > 0 && result.old_total_files == old_sum + renamed &&
                                  result.new_total_files == new_sum + renamed;

    // Each list is checked whole before the cross-list rules below, so a malformed row is reported
    // first.
    check_file_list(u"added_files"_s, result.added_files);
    check_file_list(u"removed_files"_s, result.removed_files);
    check_file_list(u"unchanged_files"_s, result.unchanged_files);
    check_modified_list(u"modified_files"_s, result.modified_files);
    check_renamed_list(u"likely_renamed_files"_s, result.likely_renamed_files);

    // A result is legacy only when renamed is non-zero and both totals match the renamed-inclusive
    // sums. A result with one side legacy and the other current is held to the current rules.
    if (!legacy_partition) {
        const std::unordered_set<QString> removed = keys_of(result.removed_files);
        const std::unordered_set<QString> added = keys_of(result.added_files);
        for (const LikelyRenamedFile& row : result.likely_renamed_files) {
            // In the current partition, each rename's old path must also be a removed row and its
            // new path an added row.
            if (!removed.contains(manifest_path_identity_key(row.old_relative_path))) {
                fail(
                    u"likely_renamed_files old paths must also appear in removed_files under current path policy."_s);
            }
        }
        for (const LikelyRenamedFile& row : result.likely_renamed_files) {
            if (!added.contains(manifest_path_identity_key(row.new_relative_path))) {
                fail(
                    u"likely_renamed_files new paths must also appear in added_files under current path policy."_s);
            }
        }
    }

    // The two sides are filled apart: earlier holds removed, modified and unchanged, and newer
    // holds modified, unchanged and added. A path both ADDED and UNCHANGED therefore fails, while
    // REMOVED on one side and ADDED on the other is allowed. Renamed rows take no part.
    CategorySide earlier;
    CategorySide newer;
    for (const ComparedFile& row : result.removed_files) {
        earlier.add(row.relative_path, u"REMOVED"_s);
    }
    for (const ModifiedComparisonFile& row : result.modified_files) {
        earlier.add(row.relative_path, u"MODIFIED"_s);
    }
    for (const ModifiedComparisonFile& row : result.modified_files) {
        newer.add(row.relative_path, u"MODIFIED"_s);
    }
    for (const ComparedFile& row : result.unchanged_files) {
        earlier.add(row.relative_path, u"UNCHANGED"_s);
    }
    for (const ComparedFile& row : result.unchanged_files) {
        newer.add(row.relative_path, u"UNCHANGED"_s);
    }
    for (const ComparedFile& row : result.added_files) {
        newer.add(row.relative_path, u"ADDED"_s);
    }

    // Unchanged rows alone leave a result IDENTICAL, as does a result with no rows at all. Any row
    // in the other four lists requires CHANGED.
    const bool changed = !result.added_files.empty() || !result.removed_files.empty() ||
                         !result.modified_files.empty() || !result.likely_renamed_files.empty();
    if (result.status != (changed ? ComparisonStatus::CHANGED : ComparisonStatus::IDENTICAL)) {
        fail(u"status does not match comparison categories."_s);
    }
}

void sort_comparison_lists(ManifestComparisonResult& result) {
    // The sort is stable, so rows whose folded paths tie keep their current relative order.
    stable_sort_by_folded_text(result.added_files, &ComparedFile::relative_path);
    stable_sort_by_folded_text(result.removed_files, &ComparedFile::relative_path);
    stable_sort_by_folded_text(result.modified_files, &ModifiedComparisonFile::relative_path);
    stable_sort_by_folded_text(result.unchanged_files, &ComparedFile::relative_path);

    // Renamed rows order by folded old path, then by folded new path to break ties.
    stable_sort_by_folded_columns(result.likely_renamed_files, [](const LikelyRenamedFile& row) {
        return QStringList{row.old_relative_path, row.new_relative_path};
    });
}

} // namespace norvale
