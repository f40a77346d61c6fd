#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace norvale {

// Start-up sequence of the diagnostics runtime; idempotent once it has succeeded.
void initialize_diagnostics();
void mark_clean_shutdown();

void update_current_workflow(const QString& name);
QString current_workflow();
void update_current_operation(const QString& name);
QString current_operation();
void update_background_running(bool running);

// Extra named fields added to every log line; a later registration replaces the earlier one.
// Absent values are skipped.
using RuntimeContextProvider = std::function<std::vector<std::pair<QString, std::optional<QString>>>()>;
void register_runtime_context_provider(RuntimeContextProvider provider);

bool previous_session_abnormal_exit();
QString runtime_session_id();
QString runtime_start_timestamp_utc();

std::optional<QString> get_logs_dir();
std::optional<QString> app_data_dir();

QStringList diagnostics_log_file_names();
QStringList diagnostics_file_candidates();
int recent_event_limit();
int diagnostics_schema_version();

// Named text fields: the base fields of a log line plus version, build_channel, session_id,
// app_start_utc, previous_session_abnormal_exit, executable_sha256, qt_runtime_version, qt_compiled_version.
std::map<QString, QString> diagnostic_context_snapshot();

QString support_summary();
QString support_email();
QString safe_customer_message();

// Opens the logs folder in the file manager; returns the error message on failure.
std::optional<QString> open_logs_folder();

// Records an exception that escaped a thread's top level: a crash entry in both logs.
// `source` names the hook ("process" or "thread").
void record_unhandled_exception(const QString& source, std::exception_ptr error) noexcept;

} // namespace norvale
