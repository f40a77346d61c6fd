/*
 * Holds the process-wide diagnostics record and the separate workflow context, each a
 * function-local static created on first use. The context has its own mutex, so its setters never
 * wait behind the runtime mutex. resolve_folders_locked fills the base and logs folders once and
 * caches them in the state, and logs_file_path relies on that having happened.
 * reset_diagnostics_for_tests returns both records to their first-use values.
 */
#include "diagnostics/runtime_state.h"

#include "diagnostics/diagnostics_testing.h"
#include "support/error.h"
#include "support/platform.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace norvale::diagnostics {
namespace {

std::mutex& context_mutex() {
    static std::mutex mutex;
    return mutex;
}

RuntimeContext& context_storage() {
    static RuntimeContext context{default_workflow(), default_operation(), false};
    return context;
}

QString platform_absolute(const QString& path) {
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

void make_folder(const QString& path) {
    if (!QDir().mkpath(path) || !QFileInfo(path).isDir()) {
        throw FileSystemError(u"Cannot create folder '%1'"_s.arg(path));
    }
}

} // namespace

RuntimeState& runtime_state() {
    static RuntimeState state;
    return state;
}

RuntimeContext current_context() {
    const std::lock_guard lock(context_mutex());
    // Returns a copy taken under the lock, so the caller can keep reading it after the lock is
    // released while the GUI thread changes the shared one.
    return context_storage();
}

void set_current_workflow(const QString& name) {
    const std::lock_guard lock(context_mutex());
    context_storage().workflow = name;
}

void set_current_operation(const QString& name) {
    const std::lock_guard lock(context_mutex());
    context_storage().operation = name;
}

void set_background_running(bool running) {
    const std::lock_guard lock(context_mutex());
    context_storage().background_running = running;
}

void reset_context() {
    const std::lock_guard lock(context_mutex());
    context_storage() = RuntimeContext{default_workflow(), default_operation(), false};
}

void resolve_folders_locked(RuntimeState& state) {
    if (state.base_dir && state.logs_dir) {
        return;
    }
    QString base;
    std::optional<StorageRootResult> storage_root;
    if (const auto overridden = platform::env_trimmed("TOLVERN_DIAGNOSTICS_DIR")) {
        base = *overridden;
    } else {
        storage_root = ensure_customer_app_data_root();
        base = storage_root->root;
    }
    if (base.isEmpty()) {
        throw FileSystemError(u"The application data folder is unknown"_s);
    }
    // A relative override such as "logs2" becomes absolute against the working directory here, and
    // its separators become native.
    base = platform_absolute(base);
    make_folder(base);
    const QString logs = platform_absolute(QDir(base).filePath(u"logs"_s));
    make_folder(logs);
    // Both folders are stored only after both exist, so a failed make_folder leaves the cache
    // empty and the next call retries the whole resolution.
    state.base_dir = base;
    state.logs_dir = logs;
    state.storage_root = std::move(storage_root);
}

QString logs_file_path(const RuntimeState& state, const QString& name) {
    return QDir::toNativeSeparators(QDir(state.logs_dir.value_or(QString())).filePath(name));
}

} // namespace norvale::diagnostics

namespace norvale {

void reset_diagnostics_for_tests() {
    auto& state = diagnostics::runtime_state();
    const std::lock_guard lock(state.mutex);
    state.initialized = false;
    state.base_dir.reset();
    state.logs_dir.reset();
    state.storage_root.reset();
    state.provider = nullptr;
    state.session_id.clear();
    state.start_utc.clear();
    state.sequence = 0;
    state.recent_events.clear();
    state.previous_abnormal = false;
    // Resetting the pointers destroys the log file objects, closing any file they still hold open.
    state.normal_log.reset();
    state.crash_log.reset();
    diagnostics::reset_context();
}

} // namespace norvale
