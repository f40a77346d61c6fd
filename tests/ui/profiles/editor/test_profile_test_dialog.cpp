/*
 * Tests ProfileTestDialog by showing it inside a Harness, which answers the dialog's folder picker
 * from a script and reads its named child widgets. The tests cover the idle state, completed runs
 * with findings and coverage, invalid folders, browsing, failure, cancelling, progress, editing
 * the folder during a run, and cancel-and-close. The slow cases use two equal 4 GiB sparse files
 * with duplicate detection on. This keeps the real worker hashing long enough for a test to emit
 * ProfileTestRelay signals of its own for run id 1 and check how the dialog reacts. These tests
 * then cancel the run or wait it out, so no worker is left running when the dialog is destroyed.
 */
#include "diagnostics/diagnostics_runtime.h"
#include "fixtures/temp_tree.h"
#include "profiles/profile_model.h"
#include "ui/profiles/editor/profile_test_dialog.h"
#include "ui/profiles/editor/profile_test_relay.h"
#include "ui/scripted_dialogs.h"
#include "ui/shell/selvane_application.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using norvale::PackageProfile;
using norvale::ProfileTestDialog;
using norvale::test::ScriptedDialogResponder;
using norvale::test::TempTree;

namespace {

// Expected status after the folder field changes while no run is active. The browse test shows
// this even when no result was on screen.
const QString FOLDER_CHANGED = u"Folder changed. Run the test again to see current results."_s;
// Expected status after the folder is edited during a run. It stays shown through a late
// completion of the old run and after the dialog goes idle.
const QString FOLDER_CHANGED_DURING_RUN =
    u"Folder changed during the test. The active run was cancelled and its results will be discarded."_s;
// The single list entry shown when a completed run has zero findings.
const QString NO_FINDINGS =
    u"No findings were reported by the enabled checks. Review coverage before drawing conclusions."_s;
// Upper bound for every wait on the real worker. Hashing two 4 GiB files can take many seconds.
constexpr int LONG_WAIT_MS = 60000;

// The fixed id and the given name are the only fields set.
// profile_without_checks_reports_no_findings relies on the remaining defaults enabling no check.
PackageProfile named_profile(const QString& name) {
    PackageProfile profile;
    profile.profile_id = u"test-profile"_s;
    profile.name = name;
    return profile;
}

// Two equal sparse files with duplicate detection on: hashing them takes many seconds.
QString write_slow_package(TempTree& tree) {
    // Each file gets one byte and is then extended to 4 GiB, so both hold the same content. The
    // qint64 cast is required: 4 << 30 is 2^32, which would overflow a 32-bit int.
    for (const QString& name : {u"slow/big-1.bin"_s, u"slow/big-2.bin"_s}) {
        QFile file(tree.write_file(name, "x"));
        file.resize(qint64(4) << 30);
    }
    return tree.path(u"slow"_s);
}

// Enables only duplicate detection, with default options, so a run on the slow package spends its
// time hashing.
PackageProfile duplicates_profile() {
    PackageProfile profile = named_profile(u"Duplicates"_s);
    profile.rules.duplicate_content = norvale::DuplicateContentProfileRule{};
    return profile;
}

// The dialog under test with its folder picker answered by a script.
struct Harness {
    // Declared before dialog, so it is constructed first and destroyed last. The dialog holds it
    // for its whole life.
    ScriptedDialogResponder dialogs;
    std::unique_ptr<ProfileTestDialog> dialog;

    explicit Harness(const PackageProfile& profile, const QString& folder = {})
        : dialog(std::make_unique<ProfileTestDialog>(profile, folder, dialogs)) {
        dialog->show();
    }

