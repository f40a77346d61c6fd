/*
 * Tests the live folder comparison workflow: request checks, the stages and progress reported
 * during a run, the outcome and its comparison counts, how non-regular entries reach the coverage
 * ledger and summary text, how snapshots map to workflow progress payloads, and cancellation. A
 * Recorder collects every stage name and progress snapshot that run_live_folder_compare passes
 * back. It also holds the cancel flag that the run polls, and it can raise that flag when a chosen
 * stage begins. Cancellation points therefore follow the order of the stages. Each test builds
 * folders A and B inside a fresh TempTree.
 */
#include "fixtures/temp_tree.h"
#include "integrity/manifest_model.h"
#include "workflows/comparison_coverage.h"
#include "workflows/live_folder_compare.h"
#include "workflows/workflow_errors.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Everything one run reported, in order.
struct Recorder {
    // Stage names in the order the stage callback received them.
    QStringList stages;
    // Every snapshot as delivered, so a phase that reports many times appears many times.
    std::vector<LiveCompareProgressSnapshot> snapshots;
    bool cancel = false;
    QString cancel_at_stage; // the flag goes up when this stage begins

    // The lambda captures this, so the Recorder must outlive any run it is handed to.
    CancelCheck cancel_check() {
        return [this] {
            return cancel;
        };
    }
    LiveCompareStageCallback stage_callback() {
        return [this](const QString& stage) {
            stages << stage;
            // Raising the flag inside the stage callback means the first cancel check the workflow
            // makes after this stage begins sees true; the cancellation tests depend on that
            // timing.
            if (stage == cancel_at_stage) {
                cancel = true;
            }
        };
    }
    LiveCompareProgressCallback progress_callback() {
        return [this](const LiveCompareProgressSnapshot& snapshot) {
            snapshots.push_back(snapshot);
        };
    }
    // Duplicates are kept here; callers that want each phase once remove repeats themselves.
    QStringList phases() const {
        QStringList result;
        for (const auto& snapshot : snapshots) {
            result << snapshot.phase;
        }
        return result;
    }
};

// Compares tree folders A and B with the default chunk size and no hashing stats.
LiveFolderComparisonOutcome run(const test::TempTree& tree, Recorder& recorder) {
    return run_live_folder_compare(tree.path(u"A"_s), tree.path(u"B"_s), recorder.cancel_check(),
                                   recorder.stage_callback(), recorder.progress_callback());
}

} // namespace

class TestLiveFolderCompare : public QObject {
    Q_OBJECT

private slots:
    // Folder names are relative to the tree, and an empty expected string means the request is
    // usable; the row where both are missing shows Folder A is checked first.
    void request_validation_data() {
        QTest::addColumn<QString>("folder_a");
        QTest::addColumn<QString>("folder_b");
        QTest::addColumn<QString>("expected");
        const QString a_error = u"Selected Folder A is invalid or missing."_s;
        const QString b_error = u"Selected Folder B is invalid or missing."_s;
        QTest::newRow("both usable") << u"A"_s << u"B"_s << QString();
        QTest::newRow("both missing: A first") << u"x"_s << u"y"_s << a_error;
        QTest::newRow("A is a file") << u"file.txt"_s << u"B"_s << a_error;
        QTest::newRow("B missing") << u"A"_s << u"y"_s << b_error;
        QTest::newRow("B is a file") << u"A"_s << u"file.txt"_s << b_error;
    }

    void request_validation() {
        QFETCH(QString, folder_a);
        QFETCH(QString, folder_b);
        QFETCH(QString, expected);
        test::TempTree tree;
        tree.make_dir(u"A"_s);
        tree.make_dir(u"B"_s);
        tree.write_file(u"file.txt"_s, "x");
        // value_or(QString()) turns "no error" into an empty string so it matches the empty
        // expected column.
        QCOMPARE(validate_live_compare_request(tree.path(folder_a), tree.path(folder_b)).value_or(QString()),
                 expected);

        // For an unusable request the run must throw the validator's message, and it must do so
        // before any stage or progress callback fires.
        if (!expected.isEmpty()) {
            Recorder recorder;
            try {
                run_live_folder_compare(tree.path(folder_a), tree.path(folder_b), recorder.cancel_check(),
                                        recorder.stage_callback(), recorder.progress_callback());
                QFAIL("an unusable folder was compared");
            } catch (const WorkflowValueError& error) {
                QCOMPARE(error.message(), expected);
            }
            QVERIFY(recorder.stages.isEmpty());
            QVERIFY(recorder.snapshots.empty());
        }
    }

