/*
 * Writes a file so that readers see either its old contents or the complete new ones: the bytes
 * are staged in the target's own directory, written fully, flushed to disk, and only then moved
 * onto the target name. On Linux the staged file is an unnamed O_TMPFILE file when the file system
 * supports it; otherwise, and on Windows, it is a uniquely named partial file created exclusively.
 * Each staging first removes partial files of the same target left by processes that have exited.
 * Every failing step throws AtomicWriteError carrying the step, the OS error and the result of
 * removing the temporary file.
 */
#include "support/atomic_file.h"

#include <QCoreApplication>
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
#include <csignal>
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
        return QStringLiteral("Cannot create temporary file beside '%1'");
    case AtomicWriteError::Step::WriteTemp:
        return QStringLiteral("Cannot write temporary file beside '%1'");
    case AtomicWriteError::Step::SyncTemp:
        return QStringLiteral("Cannot flush temporary file beside '%1' to disk");
    case AtomicWriteError::Step::CloseTemp:
        return QStringLiteral("Cannot close temporary file beside '%1'");
    case AtomicWriteError::Step::Replace:
        return QStringLiteral("Cannot move temporary file to '%1'");
    }
    return QStringLiteral("Cannot write '%1'");
}

// Example: Step::Replace on C:/out/a.txt reads "Cannot move temporary file to 'C:\out\a.txt': "
// followed by the OS text; the cleanup sentence appears only for a nonzero cleanup_os_error.
QString describe_failure(AtomicWriteError::Step step, const QString& path, int os_error,
                         int cleanup_os_error) {
    QString text = step_text(step).arg(QDir::toNativeSeparators(path));
    text += QStringLiteral(": ") + os_error_text(os_error);
    if (cleanup_os_error != 0) {
        text += QStringLiteral(". Temporary file cleanup also failed: ") + os_error_text(cleanup_os_error);
    }
    return text;
}

// Eight picks from 36 characters; taking sizeof minus 1 keeps the string's terminating null out of
// reach.
QString random_part() {
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString part;
    for (int i = 0; i < 8; ++i) {
        part += QLatin1Char(kAlphabet[QRandomGenerator::global()->bounded(int(sizeof kAlphabet) - 1)]);
    }
    return part;
}

QString partial_prefix(const QString& file_name) {
    return file_name + QStringLiteral(".partial-");
}

// "{name}.partial-{process id}-{random}.tmp" beside the target.
QString named_temp_path(const QString& path) {
    // For /data/report.csv in process 4321 this gives /data/report.csv.partial-4321-k3x9a0qz.tmp;
    // staying in the target's directory keeps the final move a rename within one file system.
    const QFileInfo info(path);
    return info.dir().filePath(partial_prefix(info.fileName()) +
                               QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') +
                               random_part() + QStringLiteral(".tmp"));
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

[[noreturn]] void fail(const Failure& failure, const QString& path, const QString& temp_path,
                       int cleanup_error) {
    throw AtomicWriteError(failure.step, path, temp_path, failure.os_error, cleanup_error);
}

#ifdef Q_OS_WIN

std::wstring native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

// Counts as gone only when OpenProcess reports ERROR_INVALID_PARAMETER (no such id) or the handle
// is already signalled; any other failure, such as access denied, keeps the partial file.
bool process_is_gone(qint64 pid) {
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) {
        return GetLastError() == ERROR_INVALID_PARAMETER;
    }
    const bool gone = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return gone;
}

// At most 1 GiB goes to each WriteFile call, which takes a 32-bit count, and the pointer advances
// by what was actually written.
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

