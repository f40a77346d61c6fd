#pragma once

#include <QString>

#include <filesystem>

namespace norvale {

// Conversions between QString paths and std::filesystem paths that keep every name
// (the local 8-bit encoding on POSIX, wide characters on Windows).
std::filesystem::path to_fs_path(const QString& path);
QString from_fs_path(const std::filesystem::path& path);

} // namespace norvale
