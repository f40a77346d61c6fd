/*
 * Drives the main window's background-operation layer through whole runs, using real audit checks
 * on temporary trees and fake workers whose signals are released one step at a time from the test
 * thread. A CueQueue, shared through a Script, holds steps that FakeWorker or FakeFixedWorker run
 * on their own thread. This fixes the timing of each signal against cancel clicks, new starts and
 * window closes. Harness builds the window with its progress panels, and Trace records which
 * callbacks reach the page and in what order. The assertions then read widget states, the text of
 * the progress bar, and the diagnostics log and session file that main directs into a temporary
 * directory.
 */
#include "diagnostics/diagnostics_runtime.h"
#include "diagnostics/runtime_state.h"
#include "fixtures/temp_tree.h"
#include "profiles/profile_format.h"
#include "ui/operations/background_operations.h"
#include "ui/scripted_dialogs.h"
#include "ui/shell/main_window.h"
#include "ui/shell/selvane_application.h"
#include "workflows/audit_worker.h"

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <type_traits>

using namespace Qt::StringLiterals;
using norvale::AuditWorker;
using norvale::AuditWorkerResultPtr;
using norvale::BackgroundOperations;
using norvale::LockRule;
using norvale::MainWindow;
using norvale::OperationCallbacks;
using norvale::OperationKind;
using norvale::OperationOutcome;
using norvale::RunRefresh;
using norvale::WorkflowProgress;

namespace {

// Set once in main before any test runs; log_text and session_state build their paths from it, so
// all tests read the same growing log.
QString g_diagnostics_dir;

// Returns an empty string when the log is missing or unreadable, so log_records then yields no
// records instead of failing.
QString log_text() {
    QFile file(g_diagnostics_dir + u"/logs/selvane.log"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Every log line of `event`, as its key=value fields.
QList<QMap<QString, QString>> log_records(const QString& event) {
    // Records keep log order across all tests of the run, so callers use .last() for the newest
    // record or compare counts against a baseline taken earlier.
    QList<QMap<QString, QString>> records;
    for (const QString& line : log_text().split(u'\n')) {
        QMap<QString, QString> fields;
        for (const QString& part : line.split(u" | "_s)) {
            // Only the first '=' splits, so a part "reason=a=b" maps reason to "a=b".
            const qsizetype equals = part.indexOf(u'=');
            // A part with no '=' gives -1, and a part starting with '=' gives 0; both are skipped,
            // so no field ever has an empty key.
            if (equals > 0) {
                fields.insert(part.left(equals), part.mid(equals + 1));
            }
        }
        // Lines without an event field, such as blank trailing lines, never match and are dropped.
        if (fields.value(u"event"_s) == event) {
            records << fields;
        }
    }
    return records;
}

// Yields an empty object when the file is missing or not a JSON object, so
// value("clean_shutdown").toBool() then reads false.
QJsonObject session_state() {
    QFile file(g_diagnostics_dir + u"/session_state.json"_s);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// Steps handed to a fake worker from the test thread and run, in order, on the worker's thread.
class CueQueue {
public:
    using Step = std::function<bool()>; // true: the run ends after this step
    // Step: a cue was taken. Cancelled: the cancel flag was seen with nothing queued. Abandoned:
    // the owning Script was destroyed with nothing queued.
    enum class Next { Step, Cancelled, Abandoned };

    // m_pending rises here and falls only in step_done, after the step has run. A drained queue
    // therefore means every emit inside each step has happened, not just that the step was
    // dequeued.
    void push(Step step) {
        std::lock_guard lock(m_mutex);
        m_steps.push_back(std::move(step));
        ++m_pending;
        m_changed.notify_all();
    }
    // Blocks the test thread, without running its event loop, until the worker ran every pushed step.
    bool wait_drained() {
        std::unique_lock lock(m_mutex);
        // Returns false after 20 seconds, which the tests wrap in QVERIFY. Because the test
        // thread's event loop does not run during the wait, signals the worker emitted meanwhile
        // stay queued on the GUI side until the test next processes events.
        return m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_pending == 0; });
    }
    // Lets a worker that waits for cues return quietly (a test that ended early).
    void abandon() {
        std::lock_guard lock(m_mutex);
        m_abandoned = true;
        m_changed.notify_all();
    }
    // Only makes waiters recheck their predicate; needed because the cancel flag lives outside
    // this mutex and take would otherwise keep sleeping after it changed.
    void wake() {
        std::lock_guard lock(m_mutex);
        m_changed.notify_all();
    }

    // Queued steps win over both flags: a worker asked to cancel still runs everything already
    // pushed before it reports Cancelled. With cancel null, as for the fixed worker, only a step
    // or abandonment ends the wait.
    Next take(Step& step, const std::atomic<bool>* cancel) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_steps.empty() || m_abandoned || (cancel && cancel->load()); });
        if (!m_steps.empty()) {
            step = std::move(m_steps.front());
            m_steps.pop_front();
            return Next::Step;
        }
        // With the queue empty and both abandonment and cancel set, Abandoned is reported, so the
        // worker returns without emitting cancelled.
        return m_abandoned ? Next::Abandoned : Next::Cancelled;
    }
    // Called by the worker after its step's emits, never by the test, so wait_drained covers them.
    void step_done() {
        std::lock_guard lock(m_mutex);
        --m_pending;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Step> m_steps;
    // Counts pushed steps whose run has not finished, including one currently executing.
    int m_pending = 0;
    bool m_abandoned = false;
};

} // namespace

// A cancellable worker with all six signals that sends them on cue, like the verification and live
// comparison workers. Asked to cancel with nothing left to do, it ends with `cancelled`.
class FakeWorker final : public QObject {
    Q_OBJECT

public:
    // The queue is shared with the Script, so it lives as long as whichever of the two is
    // destroyed last.
    explicit FakeWorker(std::shared_ptr<CueQueue> cues)
        : m_cues(std::move(cues)) {}
    // on_destroyed lets a test emit signals from inside the destructor, after the worker's run
    // ended, to model signals that arrive during the layer's clean-up.
    ~FakeWorker() override {
        if (on_destroyed) {
            on_destroyed(*this);
        }
    }

    // Emits started, then runs cues until one returns true. A cancel request that finds the queue
    // empty emits cancelled; abandonment returns with no terminal signal at all.
    void run() {
        emit started();
        for (;;) {
            CueQueue::Step step;
            // Passing the flag lets request_cancel, via wake, end a wait for cues that would
            // otherwise block forever.
            const CueQueue::Next next = m_cues->take(step, &m_cancel);
            if (next == CueQueue::Next::Cancelled) {
                emit cancelled();
                return;
            }
            if (next == CueQueue::Next::Abandoned) {
                return;
            }
            const bool last = step();
            // Marked done only after the step, so wait_drained in the test also covers what the
            // step emitted.
            m_cues->step_done();
            if (last) {
                return;
            }
        }
    }
    // The flag is stored before wake, so the woken take sees it in its predicate; steps already
    // queued still run first.
    void request_cancel() {
        m_cancel = true;
        m_cues->wake();
    }
    bool is_cancelled() const { return m_cancel; }

    // Set by the test after start; it is empty by default, so destruction then emits nothing.
    std::function<void(FakeWorker&)> on_destroyed; // runs on the GUI thread, in the clean-up

signals:
    void started();
    void stage_changed(const QString& message);
    void progress_changed(const norvale::WorkflowProgress& payload);
    void completed(const QString& result);
    void cancelled();
    void failed(const QString& message);

private:
    std::shared_ptr<CueQueue> m_cues;
    // Atomic because the GUI thread writes it in request_cancel while the worker thread reads it
    // inside take.
    std::atomic<bool> m_cancel{false};
};

// A worker that cannot be cancelled and reports no progress, like the saved-record comparison and the
// PDF export.
class FakeFixedWorker final : public QObject {
    Q_OBJECT

public:
    explicit FakeFixedWorker(std::shared_ptr<CueQueue> cues)
        : m_cues(std::move(cues)) {}

