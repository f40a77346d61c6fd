/*
 * Drives AuditWorker end to end on its own QThread, the way the window runs it. WorkerRun forwards
 * each worker signal through a Relay that lives on the test thread, records the stages, progress
 * payloads and events in arrival order, and quits the thread on a terminal signal. Tests build
 * package trees with TempTree, then check signal order, progress payloads, the result's issues and
 * coverage ledger. They also read the fields of the summary line logged in the diagnostics
 * directory that initTestCase points at a temporary folder. Cancellation is requested at set
 * moments (before start, as scanning begins, during hashing). Permission cases run inside
 * `run_unprivileged`, so that items with mode 0 really cannot be read.
 */
#include "diagnostics/diagnostics_runtime.h"
#include "diagnostics/diagnostics_testing.h"
#include "fixtures/scoped_env.h"
#include "fixtures/temp_tree.h"
#include "fixtures/unprivileged_run.h"
#include "profiles/profile_format.h"
#include "workflows/audit_worker.h"
#include "workflows/coverage_display.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <memory>
#include <tuple>

using namespace Qt::StringLiterals;

namespace norvale {

// Receives the worker's signals on the test thread, so that the spies and recorders below are only
// ever touched there.
class Relay final : public QObject {
    Q_OBJECT

signals:
    void started();
    void stage_changed(const QString& message);
    void progress_changed(const norvale::WorkflowProgress& payload);
    void completed(const norvale::AuditWorkerResultPtr& result);
    void cancelled();
    void failed(const QString& message);
};

namespace {

// Used both to confirm the result carries the profile's identity and to confirm the decision
// summary log line does not.
const QString kProfileName = u"Confidential Delivery Profile"_s;
const QString kProfileId = u"delivery-7"_s;

// The stage messages in the order the worker announces them. Tests index into this list: 0 is
// validation, 1 profile loading, 2 scanning, 5 hashing and 6 the summary.
const QStringList kAllStages = {
    u"Validating input paths..."_s, u"Loading profile..."_s,     u"Scanning package..."_s,
    u"Compiling rules..."_s,        u"Running audit rules..."_s, u"Hashing and checking duplicates..."_s,
    u"Building summary..."_s,
};

// One worker on its own thread, as the window runs it, with everything it sent.
class WorkerRun {
public:
    explicit WorkerRun(std::unique_ptr<AuditWorker> worker)
        : m_worker(std::move(worker)) {
        // After this the worker's `run` executes on `m_thread` once the thread starts, triggered
        // by the `started` connection below.
        m_worker->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::started, m_worker.get(), &AuditWorker::run);
        AuditWorker* w = m_worker.get();
        // These are cross-thread auto connections, so they are queued and the Relay re-emits each
        // signal on the test thread in emission order.
        QObject::connect(w, &AuditWorker::started, &relay, &Relay::started);
        QObject::connect(w, &AuditWorker::stage_changed, &relay, &Relay::stage_changed);
        QObject::connect(w, &AuditWorker::progress_changed, &relay, &Relay::progress_changed);
        QObject::connect(w, &AuditWorker::completed, &relay, &Relay::completed);
        QObject::connect(w, &AuditWorker::cancelled, &relay, &Relay::cancelled);
        QObject::connect(w, &AuditWorker::failed, &relay, &Relay::failed);
        // Direct connections call `quit` from the worker thread as soon as a terminal signal is
        // emitted, without waiting for the test thread to process a queued call.
        QObject::connect(w, &AuditWorker::completed, &m_thread, &QThread::quit, Qt::DirectConnection);
        QObject::connect(w, &AuditWorker::cancelled, &m_thread, &QThread::quit, Qt::DirectConnection);
        QObject::connect(w, &AuditWorker::failed, &m_thread, &QThread::quit, Qt::DirectConnection);

        // Every recorder lambda has `relay` as its context, so it runs on the test thread.
        // `events` keeps one interleaved log of stages, payload keys and outcomes.
        QObject::connect(&relay, &Relay::started, &relay, [this] { events << u"started"_s; });
        QObject::connect(&relay, &Relay::stage_changed, &relay, [this](const QString& message) {
            events << u"stage "_s + message;
            stages << message;
        });
        QObject::connect(&relay, &Relay::progress_changed, &relay, [this](const WorkflowProgress& payload) {
            events << u"progress "_s + payload.stage_key;
            payloads.push_back(payload);
        });
        QObject::connect(&relay, &Relay::completed, &relay, [this] { events << u"completed"_s; });
        QObject::connect(&relay, &Relay::cancelled, &relay, [this] { events << u"cancelled"_s; });
        QObject::connect(&relay, &Relay::failed, &relay, [this] { events << u"failed"_s; });
    }