    // A missing objectName stops the test with the widget's name instead of crashing later on a
    // null pointer.
    template <class T> T* find(const QString& name) const {
        T* widget = dialog->findChild<T*>(name);
        if (widget == nullptr) {
            qFatal("missing widget %s", qPrintable(name));
        }
        return widget;
    }
    QPushButton* button(const QString& name) const { return find<QPushButton>(name); }
    QString error_text() const { return find<QLabel>(u"profileTestError"_s)->text(); }
    // Checks visibility relative to the dialog, so hidden ancestors inside it count but the screen
    // does not.
    bool visible(const QString& name) const { return find<QWidget>(name)->isVisibleTo(dialog.get()); }
    // Returns the row texts in order, with a marker added after any row whose tool tip differs
    // from its text. For example, a row "A" with tool tip "B" yields {"A", "<tool tip differs>"}.
    QStringList entries() const {
        QStringList texts;
        auto* list = find<QListWidget>(u"profileTestFindings"_s);
        for (int row = 0; row < list->count(); ++row) {
            texts << list->item(row)->text();
            if (list->item(row)->toolTip() != list->item(row)->text()) {
                texts << u"<tool tip differs>"_s;
            }
        }
        return texts;
    }
    // Uses a real click, so a disabled Run button starts nothing.
    void run() const { QTest::mouseClick(button(u"profileTestRunButton"_s), Qt::LeftButton); }
    // Spins the event loop until the dialog reports no run, and returns false on timeout so
    // QVERIFY reports it.
    bool wait_idle() const {
        return QTest::qWaitFor([this] { return !dialog->is_running(); }, LONG_WAIT_MS);
    }
    // The running form of every control; idle gives the other one.
    void verify_controls(bool running) const {
        QCOMPARE(button(u"profileTestRunButton"_s)->isEnabled(), !running);
        QCOMPARE(button(u"profileTestCloseButton"_s)->text(), running ? u"Cancel and Close"_s : u"Close"_s);
        QCOMPARE(visible(u"profileTestProgress"_s), running);
        QVERIFY(dialog->folder_field()->isEnabled());
        QVERIFY(button(u"profileTestBrowseButton"_s)->isEnabled());
    }
};

} // namespace

// Each private slot is run by QTest::qExec in declaration order. Slots ending in _data supply rows
// for the slot of the same name.
class TestProfileTestDialog final : public QObject {
    Q_OBJECT

private slots:
    void starts_idle_with_the_given_folder();
    void completed_run_lists_findings_then_coverage();
    void profile_without_checks_reports_no_findings();
    void invalid_folder_starts_nothing_data();
    void invalid_folder_starts_nothing();
    void browse_replaces_the_folder();
    void failure_is_reported_and_can_run_again();
    void cancel_test_discards_the_run();
    void progress_follows_the_bytes_read();
    void folder_change_during_run_discards_its_results();
    void cancel_and_close_waits_for_the_worker();
};

void TestProfileTestDialog::starts_idle_with_the_given_folder() {
    TempTree tree;
    PackageProfile profile = named_profile(u"Client A"_s);
    profile.rules.empty_file = norvale::EmptyFileProfileRule{};
    Harness h(profile, tree.make_dir(u"sample"_s));
    QCOMPARE(h.dialog->windowTitle(), u"Test Profile"_s);
    QVERIFY(h.dialog->isModal());
    QCOMPARE(h.find<QLabel>(u"dialogHeading"_s)->text(), u"Test \u201CClient A\u201D"_s);
    // The starting folder is only filled in: nothing runs and nothing counts as a change.
    QCOMPARE(h.dialog->folder_field()->text(), tree.path(u"sample"_s));
    QCOMPARE(h.dialog->status_text(), u"Choose a folder, then select Run Test."_s);
    QVERIFY(!h.dialog->is_running());
    QVERIFY(!h.button(u"profileTestCancelButton"_s)->isEnabled());
    h.verify_controls(false);
    QVERIFY(!h.visible(u"profileTestError"_s));
    QVERIFY(!h.visible(u"profileTestCoverage"_s));
    QVERIFY(h.entries().isEmpty());
    // The dialog's minimum size must fit within 540 by 420.
    QVERIFY(h.dialog->minimumWidth() <= 540 && h.dialog->minimumHeight() <= 420);

    // The enabled-check summary starts collapsed behind the toggle. The arrow points right while
    // collapsed and down once expanded, and the summary then lists each enabled rule as a "- "
    // line.
    auto* toggle = h.find<QToolButton>(u"profileTestChecksToggle"_s);
    auto* summary = h.find<QLabel>(u"profileTestChecksSummary"_s);
    QVERIFY(!summary->isVisibleTo(h.dialog.get()));
    QCOMPARE(toggle->arrowType(), Qt::RightArrow);
    toggle->click();
    QVERIFY(summary->isVisibleTo(h.dialog.get()));
    QCOMPARE(toggle->arrowType(), Qt::DownArrow);
    QVERIFY(summary->text().startsWith(u"- "_s));
    QVERIFY2(summary->text().contains(u"Zero-byte files are reported."_s), qPrintable(summary->text()));
}