int remove_file(const QString& path) {
    if (DeleteFileW(native(path).c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND) {
        return 0;
    }
    return static_cast<int>(GetLastError());
}

bool is_already_exists(int error) {
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

#else

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// Signal 0 only probes the id: ESRCH means no such process, while EPERM means it exists under
// another user. Ids of 0 or less never count, since kill would address process groups.
bool process_is_gone(qint64 pid) {
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// EINTR means a signal interrupted the call, so it is retried; short writes continue where they
// stopped.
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

int remove_file(const QString& path) {
    if (::unlink(native(path).constData()) == 0 || errno == ENOENT) {
        return 0;
    }
    return errno;
}

// Moves without replacing: renameat2 where the file system supports it, else link + unlink,
// which also fails when the target exists.
int move_no_replace(const QByteArray& from, const QByteArray& to) {
#ifdef RENAME_NOREPLACE
    // EINVAL, ENOSYS or ENOTSUP mean the flag is unsupported here, so the link fallback runs;
    // EEXIST and other errors are returned.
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
    // Makes the move itself durable; some file systems refuse to sync a directory, which is harmless.
    const int fd =
        ::open(native(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Gives the unnamed file `fd` the name `to`; fails with EEXIST when `to` exists.
int link_unnamed(int fd, const QString& to) {
    const QByteArray target = native(to);
    // AT_SYMLINK_FOLLOW makes linkat name the open file the /proc entry points to rather than the
    // link itself; ENOENT is read as /proc being absent.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) == 0) {
        return 0;
    }
    const int error = errno;
    if (error != ENOENT) {
        return error;
    }
#ifdef AT_EMPTY_PATH
    // No /proc: the direct form needs a privilege that a root process has.
    if (::linkat(fd, "", AT_FDCWD, target.constData(), AT_EMPTY_PATH) == 0) {
        return 0;
    }
#endif
    return error;
}

// Keep the permissions of a file being replaced.
void keep_permissions(int fd, const QString& path) {
    // lstat keeps a symlink from lending its target's mode; 07777 keeps the permission, setuid,
    // setgid and sticky bits and drops the file type. Otherwise the mode stays what open gave
    // (0666 less the umask).
    struct stat existing {};
    if (::lstat(native(path).constData(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        ::fchmod(fd, existing.st_mode & 07777);
    }
}

#endif

// Leftovers of interrupted writes of this target by processes that no longer run.
void remove_stale_partials(const QString& path) {
    // Example: for report.csv it sees report.csv.partial-4321-k3x9a0qz.tmp, parses 4321 before the
    // next '-', and removes the file only if 4321 is another process that process_is_gone
    // confirms; unparsable names stay and removal errors are ignored.
    const QFileInfo info(path);
    const QString prefix = partial_prefix(info.fileName());
    const QDir folder = info.dir();
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (!name.startsWith(prefix) || !name.endsWith(QStringLiteral(".tmp"))) {
            continue;
        }
        const QString tail = name.mid(prefix.size());
        bool numeric = false;
        const qint64 pid = tail.section(QLatin1Char('-'), 0, 0).toLongLong(&numeric);
        if (numeric && pid != QCoreApplication::applicationPid() && process_is_gone(pid)) {
            remove_file(folder.filePath(name));
        }
    }
}

} // namespace

AtomicWriteError::AtomicWriteError(Step step, const QString& path, const QString& temp_path, int os_error,
                                   int cleanup_os_error)
    : FileSystemError(describe_failure(step, path, os_error, cleanup_os_error), os_error)
    , m_step(step)
    , m_temp_path(temp_path)
    , m_cleanup_os_error(cleanup_os_error) {}

#ifdef Q_OS_WIN

StagedFile::StagedFile(const QString& path, const QByteArray& bytes, const AtomicWriteOptions& options)
    : m_path(path)
    , m_replace_existing(options.replace_existing) {
    remove_stale_partials(path);
    const QByteArray payload = options.native_line_endings ? with_native_line_endings(bytes) : bytes;
    // A unique name that happens to be taken is simply drawn again.
    constexpr int kAttempts = 100;
    HANDLE handle = INVALID_HANDLE_VALUE;
    // CREATE_NEW fails on a taken name instead of opening it; any other error, or a collision on
    // the hundredth try, throws with cleanup 0 since nothing was created.
    for (int attempt = 0; handle == INVALID_HANDLE_VALUE; ++attempt) {
        m_temp_path = named_temp_path(path);
        handle = CreateFileW(native(m_temp_path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        const int error = handle == INVALID_HANDLE_VALUE ? static_cast<int>(GetLastError()) : 0;
        if (handle == INVALID_HANDLE_VALUE && (!is_already_exists(error) || attempt + 1 == kAttempts)) {
            fail({AtomicWriteError::Step::CreateTemp, error}, path, m_temp_path, 0);
        }
    }
    // Marks the file for discard and for moves; on a failure below it is cleared and the file
    // removed here, because a throwing constructor never runs the destructor.
    m_staged = true;
    int error = 0;
    std::optional<Failure> failure;
    if (!write_all(handle, payload, error)) {
        failure = Failure{AtomicWriteError::Step::WriteTemp, error};
    } else if (!FlushFileBuffers(handle)) {
        failure = Failure{AtomicWriteError::Step::SyncTemp, static_cast<int>(GetLastError())};
    }
    // The handle is closed on every path; a close error counts only when nothing failed earlier,
    // so the first failing step is the one reported.
    if (!CloseHandle(handle) && !failure) {
        failure = Failure{AtomicWriteError::Step::CloseTemp, static_cast<int>(GetLastError())};
    }
    if (failure) {
        m_staged = false;
        fail(*failure, path, m_temp_path, remove_file(m_temp_path));
    }
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : m_path(std::move(other.m_path))
    , m_replace_existing(other.m_replace_existing)
    , m_temp_path(std::move(other.m_temp_path))
    , m_staged(other.m_staged) {
    other.m_staged = false;
}

void StagedFile::discard() noexcept {
    if (m_staged) {
        remove_file(m_temp_path);
        m_staged = false;
    }
}

void StagedFile::commit() {
    // Without MOVEFILE_REPLACE_EXISTING an existing target makes the move fail;
    // MOVEFILE_WRITE_THROUGH returns only once the move is flushed.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (m_replace_existing ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!MoveFileExW(native(m_temp_path).c_str(), native(m_path).c_str(), flags)) {
        const int error = static_cast<int>(GetLastError());
        m_staged = false;
        fail({AtomicWriteError::Step::Replace, error}, m_path, m_temp_path, remove_file(m_temp_path));
    }
    m_staged = false;
}

#else

StagedFile::StagedFile(const QString& path, const QByteArray& bytes, const AtomicWriteOptions& options)
    : m_path(path)
    , m_replace_existing(options.replace_existing) {
    remove_stale_partials(path);
    const QByteArray payload = options.native_line_endings ? with_native_line_endings(bytes) : bytes;
#ifdef O_TMPFILE
    // The listed errors mean this file system or kernel cannot make unnamed files, so the named
    // fallback runs; any other error throws, showing the target as the temporary path.
    m_fd = ::open(native(QFileInfo(path).absolutePath()).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (m_fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOSYS) {
        fail({AtomicWriteError::Step::CreateTemp, errno}, path, path, 0);
    }
#endif
    if (m_fd < 0) {
        // No unnamed files here: a uniquely named one, drawn again while the name is taken.
        constexpr int kAttempts = 100;
        // m_temp_path is set only once open succeeds; a failed try created nothing, so cleanup is
        // 0 and the candidate is only reported.
        for (int attempt = 0; m_fd < 0; ++attempt) {
            const QString candidate = named_temp_path(path);
            m_fd = ::open(native(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd >= 0) {
                m_temp_path = candidate;
            } else if (errno != EEXIST || attempt + 1 == kAttempts) {
                fail({AtomicWriteError::Step::CreateTemp, errno}, path, candidate, 0);
            }
        }
    }
    int error = 0;
    std::optional<Failure> failure;
    if (!write_all(m_fd, payload, error)) {
        failure = Failure{AtomicWriteError::Step::WriteTemp, error};
    } else if (::fsync(m_fd) != 0) {
        failure = Failure{AtomicWriteError::Step::SyncTemp, errno};
    }
    if (failure) {
        // An unnamed file vanishes when its descriptor closes, so only a named one needs removing;
        // the fields are reset by hand since no destructor runs after this throw.
        const QString shown = m_temp_path.isEmpty() ? path : m_temp_path;
        ::close(m_fd);
        m_fd = -1;
        const int cleanup = m_temp_path.isEmpty() ? 0 : remove_file(m_temp_path);
        m_temp_path.clear();
        fail(*failure, path, shown, cleanup);
    }
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : m_path(std::move(other.m_path))
    , m_replace_existing(other.m_replace_existing)
    , m_temp_path(std::move(other.m_temp_path))
    , m_fd(other.m_fd) {
    other.m_fd = -1;
    other.m_temp_path.clear();
}

// Closing frees an unnamed file outright and a named one is unlinked as well; errors are ignored
// because the destructor calls this.
void StagedFile::discard() noexcept {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp_path.isEmpty()) {
        remove_file(m_temp_path);
        m_temp_path.clear();
    }
}

void StagedFile::commit() {
    // After a commit or a move-from the descriptor is -1, and the call fails with EBADF without
    // touching the target.
    if (m_fd < 0) {
        fail({AtomicWriteError::Step::Replace, EBADF}, m_path, m_path, 0);
    }
    if (m_replace_existing) {
        keep_permissions(m_fd, m_path);
    }
    const QByteArray target = native(m_path);
    std::optional<Failure> failure;
    // Linking an unnamed file straight to the target publishes it atomically and fails if the
    // target exists, so m_temp_path stays empty and the move below is skipped.
    if (m_temp_path.isEmpty()) {
        if (!m_replace_existing) {
            // Linking fails when the target exists: never a replacement of a file that appeared.
            if (const int error = link_unnamed(m_fd, m_path); error != 0) {
                failure = Failure{AtomicWriteError::Step::Replace, error};
            }
        } else {
            // A name of its own for the instant between linking and the move over the target.
            for (int attempt = 0;; ++attempt) {
                m_temp_path = named_temp_path(m_path);
                const int error = link_unnamed(m_fd, m_temp_path);
                if (error == 0) {
                    break;
                }
                m_temp_path.clear();
                if (error != EEXIST || attempt + 1 == 100) {
                    failure = Failure{AtomicWriteError::Step::Replace, error};
                    break;
                }
            }
        }
    }
    if (!failure && !m_temp_path.isEmpty()) {
        const QByteArray from = native(m_temp_path);
        if (m_replace_existing) {
            if (::rename(from.constData(), target.constData()) != 0) {
                failure = Failure{AtomicWriteError::Step::Replace, errno};
            }
        } else if (const int error = move_no_replace(from, target); error != 0) {
            failure = Failure{AtomicWriteError::Step::Replace, error};
        }
    }
    if (::close(m_fd) != 0 && !failure) {
        failure = Failure{AtomicWriteError::Step::CloseTemp, errno};
    }
    m_fd = -1;
    if (failure) {
        // A file that never got a name was already freed by the close above, so only a named
        // temporary is removed.
        const QString shown = m_temp_path.isEmpty() ? m_path : m_temp_path;
        const int cleanup = m_temp_path.isEmpty() ? 0 : remove_file(m_temp_path);
        m_temp_path.clear();
        fail(*failure, m_path, shown, cleanup);
    }
    m_temp_path.clear();
    sync_directory(m_path);
}

#endif

StagedFile::~StagedFile() {
    discard();
}

void write_file_atomically(const QString& path, const QByteArray& bytes, const AtomicWriteOptions& options) {
    // The temporary object dies at the end of the statement, also when commit throws, so nothing
    // staged is left behind.
    StagedFile(path, bytes, options).commit();
}

// This also runs the stale-partial cleanup for `path`; the probe is discarded when it leaves
// scope, so the move is never tried.
void check_can_stage_beside(const QString& path) {
    StagedFile probe(path, QByteArray());
}

} // namespace norvale