    // A worker still running is asked to stop and the thread is joined before `m_thread` and
    // `m_worker` are destroyed.
    ~WorkerRun() {
        m_worker->request_cancel();
        m_thread.quit();
        m_thread.wait();
    }

    AuditWorker& worker() { return *m_worker; }

    // Starts the thread and returns once a terminal signal arrived and the thread has finished.
    bool run_to_end() {
        m_thread.start();
        // Three minutes (180000 ms) covers both the polling loop and the thread join below.
        const QDeadlineTimer deadline(180000);
        // `qWait` processes events, which is what delivers the queued relay signals that the spies
        // count.
        while (terminal_count() == 0 && !deadline.hasExpired()) {
            QTest::qWait(5);
        }
        // Waits only for whatever remains of the same deadline. If the deadline has passed, the
        // thread must already be finished.
        const bool ended = m_thread.wait(deadline);
        QCoreApplication::processEvents(); // anything the worker might (wrongly) still have queued
        return ended && terminal_count() > 0;
    }

    // The tests assert exact counts, so a worker emitting two terminal signals would be caught.
    qsizetype terminal_count() const { return completed.count() + cancelled.count() + failed.count(); }

    AuditWorkerResultPtr result() const {
        // Takes the first argument of the first `completed` emission, or null when the run did not
        // complete.
        return completed.isEmpty() ? nullptr : completed.first().first().value<AuditWorkerResultPtr>();
    }

    // The message carried by the first `failed` emission, or an empty string when there was none.
    QString failure() const { return failed.isEmpty() ? QString() : failed.first().first().toString(); }

    QStringList events;
    QStringList stages;
    std::vector<WorkflowProgress> payloads;

private:
    std::unique_ptr<AuditWorker> m_worker;
    QThread m_thread;

public:
    // Declared before the spies, so it already exists when their initializers take its address.
    Relay relay;
    QSignalSpy started{&relay, &Relay::started};
    QSignalSpy completed{&relay, &Relay::completed};
    QSignalSpy cancelled{&relay, &Relay::cancelled};
    QSignalSpy failed{&relay, &Relay::failed};
};

PackageProfile profile_with(ProfileRules rules) {
    PackageProfile profile;
    profile.profile_id = kProfileId;
    profile.name = kProfileName;
    // Words from this description are later required to be absent from the log line.
    profile.description = u"Deliveries for the northern office"_s;
    profile.rules = std::move(rules);
    return profile;
}

// The last log line of `event`, as its key=value fields.
QMap<QString, QString> last_log_fields(const QString& log_dir, const QString& event, QString* raw = nullptr) {
    // Every test writes to the same log file, so the loop below keeps the last matching line,
    // which belongs to the most recent run.
    QFile log(QDir(log_dir).filePath(u"logs/selvane.log"_s));
    QMap<QString, QString> fields;
    if (!log.open(QIODevice::ReadOnly)) {
        return fields;
    }
    QString line;
    for (const QString& candidate : QString::fromUtf8(log.readAll()).split(u'\n')) {
        // The event name must be followed by " |" or the end of the line, so a shorter event name
        // never matches a longer one that starts with it.
        if (candidate.contains(u"| event="_s + event + u" |"_s) ||
            candidate.endsWith(u"| event="_s + event)) {
            line = candidate;
        }
    }
    for (const QString& part : line.split(u" | "_s)) {
        const qsizetype equals = part.indexOf(u'=');
        // Parts without '=' (index -1) or starting with it (index 0) are skipped. Everything after
        // the first '=' is kept, so "k=a=b" maps k to "a=b".
        if (equals > 0) {
            fields.insert(part.left(equals), part.mid(equals + 1));
        }
    }
    // If no line matched, `raw` is set to an empty line and the map is empty.
    if (raw) {
        *raw = line;
    }
    return fields;
}

QString describe(const AuditIssue& issue) {
    return to_string(issue.severity) + u'|' + to_string(issue.issue_code) + u'|' +
           issue.relative_path.value_or(u"<none>"_s) + u'|' + issue.rule_id;
}

} // namespace

