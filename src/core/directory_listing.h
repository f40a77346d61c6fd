#pragma once

#include "support/utc_time.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <string>
#include <vector>

#ifndef Q_OS_WIN
struct stat;
#endif

// The thin native layer under the scanner: one listing per folder and lstat-level metadata,
// addressed relative to an open folder so deep trees never build long native paths.
namespace norvale::detail {

// An operating-system failure: the C error number and/or the Windows error code, and the
// system's own description of it.
struct OsError {
    std::optional<int> c_errno;
    std::optional<long> windows_code;
    QString description;
};

enum class EntryKind : quint8 { Unknown, Directory, Regular, Symlink, Other };

// An entry's own metadata, links not followed.
struct EntryMetadata {
    EntryKind kind = EntryKind::Unknown;
    qint64 size_bytes = 0;
    UtcMicros modified_at_utc = 0;
    UtcMicros changed_at_utc = 0;  // status change time (ctime); 0 where the platform gives none
    quint64 device_id = 0;         // with file_id, tells one file from another put in its place;
    quint64 file_id = 0;           // both 0 where the platform gives none
    bool reparse_point = false;    // Windows reparse-point attribute
    bool hidden_attribute = false; // Windows hidden attribute
};

// One entry as the listing returned it. The native name stays in the folder's name buffer.
struct ListedEntry {
    QString name;
    // False when the native name has no faithful text form (bytes that are not UTF-8);
    // `name` then holds a lossy display form.
    bool name_representable = true;
    EntryKind kind_hint = EntryKind::Unknown; // from the listing itself; Unknown when it cannot tell
    bool has_metadata = false;                // the listing already delivered `metadata`
    EntryMetadata metadata;
    quint32 native_offset = 0;
    quint32 native_length = 0;
};

// Rounds a file-system time (whole seconds plus a fraction in nanoseconds) to the nearest
// microsecond, ties to even.
UtcMicros micros_from_seconds_nanos(qint64 seconds, qint64 nanos);

// One open folder. Move-only; closes its handle on destruction.
class NativeFolder {
public:
    NativeFolder() = default;
    ~NativeFolder();
    NativeFolder(NativeFolder&& other) noexcept;
    NativeFolder& operator=(NativeFolder&& other) noexcept;
    NativeFolder(const NativeFolder&) = delete;
    NativeFolder& operator=(const NativeFolder&) = delete;

    // Opens the folder at an absolute path; on failure the result is closed and `error` is set.
    static NativeFolder open_root(const QString& absolute_path, OsError& error);
    // Opens a sub-folder listed by this folder. `absolute_path` is the child's full path, used
    // where the platform addresses folders by path.
    NativeFolder open_child(const ListedEntry& entry, const QString& absolute_path, OsError& error) const;

    bool is_open() const;

    // Reads the whole listing. A failure at any point returns false with `error` set and
    // `entries` empty.
    bool read_entries(std::vector<ListedEntry>& entries, OsError& error);

    // The entry's own metadata (links not followed).
    bool own_metadata(const ListedEntry& entry, EntryMetadata& metadata, OsError& error) const;

    // True when the entry, links followed, is a folder; any failure counts as false.
    bool resolves_to_folder(const ListedEntry& entry) const;

private:
#ifdef Q_OS_WIN
    std::wstring m_path; // absolute folder path with a trailing separator
    std::wstring m_names;
#else
    int m_fd = -1;
    std::string m_names;
#endif
};

#ifdef Q_OS_WIN
OsError win_error(unsigned long code);
// The path with the extended-length prefix, so deep trees are not cut at MAX_PATH.
std::wstring extended(const QString& absolute_path);
#else
EntryMetadata metadata_of(const struct ::stat& st);
OsError os_error(int number);
#endif

// Metadata of a path (links followed when `follow_links`), or absent with `error` set.
std::optional<EntryMetadata> read_path_metadata(const QString& path, bool follow_links, OsError& error);

} // namespace norvale::detail