    // Has no cancel flag or cancelled signal: it waits until a cue arrives or the Script is gone,
    // so only a pushed step can end a run with a terminal signal.
    void run() {
        emit started();
        for (;;) {
            CueQueue::Step step;
            // Both Cancelled (impossible with a null flag) and Abandoned end the run silently.
            if (m_cues->take(step, nullptr) != CueQueue::Next::Step) {
                return;
            }
            const bool last = step();
            m_cues->step_done();
            if (last) {
                return;
            }
        }
    }

signals:
    void started();
    void stage_changed(const QString& message);
    void completed(const QString& result);
    void failed(const QString& message);

private:
    std::shared_ptr<CueQueue> m_cues;
};

namespace {

// The cues of one fake run. Declare it after the window: when a test stops early it lets the worker
// return before the window waits for its thread.
template <class Worker> class Script {
public:
    Script()
        : cues(std::make_shared<CueQueue>()) {}
    // Any worker still blocked in take returns Abandoned and sends nothing more.
    ~Script() { cues->abandon(); }

    // The layer takes ownership of the worker; the raw pointer kept here is captured by the step
    // helpers, so they must be called after make_worker. The steps run on that worker's own run
    // loop, so the pointer is live when they execute.
    std::unique_ptr<Worker> make_worker() {
        auto made = std::make_unique<Worker>(cues);
        worker = made.get();
        return made;
    }
    // Returns false, so the run keeps waiting for the next cue after the stage signal.
    void stage(const QString& message) {
        Worker* w = worker;
        cues->push([w, message] {
            emit w->stage_changed(message);
            return false;
        });
    }
    // Returns true, so the worker's run returns right after completed, as a real worker would
    // after its terminal signal.
    void complete(const QString& result) {
        Worker* w = worker;
        cues->push([w, result] {
            emit w->completed(result);
            return true;
        });
    }
    void fail(const QString& message) {
        Worker* w = worker;
        cues->push([w, message] {
            emit w->failed(message);
            return true;
        });
    }
    // Sends cancelled as an ordinary step, so it goes out even when no cancel was requested,
    // unlike the flag path in run.
    void cancelled() {
        Worker* w = worker;
        cues->push([w] {
            emit w->cancelled();
            return true;
        });
    }
    // Runs any action against the worker, such as several emits in a row; last decides whether the
    // run ends after it.
    void then(std::function<void(Worker&)> action, bool last = false) {
        Worker* w = worker;
        cues->push([w, action = std::move(action), last] {
            action(*w);
            return last;
        });
    }
    // Blocks without the event loop; see CueQueue::wait_drained for why queued signals stay
    // pending.
    bool drained() { return cues->wait_drained(); }

    std::shared_ptr<CueQueue> cues;
    Worker* worker = nullptr;
};

// The window with the progress panels and a few locked controls of the pages, as they will register them.
struct Harness {
    // The scripted responder answers dialogs so that no modal box blocks a test.
    Harness() {
        window.set_dialog_responder(std::make_unique<norvale::test::ScriptedDialogResponder>());
        auto* layout = new QVBoxLayout(&host);
        // Panels are built into host, one per owner; status and bar later find them by the object
        // names owner + "ProgressStatus" and owner + "ProgressBar".
        for (const QString& owner : {u"check"_s, u"verify"_s, u"compare"_s}) {
            layout->addWidget(window.operations().progress().build_panel(owner, &host));
        }
        window.show();
    }

    BackgroundOperations& ops() { return window.operations(); }
    // The owner must be one of the three built above, since the label is dereferenced without a
    // check.
    QString status(const QString& owner) const {
        return host.findChild<QLabel*>(owner + u"ProgressStatus"_s)->text();
    }
    QProgressBar* bar(const QString& owner) const {
        return host.findChild<QProgressBar*>(owner + u"ProgressBar"_s);
    }
    QString bar_state(const QString& owner) const {
        const QProgressBar* b = bar(owner);
        // Formats as minimum..maximum@value; for example a determinate bar at 2 of 4 reads
        // "0..4@2", and a busy indicator reads "0..0@0".
        return u"%1..%2@%3"_s.arg(b->minimum()).arg(b->maximum()).arg(b->value());
    }

    MainWindow window;
    QWidget host;
};

// Records what reached the page, in order.
struct Trace {
    QStringList events;
    std::optional<OperationOutcome> outcome;
    // Tests wait on this count, since finished is the layer's last call for a run.
    int finished = 0;

    template <class Result>
    OperationCallbacks<Result> callbacks(MainWindow& window, const QString& tag = {}) {
        OperationCallbacks<Result> c;
        c.started = [this, tag] {
            events << tag + u"started"_s;
        };
        // Besides recording, it forwards the message to the progress status, as a page does, so
        // panel tests see stage text.
        c.stage_changed = [this, tag, &window](const QString& message) {
            events << tag + u"stage "_s + message;
            window.operations().progress().set_status(message);
        };
        c.failed = [this, tag](const QString& message) {
            events << tag + u"failed "_s + message;
        };
        c.cancelled = [this, tag] {
            events << tag + u"cancelled"_s;
        };
        c.finished = [this, tag](const OperationOutcome& ended) {
            events << tag + u"finished"_s;
            outcome = ended;
            ++finished;
        };
        // String results are recorded with their value, so a test can tell which worker's
        // completed signal arrived; other result types record just "completed".
        if constexpr (std::is_same_v<Result, QString>) {
            c.completed = [this, tag](const QString& result) {
                events << tag + u"completed "_s + result;
            };
        } else {
            c.completed = [this, tag](const Result&) {
                events << tag + u"completed"_s;
            };
        }
        return c;
    }
};

// Used only for readable failure messages in QVERIFY2.
QString kind_name(OperationKind kind) {
    return norvale::to_string(kind);
}

// Two equal sparse files with duplicate detection on: hashing them takes seconds, so a check is
// reliably still running when the test acts.
QString write_slow_package(norvale::test::TempTree& tree) {
    // Each file is written with one byte and then resized to 4 GiB (4 << 30), so both hold "x"
    // followed by zeros and are equal in content.
    for (const QString& name : {u"slow/big-1.bin"_s, u"slow/big-2.bin"_s}) {
        QFile file(tree.write_file(name, "x"));
        file.resize(qint64(4) << 30);
    }
    return tree.path(u"slow"_s);
}

QString write_profile(norvale::test::TempTree& tree, bool duplicates) {
    // Every profile forbids .tmp files, so a package holding one fails the check even without
    // duplicate detection.
    norvale::PackageProfile profile;
    profile.profile_id = u"delivery-1"_s;
    profile.name = u"Delivery"_s;
    profile.rules.forbidden_extensions =
        norvale::ExtensionsProfileRule{.enabled = true, .extensions = {u".tmp"_s}};
    if (duplicates) {
        // Chunks of 1 MiB (1 << 20).
        profile.rules.duplicate_content =
            norvale::DuplicateContentProfileRule{.enabled = true, .chunk_size = 1 << 20};
    }
    // Separate file names let both variants of the profile exist in one tree.
    const QString path = tree.path(duplicates ? u"dup-profile.json"_s : u"profile.json"_s);
    norvale::save_profile(profile, path);
    return path;
}

// The page steps of a check start, as the Check page does them.
std::optional<quint64> start_check(Harness& h, std::unique_ptr<AuditWorker> worker,
                                   OperationCallbacks<AuditWorkerResultPtr> callbacks) {
    // Owner, current operation, prepare_start, then start, in that order. Returns the new run
    // number, or nullopt when the layer refuses the start.
    h.ops().progress().set_owner(norvale::CHECK_PROGRESS_OWNER);
    // The tests later expect the layer to reset this to "None" once the run is cleaned up.
    norvale::update_current_operation(u"Check Package"_s);
    h.ops().prepare_start(OperationKind::Check);
    return h.ops().start(OperationKind::Check, std::move(worker), std::move(callbacks));
}

} // namespace