class TestAuditWorker : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void exactly_one_profile_source();
    void full_run_from_profile_file();
    void profile_without_enabled_checks_passes();
    void input_failures_data();
    void input_failures();
    void cancel_before_start_data();
    void cancel_before_start();
    void cancel_during_scan_waits_for_the_scan();
    void cancel_during_hashing_stops_inside_a_large_file();
    void unreadable_subfolder_fails_the_check();
    void content_type_gaps_enter_the_coverage_account();

private:
    // All tests share this directory for the whole run, which is why log lines are looked up by
    // last occurrence.
    QString decision_log_dir() const { return m_diagnostics.path(); }

    QTemporaryDir m_diagnostics;
    test::ScopedEnv m_env;
};

void TestAuditWorker::initTestCase() {
    QVERIFY(m_diagnostics.isValid());
    // Must be set before `initialize_diagnostics`, so logging opens its file under the temporary
    // directory. The reset clears any state left from an earlier setup.
    m_env.set("TOLVERN_DIAGNOSTICS_DIR", m_diagnostics.path().toUtf8());
    reset_diagnostics_for_tests();
    initialize_diagnostics();
}

void TestAuditWorker::cleanupTestCase() {
    reset_diagnostics_for_tests();
}

void TestAuditWorker::exactly_one_profile_source() {
    // Returns the argument error's message, or an empty string when the constructor accepted the
    // arguments.
    const auto refused = [](std::optional<QString> path, std::optional<PackageProfile> profile) {
        try {
            // The folder is not checked at construction; missing folders are reported during the
            // run, as input_failures shows.
            AuditWorker worker(u"/tmp"_s, std::move(path), std::move(profile));
        } catch (const AuditWorkerArgumentError& error) {
            return error.message();
        }
        return QString();
    };
    const QString message = u"Provide exactly one profile path or in-memory profile."_s;
    QCOMPARE(refused(std::nullopt, std::nullopt), message);
    // Giving both sources is refused just like giving neither; each single source is accepted.
    QCOMPARE(refused(u"p.json"_s, profile_with({})), message);
    QCOMPARE(refused(u"p.json"_s, std::nullopt), QString());
    QCOMPARE(refused(std::nullopt, profile_with({})), QString());
}

