#pragma once

#include "workflows/workflow_progress.h"

#include <QMutex>
#include <QString>

#include <optional>

namespace norvale::cli {

// The latest progress payload of the running work, posted from the work's thread and taken on the
// main thread, which draws it.
class ProgressBoard {
public:
    void post(const WorkflowProgress& payload);
    // The payload posted since the last take, if any.
    std::optional<WorkflowProgress> take();

private:
    QMutex m_mutex;
    std::optional<WorkflowProgress> m_latest;
};

// True when standard error is an interactive terminal.
bool stderr_is_terminal();

// One self-rewriting status line on standard error: a bar for determinate stages (hashing), the
// stage label and detail otherwise. Draws nothing unless enabled.
class TerminalProgress {
public:
    explicit TerminalProgress(bool enabled);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    void show(const WorkflowProgress& payload);
    // Removes the line so that later output starts on a clean line.
    void clear();

private:
    bool m_enabled;
    bool m_drawn = false;
};

// The line as drawn for a terminal `width` columns wide (without the carriage return).
QString progress_line(const WorkflowProgress& payload, int width);

} // namespace norvale::cli
