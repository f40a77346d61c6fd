/*
 * Compares two saved SHA-256 records by path identity key, then pairs removed and added files with
 * identical content as likely renames. checked_index validates each record and maps identity keys
 * to entries. compare_manifests checks old entries against the new index, giving removed,
 * unchanged and modified files, and new entries against the old index, giving added files.
 * likely_renames combines those lists with content counts over each whole record. Status, sorting
 * and the final validation come last, so the output order does not depend on the order of
 * discovery.
 */
#include "integrity/manifest_comparison.h"

#include <map>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

using PathIndex = std::unordered_map<QString, const ManifestEntry*>;

// The record checks a comparison relies on, and its entries by path identity key.
PathIndex checked_index(const Sha256Manifest& manifest, const QString& context) {
    // Both records must use the manifest algorithm, or their digests could not be compared.
    if (manifest.hash_algorithm != MANIFEST_HASH_ALGORITHM) {
        throw ComparisonValidationError(u"%1.hash_algorithm must be '%2' to compare saved records."_s.arg(
            context, MANIFEST_HASH_ALGORITHM));
    }
    // The declared count must equal the number of entries, so the totals copied into the result
    // are true.
    if (manifest.total_files != static_cast<qint64>(manifest.files.size())) {
        throw ComparisonValidationError(context + u".total_files must match file entry count."_s);
    }
    PathIndex index;
    index.reserve(manifest.files.size());
    for (const ManifestEntry& entry : manifest.files) {
        validate_compared_file_values(context, entry.relative_path, entry.size_bytes, entry.sha256);
        const auto [known, added] = index.emplace(manifest_path_identity_key(entry.relative_path), &entry);
        // Two paths that map to the same identity key would make the match ambiguous, so the
        // record is refused and the error names both paths.
        if (!added) {
            throw ComparisonValidationError(
                u"%1 contains ambiguous duplicate relative paths under current path policy: '%2' and '%3'."_s
                    .arg(context, known->second->relative_path, entry.relative_path));
        }
    }
    return index;
}

// Content identity: digest, then size, so the map walks identities in the order renames are taken.
using ContentIdentity = std::pair<QString, qint64>;

ContentIdentity identity_of(const ComparedFile& file) {
    return {file.sha256, file.size_bytes};
}

// Counts every entry of a record, including unchanged and modified ones, not just the removed or
// added ones.
std::map<ContentIdentity, qint64> content_counts(const Sha256Manifest& manifest) {
    std::map<ContentIdentity, qint64> counts;
    for (const ManifestEntry& entry : manifest.files) {
        ++counts[{entry.sha256, entry.size_bytes}];
    }
    return counts;
}

ComparedFile compared(const ManifestEntry& entry) {
    return ComparedFile{entry.relative_path, entry.size_bytes, entry.sha256};
}

// A pair is named only when its content is unique in both records; anything else is ambiguous.
std::vector<LikelyRenamedFile> likely_renames(const ManifestComparisonResult& result,
                                              const Sha256Manifest& old_manifest,
                                              const Sha256Manifest& new_manifest) {
    std::map<ContentIdentity, std::vector<const ComparedFile*>> removed;
    std::map<ContentIdentity, std::vector<const ComparedFile*>> added;
    for (const ComparedFile& file : result.removed_files) {
        removed[identity_of(file)].push_back(&file);
    }
    for (const ComparedFile& file : result.added_files) {
        added[identity_of(file)].push_back(&file);
    }
    const auto old_counts = content_counts(old_manifest);
    const auto new_counts = content_counts(new_manifest);
    std::vector<LikelyRenamedFile> renames;
    for (const auto& [identity, removed_files] : removed) {
        const auto match = added.find(identity);
        // Each content identity must appear exactly once among the removed files and exactly once
        // among the added files.
        if (match == added.end() || removed_files.size() != 1 || match->second.size() != 1) {
            continue;
        }
        // The content must also be unique in each whole record. For example, if old holds a.txt
        // and b.txt with the same bytes, b.txt is removed and c.txt is added with those bytes, the
        // old count is 2, so no rename is named. at() cannot throw here, because removed files
        // come from the old record and added files from the new one.
        if (old_counts.at(identity) != 1 || new_counts.at(identity) != 1) {
            continue;
        }
        renames.push_back(LikelyRenamedFile{removed_files.front()->relative_path,
                                            match->second.front()->relative_path, identity.second,
                                            identity.first});
    }
    return renames;
}

} // namespace

ManifestComparisonResult compare_manifests(const Sha256Manifest& old_manifest,
                                           const Sha256Manifest& new_manifest) {
    const PathIndex old_index = checked_index(old_manifest, u"old_manifest"_s);
    const PathIndex new_index = checked_index(new_manifest, u"new_manifest"_s);

    ManifestComparisonResult result;
    result.old_package_name = old_manifest.package_name;
    result.new_package_name = new_manifest.package_name;
    result.old_total_files = old_manifest.total_files;
    result.new_total_files = new_manifest.total_files;

    for (const ManifestEntry& old_entry : old_manifest.files) {
        const auto match = new_index.find(manifest_path_identity_key(old_entry.relative_path));
        if (match == new_index.end()) {
            result.removed_files.push_back(compared(old_entry));
            continue;
        }
        const ManifestEntry& new_entry = *match->second;
        // An entry is unchanged only when both its size and its digest match; otherwise it is
        // listed as modified with the old and new values.
        if (old_entry.size_bytes == new_entry.size_bytes && old_entry.sha256 == new_entry.sha256) {
            result.unchanged_files.push_back(compared(old_entry));
        } else {
            result.modified_files.push_back(ModifiedComparisonFile{old_entry.relative_path,
                                                                   old_entry.size_bytes, new_entry.size_bytes,
                                                                   old_entry.sha256, new_entry.sha256});
        }
    }
    for (const ManifestEntry& new_entry : new_manifest.files) {
        if (!old_index.contains(manifest_path_identity_key(new_entry.relative_path))) {
            result.added_files.push_back(compared(new_entry));
        }
    }
    // Renamed pairs are also kept in removed_files and added_files.
    result.likely_renamed_files = likely_renames(result, old_manifest, new_manifest);

    const bool changed = !result.added_files.empty() || !result.removed_files.empty() ||
                         !result.modified_files.empty() || !result.likely_renamed_files.empty();
    result.status = changed ? ComparisonStatus::CHANGED : ComparisonStatus::IDENTICAL;
    sort_comparison_lists(result);
    validate_comparison_result(result);
    return result;
}

} // namespace norvale