class TestBackgroundOperations final : public QObject {
    Q_OBJECT

private slots:
    void check_runs_end_to_end_through_the_layer();
    void stale_signals_of_a_superseded_run_are_dropped();
    void cancel_and_the_race_with_the_terminal_signal_data();
    void cancel_and_the_race_with_the_terminal_signal();
    void only_cancellable_running_work_can_be_cancelled();
    void busy_lock_sets_the_locked_controls_data();
    void busy_lock_sets_the_locked_controls();
    void close_during_a_check_cancels_then_closes();
    void close_is_refused_during_background_work_data();
    void close_is_refused_during_background_work();
    void teardown_with_a_running_thread_data();
    void teardown_with_a_running_thread();
    void progress_payloads_data();
    void progress_payloads();
    void progress_owner_follows_the_idle_page();
    void compare_status_carries_the_mode_name();
    void focus_result_panel_scrolls_and_focuses();
    void compare_entries_while_a_comparison_runs();
};

// A real AuditWorker on a tree with a duplicated PDF and a .tmp file, so its result must fail on
// both rules.
void TestBackgroundOperations::check_runs_end_to_end_through_the_layer() {
    norvale::test::TempTree tree;
    tree.write_file(u"pkg/report.pdf"_s, "same bytes");
    tree.write_file(u"pkg/copy/report.pdf"_s, "same bytes");
    tree.write_file(u"pkg/notes.tmp"_s, "scratch");
    const QString profile = write_profile(tree, true);

    Harness h;
    auto* run_button = new QPushButton(u"Run Check"_s, &h.host);
    auto* folder = new QLineEdit(tree.path(u"pkg"_s), &h.host);
    auto* cancel = new QPushButton(u"Cancel"_s, &h.host);
    // The start button's own condition: it is enabled only while the folder text is not empty.
    h.ops().register_control(run_button,
                             LockRule::start_button([folder] { return !folder->text().isEmpty(); }));
    h.ops().register_control(folder, LockRule::input());
    h.ops().register_cancel_control(OperationKind::Check, cancel);
    // Applies the registered rules at once. Before any run, the start button is enabled and Cancel
    // is disabled.
    h.window.operations()._update_run_enabled();
    QVERIFY(run_button->isEnabled());
    QVERIFY(!cancel->isEnabled());

    Trace trace;
    std::vector<QString> stage_keys;
    AuditWorkerResultPtr result;
    std::optional<bool> could_start_before_cleanup;
    std::optional<bool> second_start_refused;
    auto callbacks = trace.callbacks<AuditWorkerResultPtr>(h.window);
    callbacks.started = [&] {
        trace.events << u"started"_s;
        h.window.operations().progress().set_status(u"Scanning package..."_s);
    };
    callbacks.progress_changed = [&](const WorkflowProgress& payload) {
        if (stage_keys.empty() || stage_keys.back() != payload.stage_key) {
            stage_keys.push_back(payload.stage_key);
        }
        h.window.operations().progress().apply(payload);
    };
    callbacks.completed = [&](const AuditWorkerResultPtr& value) {
        trace.events << u"completed"_s;
        result = value;
        h.window.operations().progress().set_status(u"Audit complete."_s);
        // The page clears its running state and fills the bar itself inside completed, before the
        // layer's clean-up.
        h.window.operations()._set_running_state(false);
        h.window.operations().progress().mark_complete();
        // A start pressed between the terminal signal and the clean-up does nothing.
        could_start_before_cleanup = h.ops().can_start(OperationKind::Check);
        second_start_refused =
            !h.ops().start(OperationKind::Check, std::make_unique<AuditWorker>(folder->text(), profile), {});
    };

    const auto run_id = start_check(h, std::make_unique<AuditWorker>(folder->text(), profile), callbacks);
    // Run numbers start at 1 for the slot.
    QCOMPARE(run_id, std::optional<quint64>(1));
    QVERIFY(h.ops().slot(OperationKind::Check).holds_thread());
    QVERIFY(!run_button->isEnabled());
    QVERIFY(!folder->isEnabled());
    QVERIFY(cancel->isEnabled());

    // Real hashing can be slow, hence the 60 second timeout rather than the QTRY default.
    QTRY_COMPARE_WITH_TIMEOUT(trace.finished, 1, 60000);
    QCOMPARE(trace.events.first(), u"started"_s);
    QCOMPARE(trace.events.mid(trace.events.size() - 2), (QStringList{u"completed"_s, u"finished"_s}));
    QCOMPARE(trace.events.filter(u"stage "_s).size(), 7); // every stage of a check with duplicate detection
    // stage_keys only records a key when it differs from the last one, so repeated progress within
    // a stage collapses into one entry.
    QCOMPARE(stage_keys, (std::vector<QString>{u"validate_inputs"_s, u"load_profile"_s, u"discover_files"_s,
                                               u"compile_rules"_s, u"check_requirements"_s,
                                               u"hash_duplicates"_s, u"prepare_results"_s}));
    QVERIFY(result);
    QCOMPARE(result->summary.overall_result, norvale::OverallResult::FAIL);
    QStringList rules;
    for (const auto& issue : result->issues) {
        rules << issue.rule_id;
    }
    QVERIFY2(rules.contains(u"forbidden_extensions"_s) && rules.contains(u"duplicate_content"_s),
             qPrintable(rules.join(u',')));
    QCOMPARE(could_start_before_cleanup, std::optional<bool>(false));
    QCOMPARE(second_start_refused, std::optional<bool>(true));

    // The clean-up released the run and gave every control back its own condition.
    QCOMPARE(h.status(u"check"_s), u"Audit complete."_s);
    // The bar left by mark_complete; no later payload changed it.
    QCOMPARE(h.bar_state(u"check"_s), u"0..100@100"_s);
    QVERIFY(!h.window.operations().is_busy());
    QVERIFY(!h.ops().slot(OperationKind::Check).holds_thread());
    // The run id is cleared along with the thread, so stale signals can no longer match it.
    QVERIFY(!h.ops().slot(OperationKind::Check).active_run_id());
    QVERIFY(run_button->isEnabled());
    QVERIFY(folder->isEnabled());
    QVERIFY(!cancel->isEnabled());
    QCOMPARE(norvale::current_operation(), u"None"_s);

    // The next press starts a new run under the next run number.
    Trace second;
    // The slot's counter keeps rising across runs: the second run gets 2, not 1 again.
    QCOMPARE(start_check(h, std::make_unique<AuditWorker>(folder->text(), profile),
                         second.callbacks<AuditWorkerResultPtr>(h.window)),
             std::optional<quint64>(2));
    QTRY_COMPARE_WITH_TIMEOUT(second.finished, 1, 60000);
    QCOMPARE(h.ops().slot(OperationKind::Check).run_counter(), quint64(2));
    // The page never unlocked; the clean-up did.
    QVERIFY(run_button->isEnabled());
}

