#pragma once

#include "support/error.h"

#include <QByteArray>
#include <QString>

namespace norvale {

// How a temporary file beside the target is named when no fixed name is given.
enum class TempFileNaming {
    Unique,       // "{name}.{random}.tmp"
    UniqueHidden, // ".{name}.{random}.tmp"
};

struct AtomicWriteOptions {
    // Fixed temporary file (for formats that name it, e.g. path + ".tmp"); an existing file of that
    // name is replaced. Empty: a new, exclusively created file named after `naming`.
    QString temp_path;
    TempFileNaming naming = TempFileNaming::Unique;
    // False: the final move refuses to replace a file that exists at the target (it fails with EEXIST).
    bool replace_existing = true;
    // Store every line feed as the platform's text line end (CR LF on Windows; unchanged elsewhere).
    bool native_line_endings = false;
};

// The failure of one atomic write. The message names the failing step and the OS error text.
class AtomicWriteError : public FileSystemError {
public:
    enum class Step { CreateTemp, WriteTemp, SyncTemp, CloseTemp, Replace };

    AtomicWriteError(Step step, const QString& path, const QString& temp_path, int os_error,
                     int cleanup_os_error);

    Step step() const noexcept { return m_step; }
    const QString& temp_path() const noexcept { return m_temp_path; }
    // Error number of removing the temporary file after the failure; 0 when it was removed or never made.
    int cleanup_os_error() const noexcept { return m_cleanup_os_error; }
    QString type_name() const override { return QStringLiteral("AtomicWriteError"); }

private:
    Step m_step;
    QString m_temp_path;
    int m_cleanup_os_error;
};

// Writes `bytes` to a temporary file beside `path`, flushes it to disk and renames it over
// `path` in one step, so readers see the old file or the new one, never a partial one.
// Throws AtomicWriteError, a FileSystemError with the OS error number, on failure; the temporary
// file is removed then.
void write_file_atomically(const QString& path, const QByteArray& bytes);

// The same with a fixed temporary file name (an existing file of that name is replaced).
void write_file_atomically(const QString& path, const QByteArray& bytes, const QString& temp_path);

// The same with every choice explicit. Throws AtomicWriteError.
void write_file_atomically(const QString& path, const QByteArray& bytes, const AtomicWriteOptions& options);

} // namespace norvale
