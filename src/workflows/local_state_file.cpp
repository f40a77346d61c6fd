/*
 * Reads small local files under a size and file-type limit, reporting content, missing or
 * unreadable through a variant, and creates folders with their parents, returning error text.
 */
#include "workflows/local_state_file.h"

#include "support/error.h"
#include "support/fs_path.h"
#include "support/regular_file.h"

#include <QFile>

#include <filesystem>
#include <system_error>

using namespace Qt::StringLiterals;

namespace norvale {

LocalStateFileContent read_local_state_file(const QString& path, qint64 max_bytes) {
    std::error_code error;
    const auto status = std::filesystem::status(to_fs_path(path), error);
    // Tested before error because std::filesystem::status sets the error code for a missing path
    // as well; it also follows links, so a dangling link lands here as missing.
    if (status.type() == std::filesystem::file_type::not_found) {
        return LocalStateFileMissing{};
    }
    if (error) {
        return LocalStateFileUnreadable{os_error_text(error.value())};
    }
    if (status.type() == std::filesystem::file_type::directory) {
        return LocalStateFileUnreadable{u"the path is a folder, not a file"_s};
    }
    // Opening a pipe or device could wait for a writer forever.
    QFile file;
    if (QString problem; !open_regular_file(file, path, problem)) {
        return LocalStateFileUnreadable{problem};
    }
    // Reading one byte past the limit tells an oversized file from one of exactly max_bytes: with
    // max_bytes 4096, getting 4097 bytes means the file is too large.
    QByteArray bytes = file.read(max_bytes + 1);
    if (file.error() != QFileDevice::NoError) {
        return LocalStateFileUnreadable{file.errorString()};
    }
    if (bytes.size() > max_bytes) {
        return LocalStateFileUnreadable{u"the file is larger than %1 bytes"_s.arg(max_bytes)};
    }
    return bytes;
}

QString create_folder_with_parents(const QString& folder) {
    std::error_code error;
    std::filesystem::create_directories(to_fs_path(folder), error);
    if (error) {
        return os_error_text(error.value());
    }
    // An already existing folder sets no error, so it also returns empty.
    return {};
}

} // namespace norvale