// The second run starts from inside the first run's finished callback. The first worker's
// destructor, running during that clean-up, emits a stage and a completed carrying run id 1; these
// must be dropped and logged as stale.
void TestBackgroundOperations::stale_signals_of_a_superseded_run_are_dropped() {
    Harness h;
    Trace trace;
    Script<FakeWorker> first;
    Script<FakeWorker> second;
    std::optional<quint64> second_run;

    auto first_callbacks = trace.callbacks<QString>(h.window, u"1:"_s);
    // Wraps the Trace recorder so the outcome is still recorded before the restart.
    first_callbacks.finished = [&, record = first_callbacks.finished](const OperationOutcome& outcome) {
        record(outcome);
        // The user starts again at once; the first worker's late signals are still on their way.
        h.ops().prepare_start(OperationKind::Comparison);
        second_run = h.ops().start(OperationKind::Comparison, second.make_worker(),
                                   trace.callbacks<QString>(h.window, u"2:"_s), u"live"_s);
    };
    QVERIFY(h.ops().can_start(OperationKind::Comparison));
    h.ops().prepare_start(OperationKind::Comparison);
    // Comparison is started in live mode, which appears later as workflow_mode in the stale-signal
    // log records.
    QVERIFY(h.ops().start(OperationKind::Comparison, first.make_worker(), first_callbacks, u"live"_s));
    // Signals the first worker sends as it goes away reach the window only after the second run started.
    first.worker->on_destroyed = [](FakeWorker& worker) {
        emit worker.stage_changed(u"stale stage"_s);
        emit worker.completed(u"stale result"_s);
    };
    first.complete(u"first"_s);
    QTRY_VERIFY(second_run.has_value());
    QCOMPARE(*second_run, quint64(2));

    second.stage(u"fresh stage"_s);
    // Sent after its own terminal signal: dropped as well.
    second.then(
        [](FakeWorker& worker) {
            emit worker.completed(u"second"_s);
            emit worker.stage_changed(u"after the end"_s);
            emit worker.failed(u"late failure"_s);
        },
        true);
    QTRY_COMPARE(trace.finished, 2);
    QCOMPARE(trace.events,
             (QStringList{u"1:started"_s, u"1:completed first"_s, u"1:finished"_s, u"2:started"_s,
                          u"2:stage fresh stage"_s, u"2:completed second"_s, u"2:finished"_s}));
    // The outcome is the last one recorded, from run 2, so the stale "stale result" never replaced
    // it.
    QCOMPARE(*trace.outcome->result_as<QString>(), u"second"_s);
    QVERIFY(!trace.outcome->error);
    QStringList stale;
    for (const auto& record : log_records(u"compare_stale_callback_ignored"_s)) {
        stale << record.value(u"received_run_id"_s) + u"->"_s + record.value(u"active_run_id"_s) + u' ' +
                     record.value(u"workflow_mode"_s);
    }
    // The first worker's two late signals, then the second worker's two after its end.
    QCOMPARE(stale, (QStringList{u"1->2 live"_s, u"1->2 live"_s, u"2->2 live"_s, u"2->2 live"_s}));
    // One clean-up record per run, the last of which belongs to run 2.
    const auto cleanups = log_records(u"compare_thread_cleanup_completed"_s);
    QCOMPARE(cleanups.size(), 2);
    QCOMPARE(cleanups.last().value(u"run_id"_s), u"2"_s);
    QCOMPARE(cleanups.last().value(u"terminal_state"_s), u"completed"_s);
}

void TestBackgroundOperations::cancel_and_the_race_with_the_terminal_signal_data() {
    QTest::addColumn<int>("kind_value");
    QTest::addColumn<QString>("terminal"); // what the worker sends after the request was accepted
    QTest::addColumn<QString>("handled");  // what reaches the page
    QTest::addColumn<QString>("cancel_status");
    QTest::addColumn<bool>("result_parked");

    // Each row fixes what the worker emits before the cancel click is handled and what the page is
    // expected to receive. For example, a verification that completes after an accepted request is
    // reported to the page as cancelled, while a live comparison's completed still reaches the
    // page and its outcome keeps the result.
    const auto check = int(OperationKind::Check);
    const auto verification = int(OperationKind::Verification);
    const auto comparison = int(OperationKind::Comparison);
    QTest::newRow("check, completed wins")
        << check << u"completed"_s << u"completed ok"_s << u"Cancelling..."_s << false;
    QTest::newRow("check, cancelled")
        << check << u"cancelled"_s << u"cancelled"_s << u"Cancelling..."_s << false;
    QTest::newRow("verification, completed turns cancelled")
        << verification << u"completed"_s << u"cancelled"_s << u"Cancelling folder verification..."_s
        << false;
    QTest::newRow("verification, failed turns cancelled")
        << verification << u"failed"_s << u"cancelled"_s << u"Cancelling folder verification..."_s << false;
    QTest::newRow("live comparison, completed wins") << comparison << u"completed"_s << u"completed ok"_s
                                                     << u"Cancelling live folder comparison..."_s << true;
    QTest::newRow("live comparison, cancelled") << comparison << u"cancelled"_s << u"cancelled"_s
                                                << u"Cancelling live folder comparison..."_s << false;
    // A failure of a live comparison passes through unchanged despite the cancel request.
    QTest::newRow("live comparison, failed") << comparison << u"failed"_s << u"failed boom"_s
                                             << u"Cancelling live folder comparison..."_s << false;
}

void TestBackgroundOperations::cancel_and_the_race_with_the_terminal_signal() {
    QFETCH(int, kind_value);
    QFETCH(QString, terminal);
    QFETCH(QString, handled);
    QFETCH(QString, cancel_status);
    QFETCH(bool, result_parked);
    const auto kind = OperationKind(kind_value);

    Harness h;
    Script<FakeWorker> script;
    auto* cancel = new QPushButton(u"Cancel"_s, &h.host);
    h.ops().register_cancel_control(kind, cancel);
    Trace trace;
    int page_cancel_steps = 0;
    QString operation_after_cancelled;
    auto callbacks = trace.callbacks<QString>(h.window);
    callbacks.cancel_requested = [&] {
        ++page_cancel_steps;
    };
    callbacks.cancelled = [&] {
        trace.events << u"cancelled"_s;
        operation_after_cancelled = norvale::current_operation();
    };

    const QString owner = BackgroundOperations::progress_owner_for(kind);
    h.ops().progress().set_owner(owner);
    norvale::update_current_operation(u"Running"_s);
    h.ops().prepare_start(kind);
    QVERIFY(h.ops().start(kind, script.make_worker(), callbacks, u"live"_s));
    // QTRY_COMPARE spins the event loop until started arrives, so the layer is fully running
    // before the cues are pushed.
    QTRY_COMPARE(trace.events, QStringList{u"started"_s});
    QVERIFY(cancel->isEnabled());

    // The worker has already sent its late stage and its terminal signal when the request is made.
    script.stage(u"late stage"_s);
    if (terminal == u"completed"_s) {
        script.complete(u"ok"_s);
    } else if (terminal == u"failed"_s) {
        script.fail(u"boom"_s);
    } else {
        script.cancelled();
    }
    QVERIFY(script.drained());
    cancel->click(); // handled before any of the worker's queued signals
    // The page's cancel step runs exactly once, synchronously within the click.
    QCOMPARE(page_cancel_steps, 1);
    QVERIFY(!cancel->isEnabled());
    // endsWith because the compare panel prefixes its mode name, for example "Live Folders: ".
    QCOMPARE(h.status(owner).endsWith(cancel_status), true);
    QVERIFY(!h.ops().request_cancel(kind)); // already requested

    QTRY_COMPARE(trace.finished, 1);
    // The late stage is missing in every row: after the accepted request it no longer reaches the
    // page.
    QCOMPARE(trace.events, (QStringList{u"started"_s, handled, u"finished"_s}));
    QCOMPARE(trace.outcome->cancel_requested, true);
    // has_result is true only in the live-comparison row where completed wins; a check that
    // completes reports it without keeping a result in the outcome.
    QCOMPARE(trace.outcome->has_result(), result_parked);
    if (kind == OperationKind::Verification) {
        QVERIFY(trace.outcome->was_cancelled());
        QVERIFY(!trace.outcome->error);
    }
    if (handled == u"cancelled"_s) {
        // The page logs its outcome under the running operation; the layer resets it afterwards.
        QCOMPARE(operation_after_cancelled, u"Running"_s);
    }
    QCOMPARE(norvale::current_operation(), u"None"_s);
    QVERIFY(!cancel->isEnabled());
    QVERIFY(!h.window.operations().is_busy());
    // Only comparisons write this log event; the last record must belong to run 1 in live mode.
    if (kind == OperationKind::Comparison) {
        const auto requests = log_records(u"live_compare_cancel_requested"_s);
        QVERIFY(!requests.isEmpty());
        QCOMPARE(requests.last().value(u"workflow_mode"_s), u"live"_s);
        QCOMPARE(requests.last().value(u"run_id"_s), u"1"_s);
    }
}