void TestAuditWorker::full_run_from_profile_file() {
    test::TempTree tree;
    // These two files hold the same 10 bytes, so they are the only duplicate candidates.
    tree.write_file(u"pkg/report.pdf"_s, "same bytes");
    tree.write_file(u"pkg/copy/report-copy.pdf"_s, "same bytes");
    tree.write_file(u"pkg/notes.tmp"_s, "scratch");
    tree.write_file(u"pkg/data.bin"_s, "other");
    ProfileRules rules;
    rules.required_files = RequiredPathsProfileRule{.enabled = true, .paths = {u"manifest.txt"_s}};
    // Disabled, so it adds nothing to `enabled_checks`, and `file_count_rules` logs 0.
    rules.min_total_file_count = CountProfileRule{.enabled = false, .value = 100};
    rules.forbidden_extensions = ExtensionsProfileRule{.enabled = true, .extensions = {u".tmp"_s}};
    rules.duplicate_content = DuplicateContentProfileRule{.enabled = true, .chunk_size = 4096};
    const QString profile_path = tree.path(u"delivery.json"_s);
    save_profile(profile_with(rules), profile_path);

    WorkerRun run(std::make_unique<AuditWorker>(tree.path(u"pkg"_s), profile_path));
    QVERIFY(run.run_to_end());
    QCOMPARE(run.completed.count(), 1);
    QCOMPARE(run.cancelled.count() + run.failed.count(), 0);
    QCOMPARE(run.started.count(), 1);
    QCOMPARE(run.stages, kAllStages);

    // Each stage announces itself before its payloads; hashing sends only the detection's snapshots.
    QStringList expected_events = {u"started"_s};
    // Payload keys of the first five stages. Each key follows its stage message, so message 2,
    // "Scanning package...", pairs with `discover_files`.
    const QStringList keys = {u"validate_inputs"_s, u"load_profile"_s, u"discover_files"_s,
                              u"compile_rules"_s, u"check_requirements"_s};
    for (int i = 0; i < keys.size(); ++i) {
        expected_events << u"stage "_s + kAllStages[i] << u"progress "_s + keys[i];
    }
    expected_events << u"stage "_s + kAllStages[5];
    const qsizetype hashing_payloads =
        std::count_if(run.payloads.begin(), run.payloads.end(),
                      [](const WorkflowProgress& p) { return p.stage_key == u"hash_duplicates"_s; });
    // The number of hashing snapshots is not fixed, but there must be at least one, and they sit
    // between the hashing and summary messages.
    QVERIFY(hashing_payloads >= 1);
    for (qsizetype i = 0; i < hashing_payloads; ++i) {
        expected_events << u"progress hash_duplicates"_s;
    }
    expected_events << u"stage "_s + kAllStages[6] << u"progress prepare_results"_s << u"completed"_s;
    QCOMPARE(run.events, expected_events);

    for (std::size_t i = 0; i < run.payloads.size(); ++i) {
        const WorkflowProgress& p = run.payloads[i];
        QVERIFY(p.current >= 0 && p.total >= 0);
        if (i > 0) {
            const WorkflowProgress& before = run.payloads[i - 1];
            // Two consecutive payloads may never be identical, so a snapshot repeated without a
            // change fails here.
            QVERIFY2(std::tie(p.stage_key, p.current, p.total, p.determinate) !=
                         std::tie(before.stage_key, before.current, before.total, before.determinate),
                     qPrintable(p.stage_key));
        }
        // Only hashing reports measurable progress. Every other stage is indeterminate.
        QCOMPARE(p.determinate, p.stage_key == u"hash_duplicates"_s);
        if (!p.determinate) {
            // Both values are non-negative, so a sum of 0 means an indeterminate payload carries
            // current 0 and total 0.
            QCOMPARE(p.current + p.total, qint64(0));
        }
    }
    // Payload 2 is the third one, after `validate_inputs` and `load_profile`.
    const WorkflowProgress& scanning = run.payloads[2];
    QCOMPARE(scanning.stage_label, u"Discovering files"_s);
    QCOMPARE(scanning.detail, u"Discovering files and folders..."_s);
    // The last payload is `prepare_results`, so the one before it is the final hashing snapshot: 2
    // of 2 files.
    const WorkflowProgress& hashed = run.payloads[run.payloads.size() - 2];
    QCOMPARE(hashed.stage_label, u"Hashing content"_s);
    QCOMPARE(hashed.detail, u"Hashing duplicate candidates: processed 2/2 | hashed successfully 2"_s);
    QCOMPARE(hashed.current, qint64(2));
    QCOMPARE(hashed.total, qint64(2));

    const AuditWorkerResultPtr result = run.result();
    QVERIFY(result);
    QCOMPARE(result->package_root, QFileInfo(tree.path(u"pkg"_s)).canonicalFilePath());
    QCOMPARE(result->profile_name, kProfileName);
    QCOMPARE(result->profile_id, kProfileId);
    QCOMPARE(result->enabled_checks,
             (QStringList{u"Required files"_s, u"Forbidden extensions"_s, u"Duplicate content"_s}));
    QCOMPARE(result->inventory.files.size(), std::size_t(4));
    QStringList findings;
    for (const AuditIssue& issue : result->issues) {
        findings << describe(issue);
    }
    // One finding for each duplicate copy, the `.tmp` file and the missing manifest. The
    // comparison also fixes the order the result lists them in.
    QCOMPARE(findings, (QStringList{
                           u"FAIL|DUPLICATE_CONTENT|copy/report-copy.pdf|duplicate_content"_s,
                           u"FAIL|DUPLICATE_CONTENT|report.pdf|duplicate_content"_s,
                           u"FAIL|FORBIDDEN_EXTENSION|notes.tmp|forbidden_extensions"_s,
                           u"FAIL|MISSING_REQUIRED_FILE|manifest.txt|required_files"_s,
                       }));
    QCOMPARE(result->summary.overall_result, OverallResult::FAIL);
    QCOMPARE(result->summary.fail_issue_count, 4);
    QVERIFY(result->coverage_ledger);
    QCOMPARE(result->coverage_ledger->workflow_context(), u"check"_s);
    QVERIFY(result->coverage_ledger->entries().empty());
    // The tree holds 4 files, and the ledger reports 2 directories.
    QCOMPARE(result->coverage_ledger->totals().discovered_files_total, std::optional<qint64>(4));
    QCOMPARE(result->coverage_ledger->totals().discovered_directories_total, std::optional<qint64>(2));

    QString line;
    const auto fields = last_log_fields(decision_log_dir(), u"audit_decision_summary"_s, &line);
    QVERIFY2(line.contains(u"| INFO | selvane | Audit decision summary |"_s), qPrintable(line));
    // Worked totals: 10+10+7+5 gives 32 inventory bytes, and the two duplicate candidates give 20
    // hashed bytes. Three enabled rules produce four failures.
    const QMap<QString, QString> expected{
        {u"rules_total"_s, u"3"_s},
        {u"rules_evaluated"_s, u"3"_s},
        {u"rules_skipped"_s, u"0"_s},
        {u"rule_internal_errors"_s, u"0"_s},
        {u"profile_error_issues"_s, u"0"_s},
        {u"scan_error_issues"_s, u"0"_s},
        {u"required_file_rules"_s, u"1"_s},
        {u"required_file_findings"_s, u"1"_s},
        {u"required_file_failures"_s, u"1"_s},
        {u"extension_rules"_s, u"1"_s},
        {u"extension_findings"_s, u"1"_s},
        {u"file_count_rules"_s, u"0"_s},
        {u"duplicate_rules"_s, u"1"_s},
        {u"duplicate_findings"_s, u"2"_s},
        {u"duplicate_failures"_s, u"2"_s},
        {u"scanner_findings"_s, u"0"_s},
        {u"other_findings"_s, u"0"_s},
        {u"fail_count"_s, u"4"_s},
        {u"total_issue_count"_s, u"4"_s},
        {u"inventory_file_count"_s, u"4"_s},
        {u"inventory_directory_count"_s, u"2"_s},
        {u"inventory_total_bytes"_s, u"32"_s},
        {u"duplicate_candidate_file_count"_s, u"2"_s},
        {u"duplicate_hashed_file_count"_s, u"2"_s},
        {u"duplicate_hashed_total_bytes"_s, u"20"_s},
        {u"final_result"_s, u"FAIL"_s},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        QVERIFY2(fields.value(it.key()) == it.value(), qPrintable(it.key() + u" in "_s + line));
    }
    QVERIFY(fields.contains(u"elapsed_ms"_s));
    // The summary line must carry counts only, never the profile's identity, file names,
    // extensions or description text.
    for (const QString& secret :
         {kProfileName, kProfileId, u"report"_s, u"manifest"_s, u".tmp"_s, u"northern"_s}) {
        QVERIFY2(!line.contains(secret), qPrintable(line));
    }
}

