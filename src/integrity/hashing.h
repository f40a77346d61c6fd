#pragma once

#include "core/scanner.h"
#include "support/error.h"
#include "support/utc_time.h"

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

// SHA-256 of the file's bytes as 64 lower-case hexadecimal digits.
// Without a cancel test, and for files whose `size_hint_bytes` is at most 1 MiB, the file is
// digested in one pass; otherwise in chunks of `chunk_size` bytes with a cancel test before each.
// Throws HashingValueError for chunk_size <= 0, HashingCancelledError on cancellation and
// FileSystemError (with the OS error number) when the file cannot be opened or read.
QString hash_file_sha256(const QString& path, qint64 chunk_size = DEFAULT_HASH_CHUNK_SIZE,
                         const CancelCheck& cancel_check = {},
                         std::optional<qint64> size_hint_bytes = std::nullopt,
                         HashingPathStats* path_stats = nullptr);

// Size and modification time of a file being hashed, read from the open file itself.
struct OpenFileState {
    qint64 size_bytes = 0;
    UtcMicros modified_at_utc = 0;
};

// Told the open file's state once it is open (`digested` false) and again once every byte has been
// digested (`digested` true); `state` is absent, with the system's words in `error`, when it could
// not be read. May throw to abandon the hash.
using OpenFileCheck =
    std::function<void(bool digested, const std::optional<OpenFileState>& state, const QString& error)>;

// hash_file_sha256 that also reports the state of the file it reads to `check`, so a caller that
// must know the file did not change needs no look-ups of its own by path. A one-pass digest stops
// once `size_hint_bytes` bytes are in: `check` must refuse a final size other than that.
QString hash_file_sha256(const QString& path, qint64 chunk_size, const CancelCheck& cancel_check,
                         std::optional<qint64> size_hint_bytes, HashingPathStats* path_stats,
                         const OpenFileCheck& check);

} // namespace norvale
