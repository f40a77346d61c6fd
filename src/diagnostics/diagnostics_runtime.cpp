/*
 * Runs the diagnostics lifecycle for the process. initialize_diagnostics resolves the data and
 * logs folders and starts a fresh session record. It then opens the rotating normal and crash
 * logs, may install a native fault handler with its own descriptor, and logs the start-up events.
 * Nearly all state lives in the shared RuntimeState and is read or changed under its mutex; the
 * log calls made while that mutex is held take it again. Later calls update the workflow and
 * operation context, answer session and folder queries, build the redacted support summary and
 * context snapshot, and mark a clean shutdown.
 */
#include "diagnostics/diagnostics_runtime.h"

#include "diagnostics/build_channel.h"
#include "diagnostics/diagnostic_error_code.h"
#include "diagnostics/diagnostic_json.h"
#include "diagnostics/exception_description.h"
#include "diagnostics/log.h"
#include "diagnostics/log_writer.h"
#include "diagnostics/redaction.h"
#include "diagnostics/runtime_state.h"
#include "diagnostics/session_state.h"
#include "diagnostics/version.h"
#include "support/digest.h"
#include "support/error.h"
#include "support/platform.h"
#include "support/text.h"
#include "support/utc_time.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QtGlobal>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

using namespace diagnostics;

// The address customers write to; shown in the support summary and used by the Help actions.
const QString kSupportEmail = u"support@norvale.app"_s;

// Carries the platform installer's failure text; configure_fault_handler reports only this class's
// type name as the failure reason.
class FaultHandlerError : public Error {
public:
    using Error::Error;
    QString type_name() const override { return u"FaultHandlerError"_s; }
};

QString yes_no(bool flag) {
    return flag ? u"yes"_s : u"no"_s;
}

// Converts to native separators before redaction, so redact_path_for_summary sees the path as the
// platform writes it.
QString summary_path(const QString& path) {
    return redact_path_for_summary(QDir::toNativeSeparators(path));
}

// Start-up rotation of the fault log, which only grows while a handler is installed.
void rotate_fault_log(const QString& path) {
    // A missing file, or one at or below kFaultLogMaxBytes, is left alone. Only a larger one is
    // handed to shift_backups, and this happens before configure_fault_handler reopens the path
    // for appending.
    const QFileInfo info(path);
    if (!info.exists() || info.size() <= kFaultLogMaxBytes) {
        return;
    }
    shift_backups(path, kBackupCount);
}

// Reads the previous session record before overwriting it. Its verdict on the last run becomes
// previous_abnormal, and start_session_state builds the new record from this session's identity
// and the previous record. base_dir must already be resolved, since it is dereferenced.
void record_session_start(RuntimeState& state) {
    const QString path = QDir(*state.base_dir).filePath(session_state_name());
    const nlohmann::ordered_json previous = read_session_state(path);
    state.previous_abnormal = previous_session_was_abnormal(previous);
    const SessionIdentity session{state.session_id, state.start_utc, build_channel(), application_version()};
    write_session_state(path, start_session_state(session, previous));
}

// Any of 1, on, yes or true, after env_trimmed and fold_case, asks for the handler explicitly; for
// example TRUE folds to true. Any other value, including 0 or off, does not disable it: QA and
// local build channels still get it by default, and other channels get none.
std::optional<QString> fault_handler_mode() {
    if (const auto requested = platform::env_trimmed("TOLVERN_ENABLE_FAULTHANDLER")) {
        const QString value = fold_case(*requested);
        if (value == u"1"_s || value == u"on"_s || value == u"yes"_s || value == u"true"_s) {
            return u"explicit"_s;
        }
    }
    if (is_qa_or_local_build_channel()) {
        return u"qa_default"_s;
    }
    return std::nullopt;
}