    // A holds same, edit, gone and sub/old-name.bin; B holds same, a changed edit, added and
    // sub/new-name.bin with the same bytes as old-name.bin, so one modification and one likely
    // rename are expected.
    void compares_two_folders_with_stages_and_progress() {
        test::TempTree tree;
        tree.write_file(u"A/same.txt"_s, "same");
        tree.write_file(u"A/edit.txt"_s, "before");
        tree.write_file(u"A/gone.txt"_s, "gone");
        tree.write_file(u"A/sub/old-name.bin"_s, "moved content");
        tree.write_file(u"B/same.txt"_s, "same");
        tree.write_file(u"B/edit.txt"_s, "after!");
        tree.write_file(u"B/sub/new-name.bin"_s, "moved content");
        tree.write_file(u"B/added.txt"_s, "new");

        Recorder recorder;
        HashingPathStats stats;
        // The trailing slash on B checks that the outcome path is canonical anyway, as the
        // comparison against canonicalPath below shows.
        const LiveFolderComparisonOutcome outcome = run_live_folder_compare(
            tree.path(u"A"_s), tree.path(u"B"_s) + u"/"_s, recorder.cancel_check(), recorder.stage_callback(),
            recorder.progress_callback(), DEFAULT_HASH_CHUNK_SIZE, &stats);

        QCOMPARE(recorder.stages, (QStringList{u"Scanning Folder A..."_s, u"Scanning Folder B..."_s,
                                               u"Hashing Folder A files..."_s, u"Hashing Folder B files..."_s,
                                               u"Comparing live folders..."_s}));
        // Hashing sends many snapshots with the same phase, so repeats are removed before the
        // order is checked.
        QStringList phases = recorder.phases();
        phases.removeDuplicates();
        QCOMPARE(phases, (QStringList{u"scan_folder_a"_s, u"scan_folder_a_complete"_s, u"scan_folder_b"_s,
                                      u"scan_folder_b_complete"_s, u"hash_folder_a"_s, u"hash_folder_b"_s,
                                      u"compare_live_records"_s}));
        // Index 1 is A's completion snapshot only because the A scan sends exactly one snapshot
        // before it.
        const LiveCompareProgressSnapshot& a_done = recorder.snapshots.at(1);
        QCOMPARE(a_done.side, u"A"_s);
        // Four regular files: same.txt, edit.txt, gone.txt and sub/old-name.bin.
        QCOMPARE(a_done.discovered_files, std::optional<qint64>(4));
        QCOMPARE(a_done.discovered_directories, std::optional<qint64>(2));
        QCOMPARE(a_done.detail, u"Folder A discovered files: 4 (scan issues: 0)"_s);
        // Searches backwards for the last hash_folder_b snapshot; the result is dereferenced
        // without checking it against rend().
        const auto last_hash_b = std::find_if(recorder.snapshots.rbegin(), recorder.snapshots.rend(),
                                              [](const auto& s) { return s.phase == u"hash_folder_b"_s; });
        QVERIFY(last_hash_b->determinate);
        QCOMPARE(last_hash_b->side, u"B"_s);
        // The total is 4 because B also holds four files.
        QCOMPARE(last_hash_b->detail, u"Hashing Folder B files: %1/%2"_s.arg(last_hash_b->current).arg(4));
        // The final snapshot comes from the comparison phase, which covers both sides.
        QCOMPARE(recorder.snapshots.back().side, u"both"_s);

        // Each folder is hashed once, through the shared routine.
        QCOMPARE(stats.fast_path_no_cancel_count + stats.fast_path_small_with_cancel_count +
                     stats.chunked_cancellable_count,
                 8);

        QCOMPARE(outcome.old_folder_path, QDir::toNativeSeparators(QDir(tree.path(u"A"_s)).canonicalPath()));
        QCOMPARE(outcome.new_folder_path, QDir::toNativeSeparators(QDir(tree.path(u"B"_s)).canonicalPath()));
        const ManifestComparisonResult& comparison = outcome.comparison;
        QCOMPARE(comparison.status, ComparisonStatus::CHANGED);
        // Package names are the folders' base names.
        QCOMPARE(comparison.old_package_name, u"A"_s);
        QCOMPARE(comparison.new_package_name, u"B"_s);
        // gone.txt only in A and added.txt only in B keep both totals at 4.
        QCOMPARE(comparison.old_total_files, 4);
        QCOMPARE(comparison.new_total_files, 4);
        QCOMPARE(comparison.modified_files.size(), 1u);
        QCOMPARE(comparison.likely_renamed_files.size(), 1u);
        QCOMPARE(comparison.likely_renamed_files.front().new_relative_path, u"sub/new-name.bin"_s);
        QVERIFY(outcome.old_scan_issues.empty() && outcome.new_scan_issues.empty());
    }

