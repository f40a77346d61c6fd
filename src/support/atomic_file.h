#pragma once

#include "support/error.h"

#include <QByteArray>
#include <QString>

namespace norvale {

struct AtomicWriteOptions {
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

// The bytes of a file written completely, flushed to disk and kept out of sight in the target's
// folder until `commit` moves them into place in one step. Where the system allows it the staged
// file has no name at all (Linux O_TMPFILE), so an interrupted run leaves nothing behind; elsewhere
// it is "{name}.partial-{process id}-{random}.tmp", which a later write of the same target removes
// once its process is gone. No name the user could have chosen is ever touched but the target.
// Dropping an uncommitted StagedFile discards it.
class StagedFile {
public:
    // Throws AtomicWriteError.
    StagedFile(const QString& path, const QByteArray& bytes, const AtomicWriteOptions& options = {});
    ~StagedFile();
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&&) = delete;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    const QString& path() const noexcept { return m_path; }

    // Moves the staged bytes to the target: readers see the old file or the new one, never a partial
    // one. Without `replace_existing` a file that exists at the target by then is left alone and
    // the commit fails with EEXIST. Throws AtomicWriteError; the staged file is removed then.
    void commit();

private:
    void discard() noexcept;

    QString m_path;
    bool m_replace_existing = true;
    QString m_temp_path; // empty while the staged file has no name
#ifdef Q_OS_WIN
    bool m_staged = false;
#else
    int m_fd = -1; // the unnamed staged file, open until committed
#endif
};

// Writes `bytes` to a staged file and commits it at once. Throws AtomicWriteError.
void write_file_atomically(const QString& path, const QByteArray& bytes,
                           const AtomicWriteOptions& options = {});

// Whether a file could be written beside `path`: stages an empty file there and discards it.
// Throws AtomicWriteError (step CreateTemp) with the system's reason when it cannot.
void check_can_stage_beside(const QString& path);

} // namespace norvale
