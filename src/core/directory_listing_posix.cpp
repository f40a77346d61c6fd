/*
 * POSIX side of the native listing layer: a folder is held as an open descriptor, and every child
 * open and metadata read goes through an *at() call relative to it, using the NUL-terminated
 * native names kept in `m_names`. `read_entries` must run before `open_child`, `own_metadata` or
 * `resolves_to_folder` is used with an entry, because they index `m_names` by that entry's
 * `native_offset`; another `read_entries` clears the buffer and makes earlier offsets meaningless.
 * `stat` results become `EntryMetadata` with nanosecond times rounded to microseconds.
 */
#include <QtGlobal>

#ifndef Q_OS_WIN

#include "core/directory_listing.h"
#include "support/error.h"
#include "support/text.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norvale::detail {

// The description comes from `os_error_text`; the Windows code stays absent.
OsError os_error(int number) {
    return OsError{number, std::nullopt, os_error_text(number)};
}

namespace {

// FIFOs, sockets and devices all fall through to Other.
EntryKind kind_of_mode(mode_t mode) {
    if (S_ISDIR(mode)) {
        return EntryKind::Directory;
    }
    if (S_ISREG(mode)) {
        return EntryKind::Regular;
    }
    if (S_ISLNK(mode)) {
        return EntryKind::Symlink;
    }
    return EntryKind::Other;
}

// DT_UNKNOWN stays Unknown because some file systems leave `d_type` unset; the kind then has to
// come from a stat call such as `own_metadata`.
EntryKind kind_of_dirent(unsigned char type) {
    switch (type) {
    case DT_DIR:
        return EntryKind::Directory;
    case DT_REG:
        return EntryKind::Regular;
    case DT_LNK:
        return EntryKind::Symlink;
    case DT_UNKNOWN:
        return EntryKind::Unknown;
    default:
        return EntryKind::Other;
    }
}

} // namespace

// Reads the nanosecond fields `st_mtim` and `st_ctim`; device and inode become `device_id` and
// `file_id`, and the Windows-only flags stay false.
EntryMetadata metadata_of(const struct stat& st) {
    EntryMetadata metadata;
    metadata.kind = kind_of_mode(st.st_mode);
    metadata.size_bytes = static_cast<qint64>(st.st_size);
    metadata.modified_at_utc = micros_from_seconds_nanos(static_cast<qint64>(st.st_mtim.tv_sec),
                                                         static_cast<qint64>(st.st_mtim.tv_nsec));
    metadata.changed_at_utc = micros_from_seconds_nanos(static_cast<qint64>(st.st_ctim.tv_sec),
                                                        static_cast<qint64>(st.st_ctim.tv_nsec));
    metadata.device_id = static_cast<quint64>(st.st_dev);
    metadata.file_id = static_cast<quint64>(st.st_ino);
    return metadata;
}

namespace {

// Names are bytes here. UTF-8 names become text; anything else keeps a lossy display form
// and is flagged, because a path built from that text would name a different file.
void decode_name(const char* bytes, std::size_t length, ListedEntry& entry) {
    // Bytes below 0x80 mean the same in Latin-1 and UTF-8, so a pure ASCII name needs no
    // validation.
    bool ascii = true;
    for (std::size_t i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) {
            ascii = false;
            break;
        }
    }
    const auto size = static_cast<qsizetype>(length);
    if (ascii) {
        entry.name = QString::fromLatin1(bytes, size);
        entry.name_representable = true;
        return;
    }
    // Strict UTF-8 round-trips exactly; a leading U+FEFF is part of the name, not a byte-order mark.
    if (std::optional<QString> text = decode_utf8_strict(QByteArray::fromRawData(bytes, size))) {
        entry.name = std::move(*text);
        entry.name_representable = true;
        return;
    }
    // Invalid sequences are replaced in the display form; the exact bytes in `m_names` still
    // address the file.
    entry.name = QString::fromUtf8(bytes, size);
    entry.name_representable = false;
}

} // namespace

NativeFolder::~NativeFolder() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

// The source is left at -1 so its destructor does not close the descriptor now owned here.
NativeFolder::NativeFolder(NativeFolder&& other) noexcept
    : m_fd(other.m_fd)
    , m_names(std::move(other.m_names)) {
    other.m_fd = -1;
}

