/*
 * Exercises the process-wide diagnostics runtime end to end by pointing it at a fresh temporary
 * folder through environment variables, driving its public logging, state, summary and
 * file-listing calls, and then reading back the files it wrote. init resets the runtime before it
 * builds the folder and the environment, and cleanup resets it again before it releases them, so
 * no session, hook or open file carries from one test into the next. Log lines are split on " | "
 * into time, level, logger, message and key=value items, and JSON files are parsed without
 * exceptions. Paths that end the process or install a handler for its lifetime run in a forked
 * child, and the parent inspects the files the child left behind.
 */
#include "diagnostics/diagnostic_error_code.h"
#include "diagnostics/diagnostics_runtime.h"
#include "diagnostics/diagnostics_testing.h"
#include "diagnostics/log.h"
#include "diagnostics/redaction.h"
#include "diagnostics/version.h"
#include "fixtures/scoped_env.h"
#include "support/error.h"
#include "support/platform.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <latch>
#include <memory>
#include <stdexcept>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace norvale;
using Json = nlohmann::ordered_json;

namespace {

// One parsed log line, with items holding the key=value fields in the order they were written so
// that tests can check ordering as well as content.
struct LogLine {
    QString time;
    QString level;
    QString logger;
    QString message;
    QStringList items;

    // Takes the text before the first '=' of each item; an item without '=' yields the whole item.
    QStringList keys() const {
        QStringList result;
        for (const QString& item : items) {
            result.append(item.section(u'=', 0, 0));
        }
        return result;
    }
    // Returns the text after "key=" of the first matching item, or nullopt when none matches.
    // Requiring the '=' keeps a key from matching a longer key that starts with it.
    std::optional<QString> value(const QString& key) const {
        for (const QString& item : items) {
            if (item.startsWith(key + u'=')) {
                return item.mid(key.size() + 1);
            }
        }
        return std::nullopt;
    }
};

// Missing parts become empty strings through QStringList::value, so a short line still parses. A
// field value containing " | " is split as well, which is why one test compares joined items.
LogLine parse_line(const QString& line) {
    const QStringList parts = line.split(u" | "_s);
    LogLine parsed;
    parsed.time = parts.value(0);
    parsed.level = parts.value(1);
    parsed.logger = parts.value(2);
    parsed.message = parts.value(3);
    parsed.items = parts.mid(4);
    return parsed;
}

QByteArray read_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folders first so tests can plant files at paths the runtime has not created
// yet, and fails the current test if the file cannot be opened or fully written.
void write_bytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// With exceptions disabled, bad or missing content yields a discarded value instead of throwing,
// so callers can check is_object.
Json read_json(const QString& path) {
    const QByteArray bytes = read_bytes(path);
    return Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
}

// Lists the keys in stored order, which ordered_json keeps as insertion order, so tests can pin
// the exact key layout of the written files.
QStringList json_keys(const Json& object) {
    QStringList keys;
    for (const auto& item : object.items()) {
        keys.append(QString::fromStdString(item.key()));
    }
    return keys;
}

// at() throws when the key is missing and get<std::string> throws when the value is not a string,
// so an unexpected shape ends the test with an error.
QString json_text(const Json& object, const char* key) {
    return QString::fromStdString(object.at(key).get<std::string>());
}

// Log lines carry UTC seconds ending in "Z", while the JSON files below use an explicit "+00:00"
// offset.
const QRegularExpression kLogTime(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"_s);
const QRegularExpression kIsoSeconds(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\+00:00$"_s);

// A child process that runs `body` and then ends with status 0; the parent waits for it.
template <typename Body> int run_in_child(Body body) {
    // fork returns 0 in the child and the child's pid in the parent.
    const pid_t pid = fork();
    if (pid == 0) {
        // The test runner's own crash reporter must not handle the child's end.
        for (const int signal_number : {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE}) {
            std::signal(signal_number, SIG_DFL);
        }
        // Keep the runtime library's own "terminate called" note out of the test output.
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            ::dup2(quiet, STDERR_FILENO);
        }
        body();
        // _exit skips atexit handlers and static destructors, so the child neither runs the test
        // framework's teardown nor flushes buffers it inherited from the parent.
        _exit(0);
    }
    int status = 0;
    // Returns the raw wait status, which callers decode with WIFSIGNALED and WTERMSIG.
    waitpid(pid, &status, 0);
    return status;
}

} // namespace

// Each test starts from a reset runtime whose diagnostics folder lies inside its own temporary
// directory.
class TestDiagnosticsRuntime : public QObject {
    Q_OBJECT

private:
    // The folder is not created here; whether it exists afterwards shows whether the runtime
    // created it.
    QString diagnostics_dir() const { return m_dir->filePath(u"diag"_s); }
    QString logs_path(const QString& name) const { return diagnostics_dir() + u"/logs/"_s + name; }
    QString state_path() const { return diagnostics_dir() + u"/session_state.json"_s; }

    // Defaults to the main log and rereads and parses the whole file on each call, so counts taken
    // before and after an action reflect everything written in between.
    QList<LogLine> lines(const QString& name = u"selvane.log"_s) const {
        QList<LogLine> result;
        const QString text = QString::fromUtf8(read_bytes(logs_path(name)));
        for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
            result.append(parse_line(line));
        }
        return result;
    }
    QList<LogLine> lines_with_event(const QString& event) const {
        QList<LogLine> result;
        for (const LogLine& line : lines()) {
            if (line.value(u"event"_s) == event) {
                result.append(line);
            }
        }
        return result;
    }
    Json recent_events() const { return read_json(logs_path(u"recent_events.json"_s)); }

    // The temporary directory owning every file a test writes, replaced in each init.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Restores the variables changed during a test when it is reset in cleanup.
    std::unique_ptr<test::ScopedEnv> m_env;

private slots:
    void init();
    void cleanup();

    void writes_line_with_sorted_redacted_fields();
    void startup_records_fresh_session();
    void detects_abnormal_previous_session_data();
    void detects_abnormal_previous_session();
    void clean_shutdown_keeps_key_positions();
    void recent_events_keep_the_latest();
    void recent_event_carries_selected_fields();
    void rotates_both_logs_by_size();
    void rotates_fault_log_at_startup_data();
    void rotates_fault_log_at_startup();
    void logging_before_initialisation_writes_nothing();
    void unwritable_files_never_stop_the_application_data();
    void unwritable_files_never_stop_the_application();
    void concurrent_log_calls_are_serialised();
    void context_provider_adds_fields_once();
    void log_exception_appends_description();
    void thread_hook_writes_crash_entry();
    void terminate_hook_records_escaped_exception();
    void fault_handler_setup_data();
    void fault_handler_setup();
    void workflow_and_operation_updates();
    void support_summary_lists_redacted_lines();
    void context_snapshot_and_candidates();
    void storage_migration_is_logged_data();
    void storage_migration_is_logged();
};

