/*
 * Builds a saved record from a scanned inventory by hashing each regular file, and estimates
 * beforehand whether such a record would exceed the reader's limits. build_manifest orders the
 * regular files by case-folded path and checks every path and identity-key clash before any read.
 * It then takes digests from StableHashAhead in that order while reporting progress by file and by
 * byte. Scanner issues become the record's not_recorded gaps through record_gaps_of, which both
 * the builder and the size estimate use, so the estimate counts the same gaps that are written.
 */
#include "integrity/manifest_generation.h"

#include "integrity/identity_order.h"
#include "integrity/manifest_format.h"
#include "integrity/stable_hash_ahead.h"
#include "rules/path_helpers.h"
#include "support/text.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Uses the root's last path component: for example, /data/pkg gives pkg. When that component is
// empty, as for a root of /, the root path itself with forward slashes becomes the name.
QString default_package_name(const QString& root_path) {
    const QString name = QFileInfo(root_path).fileName();
    return name.isEmpty() ? QDir::fromNativeSeparators(root_path) : name;
}

// The pointers point into inventory.files, so the inventory must outlive the result. The sort is
// stable, so names that fold alike keep the scanner's order.
std::vector<const FileRecord*> regular_files_in_order(const ScanInventory& inventory) {
    std::vector<const FileRecord*> files;
    for (const FileRecord& file : inventory.files) {
        if (file.is_regular_file) {
            files.push_back(&file);
        }
    }
    const auto path_of = [](const FileRecord* file) -> const QString& {
        return file->relative_path;
    };
    // The scanner lists files in this order already, bar names that fold alike.
    if (!is_sorted_by_folded_text(files, path_of)) {
        stable_sort_by_folded_text(files, path_of);
    }
    return files;
}

// Every path is checked before the first byte is read, so a bad inventory costs no hashing.
void check_paths(const std::vector<const FileRecord*>& files) {
    // Plain paths in strict identity order pass both tests below by definition.
    if (are_plain_and_ordered(files,
                              [](const FileRecord* file) -> const QString& { return file->relative_path; })) {
        return;
    }
    // Maps each identity key to the first path that had it, so a clash can name both paths.
    std::unordered_map<QString, const QString*> path_by_key;
    path_by_key.reserve(files.size());
    for (const FileRecord* file : files) {
        if (const auto reason = validate_record_path(file->relative_path)) {
            throw ManifestGenerationError(
                u"Invalid scanned relative path '%1' for the saved record: %2"_s.arg(file->relative_path,
                                                                                     *reason));
        }
        const auto [known, added] =
            path_by_key.emplace(manifest_path_identity_key(file->relative_path), &file->relative_path);
        if (!added) {
            throw ManifestGenerationError(
                u"Scanned inventory contains ambiguous duplicate relative paths under current path policy: "
                u"'%1' and '%2'."_s.arg(*known->second, file->relative_path));
        }
    }
}

} // namespace

// A missing or empty path becomes "." and a missing reason becomes SCANNER_ERROR_GENERIC. Only a
// gap equal to the one just before it is dropped; equal gaps with another gap between them both
// stay.
std::vector<RecordGap> record_gaps_of(const ScanInventory& inventory) {
    std::vector<RecordGap> gaps;
    for (const ScanIssue& issue : inventory.issues) {
        RecordGap gap{issue.relative_path.value_or(u"."_s),
                      issue.reason ? to_string(*issue.reason) : u"SCANNER_ERROR_GENERIC"_s};
        if (gap.relative_path.isEmpty()) {
            gap.relative_path = u"."_s;
        }
        // Issues come ordered by path, so a repeat of the same gap is next to its first.
        if (gaps.empty() || !(gaps.back() == gap)) {
            gaps.push_back(std::move(gap));
        }
    }
    return gaps;
}

qint64 expected_record_json_size(const ScanInventory& inventory, const QString& package_name) {
    const std::vector<const FileRecord*> files = regular_files_in_order(inventory);
    Sha256Manifest skeleton;
    skeleton.package_name = package_name.isEmpty() ? default_package_name(inventory.root_path) : package_name;
    skeleton.not_recorded = record_gaps_of(inventory);
    // Every digest is 64 characters long, so the digest's content does not change the byte count.
    const QString digest(64, u'0');
    // With no files, the skeleton with its name and gaps is the whole record.
    if (files.empty()) {
        return manifest_json_bytes_unchecked(skeleton).size();
    }
    // The writer's bytes for one entry and for two tell the fixed cost of an entry; the rest is
    // the written path and size, which vary.
    const auto varying = [](const FileRecord* file) {
        // The path as the writer would quote and escape it, plus the decimal digits of the size.
        const QByteArray path =
            write_ordered_json(JsonValue(to_json_string(file->relative_path)), false, false);
        return static_cast<qint64>(path.size()) + QByteArray::number(file->size_bytes).size();
    };
    const ManifestEntry first{files.front()->relative_path, files.front()->size_bytes, digest};
    skeleton.files = {first};
    const qint64 one = manifest_json_bytes_unchecked(skeleton).size();
    skeleton.files = {first, first};
    const qint64 two = manifest_json_bytes_unchecked(skeleton).size();
    // Example: one entry gives 300 bytes and two give 400. With varying(first) = 11 (the path
    // written as "a.txt" is 7 bytes, and size 1234 is 4 digits), the fixed cost is 89. A second
    // file that varies by 15 then brings the total to 300 + 89 + 15 = 404.
    const qint64 fixed = two - one - varying(files.front());
    qint64 total = one;
    for (std::size_t i = 1; i < files.size(); ++i) {
        total += fixed + varying(files[i]);
    }
    return total;
}

