#include "integrity/manifest_verification.h"

#include "integrity/identity_order.h"
#include "integrity/stable_hash_ahead.h"
#include "support/text.h"

#include <algorithm>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace norvale {

QString to_string(VerificationStatus status) {
    return status == VerificationStatus::EXACT_MATCH ? u"EXACT_MATCH"_s : u"MISMATCH"_s;
}

QString to_string(ModifiedKind kind) {
    return kind == ModifiedKind::HASH_MISMATCH ? u"HASH_MISMATCH"_s : u"SIZE_MISMATCH"_s;
}

std::optional<VerificationStatus> parse_verification_status(const QString& text) {
    for (const auto status : {VerificationStatus::EXACT_MATCH, VerificationStatus::MISMATCH}) {
        if (to_string(status) == text) {
            return status;
        }
    }
    return std::nullopt;
}

std::optional<ModifiedKind> parse_modified_kind(const QString& text) {
    for (const auto kind : {ModifiedKind::HASH_MISMATCH, ModifiedKind::SIZE_MISMATCH}) {
        if (to_string(kind) == text) {
            return kind;
        }
    }
    return std::nullopt;
}

namespace {

void cancellation_point(const CancelCheck& cancel_check) {
    if (cancel_check && cancel_check()) {
        throw ManifestCancelledError(u"Verification cancelled."_s);
    }
}

ScanInventory scan_package(const QString& package_root, const CancelCheck& cancel_check) {
    try {
        return scan_folder(package_root, cancel_check);
    } catch (const ScanCancelledError&) {
        throw ManifestCancelledError(u"Verification cancelled during scanning."_s);
    }
}

// Pairs record entries with scanned files by walking both lists at once, which needs each to be
// plain and strictly in identity order; false when one is not.
bool pair_in_order(const std::vector<ManifestEntry>& entries, const std::vector<const FileRecord*>& files,
                   std::vector<const FileRecord*>& entry_files, std::vector<char>& file_paired) {
    if (!are_plain_and_ordered(entries, &ManifestEntry::relative_path) ||
        !are_plain_and_ordered(
            files, [](const FileRecord* file) -> const QString& { return file->relative_path; })) {
        return false;
    }
    entry_files.assign(entries.size(), nullptr);
    file_paired.assign(files.size(), 0);
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < entries.size() && j < files.size()) {
        const int order = compare_plain_identity_order(entries[i].relative_path, files[j]->relative_path);
        if (order == 0) {
            entry_files[i] = files[j];
            file_paired[j] = 1;
        }
        i += order <= 0 ? 1 : 0;
        j += order >= 0 ? 1 : 0;
    }
    return true;
}

// Pairs record entries with scanned files by identity key, refusing keys that repeat. A scanned
// path that a record cannot hold as it is never pairs: it would match another path.
void pair_by_key(const std::vector<ManifestEntry>& entries, const std::vector<const FileRecord*>& files,
                 std::vector<const FileRecord*>& entry_files, std::vector<char>& file_paired) {
    std::unordered_map<QString, std::size_t> file_by_key;
    file_by_key.reserve(files.size());
    for (std::size_t j = 0; j < files.size(); ++j) {
        if (unrecordable_path_reason(files[j]->relative_path)) {
            continue;
        }
        const auto [known, added] =
            file_by_key.emplace(manifest_path_identity_key(files[j]->relative_path), j);
        if (!added) {
            throw ManifestVerificationError(
                u"Scanned package contains ambiguous duplicate relative paths under current path policy: "
                u"'%1' and '%2'."_s.arg(files[known->second]->relative_path, files[j]->relative_path));
        }
    }
    std::unordered_map<QString, std::size_t> entry_by_key;
    entry_by_key.reserve(entries.size());
    entry_files.assign(entries.size(), nullptr);
    file_paired.assign(files.size(), 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        QString key = manifest_path_identity_key(entries[i].relative_path);
        if (const auto found = file_by_key.find(key); found != file_by_key.end()) {
            entry_files[i] = files[found->second];
            file_paired[found->second] = 1;
        }
        const auto [known, added] = entry_by_key.emplace(std::move(key), i);
        if (!added) {
            throw ManifestValidationError(
                u"Saved record contains ambiguous duplicate relative paths under current path policy: "
                u"'%1' and '%2'."_s.arg(entries[known->second].relative_path, entries[i].relative_path));
        }
    }
}

} // namespace