void TestAuditWorker::profile_without_enabled_checks_passes() {
    test::TempTree tree;
    tree.write_file(u"pkg/a.txt"_s, "same");
    tree.write_file(u"pkg/b.txt"_s, "same");
    ProfileRules rules;
    // Duplicate checking is switched off, so two identical files still pass, no hashing stage runs
    // and no payload is determinate.
    rules.duplicate_content = DuplicateContentProfileRule{.enabled = false};
    rules.empty_file = EmptyFileProfileRule{.enabled = false};

    WorkerRun run(std::make_unique<AuditWorker>(tree.path(u"pkg"_s), profile_with(rules)));
    QVERIFY(run.run_to_end());
    QCOMPARE(run.completed.count(), 1);
    QCOMPARE(run.cancelled.count() + run.failed.count(), 0);
    QVERIFY(!run.stages.contains(u"Hashing and checking duplicates..."_s));
    QVERIFY(std::none_of(run.payloads.begin(), run.payloads.end(),
                         [](const WorkflowProgress& p) { return p.determinate; }));
    const AuditWorkerResultPtr result = run.result();
    QVERIFY(result);
    QVERIFY(result->issues.empty());
    QVERIFY(result->enabled_checks.isEmpty());
    QCOMPARE(result->summary.overall_result, OverallResult::PASS);
    const auto fields = last_log_fields(decision_log_dir(), u"audit_decision_summary"_s);
    QCOMPARE(fields.value(u"rules_total"_s), u"0"_s);
    QCOMPARE(fields.value(u"final_result"_s), u"PASS"_s);
    QCOMPARE(fields.value(u"duplicate_candidate_file_count"_s), u"0"_s);
}

void TestAuditWorker::input_failures_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("profile");
    // The five rows pair a bad folder or profile path with the stage the worker should be in when
    // it fails.
    QTest::addColumn<QString>("message"); // empty: the profile reader's own message
    QTest::addColumn<QString>("last_stage");
    const QString bad_folder = u"Selected package folder is missing or not a directory."_s;
    const QString bad_profile = u"Selected profile file is missing or not a file."_s;
    QTest::newRow("folder missing") << u"gone"_s << u"good.json"_s << bad_folder << kAllStages[0];
    QTest::newRow("folder is a file") << u"good.json"_s << u"good.json"_s << bad_folder << kAllStages[0];
    QTest::newRow("profile vanished") << u"pkg"_s << u"vanished.json"_s << bad_profile << kAllStages[0];
    QTest::newRow("profile is a folder") << u"pkg"_s << u"pkg"_s << bad_profile << kAllStages[0];
    QTest::newRow("profile unreadable as a profile")
        << u"pkg"_s << u"broken.json"_s << QString() << kAllStages[1];
}