    // A symlink in A is not a regular file, so it must not count as removed; the folders still
    // compare identical and the link is listed in old_non_regular_paths.
    void non_regular_entry_is_left_out() {
        test::TempTree tree;
        tree.write_file(u"A/data.txt"_s, "data");
        tree.write_file(u"B/data.txt"_s, "data");
        QVERIFY(QFile::link(tree.path(u"A/data.txt"_s), tree.path(u"A/link.txt"_s)));

        Recorder recorder;
        const LiveFolderComparisonOutcome outcome = run(tree, recorder);
        QCOMPARE(outcome.comparison.status, ComparisonStatus::IDENTICAL);
        QVERIFY(outcome.comparison.removed_files.empty());
        QCOMPARE(outcome.old_non_regular_paths, std::vector<QString>{u"link.txt"_s});
        QVERIFY(outcome.new_non_regular_paths.empty());
        // Discovery counts 2 for A, data.txt plus the link, even though the link is left out of
        // the comparison.
        QCOMPARE(recorder.snapshots.at(1).discovered_files, std::optional<qint64>(2));

        // The single non-regular path becomes one EXCLUDED entry tagged with the side it came
        // from.
        const CoverageLedger ledger = ledger_from_live_compare_outcome(outcome);
        QCOMPARE(ledger.entries().size(), 1u);
        QCOMPARE(ledger.entries().front().category, CoverageCategory::EXCLUDED);
        QCOMPARE(ledger.entries().front().relative_path, u"link.txt"_s);
        QCOMPARE(ledger.entries().front().source_context, u"live_compare:folder_a"_s);

        // Splitting into lines lets the excluded entry be found wherever it sits in the summary.
        const QStringList summary =
            build_live_folder_comparison_summary_message(outcome, ledger).split(u'\n');
        QVERIFY(
            summary.contains(u"- Excluded | Folder A: link.txt | Non-regular filesystem entry was outside "
                             u"file-content hashing and comparison scope."_s));
    }

    // Two empty folders compare identical, and the full summary is checked; folder counts read
    // Unknown because live comparison only inventories regular files.
    void two_empty_folders_summary() {
        test::TempTree tree;
        tree.make_dir(u"A"_s);
        tree.make_dir(u"B"_s);
        Recorder recorder;
        const LiveFolderComparisonOutcome outcome = run(tree, recorder);
        QCOMPARE(outcome.comparison.status, ComparisonStatus::IDENTICAL);
        const CoverageLedger ledger = ledger_from_live_compare_outcome(outcome);
        const QString text = build_live_folder_comparison_summary_message(outcome, ledger);
        // The caveat appears twice below, once prefixed near the result and once on its own line.
        const QString warning =
            u"Coverage is incomplete or limited. Live comparison hashes and compares regular files only and "
            u"does "
            u"not establish full folder coverage for Folder A and Folder B. Added/removed classifications "
            u"describe captured regular-file inventories and do not confirm physical absence where scan "
            u"evidence "
            u"is incomplete."_s;
        const QString expected =
            QStringList{
                u"Live Folder Comparison"_s,
                QString(),
                u"Folder A (earlier/original): "_s + outcome.old_folder_path,
                u"Folder B (newer/destination): "_s + outcome.new_folder_path,
                QString(),
                u"Result: No changes found"_s,
                QString(),
                u"Old files: 0"_s,
                u"New files: 0"_s,
                QString(),
                u"Added files: 0"_s,
                u"Removed files: 0"_s,
                u"Modified files: 0"_s,
                u"Possible rename/move candidates: 0"_s,
                u"Unchanged files: 0"_s,
                QString(),
                u"Coverage Evidence"_s,
                u"Coverage summary: Regular files discovered for comparison across Folder A and Folder B: 0 "
                u"| Folders "
                u"discovered across Folder A and Folder B: Unknown | Regular files successfully hashed "
                u"across Folder A "
                u"and Folder B: 0 | Folders inventoried across Folder A and Folder B: Unknown"_s,
                u"Coverage exceptions: Excluded: 0 | Skipped: 0 | Could not read: 0 | Unavailable: 0 | Errors: 0"_s,
                u"Coverage exception counts represent recorded evidence entries, not unique-file counts or a "
                u"partition "
                u"of all files."_s,
                u"Coverage evidence source: live comparison scan and hash output for Folder A and Folder B."_s,
                u"Coverage caveat near result: "_s + warning,
                warning,
                u"Live Compare hashes and compares regular files only. Directory totals are not established "
                u"by this "
                u"result; full folder coverage cannot be confirmed."_s,
            }
                .join(u'\n');
        // Comparing lists of lines makes a failure point to the differing line rather than to one
        // long string.
        QCOMPARE(text.split(u'\n'), expected.split(u'\n'));
    }

