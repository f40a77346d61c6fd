#pragma once

#include "core/directory_listing.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Reading the files of a scanned folder. Every file is opened relative to the folder, one name at
// a time, with no link followed at any step: a file or folder swapped for a link after the scan
// cannot lead the reader out of the folder, and depth is never limited by the length of a path.
namespace norvale::detail {

// Whether a failed open was a refusal to read an entry that is there (permissions, a lock), rather
// than the entry having gone or changed kind.
bool read_refused(const OsError& error);

// A scanned folder, held open once for every reader of its files, on any thread.
class PinnedRoot {
public:
    // Opens the folder; a failure is kept and reported by every later open under it.
    explicit PinnedRoot(const QString& absolute_path);
    ~PinnedRoot();
    PinnedRoot(const PinnedRoot&) = delete;
    PinnedRoot& operator=(const PinnedRoot&) = delete;

    const QString& absolute_path() const noexcept { return m_absolute_path; }
    bool is_open() const noexcept;
    const OsError& open_error() const noexcept { return m_error; }
#ifndef Q_OS_WIN
    int descriptor() const noexcept {
        return m_fd;
    }
#endif

private:
    QString m_absolute_path;
    OsError m_error;
#ifndef Q_OS_WIN
    int m_fd = -1;
#endif
};

// One file open for reading.
class OpenedFile {
public:
    OpenedFile() = default;
    ~OpenedFile();
    OpenedFile(OpenedFile&& other) noexcept;
    OpenedFile& operator=(OpenedFile&& other) noexcept;
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    // Opens a path as given, links followed (for files that are not part of a scanned folder).
    static OpenedFile open_path(const QString& path, OsError& error);

    bool is_open() const noexcept;
    // The open file's own metadata.
    std::optional<EntryMetadata> state(OsError& error) const;
    // Bytes read, 0 at the end of the file, -1 on failure with `error` set.
    qint64 read(char* data, qint64 max_size, OsError& error);
    // Tells the system the file will be read from start to end.
    void expect_sequential_read();

private:
    friend class BeneathOpener;
#ifdef Q_OS_WIN
    void* m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

// Opens files under one pinned root, one after another; keeps the folders of the last file open,
// since files come grouped by folder. One per thread.
class BeneathOpener {
public:
    explicit BeneathOpener(std::shared_ptr<const PinnedRoot> root);
    ~BeneathOpener();
    BeneathOpener(const BeneathOpener&) = delete;
    BeneathOpener& operator=(const BeneathOpener&) = delete;

    // Opens the entry at a forward-slash, root-relative path for reading. Fails when any folder on
    // the way or the entry itself is a link; what kind of entry was opened is for the caller to
    // check (`OpenedFile::state`).
    std::optional<OpenedFile> open(const QString& relative_path, OsError& error);

    // What the relative path of the last file opened names now, links not followed: a file renamed
    // over it since it was opened shows up as another file.
    std::optional<EntryMetadata> last_path_state(OsError& error) const;

private:
    std::shared_ptr<const PinnedRoot> m_root;
    QString m_last_relative_path;
#ifndef Q_OS_WIN
    bool enter_folders(const std::vector<QByteArray>& folders, OsError& error);
    void close_folders_from(std::size_t depth);

    std::vector<std::pair<QByteArray, int>> m_folders; // the open folder chain below the root
    QByteArray m_last_name;
#endif
};

} // namespace norvale::detail
