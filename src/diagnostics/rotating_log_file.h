#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace norvale::diagnostics {

// An append-only log file rotated by size: "name" -> "name.1" -> ... -> "name.{backups}" (dropped).
class RotatingLogFile {
public:
    RotatingLogFile(QString path, qint64 max_bytes, int backup_count);
    RotatingLogFile(const RotatingLogFile&) = delete;
    RotatingLogFile& operator=(const RotatingLogFile&) = delete;

    // Opens the file for appending. Throws FileSystemError.
    void open();

    // Appends one whole record. A non-empty file that would reach the size limit with the record is
    // rotated first. Throws FileSystemError when the record cannot be written.
    void write(const QByteArray& record);

    const QString& path() const { return m_path; }

private:
    void rotate();

    QString m_path;
    qint64 m_max_bytes;
    int m_backup_count;
    QFile m_file;
};

// Moves the file to "path.1" after shifting "path.1".."path.{backups-1}" up by one (dropping
// "path.{backups}"). Nothing is shifted when the file itself cannot be moved; other failed steps
// are skipped. False when the file stayed in place.
bool shift_backups(const QString& path, int backup_count);

} // namespace norvale::diagnostics
