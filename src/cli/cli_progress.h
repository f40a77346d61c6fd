#pragma once

#include "workflows/progress_rate.h"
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

// One self-rewriting status line on standard error: a bar for determinate stages (hashing), with the
// bytes, rate and time left where the stage counts bytes; the stage label and detail otherwise. Draws
// nothing unless enabled.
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
    ProgressRate m_rate;
};

// The line as drawn for a terminal `width` columns wide (without the carriage return); `rate`, when
// given, has seen the payload already. The percentage and bar follow the bytes where they are counted.
QString progress_line(const WorkflowProgress& payload, int width, const ProgressRate* rate = nullptr);

} // namespace norvale::cli
