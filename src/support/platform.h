#pragma once

#include <QString>

#include <optional>

// The few facilities that differ between Windows and other systems. Everything above this
// layer builds paths with QDir/QString and never assumes a separator.
namespace norvale::platform {

// Value of an environment variable trimmed of surrounding whitespace; absent when unset or blank.
std::optional<QString> env_trimmed(const char* name);

// The user's home folder.
QString home_dir();

// Per-user local application data: LOCALAPPDATA when set; else on Windows home + "AppData/Local",
// elsewhere the XDG data home (XDG_DATA_HOME or ~/.local/share).
QString local_app_data_dir();

// The user's Documents folder: USERPROFILE + "Documents" when USERPROFILE is set; else on Windows
// home + "Documents", elsewhere the XDG documents folder (XDG_DOCUMENTS_DIR from user-dirs.dirs,
// else home + "Documents").
QString documents_dir();

// Operating system name, release and build, for logs and the support summary.
QString platform_description();

// Absolute path of the running executable (resolved), or empty when unknown.
QString executable_path();

// Opens a folder in the desktop file manager without a shell. Returns an error text on failure.
std::optional<QString> open_in_file_manager(const QString& folder);

// Shows a file in the desktop file manager: selected in Explorer on Windows, elsewhere its folder is
// opened. Returns an error text on failure.
std::optional<QString> reveal_in_file_manager(const QString& file);

// Installs a handler for fatal native faults (segmentation fault, illegal instruction, abort, ...)
// that writes a stack trace to the open file descriptor `fd` using only async-signal-safe calls,
// then lets the default action run. Returns an error text when it cannot be installed.
std::optional<QString> install_fatal_fault_handler(int fd);
bool fatal_fault_handler_installed();

} // namespace norvale::platform
