/*
 * Computes file digests by feeding reads into a Digest through digest_reads, using a reusable 256
 * KiB buffer per thread. hash_file validates chunk_size, tests for cancellation once, opens the
 * path, derives the small flag from the size hint and calls digest_open_file, adding the path to
 * any FileSystemError. digest_open_file chooses one of three reading paths and counts it in
 * path_stats. read_and_digest turns the file read and the cancel test into the callbacks
 * digest_reads expects.
 */
#include "integrity/hashing.h"

#include "support/digest.h"

#include <functional>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Large enough to keep system calls rare, small enough to stay in the CPU cache while digesting.
constexpr qint64 kReadBufferSize = qint64{256} * 1024;

char* read_buffer() {
    // Allocated once per thread and reused for every file, so threads hashing in parallel never
    // share a buffer.
    thread_local std::unique_ptr<char[]> buffer;
    if (!buffer) {
        buffer = std::make_unique<char[]>(static_cast<std::size_t>(kReadBufferSize));
    }
    return buffer.get();
}

int error_number(const detail::OsError& error) {
    // c_errno takes precedence over windows_code; the result is 0 when neither is set.
    return error.c_errno ? *error.c_errno : static_cast<int>(error.windows_code.value_or(0));
}

FileSystemError read_error(const detail::OsError& error) {
    return FileSystemError(error.description, error_number(error));
}

qint64 read_some(detail::OpenedFile& file, char* data, qint64 max_size) {
    detail::OsError error;
    const qint64 count = file.read(data, max_size, error);
    // A negative count signals failure, and it is reported with the OS description and number.
    if (count < 0) {
        throw read_error(error);
    }
    return count;
}

qint64 read_and_digest(detail::OpenedFile& file, Digest& digest, const ByteProgress& on_bytes,
                       qint64 chunk_size = std::numeric_limits<qint64>::max(),
                       const CancelCheck& cancel_check = {}) {
    const auto read = [&file](char* data, qint64 max_size) {
        return read_some(file, data, max_size);
    };
    std::function<void()> before_chunk;
    if (cancel_check) {
        before_chunk = [&cancel_check] {
            if (cancel_check()) {
                throw HashingCancelledError(u"Hashing cancelled during file read."_s);
            }
        };
    }
    ReadProgress progress;
    progress.report = on_bytes;
    return digest_reads(digest, read_buffer(), kReadBufferSize, read, chunk_size, before_chunk, progress);
}

} // namespace

FileDigest digest_open_file(detail::OpenedFile& file, ChecksumAlgorithm algorithm, qint64 chunk_size,
                            const CancelCheck& cancel_check, bool small, HashingPathStats* path_stats,
                            const ByteProgress& on_bytes) {
    if (chunk_size <= 0) {
        throw HashingValueError(u"chunk_size must be > 0"_s);
    }
    // small skips the sequential read-ahead hint.
    if (!small) { // read-ahead pays off only beyond a few pages
        file.expect_sequential_read();
    }
    Digest digest(algorithm);
    FileDigest result;
    // A one-pass digest is counted once it succeeded; a chunked one as soon as it starts, so a
    // cancelled read still shows up.
    if (!cancel_check) {
        result.bytes_read = read_and_digest(file, digest, on_bytes);
        if (path_stats) {
            ++path_stats->fast_path_no_cancel_count;
        }
    } else if (small) {
        // Small files skip per-chunk cancel tests even when a cancel_check exists; hash_file has
        // already tested it once before opening.
        result.bytes_read = read_and_digest(file, digest, on_bytes);
        if (path_stats) {
            ++path_stats->fast_path_small_with_cancel_count;
        }
    } else {
        if (path_stats) {
            ++path_stats->chunked_cancellable_count;
        }
        result.bytes_read = read_and_digest(file, digest, on_bytes, chunk_size, cancel_check);
    }
    result.hex = digest.finish_hex();
    return result;
}

QString hash_file(const QString& path, ChecksumAlgorithm algorithm, qint64 chunk_size,
                  const CancelCheck& cancel_check, std::optional<qint64> size_hint_bytes,
                  HashingPathStats* path_stats) {
    if (chunk_size <= 0) {
        throw HashingValueError(u"chunk_size must be > 0"_s);
    }
    if (cancel_check && cancel_check()) {
        throw HashingCancelledError(u"Hashing cancelled before file read."_s);
    }
    detail::OsError error;
    detail::OpenedFile file = detail::OpenedFile::open_path(path, error);
    if (!file.is_open()) {
        throw FileSystemError(error.description + u": '"_s + path + u"'"_s, error_number(error));
    }
    // With no size hint the file is not small. For example, a hint of 1048576 selects one pass,
    // while 1048577, or no hint at all, selects the chunked path when a cancel_check is given.
    const bool small = size_hint_bytes && *size_hint_bytes <= SMALL_FILE_HASH_THRESHOLD;
    try {
        return digest_open_file(file, algorithm, chunk_size, cancel_check, small, path_stats).hex;
    } catch (const FileSystemError& failure) {
        // Only FileSystemError is rethrown with the path appended; cancellation and value errors
        // pass unchanged.
        throw FileSystemError(failure.message() + u": '"_s + path + u"'"_s, failure.os_error());
    }
}

} // namespace norvale
