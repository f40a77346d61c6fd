#include "integrity/manifest_verification.h"

#include "integrity/stable_file_hash.h"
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
        throw ManifestCancelledError(u"Manifest verification cancelled."_s);
    }
}

ScanInventory scan_package(const QString& package_root, const CancelCheck& cancel_check) {
    try {
        return scan_folder(package_root, cancel_check);
    } catch (const ScanCancelledError&) {
        throw ManifestCancelledError(u"Manifest verification cancelled during scanning."_s);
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

    std::vector<const FileRecord*> actual_files;
    for (const FileRecord& file : inventory.files) {
        if (file.is_regular_file) {
            actual_files.push_back(&file);
            result.actual_total_bytes += file.size_bytes;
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

    std::unordered_map<QString, const FileRecord*> actual_by_key;
    actual_by_key.reserve(actual_files.size());
    for (const FileRecord* file : actual_files) {
        if (!actual_by_key.emplace(manifest_path_identity_key(file->relative_path), file).second) {
            throw ManifestVerificationError(
                u"Scanned package contains ambiguous duplicate relative paths under current path policy."_s);
        }
    }
    std::unordered_map<QString, const ManifestEntry*> entry_by_key;
    entry_by_key.reserve(manifest.files.size());
    std::vector<const FileRecord*> entry_files; // the actual file of each record entry, or null
    entry_files.reserve(manifest.files.size());
    for (const ManifestEntry& entry : manifest.files) {
        const QString key = manifest_path_identity_key(entry.relative_path);
        if (!entry_by_key.emplace(key, &entry).second) {
            throw ManifestValidationError(
                u"Manifest contains ambiguous duplicate relative paths under current path policy."_s);
        }
        const auto found = actual_by_key.find(key);
        entry_files.push_back(found == actual_by_key.end() ? nullptr : found->second);
    }

    qint64 hash_target_total = 0;
    for (std::size_t i = 0; i < manifest.files.size(); ++i) {
        if (!entry_files[i]) {
            result.missing_files.push_back(manifest.files[i].relative_path);
        } else if (entry_files[i]->size_bytes == manifest.files[i].size_bytes) {
            ++hash_target_total;
        }
    }
    for (const FileRecord* file : actual_files) {
        if (!entry_by_key.contains(manifest_path_identity_key(file->relative_path))) {
            result.unexpected_files.push_back(file->relative_path);
        }
    }
    const auto by_itself = [](const QString& path) -> const QString& {
        return path;
    };
    stable_sort_by_folded_text(result.missing_files, by_itself);
    stable_sort_by_folded_text(result.unexpected_files, by_itself);

    const qint64 every = std::max<qint64>(progress_every, 1);
    qint64 entries_checked = 0;
    qint64 last_reported_hashed = 0;
    const auto report = [&](bool force) {
        if (!progress_callback) {
            return;
        }
        if (!force && result.hashed_file_count != hash_target_total &&
            result.hashed_file_count - last_reported_hashed < every) {
            return;
        }
        last_reported_hashed = result.hashed_file_count;
        progress_callback(VerificationProgressSnapshot{
            MANIFEST_VERIFICATION_PHASE, entries_checked, result.expected_file_count, hash_target_total,
            result.hashed_file_count, result.hashed_file_count, result.hashed_total_bytes,
            result.actual_file_count, result.actual_directory_count,
            static_cast<qint64>(result.scan_issues.size())});
    };

    report(true);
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
        QString digest = hash_scanned_file_stably(*file, chunk_size, cancel_check, &stats,
                                                  StableHashPurpose::ManifestVerification);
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
    const bool exact = result.scan_issues.empty() && result.missing_files.empty() &&
                       result.unexpected_files.empty() && result.modified_files.empty() &&
                       result.matched_count == result.expected_file_count;
    result.status = exact ? VerificationStatus::EXACT_MATCH : VerificationStatus::MISMATCH;

    cancellation_point(cancel_check);
    stable_sort_by_folded_text(result.modified_files, &ModifiedFile::relative_path);
    return result;
}

} // namespace norvale
