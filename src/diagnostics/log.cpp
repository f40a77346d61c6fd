/*
 * Builds and writes each log record. write_log takes the runtime state's mutex and does nothing
 * before initialization. It merges the base fields (context, session, schema version, any
 * provider's fields) with the caller's and formats message and fields into one bar-separated line.
 * It appends a compact event to the recent-events document, rewrites that file, then writes the
 * line to both the normal and crash logs, with a traceback when an exception is given. Text is
 * redacted field by field and again over the whole line, and failures are swallowed.
 */
#include "diagnostics/log.h"

#include "diagnostics/diagnostic_json.h"
#include "diagnostics/exception_description.h"
#include "diagnostics/log_writer.h"
#include "diagnostics/redaction.h"
#include "diagnostics/runtime_state.h"
#include "support/utc_time.h"

#include <QStringList>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace norvale {
namespace diagnostics {
namespace {

// Depth of context-provider calls on this thread: a provider that logs must not be asked again.
thread_local int provider_depth = 0;

// The final return covers a value outside the three enumerators, which falls back to INFO.
QString level_name(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return u"INFO"_s;
    case LogLevel::Warning:
        return u"WARNING"_s;
    case LogLevel::Error:
        return u"ERROR"_s;
    }
    return u"INFO"_s;
}

// Nested calls are skipped through provider_depth, and a null provider adds nothing. Entries are
// gathered into extra before any is applied, so a provider that throws midway adds none of its
// fields. Applied entries replace base fields of the same key, values are redacted and absent ones
// are skipped.
void add_provider_fields(FieldSet& fields, const RuntimeContextProvider& provider) {
    if (!provider || provider_depth > 0) {
        return;
    }
    ++provider_depth;
    try {
        std::vector<std::pair<QString, QString>> extra;
        for (const auto& [key, value] : provider()) {
            if (value) {
                extra.emplace_back(key, redact_text(*value));
            }
        }
        for (auto& [key, value] : extra) {
            fields[key] = std::move(value);
        }
    } catch (...) {
        // A failing provider costs only its own fields.
    }
    // Reached on every path because the catch swallows everything, so the depth always returns to
    // its earlier value.
    --provider_depth;
}

QString field_or(const FieldSet& fields, const QString& key, const QString& fallback) {
    const auto found = fields.find(key);
    return found != fields.end() ? found->second : fallback;
}

// seq counts events within the session and is stored as a string. Caller fields for session_id,
// event, workflow and operation win over the defaults; of the other fields only result, state and
// error_code are copied. The whole document is rewritten on each event, and the write result is
// ignored.
void record_recent_event(RuntimeState& state, LogLevel level, const FieldSet& fields, UtcMicros now) {
    const RuntimeContext context = current_context();
    const auto text = [](const QString& value) {
        return redact_text(value).toStdString();
    };

    nlohmann::ordered_json event = nlohmann::ordered_json::object();
    event["seq"] = std::to_string(++state.sequence);
    event["timestamp_utc"] = format_utc_iso_seconds(now).toStdString();
    event["session_id"] = text(field_or(fields, u"session_id"_s, state.session_id));
    event["level"] = level_name(level).toStdString();
    event["event"] = text(field_or(fields, u"event"_s, u"log"_s));
    // An empty context value falls back to the default name; for example, an unset operation
    // becomes default_operation().
    const QString workflow = context.workflow.isEmpty() ? default_workflow() : context.workflow;
    const QString operation = context.operation.isEmpty() ? default_operation() : context.operation;
    event["workflow"] = text(field_or(fields, u"workflow"_s, workflow));
    event["operation"] = text(field_or(fields, u"operation"_s, operation));
    for (const char* key : {"result", "state", "error_code"}) {
        const auto found = fields.find(QString::fromLatin1(key));
        if (found != fields.end()) {
            event[key] = text(found->second);
        }
    }
    state.recent_events.append(std::move(event));
    write_file_in_place(logs_file_path(state, recent_events_name()),
                        diagnostic_json_bytes(state.recent_events.document(state.session_id)));
}

void write_record_locked(RuntimeState& state, LogLevel level, const QString& text, UtcMicros now) {
    // The record format is time | LEVEL | logger | text. On Windows, newlines inside the text
    // become CRLF so multi-line text such as a traceback matches the file's line ends.
    QString line =
        format_utc_log_time(now) + u" | "_s + level_name(level) + u" | "_s + logger_name() + u" | "_s + text;
#ifdef Q_OS_WIN
    line.replace(u"\n"_s, u"\r\n"_s);
#endif
    const QByteArray record = line.toUtf8() + native_line_end();
    for (RotatingLogFile* file : {state.normal_log.get(), state.crash_log.get()}) {
        if (file == nullptr) {
            continue;
        }
        try {
            file->write(record);
        } catch (...) {
            // A log file that cannot be written is simply absent; the other one still gets the record.
        }
    }
}

void write_log_locked(RuntimeState& state, LogLevel level, const QString& message, const QString& event,
                      const LogFields& caller_fields, const std::exception_ptr& error) {
    const UtcMicros now = now_utc_micros();

    // Base fields, then the caller's on top; an absent caller value removes the field.
    std::map<QString, std::optional<QString>, CodePointLess> merged;
    for (auto& [key, value] : base_fields_locked()) {
        merged[key] = std::move(value);
    }
    // A non-empty event argument sets the event field, and a caller field named event still
    // overrides it.
    if (!event.isEmpty()) {
        merged[u"event"_s] = event;
    }
    for (const LogField& field : caller_fields) {
        merged[field.key] = field.value.text();
    }
    // Absent values are dropped here. A caller passing no value for workflow therefore removes it
    // from both the line and the recent event.
    FieldSet fields;
    for (auto& [key, value] : merged) {
        if (value) {
            fields.emplace(key, std::move(*value));
        }
    }

    QStringList parts{redact_text(message)};
    for (const auto& [key, value] : fields) {
        parts.append(key + u'=' + redact_text(value));
    }
    QString text = parts.join(u" | "_s);

    // The recent event is built from the fields before the traceback is appended, so it never
    // holds exception text.
    record_recent_event(state, level, fields, now);

    if (error) {
        text += u" | traceback="_s + redact_text(describe_exception(error).full_text);
    }
    // Once more over the whole line: items are only recognisable as "key=value" in context
    // (a label value running up to the next bar, a key that ends like a credential key).
    write_record_locked(state, level, redact_text(text), now);
}

} // namespace

