/*
 * Draws a single progress line on standard error. ProgressBoard holds only the latest posted
 * progress behind a mutex, so posting and taking never touch it at the same time. progress_line
 * turns one payload into text fitted to the terminal width. TerminalProgress redraws that line in
 * place with a carriage return and erase-to-end-of-line, and erases it on clear or destruction.
 */
#include "cli/cli_progress.h"

#include <QMutexLocker>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace norvale::cli {
namespace {

constexpr int kBarWidth = 24;
constexpr int kFallbackWidth = 80;

// Columns of the console attached to stderr, taken from the visible window on Windows and from
// TIOCGWINSZ elsewhere; 80 when the query fails or reports zero columns.
int terminal_width() {
#ifdef Q_OS_WIN
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) {
        return info.srWindow.Right - info.srWindow.Left + 1;
    }
#else
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
#endif
    return kFallbackWidth;
}

void write_stderr(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    // Flushed every time so that a line without a line feed shows at once.
    std::fflush(stderr);
}

} // namespace

void ProgressBoard::post(const WorkflowProgress& payload) {
    const QMutexLocker lock(&m_mutex);
    m_latest = payload;
}

// take empties the board: a second take with no post in between returns nullopt, and posts between
// takes overwrite each other, so only the newest survives.
std::optional<WorkflowProgress> ProgressBoard::take() {
    const QMutexLocker lock(&m_mutex);
    std::optional<WorkflowProgress> latest = std::move(m_latest);
    m_latest.reset();
    return latest;
}

bool stderr_is_terminal() {
#ifdef Q_OS_WIN
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

QString progress_line(const WorkflowProgress& payload, int width, const ProgressRate* rate) {
    QString line;
    // A bar is drawn only when the progress is determinate with a positive total. If fraction_done
    // gives 0.5, filled is 12 of 24 marks and percent is 50, padded to " 50". Casts truncate, so
    // 0.999 shows 99%.
    if (payload.determinate && payload.total > 0) {
        const qint64 current = std::clamp<qint64>(payload.current, 0, payload.total);
        const double done = payload.fraction_done();
        const int filled = static_cast<int>(done * kBarWidth);
        const int percent = static_cast<int>(done * 100);
        line = u"["_s + QString(filled, u'#') + QString(kBarWidth - filled, u'-') + u"] "_s +
               QString::number(percent).rightJustified(3) + u"% "_s + payload.stage_label + u" "_s +
               QString::number(current) + u"/"_s + QString::number(payload.total);
        const ProgressRate unmeasured;
        // A missing rate is replaced by a default ProgressRate, and the byte text is appended only
        // when it is non-empty.
        if (const QString bytes = byte_progress_text(payload, rate ? *rate : unmeasured); !bytes.isEmpty()) {
            line += u", "_s + bytes;
        }
    } else {
        line = payload.stage_label;
        if (!payload.detail.isEmpty()) {
            line += u": "_s + payload.detail;
        }
    }
    // One column is kept free so that the cursor never wraps onto a new line.
    const int room = std::max(1, width - 1);
    if (line.size() > room) {
        line.truncate(room);
    }
    return line;
}

TerminalProgress::TerminalProgress(bool enabled)
    : m_enabled(enabled) {}

TerminalProgress::~TerminalProgress() {
    clear();
}

void TerminalProgress::show(const WorkflowProgress& payload) {
    // When disabled, nothing is drawn and the rate is not updated either.
    if (!m_enabled) {
        return;
    }
    m_rate.observe(payload);
    write_stderr("\r\x1b[K" + progress_line(payload, terminal_width(), &m_rate).toUtf8());
    m_drawn = true;
}

void TerminalProgress::clear() {
    // Erases only after something was drawn, so destroying an instance that never drew writes
    // nothing.
    if (m_drawn) {
        write_stderr("\r\x1b[K");
        m_drawn = false;
    }
}

} // namespace norvale::cli
