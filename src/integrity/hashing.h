#pragma once

#include "core/file_reading.h"
#include "core/scanner.h"
#include "support/digest.h"
#include "support/error.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace norvale {

inline constexpr qint64 DEFAULT_HASH_CHUNK_SIZE = 1048576;
// Files up to this size are digested in one pass even when cancellation is possible; it does
// not follow the configured chunk size.
inline constexpr qint64 SMALL_FILE_HASH_THRESHOLD = 1048576;

// Which reading path each hashing call took; one workflow run owns one and passes it to every call.
struct HashingPathStats {
    qint64 fast_path_no_cancel_count = 0;
    qint64 fast_path_small_with_cancel_count = 0;
    qint64 chunked_cancellable_count = 0;
};

class HashingCancelledError : public Error {
public:
    using Error::Error;
    QString type_name() const override { return QStringLiteral("HashingCancelledError"); }
};

// An argument the hashing routine cannot work with (a chunk size of 0 or less).
class HashingValueError : public Error {
public:
    using Error::Error;
    QString type_name() const override { return QStringLiteral("HashingValueError"); }
};

// The `algorithm` digest of the file's bytes in lower-case hexadecimal digits.
// Without a cancel test, and for files whose `size_hint_bytes` is at most 1 MiB, the file is
// digested in one pass; otherwise in chunks of `chunk_size` bytes with a cancel test before each.
// Throws HashingValueError for chunk_size <= 0, HashingCancelledError on cancellation and
// FileSystemError (with the OS error number) when the file cannot be opened or read.
QString hash_file(const QString& path, ChecksumAlgorithm algorithm,
                  qint64 chunk_size = DEFAULT_HASH_CHUNK_SIZE, const CancelCheck& cancel_check = {},
                  std::optional<qint64> size_hint_bytes = std::nullopt,
                  HashingPathStats* path_stats = nullptr);

// hash_file with SHA-256: 64 lower-case hexadecimal digits.
inline QString hash_file_sha256(const QString& path, qint64 chunk_size = DEFAULT_HASH_CHUNK_SIZE,
                                const CancelCheck& cancel_check = {},
                                std::optional<qint64> size_hint_bytes = std::nullopt,
                                HashingPathStats* path_stats = nullptr) {
    return hash_file(path, ChecksumAlgorithm::Sha256, chunk_size, cancel_check, size_hint_bytes, path_stats);
}

// The digest of an open file and the number of bytes it held, read from its current position to
// its end whatever size it claims: a file system that under-reports sizes cannot shorten a digest.
struct FileDigest {
    QString hex; // lower-case, of the algorithm asked for
    qint64 bytes_read = 0;
};

// Told the bytes of the file being digested read so far (see ReadProgress); unset: nothing is told.
using ByteProgress = std::function<void(qint64 bytes_so_far)>;

// Digests an open file with `algorithm`, through the one read loop of support/digest: in one pass without a
// cancel test or when `small`, otherwise in chunks of `chunk_size` bytes with a cancel test before each.
// Counts the reading path in `path_stats` and tells `on_bytes` how far the read has come. Throws
// HashingCancelledError, or FileSystemError with the OS error number on a failed read.
FileDigest digest_open_file(detail::OpenedFile& file, ChecksumAlgorithm algorithm, qint64 chunk_size,
                            const CancelCheck& cancel_check, bool small, HashingPathStats* path_stats,
                            const ByteProgress& on_bytes = {});

} // namespace norvale
