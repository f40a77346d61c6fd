// Every background worker ends the same way: exactly one terminal signal, and once a cancel request was
// accepted the run ends as cancelled, whatever it was about to report.
#include "fixtures/temp_tree.h"

#include "core/scanner.h"
#include "integrity/manifest_format.h"
#include "integrity/manifest_generation.h"
#include "support/error.h"
#include "workflows/audit_worker.h"
#include "workflows/live_folder_compare_worker.h"
#include "workflows/manifest_compare_worker.h"
#include "workflows/manifest_verify_worker.h"
#include "workflows/record_save_worker.h"
#include "workflows/worker_protocol.h"

#include <QDir>
#include <QFile>

#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace Qt::StringLiterals;
using norvale::WorkerTerminal;
using norvale::test::TempTree;

namespace {

// A minimal profile with an empty rules object, written as profile.json so the check worker has a
// profile it can load.
const QByteArray EMPTY_PROFILE = R"({
  "created_utc": null,
  "description": "",
  "modified_utc": null,
  "name": "Empty",
  "profile_id": "empty",
  "rules": {},
  "schema_version": 1
}
)";

// What one run reported at its end.
struct Ending {
    // Names of the terminal signals in the order they arrived; a correct run has exactly one.
    QStringList terminals;
    // Message of the last failed signal, used only in the assertion's failure text.
    QString message;
};

// Every handler uses Qt::DirectConnection and run() is called on this thread, so each signal is
// handled synchronously inside run(). That keeps the captured references to ending and worker
// valid. The first progress signal requests a cancel while the run is still working.
template <class Worker> Ending run_cancelled_at_first_progress(Worker& worker) {
    Ending ending;
    // Taken on the worker's own thread, at once: the cancel lands while the run is under way.
    QObject::connect(
        &worker, &Worker::progress_changed, &worker, [&worker] { worker.request_cancel(); },
        Qt::DirectConnection);
    QObject::connect(
        &worker, &Worker::completed, &worker, [&ending] { ending.terminals << u"completed"_s; },
        Qt::DirectConnection);
    QObject::connect(
        &worker, &Worker::cancelled, &worker, [&ending] { ending.terminals << u"cancelled"_s; },
        Qt::DirectConnection);
    QObject::connect(
        &worker, &Worker::failed, &worker,
        [&ending](const QString& message) {
            ending.terminals << u"failed"_s;
            ending.message = message;
        },
        Qt::DirectConnection);
    // run() returns only after the worker has emitted its end, so ending is complete here.
    worker.run();
    return ending;
}

} // namespace

class TestWorkerProtocol : public QObject {
    Q_OBJECT

private slots:
    void terminal_is_chosen_once_and_an_accepted_cancel_wins() {
        // Deciding first fixes the end. A later cancel is refused and is not recorded as
        // requested, and a second decide yields nothing.
        WorkerTerminal finished;
        QCOMPARE(finished.decide(WorkerTerminal::End::Completed), WorkerTerminal::End::Completed);
        QVERIFY(!finished.request_cancel()); // too late: the end is chosen
        QVERIFY(!finished.cancel_requested());
        QCOMPARE(finished.decide(WorkerTerminal::End::Failed), std::nullopt);

        // Once a cancel is accepted, either wanted end becomes Cancelled, and only the first
        // decide returns a value.
        for (const WorkerTerminal::End wanted :
             {WorkerTerminal::End::Completed, WorkerTerminal::End::Failed}) {
            WorkerTerminal cancelled;
            QVERIFY(cancelled.request_cancel());
            QVERIFY(cancelled.cancel_requested());
            QCOMPARE(cancelled.decide(wanted), WorkerTerminal::End::Cancelled);
            QCOMPARE(cancelled.decide(wanted), std::nullopt);
        }
    }