void TestBackgroundOperations::only_cancellable_running_work_can_be_cancelled() {
    Harness h;
    // Nothing runs, so a request for any kind is refused.
    QVERIFY(!h.ops().request_cancel(OperationKind::Check)); // nothing runs

    // Both kinds run a fixed worker, so a cancel is never available.
    for (const OperationKind kind : {OperationKind::Comparison, OperationKind::PdfExport}) {
        Script<FakeFixedWorker> script;
        Trace trace;
        // A fresh Cancel button per kind; each Script is destroyed at the end of its loop pass,
        // after the run finished.
        auto* cancel = new QPushButton(u"Cancel"_s, &h.host);
        h.ops().register_cancel_control(kind, cancel);
        h.ops().prepare_start(kind);
        QVERIFY(
            h.ops().start(kind, script.make_worker(), trace.callbacks<QString>(h.window), u"saved_record"_s));
        // Registered as the kind's cancel control, yet it stays disabled because the worker has no
        // cancel.
        QVERIFY(!cancel->isEnabled());
        QVERIFY2(!h.ops().request_cancel(kind), qPrintable(kind_name(kind)));
        script.complete(u"done"_s);
        QTRY_COMPARE(trace.finished, 1);
        // The result reaches the outcome unchanged, showing the refused request did not disturb
        // the run.
        QCOMPARE(*trace.outcome->result_as<QString>(), u"done"_s);
    }
}

void TestBackgroundOperations::busy_lock_sets_the_locked_controls_data() {
    // While running, in this order: start button, input field, check HTML export (check lock only), result
    // export, Compare mode tabs, menu entry; then the check, verification and live "Cancel".
    QTest::addColumn<int>("kind_value");
    QTest::addColumn<bool>("cancellable");
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("running_after_update");
    // Reading a row: for a check "000010 100" means only the Compare mode tabs and the check's
    // Cancel are enabled while it runs; after a refresh the tabs are disabled too.
    QTest::newRow("check") << int(OperationKind::Check) << true << u"000010 100"_s << u"000000 100"_s;
    // For the other kinds the check-only HTML export stays enabled at first and is turned off by
    // the next refresh, whose condition sees the window busy.
    QTest::newRow("verification") << int(OperationKind::Verification) << true << u"001000 010"_s
                                  << u"000000 010"_s;
    QTest::newRow("live comparison") << int(OperationKind::Comparison) << true << u"001000 001"_s
                                     << u"000000 001"_s;
    QTest::newRow("saved comparison")
        << int(OperationKind::Comparison) << false << u"001000 000"_s << u"000000 000"_s;
    QTest::newRow("pdf export") << int(OperationKind::PdfExport) << false << u"001000 000"_s
                                << u"000000 000"_s;
}

void TestBackgroundOperations::busy_lock_sets_the_locked_controls() {
    QFETCH(int, kind_value);
    QFETCH(bool, cancellable);
    QFETCH(QString, running);
    QFETCH(QString, running_after_update);
    const auto kind = OperationKind(kind_value);

    Harness h;
    auto* field = new QLineEdit(u"/some/folder"_s, &h.host);
    auto* start = new QPushButton(u"Start"_s, &h.host);
    auto* html = new QPushButton(u"Save HTML Report"_s, &h.host);
    auto* result_export = new QPushButton(u"Save CSV Report"_s, &h.host);
    auto* tabs = new QWidget(&h.host);
    auto* entry = new QAction(u"Save SHA-256 Checksums"_s, &h.host);
    // Both result-dependent controls are true here, so during a run only the busy state decides
    // them.
    bool have_result = true;
    BackgroundOperations& ops = h.ops();
    ops.register_control(field, LockRule::input());
    ops.register_control(start,
                         LockRule::start_button([field] { return !field->text().trimmed().isEmpty(); }));
    // Its condition reads is_busy, which is why the refresh in the test disables it once a run is
    // active.
    ops.register_control(
        html, LockRule::check_lock_only([&] { return have_result && !h.window.operations().is_busy(); }));
    ops.register_control(result_export, LockRule::result_export(
                                            [&] { return have_result && !h.window.operations().is_busy(); }));
    ops.register_compare_mode_control(tabs);
    ops.register_control(entry, {true, true, {}, RunRefresh::OnlyWhenIdle});
    QList<QPushButton*> cancels;
    for (const OperationKind cancel_kind :
         {OperationKind::Check, OperationKind::Verification, OperationKind::Comparison}) {
        cancels << new QPushButton(u"Cancel"_s, &h.host);
        ops.register_cancel_control(cancel_kind, cancels.last());
    }
    // Idle state, with every control enabled and every Cancel disabled.
    h.window.operations()._update_run_enabled();
    const auto states = [&] {
        QString text;
        for (QWidget* widget : {static_cast<QWidget*>(start), static_cast<QWidget*>(field),
                                static_cast<QWidget*>(html), static_cast<QWidget*>(result_export), tabs}) {
            text += widget->isEnabled() ? u'1' : u'0';
        }
        text += entry->isEnabled() ? u"1 "_s : u"0 "_s;
        for (QPushButton* cancel : cancels) {
            text += cancel->isEnabled() ? u'1' : u'0';
        }
        return text;
    };
    const QString idle = states();
    QCOMPARE(idle, u"111111 000"_s);

    Script<FakeWorker> script;
    Script<FakeFixedWorker> fixed;
    Trace trace;
    auto callbacks = trace.callbacks<QString>(h.window);
    if (kind == OperationKind::Check) {
        // As on the real Check page, the page clears the running state itself in completed; other
        // kinds leave it to the layer.
        callbacks.completed = [&](const QString&) {
            h.window.operations()._set_running_state(false);
        };
    }
    // Starting from Home makes the verification's page switch visible.
    h.window._navigate_to(MainWindow::HomePage);
    ops.prepare_start(kind, u"Starting..."_s);
    const bool started = cancellable
                             ? ops.start(kind, script.make_worker(), callbacks, u"live"_s).has_value()
                             : ops.start(kind, fixed.make_worker(), callbacks, u"saved_record"_s).has_value();
    QVERIFY(started);
    QVERIFY(h.window.operations().is_busy());
    QCOMPARE(states(), running);
    // Every kind except a check marks background work in the diagnostics context.
    QCOMPARE(norvale::diagnostics::current_context().background_running, kind != OperationKind::Check);
    h.window.operations()._update_run_enabled();
    QCOMPARE(states(), running_after_update);
    // Switching compare mode is refused while any run is busy.
    QCOMPARE(h.window.select_compare_mode(MainWindow::CompareMode::SavedRecord), false);
    if (kind == OperationKind::Verification) {
        // The verification's "Cancel" is brought into view on the Verify page.
        QTRY_COMPARE(h.window.current_page_index(), int(MainWindow::VerifyPage));
    }

    // Blank after trimming, so the start button's condition is false once the run ends.
    field->setText(u"  "_s); // an input emptied meanwhile keeps its start button disabled afterwards
    if (cancellable) {
        script.complete(u"done"_s);
    } else {
        fixed.complete(u"done"_s);
    }
    QTRY_COMPARE(trace.finished, 1);
    QVERIFY(!h.window.operations().is_busy());
    // Everything comes back except the start button, whose condition now sees the blank field.
    QCOMPARE(states(), u"011111 000"_s);
    QVERIFY(!norvale::diagnostics::current_context().background_running);
    // Both modes can be selected again once idle.
    QVERIFY(h.window.select_compare_mode(MainWindow::CompareMode::SavedRecord));
    QVERIFY(h.window.select_compare_mode(MainWindow::CompareMode::Live));
}