void TestAuditWorker::input_failures() {
    QFETCH(QString, folder);
    QFETCH(QString, profile);
    QFETCH(QString, message);
    QFETCH(QString, last_stage);
    test::TempTree tree;
    tree.make_dir(u"pkg"_s);
    save_profile(profile_with({}), tree.path(u"good.json"_s));
    save_profile(profile_with({}), tree.path(u"vanished.json"_s));
    // The JSON repeats the "name" key. The expected message is taken from `load_profile` itself
    // rather than written out here.
    tree.write_file(u"broken.json"_s, R"({"schema_version": 1, "profile_id": "x", "name": "x", "rules": {}, )"
                                      R"("name": "again"})");
    if (message.isEmpty()) {
        try {
            load_profile(tree.path(profile));
            QFAIL("the broken profile loaded");
        } catch (const ProfileError& error) {
            message = error.message();
        }
    }

    // The worker is built while `vanished.json` exists, then the file is removed before the thread
    // starts.
    WorkerRun run(std::make_unique<AuditWorker>(tree.path(folder), tree.path(profile)));
    // Chosen while it existed, gone by the time the check runs.
    QVERIFY(QFile::remove(tree.path(u"vanished.json"_s)));
    QVERIFY(run.run_to_end());
    QCOMPARE(run.failed.count(), 1);
    QCOMPARE(run.completed.count() + run.cancelled.count(), 0);
    QCOMPARE(run.failure(), message);
    // Path problems fail during validation (stage 0). A profile that exists but cannot be read
    // fails during loading (stage 1).
    QCOMPARE(run.stages.last(), last_stage);
}

void TestAuditWorker::cancel_before_start_data() {
    QTest::addColumn<QString>("folder");
    QTest::newRow("valid inputs") << u"pkg"_s;
    // An error while the flag is set ends as cancelled, not as failed.
    QTest::newRow("missing folder") << u"gone"_s;
}

void TestAuditWorker::cancel_before_start() {
    QFETCH(QString, folder);
    test::TempTree tree;
    tree.write_file(u"pkg/a.txt"_s, "a");
    WorkerRun run(std::make_unique<AuditWorker>(tree.path(folder), profile_with({})));
    // The flag is set before the thread starts, so the run sees it during its first stage.
    run.worker().request_cancel();
    QVERIFY(run.worker().is_cancelled());
    QVERIFY(run.run_to_end());
    QCOMPARE(run.cancelled.count(), 1);
    QCOMPARE(run.completed.count() + run.failed.count(), 0);
    QCOMPARE(run.stages, QStringList{kAllStages[0]});
    const auto fields = last_log_fields(decision_log_dir(), u"audit_cancelled_summary"_s);
    // The cancel summary names the stage key at which the run stopped, and its elapsed time must
    // parse as non-negative.
    QCOMPARE(fields.value(u"cancel_stage"_s), u"validate_input_paths"_s);
    QVERIFY(fields.value(u"elapsed_ms"_s).toLongLong() >= 0);
}

void TestAuditWorker::cancel_during_scan_waits_for_the_scan() {
    test::TempTree tree;
    // 200 files spread over the folders d0 to d9 (20 each) give the scan some work.
    for (int i = 0; i < 200; ++i) {
        tree.write_file(u"pkg/d%1/f%2.txt"_s.arg(i % 10).arg(i), "x");
    }
    ProfileRules rules;
    rules.duplicate_content = DuplicateContentProfileRule{};
    WorkerRun run(std::make_unique<AuditWorker>(tree.path(u"pkg"_s), profile_with(rules)));
    // Runs on the worker thread as the scan stage begins: the request lands while scanning.
    AuditWorker* worker = &run.worker();
    // A direct connection runs this on the worker thread inside the `stage_changed` emission, so
    // the flag is set before scanning starts.
    QObject::connect(
        worker, &AuditWorker::stage_changed, worker,
        [worker](const QString& message) {
            if (message == u"Scanning package..."_s) {
                worker->request_cancel();
            }
        },
        Qt::DirectConnection);
    QVERIFY(run.run_to_end());
    QCOMPARE(run.cancelled.count(), 1);
    QCOMPARE(run.completed.count() + run.failed.count(), 0);
    // The run ends after the third message, and the last payload is the scan's. No later stage
    // begins.
    QCOMPARE(run.stages, kAllStages.mid(0, 3));
    QCOMPARE(run.payloads.back().stage_key, u"discover_files"_s);
    QCOMPARE(last_log_fields(decision_log_dir(), u"audit_cancelled_summary"_s).value(u"cancel_stage"_s),
             u"scan_package"_s);
}