// The reset comes first so that the runtime from the previous test is forgotten before the
// environment points at a new folder. The build channel is set to release and the fault-handler
// request is cleared, so by default no fault handler is installed.
void TestDiagnosticsRuntime::init() {
    reset_diagnostics_for_tests();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_env = std::make_unique<test::ScopedEnv>();
    m_env->set("TOLVERN_DIAGNOSTICS_DIR", diagnostics_dir().toUtf8())
        .set("TOLVERN_BUILD_CHANNEL", "release")
        .unset("TOLVERN_ENABLE_FAULTHANDLER");
}

// Resetting the runtime before the environment and directory are dropped lets it let go of its
// files before the folder is deleted.
void TestDiagnosticsRuntime::cleanup() {
    reset_diagnostics_for_tests();
    m_env.reset();
    m_dir.reset();
}

// Fields are sorted by plain code-unit order, so "Zulu" comes before lowercase keys. True and
// False are written capitalised, the background flag as "yes", an empty string as a bare "empty=",
// and a nullopt field is left out. The runtime adds the schema version, operation, background flag
// and session id.
void TestDiagnosticsRuntime::writes_line_with_sorted_redacted_fields() {
    initialize_diagnostics();
    update_current_operation(u"Check Package"_s);
    update_background_running(true);
    log_warning(u"Copied C:\\Users\\jane\\x.txt"_s, u"copy_done"_s,
                {{u"count"_s, 3},
                 {u"Zulu"_s, -7},
                 {u"ok"_s, true},
                 {u"failed"_s, false},
                 {u"empty"_s, QString()},
                 {u"gone"_s, std::nullopt},
                 {u"workflow"_s, u"Custom"_s},
                 {u"profile_name"_s, u"Acme Corp"_s}});

    const QByteArray bytes = read_bytes(logs_path(u"selvane.log"_s));
    // Each record ends with a single LF and has no CR, on every platform.
    QVERIFY(bytes.endsWith('\n'));
    QVERIFY(!bytes.contains('\r'));
    const LogLine line = lines().constLast();
    QVERIFY2(kLogTime.match(line.time).hasMatch(), qPrintable(line.time));
    QCOMPARE(line.level, u"WARNING"_s);
    QCOMPARE(line.logger, u"selvane"_s);
    // The three-component Windows path in the message becomes a marker holding only its depth.
    QCOMPARE(line.message, u"Copied <REDACTED-PATH depth=3>"_s);
    // The label value runs up to the next bar, taking its blank with it.
    const QStringList expected = {
        u"Zulu=-7"_s,
        u"background_running=yes"_s,
        u"count=3"_s,
        u"diagnostic_schema_version=1"_s,
        u"empty="_s,
        u"event=copy_done"_s,
        u"failed=False"_s,
        u"ok=True"_s,
        u"operation=Check Package"_s,
        u"profile_name=<REDACTED-LABEL>| session_id="_s + runtime_session_id(),
        u"workflow=Custom"_s,
    };
    // Compared as joined text because the redacted label value swallowed the following separator,
    // so the parsed items differ from the written fields.
    QCOMPARE(line.items.join(u" | "_s), expected.join(u" | "_s));
    // Both files receive every record.
    QCOMPARE(lines(u"selvane-crash.log"_s).constLast().items, line.items);
}

void TestDiagnosticsRuntime::startup_records_fresh_session() {
    initialize_diagnostics();
    const QString session = runtime_session_id();
    // The session id is 32 lowercase hex characters.
    QVERIFY2(QRegularExpression(u"^[0-9a-f]{32}$"_s).match(session).hasMatch(), qPrintable(session));
    QVERIFY(kIsoSeconds.match(runtime_start_timestamp_utc()).hasMatch());
    QVERIFY(!previous_session_abnormal_exit());

    // The state file is pinned byte for byte: two-space indent, fixed key order, no trailing
    // newline, and "active" true with "clean_shutdown" false until the session is marked as having
    // ended cleanly.
    QByteArray expected = "{\n"
                          "  \"schema_version\": 1,\n"
                          "  \"session_id\": \"" +
                          session.toUtf8() +
                          "\",\n"
                          "  \"started_utc\": \"" +
                          runtime_start_timestamp_utc().toUtf8() +
                          "\",\n"
                          "  \"active\": true,\n"
                          "  \"clean_shutdown\": false,\n"
                          "  \"build_channel\": \"release\",\n"
                          "  \"version\": \"" +
                          application_version().toUtf8() +
                          "\"\n"
                          "}";
    QCOMPARE(read_bytes(state_path()), expected);

    const QList<LogLine> start = lines_with_event(u"app_start"_s);
    QCOMPARE(start.size(), 1);
    QCOMPARE(start[0].level, u"INFO"_s);
    QCOMPARE(start[0].message, u"Application startup"_s);
    // Startup fields come out in sorted order, including the platform description and the workflow
    // and operation defaults.
    QCOMPARE(start[0].keys(),
             (QStringList{u"background_running"_s, u"build_channel"_s, u"diagnostic_schema_version"_s,
                          u"event"_s, u"operation"_s, u"previous_session_abnormal_exit"_s, u"session_id"_s,
                          u"version"_s, u"windows_version"_s, u"workflow"_s}));
    QCOMPARE(start[0].value(u"previous_session_abnormal_exit"_s), u"False"_s);
    QCOMPARE(start[0].value(u"version"_s), application_version());
    QCOMPARE(start[0].value(u"windows_version"_s), redact_text(platform::platform_description()));
    QCOMPARE(start[0].value(u"workflow"_s), u"Home"_s);
    QCOMPARE(start[0].value(u"operation"_s), u"None"_s);
    // The environment names the folder: no storage migration is reported.
    for (const LogLine& line : lines()) {
        QVERIFY(!line.value(u"event"_s).value_or(QString()).startsWith(u"storage_root"_s));
    }
    // The recent-events file is stamped with the same session id as the state file.
    QCOMPARE(json_text(recent_events(), "session_id"), session);

    // Once initialised, a second call changes nothing.
    const qsizetype count = lines().size();
    initialize_diagnostics();
    QCOMPARE(runtime_session_id(), session);
    QCOMPARE(lines().size(), count);
}