// Two files against a minimum of 5 fail the count rule. The empty file and the skipped link add
// two more findings, for three in total.
void TestProfileTestDialog::completed_run_lists_findings_then_coverage() {
    TempTree tree;
    tree.write_file(u"pkg/a.txt"_s, "content");
    tree.write_file(u"pkg/empty.txt"_s);
    tree.make_dir(u"outside"_s);
    // A linked folder is skipped by the scan, which the coverage account lists.
    QVERIFY(QFile::link(tree.path(u"outside"_s), tree.path(u"pkg/linked"_s)));
    PackageProfile profile = named_profile(u"Findings"_s);
    profile.rules.empty_file = norvale::EmptyFileProfileRule{};
    profile.rules.min_total_file_count = norvale::CountProfileRule{true, 5};
    Harness h(profile, tree.path(u"pkg"_s));

    h.run();
    QVERIFY(h.dialog->is_running());
    h.verify_controls(true);
    auto* close = h.button(u"profileTestCloseButton"_s);
    // While running, the Close button's minimum width is at least its size hint plus 2. Once idle
    // it is reset to 0.
    QVERIFY(close->minimumWidth() >= close->sizeHint().width() + 2);
    QVERIFY(h.wait_idle());
    h.verify_controls(false);
    QCOMPARE(close->minimumWidth(), 0);
    QVERIFY(!h.button(u"profileTestCancelButton"_s)->isEnabled());

    QVERIFY2(
        h.dialog->status_text().startsWith(u"Completed: FAIL | 3 finding(s) | 2 inventoried file(s) | "_s),
        qPrintable(h.dialog->status_text()));
    QVERIFY(h.dialog->status_text().endsWith(u" inventoried folder(s)."_s));
    const QStringList entries = h.entries();
    // Three findings plus one coverage entry.
    QCOMPARE(entries.size(), 4);
    // Findings first, in result order, each naming the check that raised it.
    QStringList first_lines;
    // Each finding entry has its message on the first line and "Related check: " on the next.
    for (const QString& entry : entries.mid(0, 3)) {
        first_lines << entry.section(u'\n', 0, 0);
        QVERIFY2(entry.section(u'\n', 1).startsWith(u"Related check: "_s), qPrintable(entry));
    }
    const QString joined = entries.join(u"\n\n"_s);
    QVERIFY2(joined.contains(u" \u2014 empty.txt\nRelated check: Empty-file check. "_s), qPrintable(joined));
    QVERIFY2(joined.contains(u" \u2014 linked\nRelated check: Folder scan. "_s), qPrintable(joined));
    // The file-count finding concerns the whole folder: no path part.
    const qsizetype count_row =
        entries.indexOf(QRegularExpression(u"^[A-Z]+: [^\n]*\nRelated check: Minimum file count\\. .*"_s,
                                           QRegularExpression::DotMatchesEverythingOption));
    QVERIFY2(count_row >= 0, qPrintable(joined));
    QVERIFY(!first_lines.at(count_row).contains(u" \u2014 "_s));
    QVERIFY2(entries.at(3).startsWith(u"Coverage \u2014 Skipped: linked \u2014 "_s),
             qPrintable(entries.at(3)));

    auto* coverage = h.find<QLabel>(u"profileTestCoverage"_s);
    QVERIFY(coverage->isVisibleTo(h.dialog.get()));
    const QStringList coverage_lines = coverage->text().split(u'\n');
    // The coverage label holds at least three lines: the summary line, then the exceptions line.
    QVERIFY(coverage_lines.size() >= 3);
    QVERIFY(coverage_lines.at(0).startsWith(u"Coverage summary:"_s));
    QVERIFY(coverage_lines.at(1).startsWith(u"Coverage exceptions:"_s));
    QVERIFY(h.dialog->has_completed_result());
    // The worker thread may still be a child for a moment after completion, so the test waits for
    // it to go away.
    QVERIFY(h.dialog->findChildren<QThread*>().isEmpty() ||
            QTest::qWaitFor([&] { return h.dialog->findChildren<QThread*>().isEmpty(); }));

    // Another folder makes the shown result stale.
    h.dialog->folder_field()->setText(tree.path(u"outside"_s));
    QVERIFY(!h.dialog->has_completed_result());
    QVERIFY(h.entries().isEmpty());
    QVERIFY(!coverage->isVisibleTo(h.dialog.get()));
    QCOMPARE(h.dialog->status_text(), FOLDER_CHANGED);
}

