/*
 * Builds and stores the small JSON record that tells the next run whether this one ended cleanly.
 * At start-up the previous file is read, checked with previous_session_was_abnormal, and replaced
 * by start_session_state, which marks the new run active; on a clean exit clean_shutdown_state
 * flips the stored record to inactive and clean. A run that ends without that second write leaves
 * active set, which the next start reports as abnormal.
 */
#include "diagnostics/session_state.h"

#include "diagnostics/diagnostic_json.h"
#include "support/atomic_file.h"

namespace norvale::diagnostics {
namespace {

using Json = nlohmann::ordered_json;

// Truth of a stored value the way a loosely typed writer would see it: missing, null, false, 0 and
// empty values are false.
bool truthy(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) {
        return false;
    }
    const Json& value = *found;
    switch (value.type()) {
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        // Every number is compared as a double, so 0, 0u and 0.0 are false while 2 or -1 are true.
        return value.get<double>() != 0.0;
    case Json::value_t::string:
    case Json::value_t::array:
    case Json::value_t::object:
        return !value.empty();
    default:
        return false;
    }
}

std::string text_of(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return {};
    }
    // A non-string value is kept as its JSON text, so a numeric id 42 becomes the string "42".
    return found->is_string() ? found->get<std::string>() : found->dump();
}

} // namespace

bool previous_session_was_abnormal(const Json& previous) {
    return truthy(previous, "active") && !truthy(previous, "clean_shutdown");
}

Json start_session_state(const SessionIdentity& session, const Json& previous) {
    Json state = Json::object();
    state["schema_version"] = 1;
    state["session_id"] = session.session_id.toStdString();
    state["started_utc"] = session.started_utc.toStdString();
    state["active"] = true;
    state["clean_shutdown"] = false;
    state["build_channel"] = session.build_channel.toStdString();
    state["version"] = session.version.toStdString();
    if (!previous.empty()) {
        state["previous_session_id"] = text_of(previous, "session_id");
        state["previous_clean_shutdown"] = truthy(previous, "clean_shutdown");
    }
    return state;
}

Json clean_shutdown_state(Json stored, const QString& session_id, const QString& started_utc,
                          const QString& shutdown_utc) {
    if (!stored.is_object()) {
        stored = Json::object();
    }
    const std::string id = session_id.toStdString();
    const auto found = stored.find("session_id");
    // A record of another session, or one without a string id, gets this session's id and start
    // time so the file names the run that ended.
    if (found == stored.end() || !found->is_string() || found->get<std::string>() != id) {
        stored["session_id"] = id;
        stored["started_utc"] = started_utc.toStdString();
    }
    stored["schema_version"] = 1;
    stored["active"] = false;
    stored["clean_shutdown"] = true;
    stored["shutdown_utc"] = shutdown_utc.toStdString();
    return stored;
}

Json read_session_state(const QString& path) {
    return read_json_object_or_empty(path);
}

void write_session_state(const QString& path, const Json& state) {
    const QByteArray bytes = diagnostic_json_bytes(state);
    try {
        // Whole or not at all: a torn file would read as "no previous session" and hide a crash.
        write_file_atomically(path, bytes);
    } catch (...) {
        // When the atomic replace fails, the bytes are written straight into the existing file
        // instead.
        write_file_in_place(path, bytes);
    }
}

} // namespace norvale::diagnostics