// Each row plants a state file, or none when "stored" is empty, and states what the next startup
// should conclude. Only an object with "active" true and no true "clean_shutdown" counts as
// abnormal, and the previous_* keys appear only in the rows where has_previous is set.
void TestDiagnosticsRuntime::detects_abnormal_previous_session_data() {
    QTest::addColumn<QByteArray>("stored"); // empty: no file
    QTest::addColumn<bool>("abnormal");
    QTest::addColumn<bool>("has_previous");
    QTest::addColumn<QString>("previous_id");
    QTest::addColumn<bool>("previous_clean");

    QTest::newRow("fresh installation") << QByteArray() << false << false << QString() << false;
    QTest::newRow("array") << QByteArray("[1, 2]") << false << false << QString() << false;
    QTest::newRow("invalid JSON") << QByteArray("{\"active\": tru") << false << false << QString() << false;
    QTest::newRow("empty object") << QByteArray("{}") << false << false << QString() << false;
    QTest::newRow("crashed") << QByteArray(R"({"session_id": "aa", "active": true, "clean_shutdown": false})")
                             << true << true << u"aa"_s << false;
    QTest::newRow("active, clean flag missing")
        << QByteArray(R"({"active": true})") << true << true << QString() << false;
    QTest::newRow("ended cleanly") << QByteArray(
                                          R"({"session_id": "bb", "active": false, "clean_shutdown": true})")
                                   << false << true << u"bb"_s << true;
    // Reading the id back would recurse once per level: the file is no state file.
    constexpr int levels = 200000;
    // With 200000 nested arrays the stored file is rejected as a whole, so it is treated like a
    // missing file: not abnormal and no previous keys.
    QTest::newRow("id nested too deeply")
        << QByteArray(R"({"active": true, "session_id": )") + QByteArray(levels, '[') +
               QByteArray(levels, ']') + QByteArray("}")
        << false << false << QString() << false;
}

void TestDiagnosticsRuntime::detects_abnormal_previous_session() {
    QFETCH(QByteArray, stored);
    QFETCH(bool, abnormal);
    QFETCH(bool, has_previous);
    QFETCH(QString, previous_id);
    QFETCH(bool, previous_clean);
    // An empty "stored" means no file is planted, which simulates a first installation.
    if (!stored.isEmpty()) {
        write_bytes(state_path(), stored);
    }

    initialize_diagnostics();

    QCOMPARE(previous_session_abnormal_exit(), abnormal);
    const QList<LogLine> start = lines_with_event(u"app_start"_s);
    QCOMPARE(start.size(), 1);
    QCOMPARE(start[0].value(u"previous_session_abnormal_exit"_s), abnormal ? u"True"_s : u"False"_s);
    const QList<LogLine> warnings = lines_with_event(u"previous_session_abnormal_exit_detected"_s);
    QCOMPARE(warnings.size(), abnormal ? 1 : 0);
    if (abnormal) {
        QCOMPARE(warnings[0].level, u"WARNING"_s);
        QCOMPARE(warnings[0].message, u"Previous session appears to have ended abnormally"_s);
        QCOMPARE(warnings[0].value(u"error_code"_s), DiagnosticErrorCode::APP_ABNORMAL_EXIT);
    }

    const Json state = read_json(state_path());
    // previous_session_id and previous_clean_shutdown follow the usual keys only when a previous
    // session was read back.
    QStringList keys = {u"schema_version"_s, u"session_id"_s,    u"started_utc"_s, u"active"_s,
                        u"clean_shutdown"_s, u"build_channel"_s, u"version"_s};
    if (has_previous) {
        keys << u"previous_session_id"_s << u"previous_clean_shutdown"_s;
    }
    QCOMPARE(json_keys(state), keys);
    QCOMPARE(json_text(state, "session_id"), runtime_session_id());
    if (has_previous) {
        QCOMPARE(json_text(state, "previous_session_id"), previous_id);
        QCOMPARE(state.at("previous_clean_shutdown").get<bool>(), previous_clean);
    }
}

void TestDiagnosticsRuntime::clean_shutdown_keeps_key_positions() {
    // Called before any initialisation, mark_clean_shutdown creates neither the state file nor its
    // folder.
    mark_clean_shutdown(); // never initialised: nothing to mark
    QVERIFY(!QFile::exists(state_path()));

    initialize_diagnostics();
    const QString first_session = runtime_session_id();
    mark_clean_shutdown();
    Json state = read_json(state_path());
    QCOMPARE(json_keys(state),
             (QStringList{u"schema_version"_s, u"session_id"_s, u"started_utc"_s, u"active"_s,
                          u"clean_shutdown"_s, u"build_channel"_s, u"version"_s, u"shutdown_utc"_s}));
    QCOMPARE(state.at("active").get<bool>(), false);
    QCOMPARE(state.at("clean_shutdown").get<bool>(), true);
    QVERIFY(kIsoSeconds.match(json_text(state, "shutdown_utc")).hasMatch());

    // A state written by another run: existing keys stay where they are, new ones follow.
    write_bytes(state_path(), R"({"custom": [1], "session_id": "other", "active": true})");
    mark_clean_shutdown();
    state = read_json(state_path());
    QCOMPARE(json_keys(state), (QStringList{u"custom"_s, u"session_id"_s, u"active"_s, u"started_utc"_s,
                                            u"schema_version"_s, u"clean_shutdown"_s, u"shutdown_utc"_s}));
    QCOMPARE(json_text(state, "session_id"), first_session);
    QCOMPARE(json_text(state, "started_utc"), runtime_start_timestamp_utc());
    QVERIFY(state.at("custom") == Json::array({1}));

    // The next run sees a clean end.
    reset_diagnostics_for_tests();
    initialize_diagnostics();
    QVERIFY(!previous_session_abnormal_exit());
    state = read_json(state_path());
    QCOMPARE(json_text(state, "previous_session_id"), first_session);
    QCOMPARE(state.at("previous_clean_shutdown").get<bool>(), true);
}

void TestDiagnosticsRuntime::recent_events_keep_the_latest() {
    initialize_diagnostics();
    // Startup already records some events, so the loop continues numbering after them and the
    // total reaches six past the limit.
    const int startup_events = static_cast<int>(recent_events().at("events").size());
    QVERIFY(startup_events > 0);
    const int total = recent_event_limit() + 6;
    for (int seq = startup_events + 1; seq <= total; ++seq) {
        log_info(u"Tick"_s, u"tick"_s, {{u"n"_s, seq}});
    }

    const Json document = recent_events();
    QCOMPARE(json_keys(document),
             (QStringList{u"schema_version"_s, u"session_id"_s, u"max_events"_s, u"events"_s}));
    QCOMPARE(document.at("schema_version").get<int>(), 1);
    // The file pins the limit at 160. With total = 166, the kept events are sequence numbers 7 to
    // 166, so index 0 expects 166 - 159 + 0 = 7.
    QCOMPARE(document.at("max_events").get<int>(), 160);
    const Json& events = document.at("events");
    QCOMPARE(int(events.size()), 160);
    for (int index = 0; index < 160; ++index) {
        // Sequence numbers are stored as strings, count every recent event of the session starting
        // with the startup ones, and stay contiguous after older entries are dropped.
        QCOMPARE(json_text(events.at(index), "seq"), QString::number(total - 159 + index));
    }
    QCOMPARE(json_text(events.back(), "event"), u"tick"_s);
}