void TestProfileTestDialog::profile_without_checks_reports_no_findings() {
    TempTree tree;
    for (const QString& name : {u"pkg/one.txt"_s, u"pkg/two.txt"_s, u"pkg/three.txt"_s}) {
        tree.write_file(name, "data");
    }
    Harness h(named_profile(u"Nothing Enabled"_s), tree.path(u"pkg"_s));
    h.run();
    QVERIFY(h.wait_idle());
    QVERIFY2(h.dialog->status_text().startsWith(u"Completed: PASS | 0 finding(s) | 3 inventoried file(s)"_s),
             qPrintable(h.dialog->status_text()));
    QCOMPARE(h.entries(), QStringList{NO_FINDINGS});
    QVERIFY(h.find<QLabel>(u"profileTestCoverage"_s)->text().startsWith(u"Coverage summary:"_s));
    QVERIFY(h.dialog->has_completed_result());
    QVERIFY(!h.visible(u"profileTestError"_s));
}

void TestProfileTestDialog::invalid_folder_starts_nothing_data() {
    QTest::addColumn<QString>("relative"); // under the temporary root; "<none>" for an empty field
    QTest::addColumn<QString>("error");
    const QString choose = u"Choose a folder before running the profile test."_s;
    const QString missing = u"The selected folder is missing or is not a folder."_s;
    QTest::newRow("empty") << u"<none>"_s << choose;
    QTest::newRow("blanks") << u"<blanks>"_s << choose;
    QTest::newRow("missing folder") << u"gone"_s << missing;
    QTest::newRow("a file") << u"file.txt"_s << missing;
}

void TestProfileTestDialog::invalid_folder_starts_nothing() {
    QFETCH(QString, relative);
    QFETCH(QString, error);
    TempTree tree;
    tree.write_file(u"file.txt"_s, "x");
    const QString folder = relative == u"<none>"_s     ? QString()
                           : relative == u"<blanks>"_s ? u"   "_s
                                                       : tree.path(relative);
    Harness h(named_profile(u"Any"_s), folder);
    h.run();
    QCOMPARE(h.error_text(), error);
    QVERIFY(h.visible(u"profileTestError"_s));
    QVERIFY(!h.dialog->is_running());
    // No worker thread is created for a rejected folder.
    QVERIFY(h.dialog->findChildren<QThread*>().isEmpty());
    h.verify_controls(false);
    QVERIFY(!h.dialog->has_completed_result());
}

void TestProfileTestDialog::browse_replaces_the_folder() {
    TempTree tree;
    const QString chosen = tree.make_dir(u"chosen"_s);
    // The start folder has spaces around it. The field keeps the raw text, but the picker receives
    // it trimmed.
    Harness h(named_profile(u"Any"_s), u"  /start/here  "_s);
    // Answers are used in order: the empty string acts as a cancelled picker, and the second
    // answer is accepted.
    h.dialogs.folder_answers = {QString(), chosen};
    auto* browse = h.button(u"profileTestBrowseButton"_s);
    browse->click(); // cancelled: nothing changes
    QCOMPARE(h.dialog->folder_field()->text(), u"  /start/here  "_s);
    QCOMPARE(h.dialog->status_text(), u"Choose a folder, then select Run Test."_s);
    browse->click();
    QCOMPARE(h.dialog->folder_field()->text(), chosen);
    QCOMPARE(h.dialog->status_text(), FOLDER_CHANGED);
    // Both picker requests are recorded, the cancelled one included.
    QCOMPARE(h.dialogs.folder_requests.size(), std::size_t{2});
    QCOMPARE(h.dialogs.folder_requests.at(0).caption, u"Choose Folder to Test"_s);
    QCOMPARE(h.dialogs.folder_requests.at(0).start, u"/start/here"_s);
}

