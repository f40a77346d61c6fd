#pragma once

#include <QString>

#include <nlohmann/json.hpp>

namespace norvale::diagnostics {

struct SessionIdentity {
    QString session_id;
    QString started_utc;
    QString build_channel;
    QString version;
};

// True when the previous run started (`active`) but never recorded a clean end.
bool previous_session_was_abnormal(const nlohmann::ordered_json& previous);

// The state written at start-up; `previous` is the state found on disk (empty when there was none).
nlohmann::ordered_json start_session_state(const SessionIdentity& session,
                                           const nlohmann::ordered_json& previous);

// The stored state marked as cleanly ended by `session_id` at `shutdown_utc`; keys keep their positions.
nlohmann::ordered_json clean_shutdown_state(nlohmann::ordered_json stored, const QString& session_id,
                                            const QString& started_utc, const QString& shutdown_utc);

// Reads the state file (an empty object when it is missing or not a JSON object).
nlohmann::ordered_json read_session_state(const QString& path);

// Replaces the state file; a failure is ignored.
void write_session_state(const QString& path, const nlohmann::ordered_json& state);

} // namespace norvale::diagnostics