// A plain descriptor: the fault handler writes to it with async-signal-safe calls only.
int open_fault_log(const QString& path) {
#ifdef Q_OS_WIN
    // Opened for appending and created if absent. The descriptor is not inherited by child
    // processes (_O_NOINHERIT here, O_CLOEXEC on POSIX), and a negative result means failure with
    // errno set.
    return _wopen(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                  _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
#else
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
#endif
}

void close_descriptor(int fd) {
#ifdef Q_OS_WIN
    _close(fd);
#else
    ::close(fd);
#endif
}

// Loops because a write may accept only part of the buffer. With 100 bytes, a write of 60 advances
// data by 60 and leaves 40 for the next round. A zero or negative result ends with false; on POSIX
// an EINTR interruption is retried instead.
bool write_all(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
#ifdef Q_OS_WIN
        const int written = _write(fd, data, static_cast<unsigned>(left));
#else
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR) {
            continue;
        }
#endif
        if (written <= 0) {
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// Returns early when no mode applies or a handler is already installed, which is also the case
// after a test reset. Every failure path closes the descriptor before throwing. The single catch
// logs only the exception's type name as the reason.
void configure_fault_handler(RuntimeState& state) {
    const auto mode = fault_handler_mode();
    if (!mode || platform::fatal_fault_handler_installed()) {
        return;
    }
    try {
        const QString path = logs_file_path(state, fault_log_name());
        const int fd = open_fault_log(path);
        if (fd < 0) {
            // errno is captured at once, before formatting the message or closing anything can
            // change it.
            const int error = errno;
            throw FileSystemError(u"Cannot open '%1': %2"_s.arg(path, os_error_text(error)), error);
        }
        const QString header =
            u"=== faulthandler enabled "_s + format_utc_iso_micros(now_utc_micros()) + u" ==="_s;
        // A line end precedes the header so the header starts on its own line even when earlier
        // content ended mid-line.
        if (!write_all(fd, native_line_end() + header.toUtf8() + native_line_end())) {
            const int error = errno;
            close_descriptor(fd);
            throw FileSystemError(u"Cannot write '%1': %2"_s.arg(path, os_error_text(error)), error);
        }
        if (const auto failure = platform::install_fatal_fault_handler(fd)) {
            close_descriptor(fd);
            throw FaultHandlerError(*failure);
        }
        // Only on success does the descriptor pass to the state; it stays open for the handler for
        // the life of the process.
        state.fault_log_fd = fd;
    } catch (...) {
        log_info(u"Native fault handler could not be enabled"_s, u"faulthandler_enable_failed"_s,
                 {{u"reason"_s, describe_exception(std::current_exception()).type_name}});
        return;
    }
    log_info(u"Native fault handler enabled"_s, u"faulthandler_enabled"_s,
             {{u"destination"_s, fault_log_name()},
              {u"mode"_s, *mode},
              {u"error_code"_s, DiagnosticErrorCode::APP_NATIVE_CRASH}});
}

// Only the migrated_from_legacy and migration_failed statuses are logged; any other status, or no
// result at all, logs nothing. legacy_path is empty text when there was no legacy root.
void log_storage_migration(const std::optional<StorageRootResult>& root) {
    if (!root) {
        return;
    }
    const LogFields paths = {
        {u"legacy_path"_s, root->legacy_root ? summary_path(*root->legacy_root) : QString()},
        {u"selvane_path"_s, summary_path(root->root)},
    };
    if (root->status == u"migrated_from_legacy"_s) {
        log_info(u"Legacy app data migrated"_s, u"storage_root_migrated"_s, paths);
    } else if (root->status == u"migration_failed"_s) {
        LogFields fields = paths;
        fields.push_back({u"reason"_s, root->error.value_or(QString())});
        log_info(u"Legacy app data migration failed; continuing with compatibility storage root"_s,
                 u"storage_root_migration_failed"_s, fields);
    }
}

// A false result from write_file_in_place is ignored.
void write_recent_events_file(RuntimeState& state) {
    write_file_in_place(logs_file_path(state, recent_events_name()),
                        diagnostic_json_bytes(state.recent_events.document(state.session_id)));
}

// The terminate handler that was installed before ours; it gets the error after we recorded it.
std::terminate_handler g_previous_terminate = nullptr;
std::once_flag g_hooks_once;

// The atomic flag lets only the first entry record the exception, and only when there is a current
// exception. A terminate raised while recording, or on a second thread, goes straight to the
// previous handler. abort ends the process if that handler returns or throws, keeping the hook
// noreturn.
[[noreturn]] void terminate_hook() {
    static std::atomic<bool> entered{false};
    if (!entered.exchange(true)) {
        if (const std::exception_ptr error = std::current_exception()) {
            record_unhandled_exception(u"process"_s, error);
        }
    }
    if (g_previous_terminate != nullptr) {
        try {
            g_previous_terminate();
        } catch (...) {
        }
    }
    std::abort();
}

void install_unhandled_error_hooks() {
    // call_once keeps a second call from saving terminate_hook as its own previous handler, which
    // would then call itself.
    std::call_once(g_hooks_once, [] { g_previous_terminate = std::set_terminate(&terminate_hook); });
}

// Gives unavailable when the executable path is empty or hashing the file yields nothing.
QString compute_executable_sha256() {
    const QString path = platform::executable_path();
    if (path.isEmpty()) {
        return u"unavailable"_s;
    }
    return sha256_of_file(path).value_or(u"unavailable"_s);
}

// The first result, unavailable included, is cached for the process and never recomputed. The
// mutex makes concurrent first callers share one hashing.
QString executable_sha256() {
    static std::mutex mutex;
    static std::optional<QString> cached;
    const std::lock_guard lock(mutex);
    if (!cached) {
        try {
            cached = compute_executable_sha256();
        } catch (...) {
            cached = u"unavailable"_s;
        }
    }
    return *cached;
}

// The folders, resolving them on first use; the error text when they cannot be made.
std::pair<std::optional<QString>, std::optional<QString>> resolved_folders(QString* error = nullptr) {
    // Holds state.mutex while resolving. An Error supplies its message as the error text, and any
    // other exception supplies a fixed text. On failure both folders come back absent.
    RuntimeState& state = runtime_state();
    const std::lock_guard lock(state.mutex);
    try {
        resolve_folders_locked(state);
        return {state.base_dir, state.logs_dir};
    } catch (const Error& failure) {
        if (error != nullptr) {
            *error = failure.message();
        }
    } catch (...) {
        if (error != nullptr) {
            *error = u"The diagnostics folder is not available"_s;
        }
    }
    return {std::nullopt, std::nullopt};
}

} // namespace

// Returns at once once a call has succeeded. A failed call leaves initialized false, so a later
// call tries again. The unhandled-error hooks are installed outside the lock, even when
// initialization fails.
void initialize_diagnostics() {
    RuntimeState& state = runtime_state();
    {
        const std::lock_guard lock(state.mutex);
        if (state.initialized) {
            return;
        }
        try {
            resolve_folders_locked(state);

            // Id128 gives the UUID as 32 hex digits with no braces or hyphens. The sequence and
            // the recent events restart with each session.
            state.session_id = QUuid::createUuid().toString(QUuid::Id128);
            state.start_utc = format_utc_iso_seconds(now_utc_micros());
            state.sequence = 0;
            state.recent_events.clear();

            // Rotated before configure_fault_handler reopens the file, while no descriptor of ours
            // holds it.
            rotate_fault_log(logs_file_path(state, fault_log_name()));

            // Old files are released before new ones open on the same paths. Both new files are
            // opened as locals and stored only after both opens succeed, so a throwing open leaves
            // neither installed.
            state.normal_log.reset();
            state.crash_log.reset();
            auto normal = std::make_unique<RotatingLogFile>(logs_file_path(state, normal_log_name()),
                                                            kNormalLogMaxBytes, kBackupCount);
            auto crash = std::make_unique<RotatingLogFile>(logs_file_path(state, crash_log_name()),
                                                           kCrashLogMaxBytes, kBackupCount);
            normal->open();
            crash->open();
            state.normal_log = std::move(normal);
            state.crash_log = std::move(crash);

            // Set before the start-up logging below, because write_log writes nothing while
            // initialized is false. record_session_start runs before the app_start record because
            // that record reports previous_abnormal.
            state.initialized = true;
            record_session_start(state);
            configure_fault_handler(state);
            log_storage_migration(state.storage_root);
            log_info(u"Application startup"_s, u"app_start"_s,
                     {{u"version"_s, application_version()},
                      {u"build_channel"_s, build_channel()},
                      {u"windows_version"_s, platform::platform_description()},
                      {u"previous_session_abnormal_exit"_s, state.previous_abnormal}});
            if (state.previous_abnormal) {
                log_warning(u"Previous session appears to have ended abnormally"_s,
                            u"previous_session_abnormal_exit_detected"_s,
                            {{u"error_code"_s, DiagnosticErrorCode::APP_ABNORMAL_EXIT}});
            }
            write_recent_events_file(state);
        } catch (...) {
            // The application runs on without diagnostics; log calls write nothing.
            state.initialized = false;
            state.normal_log.reset();
            state.crash_log.reset();
        }
    }
    install_unhandled_error_hooks();
}

void mark_clean_shutdown() {
    try {
        RuntimeState& state = runtime_state();
        const std::lock_guard lock(state.mutex);
        // Does nothing when no session was started or the data folder is unknown. Otherwise the
        // stored record is rewritten through clean_shutdown_state with this session's id, start
        // time and the current time. Any exception is swallowed.
        if (state.session_id.isEmpty() || !state.base_dir) {
            return;
        }
        const QString path = QDir(*state.base_dir).filePath(session_state_name());
        write_session_state(path,
                            clean_shutdown_state(read_session_state(path), state.session_id, state.start_utc,
                                                 format_utc_iso_seconds(now_utc_micros())));
    } catch (...) {
    }
}

void update_current_workflow(const QString& name) {
    // An empty name is stored and logged as Unknown, and every call writes a workflow_entered
    // record.
    const QString workflow = name.isEmpty() ? u"Unknown"_s : name;
    set_current_workflow(workflow);
    log_info(u"Workflow entered"_s, u"workflow_entered"_s, {{u"workflow"_s, workflow}});
}

QString current_workflow() {
    return current_context().workflow;
}

void update_current_operation(const QString& name) {
    // Unlike the workflow, an empty operation falls back to default_operation, and no record is
    // logged.
    set_current_operation(name.isEmpty() ? default_operation() : name);
}

QString current_operation() {
    return current_context().operation;
}

void update_background_running(bool running) {
    set_background_running(running);
}

void register_runtime_context_provider(RuntimeContextProvider provider) {
    RuntimeState& state = runtime_state();
    const std::lock_guard lock(state.mutex);
    state.provider = std::move(provider);
}

bool previous_session_abnormal_exit() {
    RuntimeState& state = runtime_state();
    const std::lock_guard lock(state.mutex);
    return state.previous_abnormal;
}

QString runtime_session_id() {
    RuntimeState& state = runtime_state();
    const std::lock_guard lock(state.mutex);
    return state.session_id;
}

QString runtime_start_timestamp_utc() {
    RuntimeState& state = runtime_state();
    const std::lock_guard lock(state.mutex);
    return state.start_utc;
}

std::optional<QString> get_logs_dir() {
    return resolved_folders().second;
}

std::optional<QString> app_data_dir() {
    return resolved_folders().first;
}

QStringList diagnostics_log_file_names() {
    return {normal_log_name(), crash_log_name(), fault_log_name(), recent_events_name()};
}

// Lists only existing regular files, with native separators. The order follows
// diagnostics_log_file_names; for each name it gives the current file, then name.1 up to name.N,
// where N is kBackupCount. The list is empty when the logs folder cannot be resolved.
QStringList diagnostics_file_candidates() {
    QStringList candidates;
    const auto logs = get_logs_dir();
    if (!logs) {
        return candidates;
    }
    const QDir folder(*logs);
    for (const QString& name : diagnostics_log_file_names()) {
        QStringList names{name};
        for (int index = 1; index <= kBackupCount; ++index) {
            names.append(name + u'.' + QString::number(index));
        }
        for (const QString& candidate : names) {
            const QString path = QDir::toNativeSeparators(folder.filePath(candidate));
            if (QFileInfo(path).isFile()) {
                candidates.append(path);
            }
        }
    }
    return candidates;
}

int recent_event_limit() {
    return kRecentEventLimit;
}

int diagnostics_schema_version() {
    return kSchemaVersion;
}

// base_fields_locked runs under state.mutex, which it needs. The named keys set below replace any
// provider field of the same name. executable_sha256 runs after the lock is released, and keys
// come out in std::map order.
std::map<QString, QString> diagnostic_context_snapshot() {
    std::map<QString, QString> snapshot;
    bool abnormal = false;
    {
        RuntimeState& state = runtime_state();
        const std::lock_guard lock(state.mutex);
        for (auto& [key, value] : base_fields_locked()) {
            snapshot[key] = std::move(value);
        }
        snapshot[u"session_id"_s] = state.session_id;
        snapshot[u"app_start_utc"_s] = state.start_utc;
        abnormal = state.previous_abnormal;
    }
    snapshot[u"version"_s] = application_version();
    snapshot[u"build_channel"_s] = build_channel();
    snapshot[u"previous_session_abnormal_exit"_s] = yes_no(abnormal);
    snapshot[u"executable_sha256"_s] = executable_sha256();
    snapshot[u"qt_runtime_version"_s] = QString::fromLatin1(qVersion());
    snapshot[u"qt_compiled_version"_s] = QStringLiteral(QT_VERSION_STR);
    return snapshot;
}

// Folders are resolved on demand, and a path that cannot be made shows as unavailable. The session
// id and abnormal flag each take the state mutex separately.
QString support_summary() {
    const RuntimeContext context = current_context();
    const auto [base, logs] = resolved_folders();
    const char* runtime_qt = qVersion();
    const QStringList lines = {
        u"Norvale "_s + application_version(),
        u"Build: "_s + build_channel(),
        u"System: "_s + platform::platform_description(),
        u"Session ID: "_s + runtime_session_id(),
        u"Previous session abnormal exit: "_s + yes_no(previous_session_abnormal_exit()),
        u"Diagnostic schema version: "_s + QString::number(kSchemaVersion),
        u"Executable SHA-256: "_s + executable_sha256(),
        u"Qt runtime: "_s + (runtime_qt != nullptr ? QString::fromLatin1(runtime_qt) : u"unknown"_s),
        u"Qt compiled: "_s + QStringLiteral(QT_VERSION_STR),
        u"Current screen: "_s + context.workflow,
        u"Background operation: "_s + (context.background_running ? u"Running"_s : u"None"_s),
        u"Log folder: "_s + (logs ? summary_path(*logs) : u"unavailable"_s),
        u"App data: "_s + (base ? summary_path(*base) : u"unavailable"_s),
        u"Support: "_s + support_email(),
        u"Timestamp (UTC): "_s + format_utc_iso_seconds(now_utc_micros()),
    };
    // Each line is redacted on its own, and the lines are joined with a bare newline rather than
    // the platform line end.
    QStringList redacted;
    for (const QString& line : lines) {
        redacted.append(redact_text(line));
    }
    return redacted.join(u'\n');
}

QString support_email() {
    return kSupportEmail;
}

QString safe_customer_message() {
    return u"Norvale encountered an unexpected problem while opening this feature.\n\n"
           u"You can open the diagnostics folder from Help."_s;
}

// The failure text comes from the file manager call or, when the folder cannot be resolved, from
// resolved_folders. It is logged with no exception, so the record has no traceback, and is
// returned to the caller.
std::optional<QString> open_logs_folder() {
    QString error;
    std::optional<QString> failure;
    if (const auto logs = resolved_folders(&error).second) {
        failure = platform::open_in_file_manager(*logs);
    } else {
        failure = error;
    }
    if (failure) {
        log_exception(u"Failed to open logs folder"_s, u"diagnostics_open_logs_failed"_s,
                      {{u"error"_s, *failure}}, nullptr);
    }
    return failure;
}

// A null pointer records nothing, and so does a state mutex that cannot be taken within
// kCrashLockWait. The first record carries the context fields through write_log, which takes the
// same mutex again while it is held here.
void record_unhandled_exception(const QString& source, std::exception_ptr error) noexcept {
    if (!error) {
        return;
    }
    try {
        RuntimeState& state = runtime_state();
        // Bounded: a thread stuck inside a log call must not keep the crash from ending the process.
        std::unique_lock lock(state.mutex, std::defer_lock);
        if (!lock.try_lock_for(kCrashLockWait)) {
            return;
        }
        const ExceptionDescription description = describe_exception(error);
        const RuntimeContext context = current_context();
        write_log(LogLevel::Error,
                  u"Unhandled exception: "_s + description.type_name + u": "_s + description.message,
                  u"unhandled_exception"_s,
                  {{u"source"_s, source},
                   {u"version"_s, application_version()},
                   {u"build_channel"_s, build_channel()},
                   {u"windows_version"_s, platform::platform_description()},
                   {u"workflow"_s, context.workflow},
                   {u"operation"_s, context.operation},
                   {u"background_running"_s, yes_no(context.background_running)},
                   {u"session_id"_s, state.session_id},
                   {u"error_code"_s, DiagnosticErrorCode::APP_RUNTIME_EXCEPTION}},
                  nullptr);
        // write_bare_record adds no fields or recent event and does no redaction itself, hence
        // redact_text here.
        write_bare_record(LogLevel::Error, redact_text(description.full_text));
    } catch (...) {
    }
}

} // namespace norvale