void TestProfileTestDialog::failure_is_reported_and_can_run_again() {
    TempTree tree;
    tree.write_file(u"small/a.txt"_s, "x");
    // small/a.txt is an ordinary folder for the second run.
    Harness h(duplicates_profile(), write_slow_package(tree));
    auto* relay = h.dialog->findChild<norvale::ProfileTestRelay*>();
    QVERIFY(relay != nullptr);
    h.run();
    // Waits until the status mentions the duplicate stage, so the injected failure arrives while
    // the real run is still busy.
    QTRY_VERIFY_WITH_TIMEOUT(h.dialog->status_text().contains(u"duplicate"_s, Qt::CaseInsensitive),
                             LONG_WAIT_MS);
    // The pipeline reports errors as findings wherever it can, so its failure signal is sent from here.
    emit relay->failed(1, u"Disk went away."_s);
    QCOMPARE(h.error_text(), u"Profile test could not be completed: Disk went away."_s);
    QVERIFY(h.visible(u"profileTestError"_s));
    QCOMPARE(h.dialog->status_text(), u"Test failed. No results are available."_s);
    QVERIFY(h.entries().isEmpty());
    QVERIFY(!h.dialog->has_completed_result());
    // Stop the real worker, which is still hashing.
    h.button(u"profileTestCancelButton"_s)->click();
    QVERIFY(h.wait_idle());
    h.verify_controls(false);

    h.dialog->folder_field()->setText(tree.path(u"small"_s));
    h.run();
    QVERIFY(h.wait_idle());
    QVERIFY(!h.visible(u"profileTestError"_s));
    QVERIFY(h.dialog->has_completed_result());
}

void TestProfileTestDialog::cancel_test_discards_the_run() {
    TempTree tree;
    Harness h(duplicates_profile(), write_slow_package(tree));
    h.run();
    auto* cancel = h.button(u"profileTestCancelButton"_s);
    QVERIFY(cancel->isEnabled());
    // Cancel disables itself at once, but the dialog counts as running until the worker
    // acknowledges. Only then does the status change to Cancelled.
    cancel->click();
    QVERIFY(!cancel->isEnabled());
    QCOMPARE(h.dialog->status_text(), u"Cancellation requested. Partial results will be discarded."_s);
    QVERIFY(h.dialog->is_running());
    QVERIFY(h.wait_idle());
    QCOMPARE(h.dialog->status_text(),
             u"Cancelled. Partial results were discarded; run the test again when ready."_s);
    QVERIFY(h.entries().isEmpty());
    QVERIFY(!h.dialog->has_completed_result());
    QVERIFY(!cancel->isEnabled());
    h.verify_controls(false);
}

// Two large files: the bar moves while the first one is read, not only when it is done.
void TestProfileTestDialog::progress_follows_the_bytes_read() {
    TempTree tree;
    Harness h(duplicates_profile(), write_slow_package(tree));
    auto* relay = h.dialog->findChild<norvale::ProfileTestRelay*>();
    QVERIFY(relay != nullptr);
    h.run();
    // Bytes drive the ratio here. 1 GiB done of 8 GiB gives 0.125 even though the unit count is
    // still 0 of 2.
    norvale::WorkflowProgress hashing;
    hashing.stage_key = u"hash_duplicates"_s;
    hashing.determinate = true;
    hashing.current = 0;
    hashing.total = 2;
    hashing.bytes_done = qint64(1) << 30;
    hashing.bytes_total = qint64(8) << 30;
    emit relay->progress_changed(1, hashing);
    auto* bar = h.find<QProgressBar>(u"profileTestProgress"_s);
    // Dividing by the bar's range checks the fraction whatever scale the bar uses.
    QCOMPARE(double(bar->value()) / (bar->maximum() - bar->minimum()), 0.125);
    // A stage without bytes goes by its units.
    norvale::WorkflowProgress scanning;
    scanning.stage_key = u"discover_files"_s;
    scanning.determinate = true;
    scanning.current = 1;
    scanning.total = 4;
    emit relay->progress_changed(1, scanning);
    QCOMPARE(double(bar->value()) / (bar->maximum() - bar->minimum()), 0.25);
    h.button(u"profileTestCancelButton"_s)->click();
    QVERIFY(h.wait_idle());
}

