/*
 * Converts paths between QString and std::filesystem::path without losing names: wide strings on
 * Windows, and on POSIX the same bytes QFile uses, so converting a name there and back gives the
 * same QString.
 */
#include "support/fs_path.h"

#include <QFile>

namespace norvale {

std::filesystem::path to_fs_path(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

QString from_fs_path(const std::filesystem::path& path) {
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

} // namespace norvale
