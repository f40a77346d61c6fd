#pragma once

#include <QByteArray>
#include <QString>

namespace norvale {

// Writes `bytes` to a temporary file beside `path`, flushes it to disk and renames it over
// `path` in one step, so readers see the old file or the new one, never a partial one.
// Throws FileSystemError (with the OS error number) on failure; the temporary file is removed.
void write_file_atomically(const QString& path, const QByteArray& bytes);

} // namespace norvale
