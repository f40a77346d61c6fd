// Feeds arbitrary bytes to the diagnostics runtime's session state reader, which never fails. Whatever
// it finds, the state written at start-up and the one written at a clean shutdown must read back as
// written, and only the first may read as a session that ended abnormally.
#include "diagnostics/diagnostic_json.h"
#include "diagnostics/session_state.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

// Names the broken promise by its line before stopping, so a finding reads at a glance.
void require(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "requirement at %s:%d does not hold\n", __FILE__, line);
        std::abort();
    }
}

// The state as the next reader of the file sees it.
Json written_and_read(const Json& state) {
    const Json again =
        norvale::diagnostics::json_object_or_empty(norvale::diagnostics::diagnostic_json_bytes(state));
    require(again == state);
    return again;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace norvale::diagnostics;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const Json previous = json_object_or_empty(bytes);
    require(previous.is_object());
    (void)previous_session_was_abnormal(previous);

    const SessionIdentity session{u"0f6b8a52c3d94e1f9a7b2c4d6e8f0a1b"_s, u"2024-05-01T09:30:00+00:00"_s,
                                  u"local"_s, u"1.4.0"_s};
    const Json started = written_and_read(start_session_state(session, previous));
    require(previous_session_was_abnormal(started));

    // A clean shutdown over whatever the file holds, and over what this session's start wrote.
    const QString shutdown = u"2024-05-01T10:00:00+00:00"_s;
    const Json ended =
        written_and_read(clean_shutdown_state(previous, session.session_id, session.started_utc, shutdown));
    require(!previous_session_was_abnormal(ended));
    const Json ended_after_start =
        written_and_read(clean_shutdown_state(started, session.session_id, session.started_utc, shutdown));
    require(!previous_session_was_abnormal(ended_after_start));
    require(ended_after_start.at("session_id") == session.session_id.toStdString());

    // The next start sees that this session ended cleanly.
    const Json next = start_session_state(
        {u"9a1b2c3d4e5f60718293a4b5c6d7e8f9"_s, shutdown, u"local"_s, u"1.4.0"_s}, ended_after_start);
    require(next.at("previous_session_id") == session.session_id.toStdString());
    require(next.at("previous_clean_shutdown") == true);
    return 0;
}
