#include "diagnostics/rotating_log_file.h"

#include "support/error.h"

using namespace Qt::StringLiterals;

namespace norvale::diagnostics {
namespace {

QString backup_path(const QString& path, int index) {
    return path + u'.' + QString::number(index);
}

} // namespace

bool shift_backups(const QString& path, int backup_count) {
    // Move the file aside first: when that fails (another process holds it), the backups stay as
    // they are instead of being shifted away one by one on every later attempt.
    const QString aside = path + u".rotating"_s;
    QFile::remove(aside);
    if (!QFile::rename(path, aside)) {
        return false;
    }
    QFile::remove(backup_path(path, backup_count));
    for (int index = backup_count - 1; index >= 1; --index) {
        const QString source = backup_path(path, index);
        if (QFile::exists(source)) {
            QFile::rename(source, backup_path(path, index + 1));
        }
    }
    const QString first = backup_path(path, 1);
    QFile::remove(first);
    if (!QFile::rename(aside, first)) {
        QFile::rename(aside, path);
        return false;
    }
    return true;
}

RotatingLogFile::RotatingLogFile(QString path, qint64 max_bytes, int backup_count)
    : m_path(std::move(path))
    , m_max_bytes(max_bytes)
    , m_backup_count(backup_count)
    , m_file(m_path) {}

void RotatingLogFile::open() {
    if (m_file.isOpen()) {
        return;
    }
    // Unbuffered: each record reaches the file at once, so a crash loses nothing already logged.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        throw FileSystemError(u"Cannot open log file '%1': %2"_s.arg(m_path, m_file.errorString()));
    }
}

void RotatingLogFile::write(const QByteArray& record) {
    open();
    const qint64 size = m_file.size();
    if (m_backup_count > 0 && size > 0 && size + record.size() >= m_max_bytes) {
        rotate();
        open();
    }
    if (m_file.write(record) != record.size()) {
        const QString reason = m_file.errorString();
        m_file.close(); // reopened by the next record
        throw FileSystemError(u"Cannot write log file '%1': %2"_s.arg(m_path, reason));
    }
}

void RotatingLogFile::rotate() {
    m_file.close();
    shift_backups(m_path, m_backup_count);
}

} // namespace norvale::diagnostics