ManifestVerificationResult verify_manifest(const QString& package_root, const Sha256Manifest& manifest,
                                           const CancelCheck& cancel_check, qint64 chunk_size,
                                           const VerificationProgressCallback& progress_callback,
                                           qint64 progress_every) {
    if (chunk_size <= 0) {
        throw ManifestVerificationError(u"chunk_size must be greater than zero."_s);
    }
    validate_manifest(manifest);
    cancellation_point(cancel_check);
    const ScanInventory inventory = scan_package(package_root, cancel_check);
    cancellation_point(cancel_check);

    ManifestVerificationResult result;
    result.expected_file_count = static_cast<qint64>(manifest.files.size());
    result.actual_directory_count = static_cast<qint64>(inventory.directories.size());
    result.scan_issues = inventory.issues;

    result.record_gaps = manifest.not_recorded;
    std::vector<const FileRecord*> actual_files;
    for (const FileRecord& file : inventory.files) {
        if (file.is_regular_file) {
            actual_files.push_back(&file);
            result.actual_total_bytes += file.size_bytes;
        } else {
            result.non_regular_paths.push_back(file.relative_path);
        }
    }
    const auto path_of = [](const FileRecord* file) -> const QString& {
        return file->relative_path;
    };
    // The scanner lists files in this order already, bar names that fold alike.
    if (!is_sorted_by_folded_text(actual_files, path_of)) {
        stable_sort_by_folded_text(actual_files, path_of);
    }
    result.actual_file_count = static_cast<qint64>(actual_files.size());

    // The record entry each scanned file belongs to is found by walking both lists in order, or
    // by key where either list is not plain and strictly ordered.
    std::vector<const FileRecord*> entry_files; // the actual file of each record entry, or null
    std::vector<char> file_paired;              // by position in actual_files
    if (!pair_in_order(manifest.files, actual_files, entry_files, file_paired)) {
        pair_by_key(manifest.files, actual_files, entry_files, file_paired);
    }

    std::vector<const FileRecord*> hash_targets;
    for (std::size_t i = 0; i < manifest.files.size(); ++i) {
        if (!entry_files[i]) {
            result.missing_files.push_back(manifest.files[i].relative_path);
        } else if (entry_files[i]->size_bytes == manifest.files[i].size_bytes) {
            hash_targets.push_back(entry_files[i]);
        }
    }
    const auto hash_target_total = static_cast<qint64>(hash_targets.size());
    qint64 hash_target_bytes = 0;
    for (const FileRecord* target : hash_targets) {
        hash_target_bytes += target->size_bytes;
    }
    for (std::size_t i = 0; i < actual_files.size(); ++i) {
        if (!file_paired[i]) {
            result.unexpected_files.push_back(actual_files[i]->relative_path);
        }
    }
    const auto by_itself = [](const QString& path) -> const QString& {
        return path;
    };
    // Both lists come out of ordered lists, so they are nearly always in order already.
    for (std::vector<QString>* paths : {&result.missing_files, &result.unexpected_files}) {
        if (!is_sorted_by_folded_text(*paths, by_itself)) {
            stable_sort_by_folded_text(*paths, by_itself);
        }
    }

    const qint64 every = std::max<qint64>(progress_every, 1);
    qint64 entries_checked = 0;
    qint64 last_reported_hashed = 0;
    const auto send = [&](qint64 bytes_done) {
        progress_callback(VerificationProgressSnapshot{
            MANIFEST_VERIFICATION_PHASE, entries_checked, result.expected_file_count, hash_target_total,
            result.hashed_file_count, result.hashed_file_count, result.hashed_total_bytes,
            result.actual_file_count, result.actual_directory_count,
            static_cast<qint64>(result.scan_issues.size()), hash_target_bytes, bytes_done});
    };
    const auto report = [&](bool force) {
        if (!progress_callback) {
            return;
        }
        if (!force && result.hashed_file_count != hash_target_total &&
            result.hashed_file_count - last_reported_hashed < every) {
            return;
        }
        last_reported_hashed = result.hashed_file_count;
        send(result.hashed_total_bytes);
    };
    ByteProgress within_file;
    if (progress_callback) {
        within_file = [&](qint64 bytes_so_far) {
            send(result.hashed_total_bytes + bytes_so_far);
        };
    }

    report(true);
    // Helpers start only now: whatever the first report's receiver does happens before any read.
    StableHashAhead hasher(inventory.root_path, std::move(hash_targets), chunk_size,
                           StableHashPurpose::ManifestVerification);
    hasher.start();
    std::size_t next_target = 0;
    HashingPathStats stats;
    for (std::size_t i = 0; i < manifest.files.size(); ++i) {
        cancellation_point(cancel_check);
        ++entries_checked;
        const ManifestEntry& entry = manifest.files[i];
        const FileRecord* file = entry_files[i];
        if (!file) {
            report(false);
            continue;
        }
        if (file->size_bytes != entry.size_bytes) {
            result.modified_files.push_back(ModifiedFile{entry.relative_path, ModifiedKind::SIZE_MISMATCH,
                                                         entry.size_bytes, file->size_bytes, entry.sha256,
                                                         std::nullopt});
            report(false);
            continue;
        }
        QString digest = hasher.take(next_target++, cancel_check, &stats, within_file);
        ++result.hashed_file_count;
        result.hashed_total_bytes += file->size_bytes;
        report(false);
        if (digest != entry.sha256) {
            result.modified_files.push_back(ModifiedFile{entry.relative_path, ModifiedKind::HASH_MISMATCH,
                                                         entry.size_bytes, file->size_bytes, entry.sha256,
                                                         std::move(digest)});
        } else {
            ++result.matched_count;
        }
    }
    report(true);

    result.hashed_fast_path_count = stats.fast_path_no_cancel_count + stats.fast_path_small_with_cancel_count;
    result.hashed_chunked_count = stats.chunked_cancellable_count;
    const bool exact = result.scan_issues.empty() && result.record_gaps.empty() &&
                       result.missing_files.empty() && result.unexpected_files.empty() &&
                       result.modified_files.empty() && result.matched_count == result.expected_file_count;
    result.status = exact ? VerificationStatus::EXACT_MATCH : VerificationStatus::MISMATCH;

    cancellation_point(cancel_check);
    stable_sort_by_folded_text(result.modified_files, &ModifiedFile::relative_path);
    return result;
}

} // namespace norvale