    void run_to_end_reports_each_way_a_run_can_end_data() {
        // how selects the job's behaviour: 0 returns 7, 1 throws norvale::Error, 2 throws
        // std::runtime_error and 3 throws an int. cancel_first requests a cancel before run_to_end
        // starts.
        QTest::addColumn<int>("how");
        QTest::addColumn<bool>("cancel_first");
        QTest::addColumn<QString>("expected");
        QTest::newRow("result") << 0 << false << u"completed 7"_s;
        QTest::newRow("our error") << 1 << false << u"failed Folder is gone."_s;
        QTest::newRow("standard exception") << 2 << false << u"failed bad alloc-ish"_s;
        // An int is neither norvale::Error nor a std exception, so the fallback message given to
        // run_to_end is reported.
        QTest::newRow("anything else") << 3 << false << u"failed Unexpected."_s;
        QTest::newRow("result after a cancel") << 0 << true << u"cancelled"_s;
        // A throw after an accepted cancel still ends as cancelled, not failed.
        QTest::newRow("cancelled service throws") << 1 << true << u"cancelled"_s;
    }

    void run_to_end_reports_each_way_a_run_can_end() {
        QFETCH(int, how);
        QFETCH(bool, cancel_first);
        QFETCH(QString, expected);
        WorkerTerminal terminal;
        if (cancel_first) {
            QVERIFY(terminal.request_cancel());
        }
        QStringList calls;
        // The arguments are the terminal, the job, the fallback message, then handlers for
        // completed (receives the result), cancelled, and failed (receives the message).
        norvale::run_to_end(
            terminal,
            [how]() -> int {
                switch (how) {
                case 1:
                    throw norvale::Error(u"Folder is gone."_s);
                case 2:
                    throw std::runtime_error("bad alloc-ish");
                case 3:
                    throw 42;
                default:
                    return 7;
                }
            },
            u"Unexpected."_s, [&calls](int value) { calls << u"completed "_s + QString::number(value); },
            [&calls] { calls << u"cancelled"_s; },
            [&calls](const QString& message) { calls << u"failed "_s + message; });
        // Exactly one handler must have been called, and it must be the expected one.
        QCOMPARE(calls, QStringList{expected});
    }

