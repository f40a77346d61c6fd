#pragma once

#include "core/file_reading.h"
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

// The `algorithm` digest (SHA-256 unless told otherwise) of a scanned file that must still be the
// file the scan saw. It is opened beneath the
// scanned folder with no link followed (`opener`), read to its end, and must be the same file
// (identity, size, modification and change times) as the scan recorded when opened and after
// reading; the path must still name it afterwards, and exactly the scanned number of bytes must
// have been read. `on_bytes` is told how far the read has come. Throws the purpose's error class
// with the file's relative path in the message, or ManifestCancelledError.
QString hash_scanned_file_stably(detail::BeneathOpener& opener, const FileRecord& file, qint64 chunk_size,
                                 const CancelCheck& cancel_check, HashingPathStats* path_stats,
                                 StableHashPurpose purpose, const ByteProgress& on_bytes = {},
                                 ChecksumAlgorithm algorithm = ChecksumAlgorithm::Sha256);

} // namespace norvale