void TestAuditWorker::cancel_during_hashing_stops_inside_a_large_file() {
    // Two sparse files of equal size: both are duplicate candidates, and hashing either to the end
    // would take seconds, long after the request.
    test::TempTree tree;
    // Each file is 4 << 30 = 4294967296 bytes. At a chunk size of 1 << 20 that is 4096 chunks per
    // file.
    const qint64 size = qint64(4) << 30;
    for (const QString& name : {u"pkg/big-1.bin"_s, u"pkg/big-2.bin"_s}) {
        QFile file(tree.write_file(name, "x"));
        QVERIFY(file.resize(size));
    }
    ProfileRules rules;
    rules.duplicate_content = DuplicateContentProfileRule{.enabled = true, .chunk_size = 1 << 20};
    WorkerRun run(std::make_unique<AuditWorker>(tree.path(u"pkg"_s), profile_with(rules)));
    AuditWorker* worker = &run.worker();
    // The request is made on the test thread when the first hashing snapshot arrives. This checks
    // that cancellation set from another thread reaches a hash already in progress.
    QObject::connect(&run.relay, &Relay::progress_changed, &run.relay,
                     [worker](const WorkflowProgress& payload) {
                         if (payload.stage_key == u"hash_duplicates"_s) {
                             worker->request_cancel(); // from the test (GUI) thread
                         }
                     });
    QVERIFY(run.run_to_end());
    QCOMPARE(run.cancelled.count(), 1);
    QCOMPARE(run.completed.count() + run.failed.count(), 0);
    QCOMPARE(run.stages.last(), u"Hashing and checking duplicates..."_s);
    for (const WorkflowProgress& payload : run.payloads) {
        if (payload.stage_key == u"hash_duplicates"_s) {
            QCOMPARE(payload.total, qint64(2));
            QCOMPARE(payload.current, qint64(0)); // the first file never finished
        }
    }
    QCOMPARE(last_log_fields(decision_log_dir(), u"audit_cancelled_summary"_s).value(u"cancel_stage"_s),
             u"hash_and_check_duplicates"_s);
}

void TestAuditWorker::unreadable_subfolder_fails_the_check() {
    test::TempTree tree;
    tree.write_file(u"pkg/open/ok.txt"_s, "ok");
    tree.write_file(u"pkg/locked/secret.txt"_s, "secret");
    // The tree is opened so the unprivileged run can reach it. The folder is then set to mode 0 so
    // it cannot be listed.
    test::open_tree_to_everyone(tree.root());
    test::set_mode(tree.path(u"pkg/locked"_s), 0);
    const QString root = tree.path(u"pkg"_s);
    const QString profile = tree.path(u"profile.json"_s);
    ProfileRules rules;
    rules.forbidden_extensions = ExtensionsProfileRule{.enabled = true, .extensions = {u".exe"_s}};
    save_profile(profile_with(rules), profile);
    // The profile also has to be readable by the unprivileged run.
    test::set_mode(profile, 0644);

    // The run reports problems as output text instead of with QVERIFY. The comparison happens back
    // here, once it has returned.
    const auto outcome = test::run_unprivileged([&] {
        WorkerRun run(std::make_unique<AuditWorker>(root, profile));
        QStringList lines;
        // Exactly one terminal signal, and a completed result, are required before the result is
        // inspected.
        if (!run.run_to_end() || run.terminal_count() != 1 || !run.result()) {
            return (u"no single completed result: "_s + run.failure()).toUtf8();
        }
        const AuditWorkerResultPtr result = run.result();
        lines << to_string(result->summary.overall_result);
        for (const AuditIssue& issue : result->issues) {
            lines << describe(issue) + u'|' + issue.title + u'|' + issue.expected.value_or(QString()) + u'|' +
                         issue.actual.value_or(QString());
        }
        for (const CoverageEntry& entry : result->coverage_ledger->entries()) {
            lines << to_string(entry.category) + u'|' + entry.relative_path + u'|' + entry.reason_code;
        }
        return lines.join(u'\n').toUtf8();
    });
    // Restored before any assertion can return early, so that TempTree can delete the folder
    // afterwards.
    test::set_mode(tree.path(u"pkg/locked"_s), 0755);
    QVERIFY2(outcome.ok, qPrintable(outcome.failure));
    // The unlistable folder yields one scanner failure and one COULD_NOT_READ coverage entry, and
    // the whole check fails.
    QCOMPARE(QString::fromUtf8(outcome.output).split(u'\n'),
             (QStringList{u"FAIL"_s,
                          u"FAIL|SCAN_ERROR|locked|scanner|Scan error|Readable package tree under selected "
                          u"folder|Scanner reported an access or traversal problem"_s,
                          u"COULD_NOT_READ|locked|DIRECTORY_ENUM_ACCESS_DENIED"_s}));
}