    // Each row maps a snapshot phase to its stage key and label and says whether counts survive;
    // an empty phase falls back to the key compare_live.
    void progress_payloads_data() {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("determinate");
        QTest::newRow("scan") << u"scan_folder_b_complete"_s << u"B"_s << u"scan_folder_b_complete"_s
                              << u"Discovering files (Folder B)"_s << false;
        QTest::newRow("hash") << u"hash_folder_a"_s << u"A"_s << u"hash_folder_a"_s
                              << u"Hashing files (Folder A)"_s << true;
        QTest::newRow("compare") << u"compare_live_records"_s << u"both"_s << u"compare_live_records"_s
                                 << u"Comparing live folders"_s << false;
        QTest::newRow("no phase") << QString() << u"both"_s << u"compare_live"_s
                                  << u"Comparing live folders"_s << false;
    }

    void progress_payloads() {
        QFETCH(QString, phase);
        QFETCH(QString, side);
        QFETCH(QString, key);
        QFETCH(QString, label);
        QFETCH(bool, determinate);
        LiveCompareProgressSnapshot snapshot;
        snapshot.phase = phase;
        snapshot.side = side;
        // Every row sends determinate with 3 of 7; only the hash phase keeps that, and the other
        // rows report indeterminate with zero counts.
        snapshot.determinate = true;
        snapshot.current = 3;
        snapshot.total = 7;
        snapshot.detail = u"detail text"_s;
        const WorkflowProgress payload = live_compare_progress_payload(snapshot);
        QCOMPARE(payload.stage_key, key);
        QCOMPARE(payload.stage_label, label);
        QCOMPARE(payload.detail, u"detail text"_s);
        QCOMPARE(payload.determinate, determinate);
        QCOMPARE(payload.current, determinate ? 3 : 0);
        QCOMPARE(payload.total, determinate ? 7 : 0);
    }

    // Cancelling during a scan gives the live comparison message, while cancelling during hashing
    // surfaces the hashing routine's saved-record message.
    void cancellation_data() {
        QTest::addColumn<QString>("cancel_at_stage");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("last_phase");
        QTest::newRow("while scanning Folder A")
            << u"Scanning Folder A..."_s << u"Live folder comparison cancelled."_s
            << u"scan_folder_a_complete"_s;
        QTest::newRow("while scanning Folder B")
            << u"Scanning Folder B..."_s << u"Live folder comparison cancelled."_s
            << u"scan_folder_b_complete"_s;
        QTest::newRow("while hashing Folder A")
            << u"Hashing Folder A files..."_s << u"Saved record creation cancelled."_s << u"hash_folder_a"_s;
    }

    void cancellation() {
        QFETCH(QString, cancel_at_stage);
        QFETCH(QString, message);
        QFETCH(QString, last_phase);
        test::TempTree tree;
        tree.write_file(u"A/one.txt"_s, "1");
        tree.write_file(u"B/one.txt"_s, "1");
        Recorder recorder;
        // The stage callback raises the flag as soon as a stage with this name arrives.
        recorder.cancel_at_stage = cancel_at_stage;
        try {
            run(tree, recorder);
            QFAIL("the comparison ignored the cancellation");
        } catch (const ManifestCancelledError& error) {
            QCOMPARE(error.message(), message);
        }
        // The scan in progress finishes; nothing after the cancelled step starts.
        QCOMPARE(recorder.stages.last(), cancel_at_stage);
        // After a scan the completion snapshot still arrives; after the hashing cancel only
        // hash_folder_a snapshots were sent.
        QCOMPARE(recorder.phases().last(), last_phase);
    }
};

} // namespace norvale

// Runs without a GUI application object; the moc include supplies the generated Q_OBJECT code for
// the test class.
QTEST_GUILESS_MAIN(norvale::TestLiveFolderCompare)
#include "test_live_folder_compare.moc"
