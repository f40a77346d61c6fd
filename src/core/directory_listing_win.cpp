/*
 * Windows side of the native listing layer. No handle is held: a NativeFolder is only its
 * extended-length absolute path with a trailing backslash, and children are opened by full path.
 * `read_entries` lists with FindFirstFileExW and FindNextFileW, taking each entry's metadata from
 * the find data, so `has_metadata` is set on every entry; wide names are stored NUL-terminated in
 * `m_names` and appended to `m_path` for later per-entry queries. FILETIME values are converted to
 * Unix microseconds; change time, device and file ids stay zero.
 */
#include <QtGlobal>

#ifdef Q_OS_WIN

#include "core/directory_listing.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

namespace norvale::detail {

// `qt_error_string` supplies the system's text for the code; the C errno stays absent.
OsError win_error(unsigned long code) {
    return OsError{std::nullopt, static_cast<long>(code), qt_error_string(static_cast<int>(code))};
}

// "C:/data" becomes "\\?\C:\data" and "\\server\share" becomes "\\?\UNC\server\share"; the prefix
// turns off path normalisation, so the input must already be absolute.
std::wstring extended(const QString& absolute_path) {
    QString native = QDir::toNativeSeparators(absolute_path);
    if (native.startsWith(u"\\\\?\\")) {
        // already extended
    } else if (native.startsWith(u"\\\\")) {
        native = QStringLiteral("\\\\?\\UNC\\") + native.mid(2);
    } else {
        native = QStringLiteral("\\\\?\\") + native;
    }
    return native.toStdWString();
}

namespace {

UtcMicros micros_from_filetime(const FILETIME& time) {
    // Joins the two 32-bit halves into one count of 100 ns ticks since 1601; the high half is
    // widened before the shift.
    const qint64 ticks = (static_cast<qint64>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    const qint64 since_epoch = ticks - 116444736000000000LL; // 100 ns units between 1601 and 1970
    // For example 15000000 ticks give 1 second and 5000000 × 100 = 500000000 nanoseconds.
    return micros_from_seconds_nanos(since_epoch / 10000000, (since_epoch % 10000000) * 100);
}

EntryMetadata metadata_of(DWORD attributes, DWORD size_high, DWORD size_low, const FILETIME& written) {
    EntryMetadata metadata;
    // The directory bit is checked first, so a directory junction reports Directory; links show
    // only in `reparse_point`, and Symlink is never produced here.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        metadata.kind = EntryKind::Directory;
    } else if (attributes & FILE_ATTRIBUTE_DEVICE) {
        metadata.kind = EntryKind::Other;
    } else {
        metadata.kind = EntryKind::Regular;
    }
    metadata.reparse_point = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    metadata.hidden_attribute = (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    // The size comes split into high and low 32-bit halves.
    metadata.size_bytes = static_cast<qint64>((static_cast<quint64>(size_high) << 32) | size_low);
    metadata.modified_at_utc = micros_from_filetime(written);
    return metadata;
}

std::optional<EntryMetadata> own_metadata_of(const std::wstring& path, OsError& error) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        error = win_error(::GetLastError());
        return std::nullopt;
    }
    return metadata_of(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime);
}

// Opening the path follows links and junctions to what they point at.
std::optional<EntryMetadata> target_metadata_of(const std::wstring& path, OsError& error) {
    // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder at all; only attributes are requested,
    // with full sharing, so files others hold open can still be queried.
    const HANDLE handle = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = win_error(::GetLastError());
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL ok = ::GetFileInformationByHandle(handle, &info);
    // Read before CloseHandle so closing cannot overwrite the failure code.
    const DWORD code = ::GetLastError();
    ::CloseHandle(handle);
    if (!ok) {
        error = win_error(code);
        return std::nullopt;
    }
    return metadata_of(info.dwFileAttributes, info.nFileSizeHigh, info.nFileSizeLow, info.ftLastWriteTime);
}

} // namespace

NativeFolder::~NativeFolder() = default;
NativeFolder::NativeFolder(NativeFolder&& other) noexcept = default;
NativeFolder& NativeFolder::operator=(NativeFolder&& other) noexcept = default;

// Touches nothing on disk and never sets `error`; a missing folder only shows up when
// `read_entries` fails. After this `m_path` is never empty, so `is_open` is true.
NativeFolder NativeFolder::open_root(const QString& absolute_path, OsError& /*error*/) {
    NativeFolder folder;
    folder.m_path = extended(absolute_path);
    if (folder.m_path.empty() || folder.m_path.back() != L'\\') {
        folder.m_path.push_back(L'\\');
    }
    return folder;
}

NativeFolder NativeFolder::open_child(const ListedEntry& /*entry*/, const QString& absolute_path,
                                      OsError& error) const {
    // The listed entry is not consulted; the child is addressed by its full path alone.
    return open_root(absolute_path, error);
}

bool NativeFolder::is_open() const {
    return !m_path.empty();
}

bool NativeFolder::read_entries(std::vector<ListedEntry>& entries, OsError& error) {
    entries.clear();
    m_names.clear();
    WIN32_FIND_DATAW data{};
    // The "*" pattern returns every name, "." and ".." included, which the loop skips.
    const std::wstring pattern = m_path + L"*";
    const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                             nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        error = win_error(::GetLastError());
        return false;
    }
    DWORD failure = ERROR_SUCCESS;
    // The first entry already came from FindFirstFileExW, so each pass handles the current data
    // before fetching the next.
    for (;;) {
        const wchar_t* name = data.cFileName;
        const bool dots = name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
        if (!dots) {
            const std::size_t length = std::wcslen(name);
            ListedEntry entry;
            entry.name = QString::fromWCharArray(name, static_cast<qsizetype>(length));
            entry.has_metadata = true;
            entry.metadata = metadata_of(data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow,
                                         data.ftLastWriteTime);
            // The kind hint is simply the kind from the find data.
            entry.kind_hint = entry.metadata.kind;
            entry.native_offset = static_cast<quint32>(m_names.size());
            entry.native_length = static_cast<quint32>(length);
            m_names.append(name, length + 1);
            entries.push_back(std::move(entry));
        }
        if (!::FindNextFileW(search, &data)) {
            failure = ::GetLastError();
            break;
        }
    }
    ::FindClose(search);
    // Only ERROR_NO_MORE_FILES means the listing finished; any other code discards the partial
    // listing.
    if (failure != ERROR_NO_MORE_FILES) {
        entries.clear();
        m_names.clear();
        error = win_error(failure);
        return false;
    }
    return true;
}

bool NativeFolder::own_metadata(const ListedEntry& entry, EntryMetadata& metadata, OsError& error) const {
    // Appending `const wchar_t*` copies up to the stored terminator, giving the folder path plus
    // exactly this entry's name.
    const auto result = own_metadata_of(m_path + (m_names.data() + entry.native_offset), error);
    if (!result) {
        return false;
    }
    metadata = *result;
    return true;
}

bool NativeFolder::resolves_to_folder(const ListedEntry& entry) const {
    OsError ignored;
    // The failure detail is dropped; any failure counts as not a folder.
    const auto target = target_metadata_of(m_path + (m_names.data() + entry.native_offset), ignored);
    return target && target->kind == EntryKind::Directory;
}

std::optional<EntryMetadata> read_path_metadata(const QString& path, bool follow_links, OsError& error) {
    // The path is made absolute first because the extended-length prefix needs an absolute path.
    const std::wstring native = extended(QFileInfo(path).absoluteFilePath());
    return follow_links ? target_metadata_of(native, error) : own_metadata_of(native, error);
}

} // namespace norvale::detail

#endif // Q_OS_WIN
