#pragma once

#include <QFile>
#include <QString>

namespace norvale {

// The words used when a path names something other than a regular file.
inline const QString NOT_A_REGULAR_FILE_TEXT = QStringLiteral("not a regular file");

// Opens `path` (links followed) into `file` for reading, without ever waiting: a pipe, device,
// socket or folder in its place is refused with NOT_A_REGULAR_FILE_TEXT in `error` instead of
// blocking or reading forever. False with the system's words in `error` when it cannot be opened.
bool open_regular_file(QFile& file, const QString& path, QString& error);

} // namespace norvale