    void every_cancellable_worker_ends_cancelled_when_cancelled_mid_run() {
        TempTree tree;
        // Each folder gets 20 files of 1000 to 1019 bytes, giving several progress steps to cancel
        // at. Folder b holds different bytes ('y'), so the live comparison has work to do.
        for (int i = 0; i < 20; ++i) {
            tree.write_file(u"a/file%1.txt"_s.arg(i), QByteArray(1000 + i, 'x'));
            tree.write_file(u"b/file%1.txt"_s.arg(i), QByteArray(1000 + i, 'y'));
        }
        tree.write_file(u"profile.json"_s, EMPTY_PROFILE);
        const QString record = tree.path(u"a.json"_s);
        // a.json records folder a, so the verify worker has a matching record to check against.
        norvale::save_manifest(norvale::build_manifest(norvale::scan_folder(tree.path(u"a"_s))), record);

        norvale::AuditWorker check(tree.path(u"a"_s), tree.path(u"profile.json"_s));
        norvale::ManifestVerifyWorker verify(tree.path(u"a"_s), record);
        norvale::LiveFolderCompareWorker live(tree.path(u"a"_s), tree.path(u"b"_s));
        // out starts empty and is the save worker's target folder.
        tree.make_dir(u"out"_s);
        norvale::RecordSaveWorker saving(
            std::make_shared<const norvale::ScanInventory>(norvale::scan_folder(tree.path(u"a"_s))), u"a"_s,
            norvale::RecordDestination{tree.path(u"out/a.json"_s), false, tree.path(u"a"_s)});
        // Each worker runs to its end in turn while this list is built, in the order listed.
        const QList<std::pair<QString, Ending>> endings = {
            {u"check"_s, run_cancelled_at_first_progress(check)},
            {u"verify"_s, run_cancelled_at_first_progress(verify)},
            {u"live compare"_s, run_cancelled_at_first_progress(live)},
            {u"save record"_s, run_cancelled_at_first_progress(saving)},
        };
        for (const auto& [name, ending] : endings) {
            // On failure the message names the worker, the terminals it emitted and any failure
            // message.
            QVERIFY2(ending.terminals == QStringList{u"cancelled"_s},
                     qPrintable(name + u": "_s + ending.terminals.join(u", "_s) + u" "_s + ending.message));
        }
        // The cancelled save must leave nothing in out, including hidden or system entries.
        QVERIFY(QDir(tree.path(u"out"_s))
                    .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    }

    // A record is written out of sight and moved into place only once the run can no longer be cancelled:
    // a cancel that comes while it is written leaves no file, and one that comes after it was moved into
    // place is refused, so "cancelled" never stands for a file that was written.
    void a_saved_record_is_cancelled_whole_or_not_at_all() {
        TempTree tree;
        for (int i = 0; i < 5; ++i) {
            tree.write_file(u"a/file%1.txt"_s.arg(i), QByteArray(100 + i, 'x'));
        }
        tree.make_dir(u"out"_s);
        const auto inventory =
            std::make_shared<const norvale::ScanInventory>(norvale::scan_folder(tree.path(u"a"_s)));
        const auto destination = [&tree](const QString& name) {
            return norvale::RecordDestination{tree.path(u"out/"_s + name), false, tree.path(u"a"_s)};
        };

        norvale::RecordSaveWorker writing(inventory, u"a"_s, destination(u"writing.json"_s));
        QObject::connect(
            &writing, &norvale::RecordSaveWorker::progress_changed, &writing,
            [&writing](const norvale::WorkflowProgress& payload) {
                // The cancel arrives at the write_record stage payload, while the record is being
                // written.
                if (payload.stage_key == u"write_record"_s) {
                    QVERIFY(writing.request_cancel());
                }
            },
            Qt::DirectConnection);
        QSignalSpy writing_cancelled(&writing, &norvale::RecordSaveWorker::cancelled);
        writing.run();
        // Exactly one cancelled signal, and the emptiness check below shows no partial file
        // remains.
        QCOMPARE(writing_cancelled.count(), 1);
        QVERIFY(QDir(tree.path(u"out"_s))
                    .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));

        norvale::RecordSaveWorker done(inventory, u"a"_s, destination(u"done.json"_s));
        // Starts true, so the check below also fails if the completed handler never runs.
        bool late_cancel_accepted = true;
        QObject::connect(
            &done, &norvale::RecordSaveWorker::completed, &done,
            [&](const norvale::RecordSaveResultPtr& result) {
                // By the time completed is emitted the file is already at its saved path, and a
                // cancel requested then is refused.
                QVERIFY(QFile::exists(*result->saved_path));
                late_cancel_accepted = done.request_cancel();
            },
            Qt::DirectConnection);
        QSignalSpy done_completed(&done, &norvale::RecordSaveWorker::completed);
        done.run();
        QCOMPARE(done_completed.count(), 1);
        QVERIFY(!late_cancel_accepted);
        // The saved record loads back and lists all 5 files.
        QCOMPARE(norvale::load_manifest(tree.path(u"out/done.json"_s)).files.size(), std::size_t(5));
        // Byte for byte what saving the same record directly writes.
        norvale::save_manifest(norvale::build_manifest(*inventory, u"a"_s), tree.path(u"direct.json"_s));
        QCOMPARE(tree.read_file(u"out/done.json"_s), tree.read_file(u"direct.json"_s));
    }

    void saved_record_comparison_ends_once_with_its_failure() {
        TempTree tree;
        // Neither record exists, so the run must fail once and never complete.
        norvale::ManifestCompareWorker worker(tree.path(u"missing-old.json"_s),
                                              tree.path(u"missing-new.json"_s));
        QSignalSpy completed(&worker, &norvale::ManifestCompareWorker::completed);
        QSignalSpy failed(&worker, &norvale::ManifestCompareWorker::failed);
        worker.run();
        QCOMPARE(completed.count(), 0);
        QCOMPARE(failed.count(), 1);
        // Both paths are missing but the message names the earlier record, so that path is checked
        // first.
        QCOMPARE(failed.first().first().toString(),
                 u"Selected earlier saved record is missing or not a file."_s);
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, which the workers' signals and slots run under.
QTEST_GUILESS_MAIN(TestWorkerProtocol)
#include "test_worker_protocol.moc"
