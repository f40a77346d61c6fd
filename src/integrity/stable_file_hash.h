#pragma once

#include "core/scan_model.h"
#include "core/scanner.h"
#include "integrity/hashing.h"

#include <QString>
#include <QtGlobal>

namespace norvale {

// Which operation hashes; it decides the wording ("generation"/"verification") and the error class.
enum class StableHashPurpose {
    ManifestGeneration,   // ManifestGenerationError
    ManifestVerification, // ManifestVerificationError
};

// SHA-256 of a scanned file that must still be the file the scan saw: its size and modification
// time (links followed) are compared with the scan record before and after hashing, and must not
// move while it is hashed. Throws the purpose's error class with the file's relative path in the
// message, or ManifestCancelledError.
QString hash_scanned_file_stably(const FileRecord& file, qint64 chunk_size, const CancelCheck& cancel_check,
                                 HashingPathStats* path_stats, StableHashPurpose purpose);

} // namespace norvale
