/*
 * Opens a path read-only into a QFile, but only when it names a regular file. On Windows the path
 * is checked with QFileInfo before QFile opens it. Elsewhere the descriptor is opened first
 * without blocking, checked with fstat and then handed to the QFile, so the type test and the
 * reads act on the same object.
 */
#include "support/regular_file.h"

#include "support/error.h"

#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace norvale {

bool open_regular_file(QFile& file, const QString& path, QString& error) {
#ifdef Q_OS_WIN
    if (!QFileInfo(path).isFile()) {
        error = QFileInfo::exists(path) ? NOT_A_REGULAR_FILE_TEXT : os_error_text(ERROR_FILE_NOT_FOUND);
        return false;
    }
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    return true;
#else
    const QByteArray native = QFile::encodeName(path);
    int fd = -1;
    do {
        // Non-blocking: opening a FIFO must not wait for a writer.
        fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = os_error_text(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // errno is saved before close, which may change it.
        const int number = errno;
        ::close(fd);
        error = S_ISREG(st.st_mode) ? os_error_text(number) : NOT_A_REGULAR_FILE_TEXT;
        return false;
    }
    // With AutoCloseHandle the QFile closes the descriptor when the QFile itself is closed.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        error = file.errorString();
        ::close(fd);
        return false;
    }
    return true;
#endif
}

} // namespace norvale