// A real check on 4 GiB files with duplicate detection, so it is still hashing when close is
// called.
void TestBackgroundOperations::close_during_a_check_cancels_then_closes() {
    norvale::test::TempTree tree;
    const QString folder = write_slow_package(tree);
    const QString profile = write_profile(tree, true);
    Harness h;
    Trace trace;
    auto callbacks = trace.callbacks<AuditWorkerResultPtr>(h.window);
    bool hashing = false;
    callbacks.progress_changed = [&](const WorkflowProgress& payload) {
        hashing = hashing || payload.stage_key == u"hash_duplicates"_s;
        h.window.operations().progress().apply(payload);
    };
    callbacks.cancelled = [&] {
        trace.events << u"cancelled"_s;
        // The page clears its running state on cancellation, as it does on completion in the first
        // test.
        h.window.operations()._set_running_state(false);
    };
    QVERIFY(start_check(h, std::make_unique<AuditWorker>(folder, profile), callbacks));
    // Waits until the hashing stage has begun, so the close hits a running check.
    QTRY_VERIFY_WITH_TIMEOUT(hashing, 30000);

    // Baseline count: the log is shared by all tests, so the check compares counts instead of
    // expecting zero.
    const qsizetype accepted = log_records(u"window_close_accepted"_s).size();
    // The close is deferred: it returns false, the window stays shown, and the check is asked to
    // cancel.
    QVERIFY(!h.window.close());
    QVERIFY(h.window.isVisible());
    QCOMPARE(h.window.operations().progress().status_text(), u"Cancelling before close..."_s);
    QCOMPARE(h.status(u"check"_s), u"Cancelling before close..."_s);
    QCOMPARE(log_records(u"window_close_deferred"_s).last().value(u"reason"_s),
             u"audit_cancellation_requested"_s);
    // No accepted close is logged while the cancel is pending.
    QCOMPARE(log_records(u"window_close_accepted"_s).size(), accepted);

    // The clean-up closes the window without a second request.
    QTRY_VERIFY_WITH_TIMEOUT(!h.window.isVisible(), 30000);
    // The worker ended by cancellation, not by finishing its hashing.
    QCOMPARE(trace.events.filter(u"completed"_s).size(), 0);
    QVERIFY(trace.events.contains(u"cancelled"_s));
    QCOMPARE(trace.events.last(), u"finished"_s);
    // The pending close is cleared after the clean-up closes the window.
    QVERIFY(!h.ops().slot(OperationKind::Check).close_after_worker());
    QCOMPARE(log_records(u"window_close_accepted"_s).size(), accepted + 1);
    // The accepted close marks the session as cleanly shut down.
    QCOMPARE(session_state().value(u"clean_shutdown"_s).toBool(), true);
}

void TestBackgroundOperations::close_is_refused_during_background_work_data() {
    QTest::addColumn<int>("kind_value");
    QTest::addColumn<bool>("cancellable");
    QTest::newRow("verification") << int(OperationKind::Verification) << true;
    QTest::newRow("live comparison") << int(OperationKind::Comparison) << true;
    QTest::newRow("saved comparison") << int(OperationKind::Comparison) << false;
    QTest::newRow("pdf export") << int(OperationKind::PdfExport) << false;
}

// Unlike a check, these kinds refuse the close and leave the run untouched.
void TestBackgroundOperations::close_is_refused_during_background_work() {
    QFETCH(int, kind_value);
    QFETCH(bool, cancellable);
    const auto kind = OperationKind(kind_value);
    Harness h;
    Script<FakeWorker> script;
    Script<FakeFixedWorker> fixed;
    Trace trace;
    h.ops().prepare_start(kind);
    QVERIFY(cancellable
                ? h.ops().start(kind, script.make_worker(), trace.callbacks<QString>(h.window)).has_value()
                : h.ops().start(kind, fixed.make_worker(), trace.callbacks<QString>(h.window)).has_value());

    // Baseline for the shared log.
    const qsizetype accepted = log_records(u"window_close_accepted"_s).size();
    QVERIFY(!h.window.close());
    QVERIFY(h.window.isVisible());
    QCOMPARE(h.window.operations().progress().status_text(),
             u"Wait for background export/comparison/verification to finish before closing."_s);
    QCOMPARE(log_records(u"window_close_deferred"_s).last().value(u"reason"_s),
             u"background_operation_running"_s);
    QCOMPARE(log_records(u"window_close_accepted"_s).size(), accepted);
    QVERIFY(!h.ops().slot(kind).cancel_requested()); // a close never cancels it

    if (cancellable) {
        script.complete(u"done"_s);
    } else {
        fixed.complete(u"done"_s);
    }
    QTRY_COMPARE(trace.finished, 1);
    // Once idle, the same close is accepted.
    QVERIFY(h.window.close());
    QCOMPARE(log_records(u"window_close_accepted"_s).size(), accepted + 1);
    QCOMPARE(session_state().value(u"clean_shutdown"_s).toBool(), true);
}

void TestBackgroundOperations::teardown_with_a_running_thread_data() {
    QTest::addColumn<int>("kind_value");
    QTest::newRow("check hashing") << int(OperationKind::Check);
    QTest::newRow("verification waiting") << int(OperationKind::Verification);
}

// The Harness is destroyed in an inner scope while its thread is still running. The window's
// teardown must end the run: for a check by cancelling real hashing, and for a verification by a
// cancel that wakes the fake worker waiting for cues.
void TestBackgroundOperations::teardown_with_a_running_thread() {
    QFETCH(int, kind_value);
    const auto kind = OperationKind(kind_value);
    norvale::test::TempTree tree;
    Script<FakeWorker> script; // outlives the window: only a cancel request may end the worker
    Trace trace;
    // QPointer becomes null when the object it tracks is deleted, which is how the end of the
    // scope is checked.
    QPointer<QThread> thread;
    QPointer<QObject> worker;
    {
        auto h = std::make_unique<Harness>();
        bool running = false;
        if (kind == OperationKind::Check) {
            auto callbacks = trace.callbacks<AuditWorkerResultPtr>(h->window);
            // Progress only marks the hashing stage; this test has no panel to update.
            callbacks.progress_changed = [&](const WorkflowProgress& payload) {
                running = running || payload.stage_key == u"hash_duplicates"_s;
            };
            QVERIFY(start_check(
                *h, std::make_unique<AuditWorker>(write_slow_package(tree), write_profile(tree, true)),
                callbacks));
        } else {
            auto callbacks = trace.callbacks<QString>(h->window);
            callbacks.started = [&] {
                running = true;
            };
            h->ops().prepare_start(kind);
            // The verification worker gets no cues, so it waits in take until its cancel flag is
            // set.
            QVERIFY(h->ops().start(kind, script.make_worker(), callbacks, u"verify"_s));
        }
        QTRY_VERIFY_WITH_TIMEOUT(running, 30000);
        thread = h->ops().slot(kind).thread();
        worker = h->ops().slot(kind).worker();
        QVERIFY(thread && thread->isRunning());
    }
    // Null pointers show that both the thread and the worker were deleted by the time the Harness
    // destructor returned.
    QVERIFY(thread.isNull());
    QVERIFY(worker.isNull());
    // Flushes any queued signal, so a finished callback still on its way would be counted before
    // the check.
    QCoreApplication::processEvents();
    QCOMPARE(trace.finished, 0); // nothing reaches a page that is gone
    // The diagnostics flag for background work is cleared even though the run never finished
    // normally.
    QVERIFY(!norvale::diagnostics::current_context().background_running);
}

