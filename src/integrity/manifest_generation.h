#pragma once

#include "core/scan_model.h"
#include "core/scanner.h"
#include "integrity/hashing.h"
#include "integrity/manifest_model.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <vector>

namespace norvale {

inline const QString MANIFEST_GENERATION_PHASE = QStringLiteral("hashing_manifest");

// What the progress callback of build_manifest receives.
struct ManifestProgressSnapshot {
    QString phase = MANIFEST_GENERATION_PHASE;
    qint64 hashed_files = 0;
    qint64 total_files = 0;
    qint64 hashed_bytes = 0; // of the files hashed, and as far as the file being read has come
    qint64 total_bytes = 0;  // scanned sizes of every file to hash

    bool operator==(const ManifestProgressSnapshot& other) const = default;
};

using ManifestProgressCallback = std::function<void(const ManifestProgressSnapshot&)>;

// The parts of the scanned folder a record of the inventory cannot stand for: one per scan issue,
// in the scan's order.
std::vector<RecordGap> record_gaps_of(const ScanInventory& inventory);

// The size in bytes of the text of a record of the inventory (line feeds counted once), worked out
// before anything is hashed.
qint64 expected_record_json_size(const ScanInventory& inventory, const QString& package_name = {});

// Why a record of the inventory could not be read back (too many files, too much text), in the
// user's words; absent when it could. Known before anything is hashed.
std::optional<QString> record_size_problem(const ScanInventory& inventory, const QString& package_name = {});

// Hashes every regular file of the inventory into a record; what the scan could not read is named
// in the record's `not_recorded`. The package name defaults to the
// root folder's name (the root path with forward slashes for a drive root). Each file must still
// be the one the scan saw; a single changed, unreadable or cancelled file fails the whole call.
// Throws ManifestGenerationError or ManifestCancelledError. `path_stats`, when given, counts the
// reading paths of the shared hashing routine. Progress is reported every `progress_every` files and
// from within large files as they are read.
Sha256Manifest build_manifest(const ScanInventory& inventory, const QString& package_name = {},
                              const CancelCheck& cancel_check = {},
                              qint64 chunk_size = DEFAULT_HASH_CHUNK_SIZE,
                              const ManifestProgressCallback& progress_callback = {},
                              qint64 progress_every = DEFAULT_MANIFEST_PROGRESS_EVERY,
                              HashingPathStats* path_stats = nullptr);

} // namespace norvale