NativeFolder& NativeFolder::operator=(NativeFolder&& other) noexcept {
    // Without this check, self-assignment would close the descriptor it then keeps.
    if (this != &other) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = other.m_fd;
        m_names = std::move(other.m_names);
        other.m_fd = -1;
    }
    return *this;
}

NativeFolder NativeFolder::open_root(const QString& absolute_path, OsError& error) {
    NativeFolder folder;
    const QByteArray native = QFile::encodeName(absolute_path);
    // O_DIRECTORY makes opening anything but a folder fail; O_CLOEXEC keeps the descriptor out of
    // child processes.
    folder.m_fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder.m_fd < 0) {
        error = os_error(errno);
    }
    return folder;
}

NativeFolder NativeFolder::open_child(const ListedEntry& entry, const QString& /*absolute_path*/,
                                      OsError& error) const {
    NativeFolder folder;
    // No following of links: an entry swapped for a link since the listing must not lead out.
    folder.m_fd =
        ::openat(m_fd, m_names.data() + entry.native_offset, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // On failure `m_fd` stays negative, so `is_open` reports false; with O_NOFOLLOW a link in this
    // place fails here instead of being entered.
    if (folder.m_fd < 0) {
        error = os_error(errno);
    }
    return folder;
}

bool NativeFolder::is_open() const {
    return m_fd >= 0;
}

bool NativeFolder::read_entries(std::vector<ListedEntry>& entries, OsError& error) {
    // Cleared first so that any failure below leaves both empty, and offsets from a previous
    // listing cannot be reused.
    entries.clear();
    m_names.clear();
    // The stream owns the descriptor it is given; hand it a duplicate so this folder stays open
    // for the metadata reads and child opens that follow.
    const int stream_fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (stream_fd < 0) {
        error = os_error(errno);
        return false;
    }
    DIR* stream = ::fdopendir(stream_fd);
    if (stream == nullptr) {
        error = os_error(errno);
        ::close(stream_fd);
        return false;
    }
    int failure = 0;
    for (;;) {
        // `readdir` returns null both at the end and on error; only a reset errno tells the two
        // apart.
        errno = 0;
        const dirent* item = ::readdir(stream);
        if (item == nullptr) {
            failure = errno;
            break;
        }
        const char* name = item->d_name;
        // Skips exactly "." and ".."; names such as ".hidden" or "..x" are kept.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
            continue;
        }
        const std::size_t length = std::strlen(name);
        ListedEntry entry;
        decode_name(name, length, entry);
        entry.kind_hint = kind_of_dirent(item->d_type);
        // Offsets are stored as 32-bit values into the shared name buffer.
        entry.native_offset = static_cast<quint32>(m_names.size());
        entry.native_length = static_cast<quint32>(length);
        // The terminator copied from `d_name` is what lets `m_names.data() + native_offset` be
        // passed straight to openat and fstatat.
        m_names.append(name, length + 1); // keep the terminator for the *at() calls
        entries.push_back(std::move(entry));
    }
    ::closedir(stream);
    // A read error part-way discards the partial listing, so callers never see half a folder.
    if (failure != 0) {
        entries.clear();
        m_names.clear();
        error = os_error(failure);
        return false;
    }
    return true;
}

bool NativeFolder::own_metadata(const ListedEntry& entry, EntryMetadata& metadata, OsError& error) const {
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW makes a link report itself, not its target.
    if (::fstatat(m_fd, m_names.data() + entry.native_offset, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        error = os_error(errno);
        return false;
    }
    metadata = metadata_of(st);
    return true;
}

bool NativeFolder::resolves_to_folder(const ListedEntry& entry) const {
    struct stat st {};
    // Flags 0 follow links, so a link to a folder gives true; any stat failure gives false.
    return ::fstatat(m_fd, m_names.data() + entry.native_offset, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

std::optional<EntryMetadata> read_path_metadata(const QString& path, bool follow_links, OsError& error) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // `lstat` reports a link itself, `stat` what it points at.
    const int result = follow_links ? ::stat(native.constData(), &st) : ::lstat(native.constData(), &st);
    if (result != 0) {
        error = os_error(errno);
        return std::nullopt;
    }
    return metadata_of(st);
}

} // namespace norvale::detail

#endif // !Q_OS_WIN
