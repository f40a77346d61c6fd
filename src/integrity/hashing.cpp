#include "integrity/hashing.h"

#include "support/sha256.h"

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Large enough to keep system calls rare, small enough to stay in the CPU cache while digesting.
constexpr qint64 kReadBufferSize = qint64{256} * 1024;

char* read_buffer() {
    thread_local std::unique_ptr<char[]> buffer;
    if (!buffer) {
        buffer = std::make_unique<char[]>(static_cast<std::size_t>(kReadBufferSize));
    }
    return buffer.get();
}

int error_number(const detail::OsError& error) {
    return error.c_errno ? *error.c_errno : static_cast<int>(error.windows_code.value_or(0));
}

FileSystemError read_error(const detail::OsError& error) {
    return FileSystemError(error.description, error_number(error));
}

qint64 read_some(detail::OpenedFile& file, char* data, qint64 max_size) {
    detail::OsError error;
    const qint64 count = file.read(data, max_size, error);
    if (count < 0) {
        throw read_error(error);
    }
    return count;
}

qint64 digest_whole(detail::OpenedFile& file, Sha256& digest) {
    char* buffer = read_buffer();
    qint64 total = 0;
    for (;;) {
        const qint64 count = read_some(file, buffer, kReadBufferSize);
        if (count == 0) {
            return total;
        }
        digest.update(buffer, static_cast<std::size_t>(count));
        total += count;
    }
}

qint64 digest_chunked(detail::OpenedFile& file, Sha256& digest, qint64 chunk_size,
                      const CancelCheck& cancel_check) {
    char* buffer = read_buffer();
    qint64 total = 0;
    for (;;) {
        if (cancel_check()) {
            throw HashingCancelledError(u"Hashing cancelled during file read."_s);
        }
        // One chunk, read through the buffer in pieces; only a chunk that finds no bytes at all
        // ends the loop, so a short last chunk is followed by one more test and an empty read.
        qint64 remaining = chunk_size;
        while (remaining > 0) {
            const qint64 count = read_some(file, buffer, std::min(remaining, kReadBufferSize));
            if (count == 0) {
                break;
            }
            digest.update(buffer, static_cast<std::size_t>(count));
            remaining -= count;
            total += count;
        }
        if (remaining == chunk_size) {
            return total;
        }
    }
}

} // namespace

FileDigest digest_open_file(detail::OpenedFile& file, qint64 chunk_size, const CancelCheck& cancel_check,
                            bool small, HashingPathStats* path_stats) {
    if (chunk_size <= 0) {
        throw HashingValueError(u"chunk_size must be > 0"_s);
    }
    if (!small) { // read-ahead pays off only beyond a few pages
        file.expect_sequential_read();
    }
    Sha256 digest;
    FileDigest result;
    // A one-pass digest is counted once it succeeded; a chunked one as soon as it starts, so a
    // cancelled read still shows up.
    if (!cancel_check) {
        result.bytes_read = digest_whole(file, digest);
        if (path_stats) {
            ++path_stats->fast_path_no_cancel_count;
        }
    } else if (small) {
        result.bytes_read = digest_whole(file, digest);
        if (path_stats) {
            ++path_stats->fast_path_small_with_cancel_count;
        }
    } else {
        if (path_stats) {
            ++path_stats->chunked_cancellable_count;
        }
        result.bytes_read = digest_chunked(file, digest, chunk_size, cancel_check);
    }
    result.sha256 = digest.finish_hex();
    return result;
}

QString hash_file_sha256(const QString& path, qint64 chunk_size, const CancelCheck& cancel_check,
                         std::optional<qint64> size_hint_bytes, HashingPathStats* path_stats) {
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
    const bool small = size_hint_bytes && *size_hint_bytes <= SMALL_FILE_HASH_THRESHOLD;
    try {
        return digest_open_file(file, chunk_size, cancel_check, small, path_stats).sha256;
    } catch (const FileSystemError& failure) {
        throw FileSystemError(failure.message() + u": '"_s + path + u"'"_s, failure.os_error());
    }
}

} // namespace norvale