void TestDiagnosticsRuntime::recent_event_carries_selected_fields() {
    initialize_diagnostics();
    update_current_workflow(u"Übersicht"_s);
    log_warning(u"Export failed"_s, u"export_failed"_s,
                {{u"error_code"_s, DiagnosticErrorCode::IO_PATH_ERROR},
                 {u"other"_s, u"x"_s},
                 {u"state"_s, u"C:\\Users\\jane\\a"_s},
                 {u"result"_s, u"FAIL"_s}});
    // A record without an event name still produces a recent event.
    log_info(u"No event name"_s, QString());

    const Json events = recent_events().at("events");
    const Json& failed = events.at(events.size() - 2);
    // Recent events use a fixed key order whatever the call order. "result", "state" and
    // "error_code" are carried over from the fields, "other" is not, and workflow and operation
    // come from the runtime's current values.
    QCOMPARE(json_keys(failed),
             (QStringList{u"seq"_s, u"timestamp_utc"_s, u"session_id"_s, u"level"_s, u"event"_s,
                          u"workflow"_s, u"operation"_s, u"result"_s, u"state"_s, u"error_code"_s}));
    QVERIFY(kIsoSeconds.match(json_text(failed, "timestamp_utc")).hasMatch());
    QCOMPARE(json_text(failed, "session_id"), runtime_session_id());
    QCOMPARE(json_text(failed, "level"), u"WARNING"_s);
    QCOMPARE(json_text(failed, "event"), u"export_failed"_s);
    QCOMPARE(json_text(failed, "workflow"), u"Übersicht"_s);
    QCOMPARE(json_text(failed, "operation"), u"None"_s);
    // Carried values are redacted the same way as in the log line.
    QCOMPARE(json_text(failed, "state"), u"<REDACTED-PATH depth=3>"_s);
    QCOMPARE(json_text(failed, "error_code"), u"IO_PATH_ERROR"_s);

    const Json& unnamed = events.back();
    QCOMPARE(json_keys(unnamed), (QStringList{u"seq"_s, u"timestamp_utc"_s, u"session_id"_s, u"level"_s,
                                              u"event"_s, u"workflow"_s, u"operation"_s}));
    // A missing event name is stored as "log", and the record takes the next sequence number.
    QCOMPARE(json_text(unnamed, "event"), u"log"_s);
    QCOMPARE(json_text(unnamed, "seq").toInt(), json_text(failed, "seq").toInt() + 1);

    // The file itself is pure ASCII: non-ASCII text is escaped.
    const QByteArray bytes = read_bytes(logs_path(u"recent_events.json"_s));
    QVERIFY(bytes.contains("\"workflow\": \"\\u00dcbersicht\""));
    // Written like the JSON serialiser's output: ASCII only and no trailing newline.
    QVERIFY(!bytes.endsWith('\n'));
}

void TestDiagnosticsRuntime::rotates_both_logs_by_size() {
    initialize_diagnostics();
    // About 1.2 MiB per record: the 4 MiB log holds three of them, the 2 MiB crash log one.
    const QString filler(1258291, u'x');
    for (int index = 0; index < 7; ++index) {
        log_info(u"rec"_s + QString::number(index) + u' ' + filler, u"bulk"_s);
    }

    const auto markers = [this](const QString& name) {
        QStringList result;
        for (const LogLine& line : lines(name)) {
            result.append(line.message.startsWith(u"rec"_s) ? line.message.left(4)
                                                            : line.value(u"event"_s).value_or(QString()));
        }
        return result.join(u',');
    };
    QCOMPARE(markers(u"selvane.log"_s), u"rec6"_s);
    QCOMPARE(markers(u"selvane.log.1"_s), u"rec3,rec4,rec5"_s);
    // Traced for the main log: app_start and rec0 to rec2 total about 3.6 MiB, and rec3 would
    // reach 4 MiB, so the file rotates. rec3 to rec5 fill the next file, rec6 rotates again, and
    // the oldest group moves to ".2".
    QCOMPARE(markers(u"selvane.log.2"_s), u"app_start,rec0,rec1,rec2"_s);
    QVERIFY(!QFile::exists(logs_path(u"selvane.log.3"_s)));

    QCOMPARE(markers(u"selvane-crash.log"_s), u"rec6"_s);
    QCOMPARE(markers(u"selvane-crash.log.1"_s), u"rec5"_s);
    // Each record would push the 2 MiB crash log past its limit, so every one rotates: rec6 is
    // current, rec5 is ".1", rec2 is ".4", and rec1 and rec0 were dropped.
    QCOMPARE(markers(u"selvane-crash.log.4"_s), u"rec2"_s);
    QVERIFY(!QFile::exists(logs_path(u"selvane-crash.log.5"_s)));
    for (const QString& name : {u"selvane.log.1"_s, u"selvane.log.2"_s}) {
        // Rotation happens before the limit would be reached, so no backup reaches 4 MiB.
        QVERIFY(QFileInfo(logs_path(name)).size() < 4194304);
    }
}

// The fault log is rotated only at startup and only when it is larger than 2 MiB: one byte over
// rotates it, exactly 2 MiB leaves it alone. Backups shift up one slot, ".4" is dropped, and
// absent slots stay absent rather than closing up.
void TestDiagnosticsRuntime::rotates_fault_log_at_startup_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QStringList>("before"); // content of ".1" to ".4"; empty: absent
    QTest::addColumn<QStringList>("after");  // "BIG": the former current file

    QTest::newRow("larger than 2 MiB")
        << qint64(2097153) << QStringList{u"one"_s, u"two"_s, u"three"_s, u"four"_s}
        << QStringList{u"BIG"_s, u"one"_s, u"two"_s, u"three"_s};
    QTest::newRow("exactly 2 MiB") << qint64(2097152) << QStringList{u"one"_s, {}, {}, {}}
                                   << QStringList{u"one"_s, {}, {}, {}};
    QTest::newRow("gaps in the backups")
        << qint64(2097153) << QStringList{{}, u"two"_s, {}, {}} << QStringList{u"BIG"_s, {}, u"two"_s, {}};
}