// A file the content-type rule could not read fails the check and leaves its coverage incomplete;
// one whose extension it has no media types for is listed as excluded. Neither passes silently.
void TestAuditWorker::content_type_gaps_enter_the_coverage_account() {
    // Fixed header bytes written under a `.pdf` name, so that the content-type rule finds content
    // that does not match the extension.
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000010000000100806000000");
    test::TempTree tree;
    tree.write_file(u"pkg/scan.pdf"_s, png);
    tree.write_file(u"pkg/locked.pdf"_s, "%PDF-1.4\n");
    // `.xyz` is an extension the rule has no media types for, so this file is excluded rather than
    // checked.
    tree.write_file(u"pkg/model.xyz"_s, "solid cube\n");
    test::open_tree_to_everyone(tree.root());
    test::set_mode(tree.path(u"pkg/locked.pdf"_s), 0);
    const QString root = tree.path(u"pkg"_s);
    const QString profile = tree.path(u"profile.json"_s);
    ProfileRules rules;
    // Default-constructed rule; only `content_type` is set in these rules.
    rules.content_type = ContentTypeProfileRule{};
    save_profile(profile_with(rules), profile);
    test::set_mode(profile, 0644);

    const auto outcome = test::run_unprivileged([&] {
        WorkerRun run(std::make_unique<AuditWorker>(root, profile));
        if (!run.run_to_end() || run.terminal_count() != 1 || !run.result()) {
            return (u"no single completed result: "_s + run.failure()).toUtf8();
        }
        const AuditWorkerResultPtr result = run.result();
        QStringList lines{to_string(result->summary.overall_result)};
        for (const AuditIssue& issue : result->issues) {
            lines << describe(issue) + u'|' + issue.expected.value_or(QString()) + u'|' +
                         issue.actual.value_or(QString());
        }
        for (const CoverageEntry& entry : result->coverage_ledger->entries()) {
            lines << to_string(entry.category) + u'|' + entry.relative_path + u'|' + entry.reason_code;
        }
        // The display summarises the ledger's exceptions and adds a warning, because one item
        // could not be read.
        const CheckCoverageDisplay display = build_check_coverage_display(result->coverage_ledger);
        lines << display.exceptions_text << display.warning_text.value_or(u"no warning"_s);
        return lines.join(u'\n').toUtf8();
    });
    QVERIFY2(outcome.ok, qPrintable(outcome.failure));
    QCOMPARE(QString::fromUtf8(outcome.output).split(u'\n'),
             (QStringList{
                 u"FAIL"_s, u"FAIL|CONTENT_TYPE_MISMATCH|scan.pdf|content_type|application/pdf|image/png"_s,
                 u"FAIL|SCAN_ERROR|locked.pdf|content_type|Readable file content|Not read"_s,
                 u"COULD_NOT_READ|locked.pdf|CONTENT_TYPE_NOT_READ"_s,
                 u"EXCLUDED|model.xyz|CONTENT_TYPE_NOT_LISTED"_s,
                 u"Coverage exceptions: Excluded: 1 | Skipped: 0 | Could not read: 1 | Unavailable: 0 | "
                 u"Errors: 0"_s,
                 u"Coverage is incomplete. Check results do not prove skipped, unreadable, or unavailable "
                 u"items were fully checked."_s}));
}

} // namespace norvale

QTEST_GUILESS_MAIN(norvale::TestAuditWorker)
#include "test_audit_worker.moc"
