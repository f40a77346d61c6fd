/*
 * Opens files for reading on POSIX systems while refusing symbolic links anywhere on the path
 * below a root folder. PinnedRoot opens the root folder once and keeps its descriptor.
 * BeneathOpener shares that root, splits each relative path at slashes and opens each folder with
 * openat from the one above it. It keeps the opened folders as a stack, so the next path reuses
 * the folders it has in common with the last one. OpenedFile owns one descriptor and closes it
 * when destroyed or overwritten.
 */
#include <QtGlobal>

#ifndef Q_OS_WIN

#include "core/file_reading.h"

#include "support/error.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace norvale::detail {

namespace {

#ifdef O_PATH
// Enough to look names up beneath a folder; needs no read permission on it.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#else
// Without O_PATH the folder is opened for reading, so a folder the process may not read fails to
// open here.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#endif
// Non-blocking, so that a FIFO put in a file's place cannot hang the reader.
constexpr int kFileFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Repeats openat while a signal interrupts it (EINTR); with AT_FDCWD as the folder, a relative
// name resolves against the working directory.
int open_retrying(int folder, const char* name, int flags) {
    int fd = -1;
    do {
        fd = ::openat(folder, name, flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// With links refused, these numbers mean a link (or a non-folder) now stands where the scan saw a
// folder or a file; the system's own words for them would mislead.
OsError refused_open_error(int number, bool folder) {
    OsError error = os_error(number);
    // ELOOP is what O_NOFOLLOW yields on a link, and ENOTDIR is reworded only when a folder was
    // expected, as O_DIRECTORY raises it when something else stands there; the errno itself is
    // kept, so read_refused and subcode classification still see it.
    if (number == ELOOP || (folder && number == ENOTDIR)) {
        error.description = folder ? u"a folder on the path has been replaced by a link or a file"_s
                                   : u"a symbolic link now stands at this path"_s;
    }
    return error;
}

void close_quietly(int fd) {
    if (fd >= 0) {
        ::close(fd);
    }
}

} // namespace

// Only EACCES and EPERM count as a refused read; an error that carries no C errno never counts.
bool read_refused(const OsError& error) {
    return error.c_errno && (*error.c_errno == EACCES || *error.c_errno == EPERM);
}

// On failure the descriptor stays negative and the error is kept for open_error, so users must
// test is_open before relying on the descriptor.
PinnedRoot::PinnedRoot(const QString& absolute_path)
    : m_absolute_path(absolute_path) {
    const QByteArray native = QFile::encodeName(absolute_path);
    do {
        // The root was resolved by the scan: it must still be a folder of its own, not a link.
        m_fd = ::open(native.constData(), kFolderFlags);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        m_error = refused_open_error(errno, true);
    }
}

PinnedRoot::~PinnedRoot() {
    close_quietly(m_fd);
}

bool PinnedRoot::is_open() const noexcept {
    return m_fd >= 0;
}

OpenedFile::~OpenedFile() {
    close_quietly(m_fd);
}

OpenedFile::OpenedFile(OpenedFile&& other) noexcept
    : m_fd(other.m_fd) {
    other.m_fd = -1;
}

// Closes the descriptor held before taking the other's and leaves the other at -1, so its
// destructor closes nothing; self-assignment is skipped because it would close the descriptor
// being kept.
OpenedFile& OpenedFile::operator=(OpenedFile&& other) noexcept {
    if (this != &other) {
        close_quietly(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

// Opens by plain path from the working directory and, unlike BeneathOpener::open, follows links;
// on failure the returned file is not open and error holds errno.
OpenedFile OpenedFile::open_path(const QString& path, OsError& error) {
    OpenedFile file;
    const QByteArray native = QFile::encodeName(path);
    file.m_fd = open_retrying(AT_FDCWD, native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file.m_fd < 0) {
        error = os_error(errno);
    }
    return file;
}

bool OpenedFile::is_open() const noexcept {
    return m_fd >= 0;
}

std::optional<EntryMetadata> OpenedFile::state(OsError& error) const {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        error = os_error(errno);
        return std::nullopt;
    }
    return metadata_of(st);
}

qint64 OpenedFile::read(char* data, qint64 max_size, OsError& error) {
    for (;;) {
        const ssize_t count = ::read(m_fd, data, static_cast<std::size_t>(max_size));
        if (count >= 0) {
            return static_cast<qint64>(count);
        }
        if (errno != EINTR) {
            error = os_error(errno);
            return -1;
        }
    }
}

void OpenedFile::expect_sequential_read() {
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

BeneathOpener::BeneathOpener(std::shared_ptr<const PinnedRoot> root)
    : m_root(std::move(root)) {}

BeneathOpener::~BeneathOpener() {
    close_folders_from(0);
}

void BeneathOpener::close_folders_from(std::size_t depth) {
    while (m_folders.size() > depth) {
        close_quietly(m_folders.back().second);
        m_folders.pop_back();
    }
}

// Example: with a, b, c open and a new path needing a, b, d, common is 2, so c is closed and only
// d is opened from b's descriptor; on a failed open the stack keeps the folders opened so far, and
// the next call compares against those.
bool BeneathOpener::enter_folders(const std::vector<QByteArray>& folders, OsError& error) {
    std::size_t common = 0;
    while (common < m_folders.size() && common < folders.size() &&
           m_folders[common].first == folders[common]) {
        ++common;
    }
    close_folders_from(common);
    for (std::size_t depth = common; depth < folders.size(); ++depth) {
        const int parent = depth == 0 ? m_root->descriptor() : m_folders[depth - 1].second;
        const int fd = open_retrying(parent, folders[depth].constData(), kFolderFlags);
        if (fd < 0) {
            error = refused_open_error(errno, true);
            return false;
        }
        m_folders.emplace_back(folders[depth], fd);
    }
    return true;
}

// Clearing these first means that after a failed open, last_path_state reports EBADF rather than
// describing an earlier file.
std::optional<OpenedFile> BeneathOpener::open(const QString& relative_path, OsError& error) {
    m_last_relative_path.clear();
    m_last_name.clear();
    if (!m_root->is_open()) {
        error = m_root->open_error();
        return std::nullopt;
    }
    const QByteArray native = QFile::encodeName(relative_path);
    std::vector<QByteArray> folders;
    qsizetype start = 0;
    // For "a/b/c.txt", folders becomes {"a","b"} and name becomes "c.txt"; a trailing slash leaves
    // name empty, which fails with EINVAL.
    for (qsizetype slash = native.indexOf('/'); slash >= 0; slash = native.indexOf('/', start)) {
        folders.push_back(native.mid(start, slash - start));
        start = slash + 1;
    }
    const QByteArray name = native.mid(start);
    if (name.isEmpty() || !enter_folders(folders, error)) {
        if (name.isEmpty()) {
            error = os_error(EINVAL);
        }
        return std::nullopt;
    }
    const int parent = m_folders.empty() ? m_root->descriptor() : m_folders.back().second;
    OpenedFile file;
    file.m_fd = open_retrying(parent, name.constData(), kFileFlags);
    if (file.m_fd < 0) {
        error = refused_open_error(errno, false);
        return std::nullopt;
    }
    m_last_relative_path = relative_path;
    m_last_name = name;
    return file;
}

std::optional<EntryMetadata> BeneathOpener::last_path_state(OsError& error) const {
    if (m_last_name.isEmpty()) {
        error = os_error(EBADF);
        return std::nullopt;
    }
    // Looks the name up again in the same folder descriptor without following links, so the result
    // describes whatever now stands at that name, which can differ from the file already opened.
    const int parent = m_folders.empty() ? m_root->descriptor() : m_folders.back().second;
    struct stat st {};
    if (::fstatat(parent, m_last_name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        error = os_error(errno);
        return std::nullopt;
    }
    return metadata_of(st);
}

} // namespace norvale::detail

#endif // !Q_OS_WIN