std::optional<QString> record_size_problem(const ScanInventory& inventory, const QString& package_name) {
    qint64 regular = 0;
    for (const FileRecord& file : inventory.files) {
        regular += file.is_regular_file ? 1 : 0;
    }
    // The file-count test comes first: it needs no estimate, and its message names the count.
    if (regular > MANIFEST_MAX_FILE_ENTRIES) {
        return u"The folder holds %1 files, but a saved record can hold at most %2: a record of it could not "
               u"be read back. Record parts of the folder separately."_s.arg(
                   format_thousands(regular), format_thousands(MANIFEST_MAX_FILE_ENTRIES));
    }
    const qint64 size = expected_record_json_size(inventory, package_name);
    if (size > MANIFEST_MAX_JSON_BYTES) {
        // Example: 70,000,000 bytes is shown as 66.8 MiB. The limit is shown in whole MiB by
        // integer division.
        constexpr double kMiB = 1048576.0;
        return u"A saved record of this folder would take %1 MiB, but a saved record can be at most "
               u"%2 MiB: it could not be read back. Record parts of the folder separately."_s.arg(
                   QString::number(static_cast<double>(size) / kMiB, 'f', 1),
                   QString::number(MANIFEST_MAX_JSON_BYTES / 1048576));
    }
    return std::nullopt;
}

Sha256Manifest build_manifest(const ScanInventory& inventory, const QString& package_name,
                              const CancelCheck& cancel_check, qint64 chunk_size,
                              const ManifestProgressCallback& progress_callback, qint64 progress_every,
                              HashingPathStats* path_stats) {
    // A chunk size of zero or less is refused before any path check or read.
    if (chunk_size <= 0) {
        throw ManifestGenerationError(u"chunk_size must be greater than zero."_s);
    }
    Sha256Manifest manifest;
    manifest.package_name = package_name.isEmpty() ? default_package_name(inventory.root_path) : package_name;

    const std::vector<const FileRecord*> files = regular_files_in_order(inventory);
    check_paths(files);

    // A progress_every of zero or less counts as 1, so every file is reported.
    const qint64 every = std::max<qint64>(progress_every, 1);
    const qint64 total = static_cast<qint64>(files.size());
    qint64 total_bytes = 0;
    for (const FileRecord* file : files) {
        total_bytes += file->size_bytes;
    }
    qint64 done_bytes = 0;
    qint64 last_reported = 0;
    // Reports when forced, on the last file, or once at least `every` files have been hashed since
    // the last report. With every = 100, the reports come at 0, 100, 200 and so on, and at total.
    const auto report = [&](qint64 hashed, bool force) {
        if (!progress_callback) {
            return;
        }
        if (!force && hashed != total && hashed - last_reported < every) {
            return;
        }
        last_reported = hashed;
        progress_callback(
            ManifestProgressSnapshot{MANIFEST_GENERATION_PHASE, hashed, total, done_bytes, total_bytes});
    };
    ByteProgress within_file;
    if (progress_callback) {
        // Reports within a file are not throttled. They give the number of finished files and
        // done_bytes plus the bytes of the current file. Without a callback, an empty ByteProgress
        // is passed on.
        within_file = [&](qint64 bytes_so_far) {
            progress_callback(ManifestProgressSnapshot{MANIFEST_GENERATION_PHASE,
                                                       static_cast<qint64>(manifest.files.size()), total,
                                                       done_bytes + bytes_so_far, total_bytes});
        };
    }

    report(0, true);
    manifest.files.reserve(files.size());
    // Helpers start only now: whatever the first report's receiver does happens before any read.
    StableHashAhead hasher(inventory.root_path, files, chunk_size, StableHashPurpose::ManifestGeneration);
    hasher.start();
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Cancellation is tested before each file and is also passed to take.
        if (cancel_check && cancel_check()) {
            throw ManifestCancelledError(u"Saved record creation cancelled."_s);
        }
        QString digest = hasher.take(i, cancel_check, path_stats, within_file);
        const FileRecord* file = files[i];
        // Byte progress counts the scanned size, not the bytes actually read.
        done_bytes += file->size_bytes;
        manifest.files.push_back(ManifestEntry{file->relative_path, file->size_bytes, std::move(digest)});
        report(static_cast<qint64>(manifest.files.size()), false);
    }
    // With no files the loop reports nothing, so this forced report closes the run.
    report(total, true);
    manifest.total_files = total;
    manifest.not_recorded = record_gaps_of(inventory);
    return manifest;
}

} // namespace norvale