void TestDiagnosticsRuntime::rotates_fault_log_at_startup() {
    QFETCH(qint64, size);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    const QString fault = logs_path(u"selvane-fault.log"_s);
    write_bytes(fault, QByteArray(size, 'f'));
    for (int index = 0; index < 4; ++index) {
        if (!before[index].isEmpty()) {
            write_bytes(fault + u'.' + QString::number(index + 1), before[index].toUtf8());
        }
    }

    initialize_diagnostics();

    // "BIG" in the first slot means the old current file moved to ".1". With the fault handler off
    // on a release build, nothing recreates the current file.
    const bool rotated = after[0] == u"BIG"_s;
    QCOMPARE(QFile::exists(fault), !rotated);
    for (int index = 0; index < 4; ++index) {
        const QString backup = fault + u'.' + QString::number(index + 1);
        if (after[index].isEmpty()) {
            QVERIFY2(!QFile::exists(backup), qPrintable(backup));
        } else if (after[index] == u"BIG"_s) {
            QCOMPARE(QFileInfo(backup).size(), size);
        } else {
            QCOMPARE(read_bytes(backup), after[index].toUtf8());
        }
    }
}

// Before initialisation every call is accepted without writing anything or creating the folder,
// and the session id stays empty. The workflow is still kept in memory, so it is in place once
// logging starts.
void TestDiagnosticsRuntime::logging_before_initialisation_writes_nothing() {
    log_info(u"early"_s, u"early"_s);
    log_warning(u"early"_s, u"early"_s);
    try {
        throw std::runtime_error("early");
    } catch (...) {
        log_exception(u"early"_s, u"early"_s);
    }
    record_unhandled_exception(u"thread"_s, std::make_exception_ptr(std::runtime_error("early")));
    update_current_workflow(u"Check"_s);
    mark_clean_shutdown();
    QCOMPARE(current_workflow(), u"Check"_s);
    QVERIFY(runtime_session_id().isEmpty());
    QVERIFY(!QFileInfo::exists(diagnostics_dir()));
}

// An obstacle ending in "/" is made a folder, otherwise a regular file. "initialised" says whether
// logging still works: a blocked diagnostics folder, logs folder or main log stops initialisation,
// while a blocked state file or recent-events file leaves logging running.
void TestDiagnosticsRuntime::unwritable_files_never_stop_the_application_data() {
    QTest::addColumn<QString>("obstacle"); // made a regular file (ending in "/") or a folder
    QTest::addColumn<QString>("diagnostics_subpath");
    QTest::addColumn<bool>("initialised");

    QTest::newRow("logs folder is a file") << u"diag/logs"_s << u"diag"_s << false;
    QTest::newRow("diagnostics folder below a file") << u"blocker"_s << u"blocker/diag"_s << false;
    QTest::newRow("log file is a folder") << u"diag/logs/selvane.log/"_s << u"diag"_s << false;
    QTest::newRow("state file is a folder") << u"diag/session_state.json/"_s << u"diag"_s << true;
    QTest::newRow("recent events file is a folder")
        << u"diag/logs/recent_events.json/"_s << u"diag"_s << true;
}

void TestDiagnosticsRuntime::unwritable_files_never_stop_the_application() {
    QFETCH(QString, obstacle);
    QFETCH(QString, diagnostics_subpath);
    QFETCH(bool, initialised);
    const QString blocker = m_dir->filePath(obstacle);
    if (obstacle.endsWith(u'/')) {
        QVERIFY(QDir().mkpath(blocker));
    } else {
        write_bytes(blocker, "not a folder");
    }
    const QString base = m_dir->filePath(diagnostics_subpath);
    // Overrides the diagnostics folder with one that may sit below the obstacle.
    m_env->set("TOLVERN_DIAGNOSTICS_DIR", base.toUtf8());
    const QString log = base + u"/logs/selvane.log"_s;

    initialize_diagnostics();
    log_info(u"after start"_s, u"after_start"_s);
    try {
        throw std::runtime_error("failure");
    } catch (...) {
        log_exception(u"failed"_s, u"failed"_s);
    }
    update_current_workflow(u"Verify"_s);
    mark_clean_shutdown();
    // The support summary keeps its fifteen lines even when initialisation failed.
    QCOMPARE(support_summary().split(u'\n').size(), 15);

    const QString written = QString::fromUtf8(read_bytes(log));
    QCOMPARE(written.contains(u"event=after_start"_s), initialised);
    if (!initialised) {
        QVERIFY(!written.contains(u"event=app_start"_s));
        QVERIFY(!previous_session_abnormal_exit());
        if (!obstacle.endsWith(u'/')) {
            // When a regular file blocks the folder, no logs folder is reported, no candidate
            // files are listed, and opening the logs folder returns a value rather than an empty
            // optional.
            QVERIFY(!get_logs_dir());
            QVERIFY(diagnostics_file_candidates().isEmpty());
            QVERIFY(open_logs_folder().has_value());
        }
        // Once the obstacle is gone, initialisation can still succeed.
        QVERIFY(QFileInfo(blocker).isDir() ? QDir(blocker).removeRecursively() : QFile::remove(blocker));
        // A failed initialisation is not remembered as done, so a later call retries and succeeds
        // once the obstacle is removed.
        initialize_diagnostics();
        QVERIFY(QString::fromUtf8(read_bytes(log)).contains(u"event=app_start"_s));
    }
}

