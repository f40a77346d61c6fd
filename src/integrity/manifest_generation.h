#pragma once

#include "core/scan_model.h"
#include "core/scanner.h"
#include "integrity/hashing.h"
#include "integrity/manifest_model.h"

#include <QString>
#include <QtGlobal>

#include <functional>

namespace norvale {

inline const QString MANIFEST_GENERATION_PHASE = QStringLiteral("hashing_manifest");

// What the progress callback of build_manifest receives.
struct ManifestProgressSnapshot {
    QString phase = MANIFEST_GENERATION_PHASE;
    qint64 hashed_files = 0;
    qint64 total_files = 0;

    bool operator==(const ManifestProgressSnapshot& other) const = default;
};

using ManifestProgressCallback = std::function<void(const ManifestProgressSnapshot&)>;

// Hashes every regular file of the inventory into a record. The package name defaults to the
// root folder's name (the root path with forward slashes for a drive root). Each file must still
// be the one the scan saw; a single changed, unreadable or cancelled file fails the whole call.
// Throws ManifestGenerationError or ManifestCancelledError. `path_stats`, when given, counts the
// reading paths of the shared hashing routine.
Sha256Manifest build_manifest(const ScanInventory& inventory, const QString& package_name = {},
                              const CancelCheck& cancel_check = {},
                              qint64 chunk_size = DEFAULT_HASH_CHUNK_SIZE,
                              const ManifestProgressCallback& progress_callback = {},
                              qint64 progress_every = DEFAULT_MANIFEST_PROGRESS_EVERY,
                              HashingPathStats* path_stats = nullptr);

} // namespace norvale
