#pragma once

#include "diagnostics/log.h"
#include "support/text.h"

#include <QString>

#include <chrono>
#include <exception>
#include <map>

namespace norvale::diagnostics {

enum class LogLevel { Info, Warning, Error };

struct CodePointLess {
    bool operator()(const QString& a, const QString& b) const { return less_code_points(a, b); }
};
using FieldSet = std::map<QString, QString, CodePointLess>;

// How long the crash path waits for a log call of another thread before it gives up.
inline constexpr std::chrono::seconds kCrashLockWait{5};

// Formats and writes one log record with its fields and recent event, appending the description
// of `error` when given. Nothing happens before initialisation. Never throws.
void write_log(LogLevel level, const QString& message, const QString& event, const LogFields& fields,
               const std::exception_ptr& error) noexcept;

// Writes `text` as a record of its own: no fields, no recent event, no further redaction.
void write_bare_record(LogLevel level, const QString& text) noexcept;

// The base fields of a log line: context, session, schema version and the provider's fields.
// Caller holds the runtime mutex.
FieldSet base_fields_locked();

} // namespace norvale::diagnostics