void TestDiagnosticsRuntime::concurrent_log_calls_are_serialised() {
    initialize_diagnostics();
    constexpr int kThreads = 4;
    constexpr int kCalls = 60;
    // The latch releases all threads at once, so their log calls overlap as much as possible.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&start, thread] {
            start.arrive_and_wait();
            for (int call = 0; call < kCalls; ++call) {
                log_info(u"Parallel"_s, u"parallel"_s, {{u"thread"_s, thread}, {u"call"_s, call}});
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    const QList<LogLine> written = lines_with_event(u"parallel"_s);
    QCOMPARE(written.size(), kThreads * kCalls);
    // Every line's timestamp still matches, which shows that no two records were interleaved
    // within a line.
    for (const LogLine& line : lines()) {
        QVERIFY(kLogTime.match(line.time).hasMatch());
    }
    const Json document = recent_events();
    QVERIFY(document.is_object());
    const Json& events = document.at("events");
    // The sequence numbers in the recent events are strictly contiguous, so concurrent calls never
    // received the same or a skipped number.
    QCOMPARE(int(events.size()), recent_event_limit());
    for (std::size_t index = 1; index < events.size(); ++index) {
        QCOMPARE(json_text(events.at(index), "seq").toInt(),
                 json_text(events.at(index - 1), "seq").toInt() + 1);
    }
}

void TestDiagnosticsRuntime::context_provider_adds_fields_once() {
    initialize_diagnostics();
    int calls = 0;
    // The provider logs from inside itself. The inner record must be written without calling the
    // provider again, so it gets none of the provider's fields and the provider runs once.
    register_runtime_context_provider([&calls]() -> std::vector<std::pair<QString, std::optional<QString>>> {
        ++calls;
        log_info(u"From provider"_s, u"provider_inner"_s); // must not ask the provider again
        return {{u"screen"_s, u"1920x1080"_s}, {u"dropped"_s, std::nullopt}, {u"where"_s, u"D:\\a\\b"_s}};
    });
    log_info(u"Outer"_s, u"provider_outer"_s);
    QCOMPARE(calls, 1);
    const QList<LogLine> all = lines();
    const LogLine inner = all[all.size() - 2];
    const LogLine outer = all.constLast();
    QCOMPARE(inner.value(u"event"_s), u"provider_inner"_s);
    QVERIFY(!inner.value(u"screen"_s));
    QCOMPARE(outer.value(u"event"_s), u"provider_outer"_s);
    QCOMPARE(outer.value(u"screen"_s), u"1920x1080"_s);
    // Nullopt values are dropped, and provider values are redacted like other fields: the
    // two-component path becomes a depth-2 marker.
    QCOMPARE(outer.value(u"where"_s), u"<REDACTED-PATH depth=2>"_s);
    QVERIFY(!outer.value(u"dropped"_s));

    // A failing provider costs only its fields; a later registration replaces the earlier one.
    register_runtime_context_provider([]() -> std::vector<std::pair<QString, std::optional<QString>>> {
        throw std::runtime_error("provider failed");
    });
    log_info(u"Still logged"_s, u"after_failure"_s);
    const LogLine after = lines().constLast();
    QCOMPARE(after.value(u"event"_s), u"after_failure"_s);
    QVERIFY(!after.value(u"screen"_s));
    // The count stays 1 because the new registration replaced the first provider, and the throwing
    // one only costs its own fields.
    QCOMPARE(calls, 1);
}

void TestDiagnosticsRuntime::log_exception_appends_description() {
    initialize_diagnostics();
    try {
        throw FileSystemError(u"Cannot read C:\\Users\\jane\\f.txt"_s, 13);
    } catch (...) {
        log_exception(u"Export failed"_s, u"export_failed"_s,
                      {{u"error_code"_s, DiagnosticErrorCode::IO_PATH_ERROR}});
    }
    LogLine line = lines().constLast();
    QCOMPARE(line.level, u"ERROR"_s);
    // The traceback item is appended after the sorted fields, so it comes last even though
    // "workflow" sorts after it. It holds the exception type and redacted message.
    QCOMPARE(line.items.constLast(), u"traceback=FileSystemError: Cannot read <REDACTED-PATH depth=3>"_s);
    QCOMPARE(line.value(u"error_code"_s), u"IO_PATH_ERROR"_s);

    try {
        throw 42;
    } catch (...) {
        log_exception(u"Odd failure"_s, u"odd_failure"_s);
    }
    // An exception that is not a std::exception is described by its type name alone.
    QCOMPARE(lines().constLast().items.constLast(), u"traceback=int"_s);

    log_exception(u"No error at hand"_s, u"no_error"_s);
    line = lines().constLast();
    QCOMPARE(line.level, u"ERROR"_s);
    // With no exception in flight, no traceback item is added and the record still logs at ERROR
    // level.
    QCOMPARE(line.items.constLast(), u"workflow=Home"_s);
}

void TestDiagnosticsRuntime::thread_hook_writes_crash_entry() {
    initialize_diagnostics();
    update_current_workflow(u"Verify"_s);
    const int events_before = static_cast<int>(recent_events().at("events").size());
    // Stands in for a worker thread's escaped exception: two records go to both logs, an entry
    // with context fields and then a description with no items.
    record_unhandled_exception(u"thread"_s,
                               std::make_exception_ptr(std::runtime_error("worker failed in /home/jane/x")));

    for (const QString& name : {u"selvane.log"_s, u"selvane-crash.log"_s}) {
        const QList<LogLine> all = lines(name);
        const LogLine entry = all[all.size() - 2];
        QCOMPARE(entry.level, u"ERROR"_s);
        QCOMPARE(entry.message,
                 u"Unhandled exception: std::runtime_error: worker failed in <REDACTED-PATH depth=3>"_s);
        QCOMPARE(entry.value(u"event"_s), u"unhandled_exception"_s);
        QCOMPARE(entry.value(u"source"_s), u"thread"_s);
        QCOMPARE(entry.value(u"error_code"_s), DiagnosticErrorCode::APP_RUNTIME_EXCEPTION);
        QCOMPARE(entry.value(u"version"_s), application_version());
        QCOMPARE(entry.value(u"build_channel"_s), u"release"_s);
        QCOMPARE(entry.value(u"workflow"_s), u"Verify"_s);
        QVERIFY(entry.value(u"windows_version"_s));
        const LogLine description = all.constLast();
        QCOMPARE(description.level, u"ERROR"_s);
        QCOMPARE(description.message, u"std::runtime_error: worker failed in <REDACTED-PATH depth=3>"_s);
        QVERIFY(description.items.isEmpty());
    }
    // One recent event for the entry, none for the description record.
    const Json events = recent_events().at("events");
    // Only the entry is added to the recent events.
    QCOMPARE(int(events.size()), events_before + 1);
    QCOMPARE(json_text(events.back(), "event"), u"unhandled_exception"_s);
}

void TestDiagnosticsRuntime::terminate_hook_records_escaped_exception() {
    initialize_diagnostics();
    const int status = run_in_child([] {
        // Nothing catches this: the runtime ends the process through std::terminate.
        std::thread([] { throw std::logic_error("escaped with token=abc"); }).join();
    });
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), SIGABRT);

    for (const QString& name : {u"selvane.log"_s, u"selvane-crash.log"_s}) {
        const QList<LogLine> all = lines(name);
        QVERIFY(all.size() >= 2);
        const LogLine entry = all[all.size() - 2];
        // The "token=" value is redacted in both records, and the source is "process" rather than
        // "thread".
        QCOMPARE(entry.message, u"Unhandled exception: std::logic_error: escaped with token=<REDACTED>"_s);
        QCOMPARE(entry.value(u"source"_s), u"process"_s);
        QCOMPARE(entry.value(u"error_code"_s), u"APP_RUNTIME_EXCEPTION"_s);
        QCOMPARE(all.constLast().message, u"std::logic_error: escaped with token=<REDACTED>"_s);
    }
}