void TestBackgroundOperations::progress_payloads_data() {
    QTest::addColumn<QVariantList>("payloads");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("status");
    // Builds a WorkflowProgress from the stage key, label, detail, determinate flag, current and
    // total; the label is "Label <key>", or empty when the key is empty.
    const auto payload = [](const QString& key, const QString& detail, bool determinate, qint64 current,
                            qint64 total) {
        return QVariant::fromValue(WorkflowProgress{key, key.isEmpty() ? QString() : u"Label "_s + key,
                                                    detail, determinate, current, total});
    };
    // A determinate stage with total 0 is shown as finished on a 0..1 bar.
    QTest::newRow("determinate with no total is full")
        << QVariantList{payload(u"a"_s, {}, true, 0, 0)} << u"0..1@1"_s << u"Label a..."_s;
    QTest::newRow("current beyond the total shows the total")
        << QVariantList{payload(u"a"_s, u"Hashing 9/4"_s, true, 9, 4)} << u"0..4@4"_s << u"Hashing 9/4"_s;
    // Same stage "a" at 3 then 1 of 10 keeps 3, since the bar never moves back within a stage.
    QTest::newRow("same stage never moves back")
        << QVariantList{payload(u"a"_s, {}, true, 3, 10), payload(u"a"_s, {}, true, 1, 10)} << u"0..10@3"_s
        << u"Label a..."_s;
    // The new stage key "b" resets the bar to its own current of 2, even though stage "a" was at
    // 8.
    QTest::newRow("a new stage starts from its own current")
        << QVariantList{payload(u"a"_s, {}, true, 8, 10), payload(u"b"_s, {}, true, 2, 10)} << u"0..10@2"_s
        << u"Label b..."_s;
    // Same stage at 8 of 10, then 2 of 5: the kept value 8 is above the new total, so it is capped
    // at 5.
    QTest::newRow("a smaller total caps the bar")
        << QVariantList{payload(u"a"_s, {}, true, 8, 10), payload(u"a"_s, {}, true, 2, 5)} << u"0..5@5"_s
        << u"Label a..."_s;
    // An indeterminate payload turns the bar into a busy indicator with range 0..0 but leaves the
    // value 5; the detail replaces the status.
    QTest::newRow("indeterminate shows busy and keeps the value")
        << QVariantList{payload(u"a"_s, {}, true, 5, 10), payload(u"b"_s, u"Scanning"_s, false, 0, 0)}
        << u"0..0@5"_s << u"Scanning"_s;
    // With no key, label or detail, the status falls back to "Working...".
    QTest::newRow("no stage key, label or detail")
        << QVariantList{payload({}, {}, false, 0, 0)} << u"0..0@0"_s << u"Working..."_s;
    QTest::newRow("negative numbers count as 0")
        << QVariantList{payload(u"a"_s, {}, true, -5, 10)} << u"0..10@0"_s << u"Label a..."_s;
    // A plain map is accepted as a record; "many" cannot be read as a number, so current counts as
    // 0, and with no stage_label the status is "Working...".
    QTest::newRow("record with unreadable numbers") << QVariantList{QVariantMap{{u"stage_key"_s, u"k"_s},
                                                                                {u"determinate"_s, true},
                                                                                {u"current"_s, u"many"_s},
                                                                                {u"total"_s, 4}}}
                                                    << u"0..4@0"_s << u"Working..."_s;
    // Numbers given as text are parsed, and the map's stage_label gives "Hashing...".
    QTest::newRow("record with text numbers") << QVariantList{QVariantMap{{u"stage_label"_s, u"Hashing"_s},
                                                                          {u"determinate"_s, true},
                                                                          {u"current"_s, u"3"_s},
                                                                          {u"total"_s, u"6"_s}}}
                                              << u"0..6@3"_s << u"Hashing..."_s;
    // Values that are neither a WorkflowProgress nor a map change nothing, so the idle bar and
    // status remain.
    QTest::newRow("not a record") << QVariantList{QVariant(42), QVariant(u"text"_s)} << u"0..1@0"_s
                                  << u"Idle"_s;
    // Current and total exceed an int range; the expected bar keeps their 3:4 ratio within the
    // scaled range.
    QTest::newRow("totals beyond a bar's range")
        << QVariantList{payload(u"bytes"_s, {}, true, qint64(6) << 31, qint64(8) << 31)}
        << u"0..1908874353@1431655765"_s << u"Label bytes..."_s;
    // A stage that counts bytes moves by them: one large file of ten read most of the way is most of
    // the way, and the status says how far in bytes.
    const auto with_bytes = [](qint64 current, qint64 bytes) {
        return QVariant::fromValue(WorkflowProgress{u"hash_record"_s, u"Hashing files"_s,
                                                    u"Hashing %1/10"_s.arg(current), true, current, 10, bytes,
                                                    qint64{4} << 30});
    };
    // With 0 of 10 files done but 3 of 4 GiB read, the bar stands at three quarters of its range,
    // and the status appends the byte counts to the detail.
    QTest::newRow("bytes decide the bar")
        << QVariantList{with_bytes(0, 0), with_bytes(0, qint64{3} << 30)} << u"0..1431655765@1073741824"_s
        << u"Hashing 0/10 | 3.0 GB of 4.0 GB"_s;
    // Byte fields read from a map win over the count: 750 of 1000 bytes is shown, not 1 of 4.
    QTest::newRow("bytes read by map") << QVariantList{QVariantMap{{u"stage_key"_s, u"k"_s},
                                                                   {u"determinate"_s, true},
                                                                   {u"current"_s, 1},
                                                                   {u"total"_s, 4},
                                                                   {u"bytes_done"_s, 750},
                                                                   {u"bytes_total"_s, 1000}}}
                                       << u"0..1000@750"_s << u"Working... | 750 bytes of 1000 bytes"_s;
}

void TestBackgroundOperations::progress_payloads() {
    QFETCH(QVariantList, payloads);
    QFETCH(QString, bar);
    QFETCH(QString, status);
    Harness h;
    // Navigating to the Check page makes its panel the one that payloads update.
    h.window._navigate_to(MainWindow::CheckPage);
    for (const QVariant& payload : payloads) {
        // Payloads are applied directly to the progress layer, with no worker or run involved.
        h.window.operations().progress().apply(payload);
    }
    QCOMPARE(h.bar_state(u"check"_s), bar);
    QCOMPARE(h.status(u"check"_s), status);
    // The layer's own status text matches the panel's label for every row.
    QCOMPARE(h.window.operations().progress().status_text(), status);
}

