#include "integrity/hashing.h"

#include "core/directory_listing.h"
#include "support/sha256.h"

#include <QFile>

#include <algorithm>
#include <memory>

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Large enough to keep system calls rare, small enough to stay in the CPU cache while digesting.
constexpr qint64 kReadBufferSize = 256 * 1024;

char* read_buffer() {
    thread_local std::unique_ptr<char[]> buffer;
    if (!buffer) {
        buffer = std::make_unique<char[]>(static_cast<std::size_t>(kReadBufferSize));
    }
    return buffer.get();
}

#ifndef Q_OS_WIN

FileSystemError file_error(int number, const QString& path) {
    return FileSystemError(os_error_text(number) + u": '"_s + path + u"'"_s, number);
}

class InputFile {
public:
    InputFile(const QString& path, bool large)
        : m_path(path) {
        const QByteArray native = QFile::encodeName(path);
        // Non-blocking open: a FIFO put in a file's place must not hang the caller.
        do {
            m_fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        } while (m_fd < 0 && errno == EINTR);
        if (m_fd < 0) {
            throw file_error(errno, m_path);
        }
        if (large) { // read-ahead pays off only beyond a few pages
            ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        }
    }
    ~InputFile() { ::close(m_fd); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::optional<OpenFileState> state(QString& error) const {
        struct stat st {};
        if (::fstat(m_fd, &st) != 0) {
            error = os_error_text(errno);
            return std::nullopt;
        }
        return OpenFileState{static_cast<qint64>(st.st_size),
                             detail::micros_from_seconds_nanos(static_cast<qint64>(st.st_mtim.tv_sec),
                                                               static_cast<qint64>(st.st_mtim.tv_nsec))};
    }

    // Bytes read, 0 at end of file.
    qint64 read(char* data, qint64 max_size) {
        for (;;) {
            const ssize_t count = ::read(m_fd, data, static_cast<std::size_t>(max_size));
            if (count >= 0) {
                return static_cast<qint64>(count);
            }
            if (errno != EINTR) {
                throw file_error(errno, m_path);
            }
        }
    }

private:
    QString m_path;
    int m_fd = -1;
};

#else

class InputFile {
public:
    InputFile(const QString& path, bool /*large*/)
        : m_file(path) {
        if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            throw FileSystemError(m_file.errorString() + u": '"_s + path + u"'"_s);
        }
    }

    // Windows reads the state by path, as the scanner does, for the same rounding and link handling.
    std::optional<OpenFileState> state(QString& error) const {
        detail::OsError os_error;
        const auto metadata = detail::read_path_metadata(m_file.fileName(), true, os_error);
        if (!metadata) {
            error = os_error.description;
            return std::nullopt;
        }
        return OpenFileState{metadata->size_bytes, metadata->modified_at_utc};
    }

    qint64 read(char* data, qint64 max_size) {
        const qint64 count = m_file.read(data, max_size);
        if (count < 0) {
            throw FileSystemError(m_file.errorString() + u": '"_s + m_file.fileName() + u"'"_s);
        }
        return count;
    }

private:
    QFile m_file;
};

#endif

// Reads to the end of the file, or stops once `expected` bytes are in when that is not negative: a
// caller that checks the open file's size afterwards learns of any growth without one more read.
void digest_whole(InputFile& file, Sha256& digest, qint64 expected = -1) {
    char* buffer = read_buffer();
    qint64 total = 0;
    while (expected < 0 || total < expected) {
        const qint64 count = file.read(buffer, kReadBufferSize);
        if (count == 0) {
            return;
        }
        digest.update(buffer, static_cast<std::size_t>(count));
        total += count;
    }
}

void digest_chunked(InputFile& file, Sha256& digest, qint64 chunk_size, const CancelCheck& cancel_check) {
    char* buffer = read_buffer();
    for (;;) {
        if (cancel_check()) {
            throw HashingCancelledError(u"Hashing cancelled during file read."_s);
        }
        // One chunk, read through the buffer in pieces; only a chunk that finds no bytes at all
        // ends the loop, so a short last chunk is followed by one more test and an empty read.
        qint64 remaining = chunk_size;
        while (remaining > 0) {
            const qint64 count = file.read(buffer, std::min(remaining, kReadBufferSize));
            if (count == 0) {
                break;
            }
            digest.update(buffer, static_cast<std::size_t>(count));
            remaining -= count;
        }
        if (remaining == chunk_size) {
            return;
        }
    }
}

} // namespace

QString hash_file_sha256(const QString& path, qint64 chunk_size, const CancelCheck& cancel_check,
                         std::optional<qint64> size_hint_bytes, HashingPathStats* path_stats) {
    return hash_file_sha256(path, chunk_size, cancel_check, size_hint_bytes, path_stats, {});
}

QString hash_file_sha256(const QString& path, qint64 chunk_size, const CancelCheck& cancel_check,
                         std::optional<qint64> size_hint_bytes, HashingPathStats* path_stats,
                         const OpenFileCheck& check) {
    if (chunk_size <= 0) {
        throw HashingValueError(u"chunk_size must be > 0"_s);
    }
    if (cancel_check && cancel_check()) {
        throw HashingCancelledError(u"Hashing cancelled before file read."_s);
    }

    const bool small = size_hint_bytes && *size_hint_bytes <= SMALL_FILE_HASH_THRESHOLD;
    InputFile file(path, !small);
    const auto report_state = [&](bool digested) {
        if (check) {
            QString error;
            const std::optional<OpenFileState> state = file.state(error);
            check(digested, state, error);
        }
    };
    report_state(false);
    Sha256 digest;
    // The state reported after digesting tells a checking caller whether the file grew.
    const qint64 expected = check && size_hint_bytes ? *size_hint_bytes : -1;
    // A one-pass digest is counted once it succeeded; a chunked one as soon as it starts, so a
    // cancelled read still shows up.
    if (!cancel_check) {
        digest_whole(file, digest, expected);
        if (path_stats) {
            ++path_stats->fast_path_no_cancel_count;
        }
    } else if (small) {
        digest_whole(file, digest, expected);
        if (path_stats) {
            ++path_stats->fast_path_small_with_cancel_count;
        }
    } else {
        if (path_stats) {
            ++path_stats->chunked_cancellable_count;
        }
        digest_chunked(file, digest, chunk_size, cancel_check);
    }
    report_state(true);
    return digest.finish_hex();
}

} // namespace norvale