// Rows pin the enabling rules: a request such as " Yes " or "1" enables "explicit" mode on any
// channel, a qa or local build with no recognised request uses "qa_default", and release with no
// request or any channel with "off" stays disabled.
void TestDiagnosticsRuntime::fault_handler_setup_data() {
    QTest::addColumn<QByteArray>("requested"); // empty: unset
    QTest::addColumn<QByteArray>("channel");
    QTest::addColumn<QString>("mode"); // empty: not enabled

    QTest::newRow("requested") << QByteArray(" Yes ") << QByteArray("release") << u"explicit"_s;
    QTest::newRow("requested on a QA build") << QByteArray("1") << QByteArray("qa") << u"explicit"_s;
    QTest::newRow("QA build") << QByteArray() << QByteArray("qa") << u"qa_default"_s;
    QTest::newRow("local build, unknown request")
        << QByteArray("maybe") << QByteArray("local") << u"qa_default"_s;
    QTest::newRow("release build") << QByteArray() << QByteArray("release") << QString();
    QTest::newRow("declined") << QByteArray("off") << QByteArray("dev") << QString();
}

// In a child process: the handler stays installed for the life of a process.
void TestDiagnosticsRuntime::fault_handler_setup() {
    QFETCH(QByteArray, requested);
    QFETCH(QByteArray, channel);
    QFETCH(QString, mode);
    if (requested.isEmpty()) {
        m_env->unset("TOLVERN_ENABLE_FAULTHANDLER");
    } else {
        m_env->set("TOLVERN_ENABLE_FAULTHANDLER", requested);
    }
    m_env->set("TOLVERN_BUILD_CHANNEL", channel);

    const int status = run_in_child([] {
        initialize_diagnostics();
        std::abort();
    });
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), SIGABRT);

    const QList<LogLine> enabled = lines_with_event(u"faulthandler_enabled"_s);
    // No row logs a failed enable.
    QVERIFY(lines_with_event(u"faulthandler_enable_failed"_s).isEmpty());
    const QByteArray fault = read_bytes(logs_path(u"selvane-fault.log"_s));
    if (mode.isEmpty()) {
        QVERIFY(enabled.isEmpty());
        // When the handler is off, the fault log is never created.
        QVERIFY(!QFile::exists(logs_path(u"selvane-fault.log"_s)));
        return;
    }
    QCOMPARE(enabled.size(), 1);
    QCOMPARE(enabled[0].level, u"INFO"_s);
    QCOMPARE(enabled[0].value(u"mode"_s), mode);
    QCOMPARE(enabled[0].value(u"destination"_s), u"selvane-fault.log"_s);
    QCOMPARE(enabled[0].value(u"error_code"_s), u"APP_NATIVE_CRASH"_s);
    // The file starts with a newline and a header stamped in UTC with microseconds.
    const QRegularExpression header(
        u"^\\n=== faulthandler enabled \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{6}\\+00:00 ===\\n"_s);
    const QRegularExpressionMatch match = header.match(QString::fromUtf8(fault));
    QVERIFY2(match.hasMatch(), fault.left(200).constData());
    // The abort was reported into the same file after the header.
    QVERIFY(fault.size() > match.capturedLength());
}

void TestDiagnosticsRuntime::workflow_and_operation_updates() {
    initialize_diagnostics();
    update_current_workflow(u"Verify"_s);
    QCOMPARE(current_workflow(), u"Verify"_s);
    LogLine line = lines().constLast();
    QCOMPARE(line.message, u"Workflow entered"_s);
    QCOMPARE(line.value(u"event"_s), u"workflow_entered"_s);
    QCOMPARE(line.value(u"workflow"_s), u"Verify"_s);

    // An empty workflow is stored and logged as "Unknown".
    update_current_workflow(QString());
    QCOMPARE(current_workflow(), u"Unknown"_s);
    QCOMPARE(lines().constLast().value(u"workflow"_s), u"Unknown"_s);

    const qsizetype count = lines().size();
    update_current_operation(u"Compare Two Folders"_s);
    update_background_running(true);
    // Operation and background changes only update state and show up in the next record.
    QCOMPARE(lines().size(), count); // neither one logs
    log_info(u"Busy"_s, u"busy"_s);
    line = lines().constLast();
    QCOMPARE(line.value(u"operation"_s), u"Compare Two Folders"_s);
    QCOMPARE(line.value(u"background_running"_s), u"yes"_s);

    // An empty operation reads back as "None".
    update_current_operation(QString());
    QCOMPARE(current_operation(), u"None"_s);
}

void TestDiagnosticsRuntime::support_summary_lists_redacted_lines() {
    initialize_diagnostics();
    update_background_running(true);
    // The summary is fifteen lines in a fixed order, checked line by line below.
    const QStringList summary = support_summary().split(u'\n');
    QCOMPARE(summary.size(), 15);

    QFile executable(QCoreApplication::applicationFilePath());
    QVERIFY(executable.open(QIODevice::ReadOnly));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QVERIFY(hash.addData(&executable));
    // Builds the marker the summary uses for an absolute path by counting its non-empty
    // '/'-separated components.
    const auto depth = [](const QString& path) {
        return u"<REDACTED-PATH depth="_s + QString::number(path.split(u'/', Qt::SkipEmptyParts).size()) +
               u'>';
    };
    const QString logs = QDir::cleanPath(QDir(diagnostics_dir()).absoluteFilePath(u"logs"_s));

    QCOMPARE(summary[0], u"Norvale "_s + application_version());
    QCOMPARE(summary[1], u"Build: release"_s);
    QCOMPARE(summary[2], u"System: "_s + redact_text(platform::platform_description()));
    QCOMPARE(summary[3], u"Session ID: "_s + runtime_session_id());
    QCOMPARE(summary[4], u"Previous session abnormal exit: no"_s);
    QCOMPARE(summary[5], u"Diagnostic schema version: 1"_s);
    QCOMPARE(summary[6], u"Executable SHA-256: "_s + QString::fromLatin1(hash.result().toHex()));
    QCOMPARE(summary[7], u"Qt runtime: "_s + QString::fromLatin1(qVersion()));
    QCOMPARE(summary[8], u"Qt compiled: "_s + QStringLiteral(QT_VERSION_STR));
    QCOMPARE(summary[9], u"Current screen: Home"_s);
    QCOMPARE(summary[10], u"Background operation: Running"_s);
    QCOMPARE(summary[11], u"Log folder: "_s + depth(logs));
    // "App data" is the parent folder of the logs folder.
    QCOMPARE(summary[12], u"App data: "_s + depth(QFileInfo(logs).path()));
    // The support address is redacted in the summary, while support_email returns it unredacted.
    QCOMPARE(summary[13], u"Support: <REDACTED-EMAIL>"_s);
    QVERIFY(QRegularExpression(u"^Timestamp \\(UTC\\): \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\+00:00$"_s)
                .match(summary[14])
                .hasMatch());

    QCOMPARE(support_email(), u"support@norvale.app"_s);
    QCOMPARE(safe_customer_message(),
             u"Norvale encountered an unexpected problem while opening this feature.\n\n"
             u"You can open the diagnostics folder from Help."_s);
}

