/*
 * Provides the Windows versions of the same file-reading types, opening every file by its full
 * path rather than through folder handles. PinnedRoot only stores the root path with native
 * separators and always reports itself open. BeneathOpener joins that path with the relative one
 * and opens the entry without following a reparse point at its end. handle_metadata turns a
 * handle's basic, standard and identity information into EntryMetadata. last_path_state reopens
 * the last path for attributes only and closes that handle before returning.
 */
#include <QtGlobal>

#ifdef Q_OS_WIN

#include "core/file_reading.h"

#include <QDir>

#include <algorithm>

#include <windows.h>

namespace norvale::detail {

namespace {

UtcMicros micros_of(const LARGE_INTEGER& time) {
    // Example: a count 25,000,001 units past the offset gives 2 seconds, with a remainder of
    // 5,000,001 units passed on as 500,000,100 nanoseconds.
    const qint64 since_epoch = time.QuadPart - 116444736000000000LL; // 100 ns units from 1601
    return micros_from_seconds_nanos(since_epoch / 10000000, (since_epoch % 10000000) * 100);
}

std::optional<EntryMetadata> handle_metadata(HANDLE handle, OsError& error) {
    FILE_BASIC_INFO basic{};
    FILE_STANDARD_INFO standard{};
    BY_HANDLE_FILE_INFORMATION identity{};
    if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
        !::GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) ||
        !::GetFileInformationByHandle(handle, &identity)) {
        error = win_error(::GetLastError());
        return std::nullopt;
    }
    EntryMetadata metadata;
    const DWORD attributes = basic.FileAttributes;
    // A folder flag wins over a device flag and everything else counts as regular, so a reparse
    // point is told apart only by the separate flag below.
    metadata.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::Directory
                    : (attributes & FILE_ATTRIBUTE_DEVICE)  ? EntryKind::Other
                                                            : EntryKind::Regular;
    metadata.reparse_point = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    metadata.hidden_attribute = (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    metadata.size_bytes = static_cast<qint64>(standard.EndOfFile.QuadPart);
    metadata.modified_at_utc = micros_of(basic.LastWriteTime);
    metadata.changed_at_utc = micros_of(basic.ChangeTime);
    metadata.device_id = identity.dwVolumeSerialNumber;
    // The file index comes as two 32-bit halves; the high half goes in the upper word, and the
    // volume serial number above tells devices apart.
    metadata.file_id = (static_cast<quint64>(identity.nFileIndexHigh) << 32) | identity.nFileIndexLow;
    return metadata;
}

// Opens the entry itself: a reparse point at the end of the path is not followed.
HANDLE open_entry(const QString& path, DWORD access) {
    // Backup semantics lets CreateFileW open folders as well as files, and the share flags let
    // others read, write or delete the entry while it is held open.
    return ::CreateFileW(extended(path).c_str(), access,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

} // namespace

// Sharing and lock violations count as refused reads alongside access denied, because another
// process holding the file keeps it from being read.
bool read_refused(const OsError& error) {
    return error.windows_code &&
           (*error.windows_code == ERROR_ACCESS_DENIED || *error.windows_code == ERROR_SHARING_VIOLATION ||
            *error.windows_code == ERROR_LOCK_VIOLATION);
}

PinnedRoot::PinnedRoot(const QString& absolute_path)
    : m_absolute_path(QDir::toNativeSeparators(absolute_path)) {}

PinnedRoot::~PinnedRoot() = default;

// No handle is held, so the root cannot fail to open here; its path is first touched when a file
// beneath it is opened.
bool PinnedRoot::is_open() const noexcept {
    return true;
}

OpenedFile::~OpenedFile() {
    if (m_handle != nullptr) {
        ::CloseHandle(m_handle);
    }
}

OpenedFile::OpenedFile(OpenedFile&& other) noexcept
    : m_handle(other.m_handle) {
    other.m_handle = nullptr;
}

OpenedFile& OpenedFile::operator=(OpenedFile&& other) noexcept {
    if (this != &other) {
        if (m_handle != nullptr) {
            ::CloseHandle(m_handle);
        }
        m_handle = other.m_handle;
        other.m_handle = nullptr;
    }
    return *this;
}

// Unlike BeneathOpener::open, this follows a reparse point at the end of the path and asks for
// sequential-scan caching.
OpenedFile OpenedFile::open_path(const QString& path, OsError& error) {
    OpenedFile file;
    const HANDLE handle = ::CreateFileW(extended(QDir::toNativeSeparators(path)).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = win_error(::GetLastError());
    } else {
        file.m_handle = handle;
    }
    return file;
}

bool OpenedFile::is_open() const noexcept {
    return m_handle != nullptr;
}

std::optional<EntryMetadata> OpenedFile::state(OsError& error) const {
    return handle_metadata(m_handle, error);
}

qint64 OpenedFile::read(char* data, qint64 max_size, OsError& error) {
    DWORD count = 0;
    // ReadFile takes a 32-bit count, so each request is capped at 1 << 30 = 1,073,741,824 bytes,
    // and a larger max_size just yields a shorter read.
    const DWORD wanted = static_cast<DWORD>(std::min<qint64>(max_size, 1 << 30));
    if (!::ReadFile(m_handle, data, wanted, &count, nullptr)) {
        error = win_error(::GetLastError());
        return -1;
    }
    return static_cast<qint64>(count);
}

void OpenedFile::expect_sequential_read() {}

BeneathOpener::BeneathOpener(std::shared_ptr<const PinnedRoot> root)
    : m_root(std::move(root)) {}

BeneathOpener::~BeneathOpener() = default;

// Windows opens by full path; the reparse point of the entry itself is never followed, and the
// scan never entered a folder reparse point.
std::optional<OpenedFile> BeneathOpener::open(const QString& relative_path, OsError& error) {
    // m_last_relative_path is set only on success, so after a failed open last_path_state still
    // looks at the previous path.
    const QString path = m_root->absolute_path() + u'\\' + QDir::toNativeSeparators(relative_path);
    const HANDLE handle = open_entry(path, GENERIC_READ);
    if (handle == INVALID_HANDLE_VALUE) {
        error = win_error(::GetLastError());
        return std::nullopt;
    }
    OpenedFile file;
    file.m_handle = handle;
    m_last_relative_path = relative_path;
    return file;
}

std::optional<EntryMetadata> BeneathOpener::last_path_state(OsError& error) const {
    const QString path = m_root->absolute_path() + u'\\' + QDir::toNativeSeparators(m_last_relative_path);
    const HANDLE handle = open_entry(path, FILE_READ_ATTRIBUTES);
    if (handle == INVALID_HANDLE_VALUE) {
        error = win_error(::GetLastError());
        return std::nullopt;
    }
    auto metadata = handle_metadata(handle, error);
    ::CloseHandle(handle);
    return metadata;
}

} // namespace norvale::detail

#endif // Q_OS_WIN
