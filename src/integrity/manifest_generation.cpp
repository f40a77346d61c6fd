#include "integrity/manifest_generation.h"

#include "integrity/identity_order.h"
#include "integrity/stable_hash_ahead.h"
#include "rules/path_helpers.h"
#include "support/text.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

QString default_package_name(const QString& root_path) {
    const QString name = QFileInfo(root_path).fileName();
    return name.isEmpty() ? QDir::fromNativeSeparators(root_path) : name;
}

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
    std::unordered_set<QString> keys;
    keys.reserve(files.size());
    for (const FileRecord* file : files) {
        if (const auto reason = validate_root_relative_path(file->relative_path)) {
            throw ManifestGenerationError(
                u"Invalid scanned relative path '%1' for manifest generation: %2"_s.arg(file->relative_path,
                                                                                        *reason));
        }
        if (!keys.insert(manifest_path_identity_key(file->relative_path)).second) {
            throw ManifestGenerationError(
                u"Scanned inventory contains ambiguous duplicate relative paths under current path policy."_s);
        }
    }
}

} // namespace

Sha256Manifest build_manifest(const ScanInventory& inventory, const QString& package_name,
                              const CancelCheck& cancel_check, qint64 chunk_size,
                              const ManifestProgressCallback& progress_callback, qint64 progress_every,
                              HashingPathStats* path_stats) {
    if (chunk_size <= 0) {
        throw ManifestGenerationError(u"chunk_size must be greater than zero."_s);
    }
    Sha256Manifest manifest;
    manifest.package_name = package_name.isEmpty() ? default_package_name(inventory.root_path) : package_name;

    const std::vector<const FileRecord*> files = regular_files_in_order(inventory);
    check_paths(files);

    const qint64 every = std::max<qint64>(progress_every, 1);
    const qint64 total = static_cast<qint64>(files.size());
    qint64 last_reported = 0;
    const auto report = [&](qint64 hashed, bool force) {
        if (!progress_callback) {
            return;
        }
        if (!force && hashed != total && hashed - last_reported < every) {
            return;
        }
        last_reported = hashed;
        progress_callback(ManifestProgressSnapshot{MANIFEST_GENERATION_PHASE, hashed, total});
    };

    report(0, true);
    manifest.files.reserve(files.size());
    // Helpers start only now: whatever the first report's receiver does happens before any read.
    StableHashAhead hasher(files, chunk_size, StableHashPurpose::ManifestGeneration);
    hasher.start();
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (cancel_check && cancel_check()) {
            throw ManifestCancelledError(u"Manifest generation cancelled."_s);
        }
        QString digest = hasher.take(i, cancel_check, path_stats);
        const FileRecord* file = files[i];
        manifest.files.push_back(ManifestEntry{file->relative_path, file->size_bytes, std::move(digest)});
        report(static_cast<qint64>(manifest.files.size()), false);
    }
    report(total, true);
    manifest.total_files = total;
    return manifest;
}

} // namespace norvale
