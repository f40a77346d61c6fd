#include "support/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <optional>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace norvale {

namespace {

QString step_text(AtomicWriteError::Step step) {
    switch (step) {
    case AtomicWriteError::Step::CreateTemp:
        return QStringLiteral("Cannot create temporary file '%1'");
    case AtomicWriteError::Step::WriteTemp:
        return QStringLiteral("Cannot write temporary file '%1'");
    case AtomicWriteError::Step::SyncTemp:
        return QStringLiteral("Cannot flush temporary file '%1' to disk");
    case AtomicWriteError::Step::CloseTemp:
        return QStringLiteral("Cannot close temporary file '%1'");
    case AtomicWriteError::Step::Replace:
        return QStringLiteral("Cannot move temporary file '%1' to '%2'");
    }
    return QStringLiteral("Cannot write '%2'");
}

QString describe_failure(AtomicWriteError::Step step, const QString& path, const QString& temp_path,
                         int os_error, int cleanup_os_error) {
    QString text = step_text(step);
    if (text.contains(QLatin1String("%1"))) {
        text = text.arg(QDir::toNativeSeparators(temp_path));
    }
    if (text.contains(QLatin1String("%2"))) {
        text = text.arg(QDir::toNativeSeparators(path));
    }
    text += QStringLiteral(": ") + os_error_text(os_error);
    if (cleanup_os_error != 0) {
        text += QStringLiteral(". Temporary file cleanup also failed: ") + os_error_text(cleanup_os_error);
    }
    return text;
}

QString random_part() {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789_";
    QString part;
    for (int i = 0; i < 8; ++i) {
        part += QLatin1Char(kAlphabet[QRandomGenerator::global()->bounded(int(sizeof kAlphabet) - 1)]);
    }
    return part;
}

QString unique_temp_path(const QString& path, TempFileNaming naming) {
    const QFileInfo info(path);
    const QString prefix = naming == TempFileNaming::UniqueHidden ? QStringLiteral(".") : QString();
    return info.dir().filePath(prefix + info.fileName() + QLatin1Char('.') + random_part() +
                               QStringLiteral(".tmp"));
}

QByteArray with_native_line_endings(const QByteArray& bytes) {
#ifdef Q_OS_WIN
    QByteArray converted = bytes;
    return converted.replace("\n", "\r\n");
#else
    return bytes;
#endif
}

// The step that failed and the operating system's error number.
struct Failure {
    AtomicWriteError::Step step;
    int os_error;
};

#ifdef Q_OS_WIN

std::wstring native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

HANDLE create_temp(const QString& temp_path, bool exclusive, int& error) {
    const HANDLE handle = CreateFileW(native(temp_path).c_str(), GENERIC_WRITE, 0, nullptr,
                                      exclusive ? CREATE_NEW : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    error = handle == INVALID_HANDLE_VALUE ? static_cast<int>(GetLastError()) : 0;
    return handle;
}

bool write_all(HANDLE handle, const QByteArray& bytes, int& error) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<qsizetype>(left, 1 << 30));
        DWORD written = 0;
        if (!WriteFile(handle, data, chunk, &written, nullptr)) {
            error = static_cast<int>(GetLastError());
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

int remove_temp(const QString& temp_path) {
    if (DeleteFileW(native(temp_path).c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND) {
        return 0;
    }
    return static_cast<int>(GetLastError());
}

std::optional<Failure> write_and_move(const QString& path, const QString& temp_path, const QByteArray& bytes,
                                      bool exclusive, bool replace_existing, bool& temp_created) {
    int error = 0;
    const HANDLE handle = create_temp(temp_path, exclusive, error);
    if (handle == INVALID_HANDLE_VALUE) {
        return Failure{AtomicWriteError::Step::CreateTemp, error};
    }
    temp_created = true;
    if (!write_all(handle, bytes, error)) {
        CloseHandle(handle);
        return Failure{AtomicWriteError::Step::WriteTemp, error};
    }
    if (!FlushFileBuffers(handle)) {
        error = static_cast<int>(GetLastError());
        CloseHandle(handle);
        return Failure{AtomicWriteError::Step::SyncTemp, error};
    }
    if (!CloseHandle(handle)) {
        return Failure{AtomicWriteError::Step::CloseTemp, static_cast<int>(GetLastError())};
    }
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace_existing ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!MoveFileExW(native(temp_path).c_str(), native(path).c_str(), flags)) {
        return Failure{AtomicWriteError::Step::Replace, static_cast<int>(GetLastError())};
    }
    return std::nullopt;
}

bool is_already_exists(int error) {
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

#else

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

int open_temp(const QByteArray& temp_path) {
    return ::open(temp_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

bool write_all(int fd, const QByteArray& bytes, int& error) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(std::min<qsizetype>(left, 1 << 30)));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

int remove_temp(const QString& temp_path) {
    if (::unlink(native(temp_path).constData()) == 0 || errno == ENOENT) {
        return 0;
    }
    return errno;
}

// Moves without replacing: renameat2 where the file system supports it, else link + unlink,
// which also fails when the target exists.
int move_no_replace(const QByteArray& from, const QByteArray& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return errno;
    }
#endif
    if (::link(from.constData(), to.constData()) != 0) {
        return errno;
    }
    ::unlink(from.constData());
    return 0;
}

void sync_directory(const QString& path) {
    // Makes the rename itself durable; some file systems refuse to sync a directory, which is harmless.
    const int fd =
        ::open(native(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::optional<Failure> write_and_move(const QString& path, const QString& temp_path, const QByteArray& bytes,
                                      bool exclusive, bool replace_existing, bool& temp_created) {
    const QByteArray native_temp = native(temp_path);
    const QByteArray native_path = native(path);
    int fd = open_temp(native_temp);
    if (fd < 0 && errno == EEXIST && !exclusive) {
        // A fixed temporary name: replace whatever is there (a stale file or a link) rather than
        // write through it.
        if (::unlink(native_temp.constData()) != 0 && errno != ENOENT) {
            return Failure{AtomicWriteError::Step::CreateTemp, errno};
        }
        fd = open_temp(native_temp);
    }
    if (fd < 0) {
        return Failure{AtomicWriteError::Step::CreateTemp, errno};
    }
    temp_created = true;
    // Keep the permissions of a file being replaced.
    struct stat existing {};
    if (::lstat(native_path.constData(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        ::fchmod(fd, existing.st_mode & 07777);
    }
    int error = 0;
    if (!write_all(fd, bytes, error)) {
        ::close(fd);
        return Failure{AtomicWriteError::Step::WriteTemp, error};
    }
    if (::fsync(fd) != 0) {
        error = errno;
        ::close(fd);
        return Failure{AtomicWriteError::Step::SyncTemp, error};
    }
    if (::close(fd) != 0) {
        return Failure{AtomicWriteError::Step::CloseTemp, errno};
    }
    if (replace_existing) {
        if (::rename(native_temp.constData(), native_path.constData()) != 0) {
            return Failure{AtomicWriteError::Step::Replace, errno};
        }
    } else if (const int move_error = move_no_replace(native_temp, native_path); move_error != 0) {
        return Failure{AtomicWriteError::Step::Replace, move_error};
    }
    sync_directory(path);
    return std::nullopt;
}

bool is_already_exists(int error) {
    return error == EEXIST;
}

#endif

} // namespace

AtomicWriteError::AtomicWriteError(Step step, const QString& path, const QString& temp_path, int os_error,
                                   int cleanup_os_error)
    : FileSystemError(describe_failure(step, path, temp_path, os_error, cleanup_os_error), os_error)
    , m_step(step)
    , m_temp_path(temp_path)
    , m_cleanup_os_error(cleanup_os_error) {}

void write_file_atomically(const QString& path, const QByteArray& bytes) {
    write_file_atomically(path, bytes, AtomicWriteOptions{});
}

void write_file_atomically(const QString& path, const QByteArray& bytes, const QString& temp_path) {
    AtomicWriteOptions options;
    options.temp_path = temp_path;
    write_file_atomically(path, bytes, options);
}

void write_file_atomically(const QString& path, const QByteArray& bytes, const AtomicWriteOptions& options) {
    const QByteArray payload = options.native_line_endings ? with_native_line_endings(bytes) : bytes;
    const bool fixed_name = !options.temp_path.isEmpty();
    // A unique name that happens to be taken is simply drawn again.
    constexpr int kUniqueAttempts = 100;
    for (int attempt = 0;; ++attempt) {
        const QString temp_path = fixed_name ? options.temp_path : unique_temp_path(path, options.naming);
        bool temp_created = false;
        const std::optional<Failure> failure =
            write_and_move(path, temp_path, payload, !fixed_name, options.replace_existing, temp_created);
        if (!failure) {
            return;
        }
        if (!fixed_name && !temp_created && failure->step == AtomicWriteError::Step::CreateTemp &&
            is_already_exists(failure->os_error) && attempt + 1 < kUniqueAttempts) {
            continue;
        }
        const int cleanup_error = temp_created ? remove_temp(temp_path) : 0;
        throw AtomicWriteError(failure->step, path, temp_path, failure->os_error, cleanup_error);
    }
}

} // namespace norvale
