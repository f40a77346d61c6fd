#pragma once

#include "diagnostics/customer_storage.h"
#include "diagnostics/diagnostics_runtime.h"
#include "diagnostics/recent_events.h"
#include "diagnostics/rotating_log_file.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <memory>
#include <mutex>
#include <optional>

namespace norvale::diagnostics {

inline constexpr int kSchemaVersion = 1;
inline constexpr qint64 kNormalLogMaxBytes = 4194304;
inline constexpr qint64 kCrashLogMaxBytes = 2097152;
inline constexpr qint64 kFaultLogMaxBytes = 2097152;
inline constexpr int kBackupCount = 4;
inline constexpr int kRecentEventLimit = 160;

inline QString logger_name() {
    return QStringLiteral("selvane");
}
inline QString normal_log_name() {
    return QStringLiteral("selvane.log");
}
inline QString crash_log_name() {
    return QStringLiteral("selvane-crash.log");
}
inline QString fault_log_name() {
    return QStringLiteral("selvane-fault.log");
}
inline QString recent_events_name() {
    return QStringLiteral("recent_events.json");
}
inline QString session_state_name() {
    return QStringLiteral("session_state.json");
}
inline QString default_workflow() {
    return QStringLiteral("Home");
}
inline QString default_operation() {
    return QStringLiteral("None");
}

// The platform's text line end, used by the log records and the fault-log header.
inline QByteArray native_line_end() {
#ifdef Q_OS_WIN
    return QByteArrayLiteral("\r\n");
#else
    return QByteArrayLiteral("\n");
#endif
}

// The process-wide record behind the diagnostics calls. Every member is guarded by `mutex`, which
// also serialises each log call from start to end. It is recursive so that a context provider
// may itself log on the same thread.
struct RuntimeState {
    std::recursive_timed_mutex mutex;

    bool initialized = false;
    std::optional<QString> base_dir;               // platform form
    std::optional<QString> logs_dir;               // platform form
    std::optional<StorageRootResult> storage_root; // absent when the environment names the folder
    RuntimeContextProvider provider;
    QString session_id;
    QString start_utc;
    qint64 sequence = 0;
    RecentEvents recent_events{kRecentEventLimit};
    bool previous_abnormal = false;
    std::unique_ptr<RotatingLogFile> normal_log;
    std::unique_ptr<RotatingLogFile> crash_log;
    // Opened once for the native fault handler and never closed: the handler writes to it.
    int fault_log_fd = -1;
};

RuntimeState& runtime_state();

// The current workflow, operation and busy flag: set by the GUI thread, read by any thread.
// They have their own lock, so a page change never waits for a log write.
struct RuntimeContext {
    QString workflow;
    QString operation;
    bool background_running = false;
};
RuntimeContext current_context();
void set_current_workflow(const QString& name);
void set_current_operation(const QString& name);
void set_background_running(bool running);
void reset_context();

// Resolves (creating them) and caches the base and logs folders. Caller holds the mutex.
// Throws FileSystemError when a folder cannot be created.
void resolve_folders_locked(RuntimeState& state);

// Path of a file in the logs folder; the folders must be resolved.
QString logs_file_path(const RuntimeState& state, const QString& name);

} // namespace norvale::diagnostics
