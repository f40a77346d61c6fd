#pragma once

#include <QByteArray>
#include <QString>

#include <variant>

namespace norvale {

// The two small preference files of the application data folder are read through here, so a folder,
// a device or a runaway file in their place never blocks or floods the window.
struct LocalStateFileMissing {};
struct LocalStateFileUnreadable {
    QString error; // the operating system's text, or why the file was refused
};
using LocalStateFileContent = std::variant<QByteArray, LocalStateFileMissing, LocalStateFileUnreadable>;

// Reads at most `max_bytes`; a larger file, anything but a regular file, or a failed read is unreadable.
// A path that does not exist (or a dangling link) is missing.
LocalStateFileContent read_local_state_file(const QString& path, qint64 max_bytes);

// Creates `folder` with its missing parents. Returns the error text on failure, empty on success.
QString create_folder_with_parents(const QString& folder);

} // namespace norvale