// Reads state.session_id and state.provider without locking, so the caller must hold state.mutex,
// as both callers here do.
FieldSet base_fields_locked() {
    RuntimeState& state = runtime_state();
    const RuntimeContext context = current_context();
    FieldSet fields;
    fields[u"workflow"_s] = context.workflow;
    fields[u"operation"_s] = context.operation;
    fields[u"background_running"_s] = context.background_running ? u"yes"_s : u"no"_s;
    fields[u"session_id"_s] = state.session_id;
    fields[u"diagnostic_schema_version"_s] = QString::number(kSchemaVersion);
    // A copy: the provider may register another one while it runs.
    const RuntimeContextProvider provider = state.provider;
    add_provider_fields(fields, provider);
    return fields;
}

void write_log(LogLevel level, const QString& message, const QString& event, const LogFields& fields,
               const std::exception_ptr& error) noexcept {
    try {
        RuntimeState& state = runtime_state();
        const std::lock_guard lock(state.mutex);
        if (!state.initialized) {
            return;
        }
        write_log_locked(state, level, message, event, fields, error);
    } catch (...) {
        // Logging never disturbs the caller.
    }
}

// Writes the text as given to both logs: no fields, no recent event and no redaction. Nothing is
// written before initialization.
void write_bare_record(LogLevel level, const QString& text) noexcept {
    try {
        RuntimeState& state = runtime_state();
        const std::lock_guard lock(state.mutex);
        if (!state.initialized) {
            return;
        }
        write_record_locked(state, level, text, now_utc_micros());
    } catch (...) {
    }
}

} // namespace diagnostics

// Info and warning records pass no exception, so they never carry a traceback.
void log_info(const QString& message, const QString& event, LogFields fields) noexcept {
    diagnostics::write_log(diagnostics::LogLevel::Info, message, event, fields, nullptr);
}

void log_warning(const QString& message, const QString& event, LogFields fields) noexcept {
    diagnostics::write_log(diagnostics::LogLevel::Warning, message, event, fields, nullptr);
}

void log_exception(const QString& message, const QString& event, LogFields fields,
                   std::exception_ptr error) noexcept {
    diagnostics::write_log(diagnostics::LogLevel::Error, message, event, fields, error);
}

} // namespace norvale