void TestProfileTestDialog::folder_change_during_run_discards_its_results() {
    TempTree tree;
    tree.write_file(u"small/a.txt"_s, "x");
    Harness h(duplicates_profile(), write_slow_package(tree));
    auto* relay = h.dialog->findChild<norvale::ProfileTestRelay*>();
    QVERIFY(relay != nullptr);
    // Counts the real worker's terminal cancellation.
    QSignalSpy terminal_cancelled(relay, &norvale::ProfileTestRelay::cancelled);
    h.run();
    QTRY_VERIFY_WITH_TIMEOUT(h.dialog->status_text().contains(u"duplicate"_s, Qt::CaseInsensitive),
                             LONG_WAIT_MS);
    const quint64 old_run = 1;

    // Editing the folder mid-run requests cancellation. Cancel turns disabled while the dialog
    // still reports running.
    h.dialog->folder_field()->setText(tree.path(u"small"_s));
    QCOMPARE(h.dialog->status_text(), FOLDER_CHANGED_DURING_RUN);
    QVERIFY(!h.button(u"profileTestCancelButton"_s)->isEnabled());
    QVERIFY(h.dialog->is_running());

    // A completion of the superseded run, as it would arrive had the worker finished first, shows nothing.
    auto late = std::make_shared<norvale::AuditWorkerResult>();
    norvale::AuditIssue issue;
    issue.title = u"Late finding"_s;
    issue.rule_id = u"empty_file"_s;
    late->issues.push_back(issue);
    emit relay->stage_changed(old_run, u"Late stage"_s);
    emit relay->completed(old_run, late);
    QCOMPARE(h.dialog->status_text(), FOLDER_CHANGED_DURING_RUN);
    QVERIFY(h.entries().isEmpty());
    QVERIFY(!h.dialog->has_completed_result());

    QVERIFY(h.wait_idle());
    // Exactly one cancelled signal comes from the real worker.
    QCOMPARE(terminal_cancelled.count(), 1); // the real run stopped at the cancel request
    QCOMPARE(h.dialog->status_text(), FOLDER_CHANGED_DURING_RUN);
    QVERIFY(h.entries().isEmpty());
    QVERIFY(!h.dialog->has_completed_result());
    h.verify_controls(false);

    // The new folder runs normally.
    h.run();
    QVERIFY(h.wait_idle());
    QVERIFY(h.dialog->status_text().startsWith(u"Completed: PASS | 0 finding(s) | 1 inventoried file(s)"_s));
    QVERIFY(h.dialog->has_completed_result());
}

void TestProfileTestDialog::cancel_and_close_waits_for_the_worker() {
    TempTree tree;
    Harness h(duplicates_profile(), write_slow_package(tree));
    // Starts true, so the check below fails unless the lambda runs and records false.
    bool running_when_finished = true;
    QSignalSpy finished(h.dialog.get(), &QDialog::finished);
    // Records is_running at the moment finished fires. This shows the dialog only finishes after
    // its worker has stopped.
    connect(h.dialog.get(), &QDialog::finished, this,
            [&] { running_when_finished = h.dialog->is_running(); });
    h.run();
    QTRY_VERIFY_WITH_TIMEOUT(h.dialog->status_text().contains(u"duplicate"_s, Qt::CaseInsensitive),
                             LONG_WAIT_MS);

    // Escape and the window's close button only ask the test to stop.
    QTest::keyClick(h.dialog.get(), Qt::Key_Escape);
    QVERIFY(!h.dialog->close());
    QVERIFY(h.dialog->isVisible());
    QCOMPARE(h.dialog->status_text(), u"Cancellation requested. Partial results will be discarded."_s);
    // Clicking Cancel and Close also leaves the dialog open, and finished has not fired yet.
    h.button(u"profileTestCloseButton"_s)->click();
    QVERIFY(h.dialog->isVisible());
    QCOMPARE(finished.count(), 0);

    // Once the worker stops, the dialog closes itself and emits finished once with Rejected.
    QTRY_VERIFY_WITH_TIMEOUT(!h.dialog->isVisible(), LONG_WAIT_MS);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    QVERIFY(!running_when_finished);
    QVERIFY(!h.dialog->has_completed_result());
    QVERIFY(!h.dialog->is_running());
}

// The environment is set before diagnostics and the application start, so anything reading it at
// startup sees the temporary directory. The offscreen platform must be chosen before the
// application object exists.
int main(int argc, char** argv) {
    QTemporaryDir diagnostics;
    qputenv("TOLVERN_DIAGNOSTICS_DIR", diagnostics.path().toUtf8());
    qputenv("TOLVERN_SETTINGS_PATH", diagnostics.filePath(u"user_settings.json"_s).toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    norvale::initialize_diagnostics();
    norvale::SelvaneApplication app(argc, argv);
    TestProfileTestDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_profile_test_dialog.moc"