void TestBackgroundOperations::progress_owner_follows_the_idle_page() {
    Harness h;
    h.window._navigate_to(MainWindow::CheckPage);
    h.window.operations().progress().apply(WorkflowProgress{u"a"_s, u"A"_s, u"check detail"_s, true, 2, 4});
    h.window._navigate_to(MainWindow::VerifyPage);
    h.window.operations().progress().set_status(u"verify text"_s);
    // Leaving a page freezes its panel; the new page's status and bar go to its own panel only.
    QCOMPARE(h.status(u"check"_s), u"check detail"_s); // not the owner: keeps what it showed
    QCOMPARE(h.bar_state(u"check"_s), u"0..4@2"_s);
    // The Verify panel shows its own stored progress again, not the Check panel's values.
    QCOMPARE(h.bar_state(u"verify"_s), u"0..1@0"_s); // the Verify page's own progress came back with it

    h.window._navigate_to(MainWindow::HomePage);
    // On Home, no panel owns the status, so this text changes the layer's status but neither
    // panel.
    h.window.operations().progress().set_status(u"hidden only"_s);
    QCOMPARE(h.status(u"verify"_s), u"verify text"_s);
    h.window._navigate_to(MainWindow::CheckPage);
    // Returning to Check restores the layer's status from that page's panel.
    QCOMPARE(h.window.operations().progress().status_text(),
             u"check detail"_s); // loaded back from the page's panel
    h.window.operations().progress().reset();
    // reset returns the owner's panel to the idle bar "0..1@0".
    QCOMPARE(h.bar_state(u"check"_s), u"0..1@0"_s);

    // While a verification runs, its progress keeps flowing into the Verify page wherever the user goes.
    Script<FakeWorker> script;
    Trace trace;
    h.window._navigate_to(MainWindow::VerifyPage);
    h.ops().progress().set_owner(norvale::VERIFY_PROGRESS_OWNER);
    h.ops().prepare_start(OperationKind::Verification, u"Starting folder verification..."_s);
    // prepare_start already shows a busy indicator and the start text before any worker exists.
    QCOMPARE(h.bar_state(u"verify"_s), u"0..0@0"_s); // the lock's busy indicator, with the status text
    QVERIFY(
        h.ops().start(OperationKind::Verification, script.make_worker(), trace.callbacks<QString>(h.window)));
    // Moving away does not move ownership: the running verification keeps reporting to the Verify
    // panel.
    h.window._navigate_to(MainWindow::CheckPage);
    script.stage(u"Loading saved record..."_s);
    QTRY_COMPARE(h.status(u"verify"_s), u"Loading saved record..."_s);
    QCOMPARE(h.status(u"check"_s), u"check detail"_s);
    script.complete(u"done"_s);
    QTRY_COMPARE(trace.finished, 1);
    // After the run ends the owner stays "verify" until the next navigation hands it to the page
    // shown.
    QCOMPARE(h.ops().progress().owner(), std::optional<QString>(u"verify"_s));
    h.window._navigate_to(MainWindow::CheckPage);
    QCOMPARE(h.ops().progress().owner(), std::optional<QString>(u"check"_s));
}

void TestBackgroundOperations::compare_status_carries_the_mode_name() {
    Harness h;
    QVERIFY(h.window.select_compare_mode(MainWindow::CompareMode::SavedRecord));
    h.window._navigate_to(MainWindow::ComparePage);
    h.window.operations().progress().set_status(u"Complete."_s);
    // On the Compare page the status gains the prefix of the selected mode.
    QCOMPARE(h.status(u"compare"_s), u"Saved Versions: Complete."_s);
    h.window.operations().progress().set_status(
        h.window.operations().progress().status_text()); // read back and set again: still one prefix
    QCOMPARE(h.status(u"compare"_s), u"Saved Versions: Complete."_s);

    QVERIFY(h.window.select_compare_mode(MainWindow::CompareMode::Live));
    Script<FakeWorker> script;
    Trace trace;
    h.ops().progress().set_owner(norvale::COMPARE_PROGRESS_OWNER);
    h.ops().prepare_start(OperationKind::Comparison, u"Starting live folder comparison..."_s);
    // The prefix follows the mode selected before the start, here "Live Folders".
    QCOMPARE(h.status(u"compare"_s), u"Live Folders: Starting live folder comparison..."_s);
    QVERIFY(h.ops().start(OperationKind::Comparison, script.make_worker(), trace.callbacks<QString>(h.window),
                          u"live"_s));
    // A progress payload emitted from the worker thread; its detail replaces the status under the
    // mode prefix.
    script.then([](FakeWorker& worker) {
        emit worker.progress_changed(WorkflowProgress{u"hash_folder_a"_s, u"Hashing files (Folder A)"_s,
                                                      u"Hashing 1/2"_s, true, 1, 2});
    });
    QTRY_COMPARE(h.status(u"compare"_s), u"Live Folders: Hashing 1/2"_s);
    QCOMPARE(h.bar_state(u"compare"_s), u"0..2@1"_s);
    // Ends the run so the Script's destructor does not have to abandon a waiting worker.
    script.complete(u"done"_s);
    QTRY_COMPARE(trace.finished, 1);
}

void TestBackgroundOperations::focus_result_panel_scrolls_and_focuses() {
    Harness h;
    auto* scroll = new QScrollArea(&h.host);
    scroll->resize(200, 150);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* spacer = new QWidget(content);
    // The 1200-pixel spacer above a panel in a 150-pixel-high viewport places the panel far out of
    // view at first.
    spacer->setFixedHeight(1200);
    auto* panel = new QFrame(content);
    panel->setFixedHeight(40);
    panel->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(spacer);
    layout->addWidget(panel);
    scroll->setWidget(content);
    h.host.show();

    // Switches to the Compare page at once, while scrolling and focus follow later.
    h.window._focus_result_panel(MainWindow::ComparePage, panel, scroll);
    QCOMPARE(h.window.current_page_index(), int(MainWindow::ComparePage));
    QCOMPARE(scroll->verticalScrollBar()->value(), 0); // on the next turn of the event loop
    QTRY_VERIFY(scroll->verticalScrollBar()->value() > 0);
    QCOMPARE(h.host.focusWidget(), panel);
    const QPoint top = panel->mapTo(scroll->viewport(), QPoint(0, 0));
    // After scrolling, the whole panel lies inside the viewport, not just its top edge.
    QVERIFY2(top.y() >= 0 && top.y() + panel->height() <= scroll->viewport()->height(),
             qPrintable(QString::number(top.y())));
}

void TestBackgroundOperations::compare_entries_while_a_comparison_runs() {
    Harness h;
    // Entries are found by object name "navButton" and their accessible name; a missing name
    // returns null, and clicking it would fail the test.
    const auto entry = [&h](const QString& name) -> QPushButton* {
        for (auto* button : h.window.findChildren<QPushButton*>(u"navButton"_s)) {
            if (button->accessibleName() == name) {
                return button;
            }
        }
        return nullptr;
    };
    QTest::mouseClick(entry(u"Compare Saved Versions"_s), Qt::LeftButton);
    Script<FakeFixedWorker> script;
    Trace trace;
    h.ops().prepare_start(OperationKind::Comparison);
    QVERIFY(h.ops().start(OperationKind::Comparison, script.make_worker(), trace.callbacks<QString>(h.window),
                          u"saved_record"_s));
    h.window._navigate_to(MainWindow::HomePage);
    // While a saved-record comparison runs, the live entry does nothing: the page stays Home and
    // the mode stays SavedRecord.
    QTest::mouseClick(entry(u"Compare Live Folders"_s), Qt::LeftButton);
    QCOMPARE(h.window.current_page_index(), int(MainWindow::HomePage));
    QCOMPARE(h.window.compare_mode(), MainWindow::CompareMode::SavedRecord);
    // The entry for the mode already running is allowed and opens the Compare page.
    QTest::mouseClick(entry(u"Compare Saved Versions"_s), Qt::LeftButton);
    QCOMPARE(h.window.current_page_index(), int(MainWindow::ComparePage));

    script.complete(u"done"_s);
    QTRY_COMPARE(trace.finished, 1);
    // Once the run has finished, the live entry switches the mode again.
    QTest::mouseClick(entry(u"Compare Live Folders"_s), Qt::LeftButton);
    QCOMPARE(h.window.compare_mode(), MainWindow::CompareMode::Live);
}

int main(int argc, char** argv) {
    // The directory lives until main returns, so every test writes and reads its logs and session
    // file there.
    QTemporaryDir diagnostics;
    g_diagnostics_dir = diagnostics.path();
    // These variables are set before diagnostics start and before the application exists, so
    // settings, history and diagnostics all go to paths inside the temporary directory.
    qputenv("TOLVERN_DIAGNOSTICS_DIR", diagnostics.path().toUtf8());
    qputenv("TOLVERN_SETTINGS_PATH", diagnostics.filePath(u"user_settings.json"_s).toUtf8());
    qputenv("TOLVERN_HISTORY_PATH", diagnostics.filePath(u"recent_history.json"_s).toUtf8());
    // The offscreen platform lets the windows be shown and focused without a display; it must be
    // set before the application is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    norvale::initialize_diagnostics();
    norvale::SelvaneApplication app(argc, argv);
    TestBackgroundOperations test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_background_operations.moc"