void TestDiagnosticsRuntime::context_snapshot_and_candidates() {
    initialize_diagnostics();
    register_runtime_context_provider([]() -> std::vector<std::pair<QString, std::optional<QString>>> {
        return {{u"screen"_s, u"800x600"_s}};
    });
    // A std::map, so keys come out sorted; the provider's "screen" entry is merged with the
    // runtime's own keys.
    const std::map<QString, QString> snapshot = diagnostic_context_snapshot();
    QStringList keys;
    for (const auto& entry : snapshot) {
        keys.append(entry.first);
    }
    QCOMPARE(keys, (QStringList{u"app_start_utc"_s, u"background_running"_s, u"build_channel"_s,
                                u"diagnostic_schema_version"_s, u"executable_sha256"_s, u"operation"_s,
                                u"previous_session_abnormal_exit"_s, u"qt_compiled_version"_s,
                                u"qt_runtime_version"_s, u"screen"_s, u"session_id"_s, u"version"_s,
                                u"workflow"_s}));
    QCOMPARE(snapshot.at(u"session_id"_s), runtime_session_id());
    QCOMPARE(snapshot.at(u"app_start_utc"_s), runtime_start_timestamp_utc());
    QCOMPARE(snapshot.at(u"previous_session_abnormal_exit"_s), u"no"_s);
    QVERIFY(QRegularExpression(u"^[0-9a-f]{64}$"_s).match(snapshot.at(u"executable_sha256"_s)).hasMatch());

    QCOMPARE(diagnostics_log_file_names(), (QStringList{u"selvane.log"_s, u"selvane-crash.log"_s,
                                                        u"selvane-fault.log"_s, u"recent_events.json"_s}));
    // Plants numbered backups, an unrelated file, a fault-log file numbered ".5" and, below, a
    // folder named like a fault-log backup, to see which ones are offered as candidates.
    for (const QString& name : {u"selvane.log.3"_s, u"selvane.log.1"_s, u"recent_events.json.4"_s,
                                u"other.log"_s, u"selvane-fault.log.5"_s}) {
        write_bytes(logs_path(name), "x");
    }
    QVERIFY(QDir().mkpath(logs_path(u"selvane-fault.log.2"_s)));
    const QString logs = *get_logs_dir();
    QCOMPARE(logs, QDir(diagnostics_dir()).absoluteFilePath(u"logs"_s));
    QCOMPARE(*app_data_dir(), QDir(diagnostics_dir()).absolutePath());
    // Candidates are grouped by base name in the order of diagnostics_log_file_names, base file
    // first and then backups in ascending order. The fault log appears in none of its forms: no
    // base file exists, ".2" is a folder and ".5" is not listed; "other.log" is left out too.
    QStringList expected;
    for (const QString& name : {u"selvane.log"_s, u"selvane.log.1"_s, u"selvane.log.3"_s,
                                u"selvane-crash.log"_s, u"recent_events.json"_s, u"recent_events.json.4"_s}) {
        expected.append(QDir(logs).filePath(name));
    }
    QCOMPARE(diagnostics_file_candidates(), expected);
}

// The legacy root lies below LOCALAPPDATA; a dangling link makes migration fail, and no legacy
// root means no migration line at all.
void TestDiagnosticsRuntime::storage_migration_is_logged_data() {
    QTest::addColumn<QString>("legacy_file"); // below the legacy root; empty: no legacy root
    QTest::addColumn<bool>("dangling");       // the legacy file is a link to nothing
    QTest::addColumn<QString>("event");       // empty: no migration line

    QTest::newRow("migrated") << u"profiles/a.json"_s << false << u"storage_root_migrated"_s;
    QTest::newRow("migration failed") << u"broken.json"_s << true << u"storage_root_migration_failed"_s;
    QTest::newRow("first start") << QString() << false << QString();
}

void TestDiagnosticsRuntime::storage_migration_is_logged() {
    QFETCH(QString, legacy_file);
    QFETCH(bool, dangling);
    QFETCH(QString, event);
    const QString local = m_dir->filePath(u"local"_s);
    // Without the folder override, the runtime derives both the legacy and the current storage
    // roots from LOCALAPPDATA.
    m_env->unset("TOLVERN_DIAGNOSTICS_DIR").set("LOCALAPPDATA", local.toUtf8());
    if (!legacy_file.isEmpty()) {
        const QString path = local + u"/Tolvern/"_s + legacy_file;
        if (dangling) {
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QVERIFY(QFile::link(local + u"/nowhere"_s, path));
        } else {
            write_bytes(path, "{}");
        }
    }

    initialize_diagnostics();

    // The logs folder always ends up under the new root, whether or not migration succeeded.
    QCOMPARE(*get_logs_dir(), local + u"/Selvane/logs"_s);
    const QString log = QString::fromUtf8(read_bytes(local + u"/Selvane/logs/selvane.log"_s));
    QVERIFY(log.contains(u"event=app_start"_s));
    QList<LogLine> migration;
    for (const QString& text : log.split(u'\n', Qt::SkipEmptyParts)) {
        const LogLine line = parse_line(text);
        if (line.value(u"event"_s).value_or(QString()).startsWith(u"storage_root"_s)) {
            migration.append(line);
        }
    }
    if (event.isEmpty()) {
        QVERIFY(migration.isEmpty());
        return;
    }
    QCOMPARE(migration.size(), 1);
    QCOMPARE(migration[0].level, u"INFO"_s);
    QCOMPARE(migration[0].value(u"event"_s), event);
    // Both paths are absolute, so the line holds only their depth.
    QVERIFY(migration[0].value(u"legacy_path"_s)->startsWith(u"<REDACTED-PATH depth="_s));
    QVERIFY(migration[0].value(u"selvane_path"_s)->startsWith(u"<REDACTED-PATH depth="_s));
    // Only the failure line carries a "reason" field.
    QCOMPARE(migration[0].value(u"reason"_s).has_value(), dangling);
    QCOMPARE(migration[0].message, dangling
                                       ? u"Legacy app data migration failed; continuing with compatibility "
                                         u"storage root"_s
                                       : u"Legacy app data migrated"_s);
}

QTEST_GUILESS_MAIN(TestDiagnosticsRuntime)
#include "test_diagnostics_runtime.moc"
