/*
 * Qt Test suite that drives the compare page inside a real main window, entering inputs and
 * clicking buttons the way a user does. Each test builds a Harness, which installs a scripted
 * dialog responder, shows the window and puts the page into one compare mode. A comparison runs
 * through the window's background operation slot for comparisons, so the harness waits for that
 * slot's run counter to advance and its thread to be released before it reads cards, table rows,
 * labels or status text. Input folders are built on disk with TempTree, and saved records come
 * from the real scan, build and save path. main points settings, history and diagnostics at a
 * temporary directory and selects the offscreen platform before the application object exists.
 */
#include "core/scanner.h"
#include "diagnostics/diagnostics_runtime.h"
#include "fixtures/temp_tree.h"
#include "integrity/manifest_format.h"
#include "integrity/manifest_generation.h"
#include "ui/compare/compare_mode_tabs.h"
#include "ui/compare/compare_page.h"
#include "ui/compare/comparison_results_dialog.h"
#include "ui/compare/comparison_table_model.h"
#include "ui/operations/background_operations.h"
#include "ui/recording_desktop.h"
#include "ui/scripted_dialogs.h"
#include "ui/shell/main_window.h"
#include "ui/shell/page_links.h"
#include "ui/shell/selvane_application.h"
#include "ui/widgets/recent_paths.h"
#include "ui/widgets/table_actions.h"
#include "ui/widgets/tiny_metric_card.h"
#include "workflows/help_topics.h"
#include "workflows/recent_history_store.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using norvale::ComparePage;
using norvale::MainWindow;
using norvale::OperationKind;
using norvale::test::ScriptedDialogResponder;
using norvale::test::TempTree;
using Mode = MainWindow::CompareMode;

namespace {

// Owns the window under test and keeps raw pointers to the scripted responder and the compare
// page, so tests can queue dialog answers, read recorded dialog requests and reach page widgets by
// object name.
struct Harness {
    MainWindow window;
    // Taken from the unique_ptr before it is moved into the window, because after the move the
    // local pointer is empty; the responder stays reachable through this pointer for as long as
    // the window holds it.
    ScriptedDialogResponder* dialogs = nullptr;
    ComparePage* page = nullptr;

    // Resizes and shows the window before selecting the mode, because isVisible is false for any
    // widget whose window is hidden, and later tests assert visibility. If opening the mode fails,
    // QVERIFY records the failure and returns from the constructor early.
    explicit Harness(Mode mode = Mode::Live) {
        auto responder = std::make_unique<ScriptedDialogResponder>();
        dialogs = responder.get();
        window.set_dialog_responder(std::move(responder));
        page = new ComparePage(window.context());
        window.install_page(MainWindow::ComparePage, page);
        window.resize(1366, 768);
        window.show();
        QVERIFY(page->_open_compare_mode(mode));
    }
    // Closes every message box still parented to the window, such as error dialogs raised during a
    // test, so none is left open when the window is destroyed.
    ~Harness() {
        for (auto* box : window.findChildren<QMessageBox*>()) {
            box->close();
        }
    }

    // Searches the page's children recursively by object name. status() is different: it reads a
    // label from the window's progress area, not from the page.
    template <class T = QWidget> T* find(const QString& name) const { return page->findChild<T*>(name); }
    QLineEdit* field(const QString& name) const { return find<QLineEdit>(name); }
    QPushButton* button(const QString& name) const { return find<QPushButton>(name); }
    QString text(const QString& name) const { return find<QLabel>(name)->text(); }
    // The progress area is shared by the window's operations; the "compare" key picks the label
    // the compare page writes its mode-prefixed status into.
    QString status() const { return window.operations().progress().status_label(u"compare"_s)->text(); }
    // Returns the value text of each metric card in the order metric_cards gives them; tests
    // compare it against seven values.
    QStringList card_values() const {
        QStringList values;
        for (auto* card : page->metric_cards()) {
            values << card->value_label()->text();
        }
        return values;
    }
    // Collects the first cell, the change label, of each row the results model holds.
    QStringList change_column() const {
        QStringList labels;
        for (const QStringList& row : page->results_model()->rows()) {
            labels << row.value(0);
        }
        return labels;
    }
    // True only when CSV, HTML and details are all enabled; any_export_enabled below is true if
    // even one is, so tests about a withdrawn result use its negation and fail on a single button
    // left enabled.
    bool exports_enabled() const {
        return button(u"compareSaveCsvButton"_s)->isEnabled() &&
               button(u"compareSaveHtmlButton"_s)->isEnabled() &&
               button(u"compareDetailsButton"_s)->isEnabled();
    }
    bool any_export_enabled() const {
        return button(u"compareSaveCsvButton"_s)->isEnabled() ||
               button(u"compareSaveHtmlButton"_s)->isEnabled() ||
               button(u"compareDetailsButton"_s)->isEnabled();
    }
    // Returns the text of the last message box named "errorDialog", or an empty string when no
    // error has been shown.
    QString error_text() const {
        const auto boxes = window.findChildren<QMessageBox*>(u"errorDialog"_s);
        return boxes.isEmpty() ? QString() : boxes.last()->text();
    }
    // Clicks a start button and waits for the run's clean-up.
    void run(const QString& start_button) {
        // The counter is read before the click and must be exactly one higher right after it,
        // which requires the click to start the run synchronously. QTRY then processes events for
        // up to 60 s, so queued completion signals reach the page before the thread is found
        // released.
        const quint64 before = window.operations().slot(OperationKind::Comparison).run_counter();
        QTest::mouseClick(button(start_button), Qt::LeftButton);
        QVERIFY(window.operations().slot(OperationKind::Comparison).run_counter() == before + 1);
        QTRY_VERIFY_WITH_TIMEOUT(!window.operations().slot(OperationKind::Comparison).holds_thread(), 60000);
    }
    // Both fields are set before the click; each setText counts as an input edit, which can
    // withdraw a result shown from earlier inputs.
    void run_saved(const QString& earlier, const QString& newer) {
        field(u"compareEarlierRecordEdit"_s)->setText(earlier);
        field(u"compareNewerRecordEdit"_s)->setText(newer);
        run(u"compareVersionsButton"_s);
    }
    void run_live(const QString& folder_a, const QString& folder_b) {
        field(u"compareFolderAEdit"_s)->setText(folder_a);
        field(u"compareFolderBEdit"_s)->setText(folder_b);
        run(u"compareLiveButton"_s);
    }
};

// A saved record of `folder`, written by the real generation.
QString save_record(const QString& folder, const QString& destination) {
    // Scans the folder, builds the manifest and writes it, then returns the destination so a call
    // can be passed inline as a record path; the outcome of the save is not checked here.
    const norvale::Sha256Manifest manifest = norvale::build_manifest(norvale::scan_folder(folder));
    norvale::save_manifest(manifest, destination);
    return destination;
}

// Version 1 and version 2 of a delivery: b changed, c removed, d added, a unchanged.
void write_versions(TempTree& tree) {
    // a is identical in both versions, so each side holds three files and the changed case yields
    // one row each of Added, Modified, Removed and Unchanged.
    tree.write_file(u"v1/a.txt"_s, "alpha");
    tree.write_file(u"v1/b.txt"_s, "bravo");
    tree.write_file(u"v1/c.txt"_s, "charlie");
    tree.write_file(u"v2/a.txt"_s, "alpha");
    tree.write_file(u"v2/b.txt"_s, "bravo, revised");
    tree.write_file(u"v2/d.txt"_s, "delta");
}

// Gives an empty string when the file cannot be opened, so a missing export shows up as a failed
// contains() check rather than an error here.
QString read_text(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// QtTest runs each private slot as a test; a slot ending in _data supplies the rows for the test
// of the same name, which reads them through QFETCH.
class TestComparePage : public QObject {
    Q_OBJECT

private slots:
    void saved_records_compare_data();
    void saved_records_compare();
    void live_folders_list_a_rename();
    void live_folders_without_files();
    void unreadable_entry_makes_coverage_incomplete();
    void rejected_records_data();
    void rejected_records();
    void cancel_during_hashing();
    void exports_write_their_files_data();
    void exports_write_their_files();
    void exports_refuse_protected_destinations_data();
    void exports_refuse_protected_destinations();
    void mode_changes_discard_the_result();
    void input_edits_withdraw_only_their_own_mode_data();
    void input_edits_withdraw_only_their_own_mode();
    void detail_rows_and_dialog();
    void path_columns_stop_following_after_a_manual_resize();
    void changes_sort_by_rank_and_show_their_side_in_folder();
    void drops_fill_the_field_under_them_or_the_first_empty();
};

void TestComparePage::changes_sort_by_rank_and_show_their_side_in_folder() {
    TempTree tree;
    write_versions(tree);
    Harness h(Mode::Live);
    auto desktop = std::make_unique<norvale::test::RecordingDesktop>();
    norvale::test::RecordingDesktop* recorded = desktop.get();
    h.window.set_desktop_services(std::move(desktop));
    h.run_live(tree.path(u"v1"_s), tree.path(u"v2"_s));
    QTableView* table = h.page->results_table();
    const auto shown = [table](int column) {
        QStringList cells;
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            cells << table->model()->index(row, column).data().toString();
        }
        return cells;
    };
    // Before any sort, the rows come in the alphabetical order of their change labels, even though
    // the files are d, b, c and a.
    QCOMPARE(shown(0), (QStringList{u"Added"_s, u"Modified"_s, u"Removed"_s, u"Unchanged"_s}));
    // The change column sorts by what a change means, as the reports list them.
    table->sortByColumn(0, Qt::AscendingOrder);
    // Sorting ranks changes by meaning rather than by text, so Removed now comes before Modified,
    // which alphabetical order would reverse.
    QCOMPARE(shown(0), (QStringList{u"Added"_s, u"Removed"_s, u"Modified"_s, u"Unchanged"_s}));
    table->sortByColumn(1, Qt::DescendingOrder);
    // Column 1 is the Folder A path. Descending order gives c, b, a, and the added file's "-"
    // placeholder sorts last.
    QCOMPARE(shown(1), (QStringList{u"c.txt"_s, u"b.txt"_s, u"a.txt"_s, u"-"_s}));

    // A removed file is shown in Folder A, every other in Folder B.
    auto* actions = table->findChild<norvale::TableActions*>();
    // After that sort, row 0 is the removed c.txt and is revealed in v1; row 3 is the added d.txt,
    // whose Folder A cell is "-", and is revealed in v2. The recorded list shows both in that
    // order.
    QVERIFY(actions->show_row_in_folder(0));
    QVERIFY(actions->show_row_in_folder(3));
    QCOMPARE(recorded->revealed, (QStringList{tree.path(u"v1/c.txt"_s), tree.path(u"v2/d.txt"_s)}));

    // Selected rows copy under the shown headers, in the shown order.
    table->selectionModel()->select(table->model()->index(3, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Row 3 is selected before row 0, so the copied order (row 0 first) proves the clipboard
    // follows display order, not selection order.
    table->selectionModel()->select(table->model()->index(0, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    actions->copy_selected_rows();
    QCOMPARE(recorded->clipboard, QStringList{u"Change\tFolder A\tFolder B\tDetails\n"
                                              u"Removed\tc.txt\t-\tFile removed\n"
                                              u"Added\t-\td.txt\tNew file added\n"_s});

    // Saved records name files of folders the window never saw: nothing to show.
    const QString earlier = save_record(tree.path(u"v1"_s), tree.path(u"earlier.json"_s));
    const QString newer = save_record(tree.path(u"v2"_s), tree.path(u"newer.json"_s));
    // The same harness, table and TableActions are reused across the mode change, so actions now
    // acts on the saved-records result.
    QVERIFY(h.page->_open_compare_mode(Mode::SavedRecord));
    h.run_saved(earlier, newer);
    QVERIFY(h.page->results_model()->rowCount() > 0);
    for (int row = 0; row < h.page->results_model()->rowCount(); ++row) {
        // Every row refuses to reveal, and the revealed count below stays at the two live reveals,
        // proving no reveal slipped through.
        QVERIFY(!actions->show_row_in_folder(row));
    }
    QCOMPARE(recorded->revealed.size(), 2);
}

void TestComparePage::drops_fill_the_field_under_them_or_the_first_empty() {
    TempTree tree;
    write_versions(tree);
    // Fields hold paths with native separators, so the expected texts are converted the same way.
    const QString v1 = QDir::toNativeSeparators(tree.path(u"v1"_s));
    const QString v2 = QDir::toNativeSeparators(tree.path(u"v2"_s));
    const QString earlier = save_record(tree.path(u"v1"_s), tree.path(u"earlier.json"_s));
    Harness h(Mode::Live);
    QLineEdit* folder_a = h.field(u"compareFolderAEdit"_s);
    QLineEdit* folder_b = h.field(u"compareFolderBEdit"_s);

    // Onto Folder B: Folder B, though Folder A is empty.
    QVERIFY(norvale::test::drop_paths(folder_b, {v2}));
    QCOMPARE(folder_b->text(), v2);
    QVERIFY(folder_a->text().isEmpty());
    // Onto the page: the first empty folder field.
    QVERIFY(norvale::test::drop_paths(h.page, {v1}));
    QCOMPARE(folder_a->text(), v1);
    QCOMPARE(folder_b->text(), v2);
    // Two folders onto Folder B: B, then A.
    QVERIFY(norvale::test::drop_paths(folder_b, {v1, v2}));
    QCOMPARE(folder_b->text(), v1);
    QCOMPARE(folder_a->text(), v2);

    // A saved record belongs to Saved Versions: the mode follows it and the first empty field takes it.
    QVERIFY(norvale::test::drop_paths(h.page, {earlier}));
    QCOMPARE(h.page->selected_mode(), Mode::SavedRecord);
    QCOMPARE(h.field(u"compareEarlierRecordEdit"_s)->text(), QDir::toNativeSeparators(earlier));
    QVERIFY(h.field(u"compareNewerRecordEdit"_s)->text().isEmpty());
    // A plain data file belongs to neither mode, so the drop is refused and drop_paths returns
    // false.
    QVERIFY(!norvale::test::drop_paths(h.page, {tree.path(u"v1/a.txt"_s)}));

    // The record fields offer the recent saved records.
    h.window.history().clear_recent_activity();
    h.window.history().remember_manifest_path(earlier);
    QCOMPARE(norvale::offered_recent_paths(h.field(u"compareNewerRecordEdit"_s)), QStringList{earlier});
    QVERIFY(norvale::offered_recent_paths(folder_a).isEmpty());
}

void TestComparePage::saved_records_compare_data() {
    QTest::addColumn<QString>("newer_folder");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("cards");
    QTest::addColumn<QStringList>("changes");
    // The seven card values follow the counts label order: old total, new total, added, removed,
    // modified, possible rename/move, unchanged. For v1 against v2 that gives 3, 3, 1 (d), 1 (c),
    // 1 (b), 0, 1 (a).
    QTest::newRow("changed") << u"v2"_s << u"Changes Detected"_s
                             << QStringList{u"3"_s, u"3"_s, u"1"_s, u"1"_s, u"1"_s, u"0"_s, u"1"_s}
                             << QStringList{u"Added"_s, u"Modified"_s, u"Removed"_s, u"Unchanged"_s};
    // The newer record is built from v1 again, so all three files are unchanged and the change
    // column lists three Unchanged rows.
    QTest::newRow("identical") << u"v1"_s << u"No Changes Detected"_s
                               << QStringList{u"3"_s, u"3"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"3"_s}
                               << QStringList{u"Unchanged"_s, u"Unchanged"_s, u"Unchanged"_s};
}

void TestComparePage::saved_records_compare() {
    QFETCH(QString, newer_folder);
    QFETCH(QString, title);
    QFETCH(QStringList, cards);
    QFETCH(QStringList, changes);
    TempTree tree;
    write_versions(tree);
    const QString earlier = save_record(tree.path(u"v1"_s), tree.path(u"earlier.json"_s));
    const QString newer = save_record(tree.path(newer_folder), tree.path(u"newer.json"_s));
    Harness h(Mode::SavedRecord);
    h.run_saved(earlier, newer);

    QVERIFY(h.page->last_result().has_value());
    QCOMPARE(h.card_values(), cards);
    QCOMPARE(h.change_column(), changes);
    QCOMPARE(h.status(), u"Saved Versions: Complete."_s);
    // The saved result's title stands in the progress row in place of the status text and bar.
    auto* result_title = h.find<QLabel>(u"compareResultTitle"_s);
    QCOMPARE(result_title->text(), title);
    // The title is checked to sit inside the progress panel, with the status label hidden while
    // the verdict is shown.
    QCOMPARE(result_title->parentWidget()->objectName(), u"compareProgressPanel"_s);
    QVERIFY(result_title->isVisible());
    QVERIFY(!h.window.operations().progress().status_label(u"compare"_s)->isVisible());
    QVERIFY(h.exports_enabled());
    // In saved mode, column 1 is headed "Old", whereas the live table's header copied in the sort
    // test reads "Folder A".
    QCOMPARE(h.page->results_model()->headerData(1, Qt::Horizontal).toString(), u"Old"_s);
    QVERIFY(h.text(u"compareCountsLabel"_s).startsWith(u"Old: 3 | New: 3 | Added: "_s));
    QVERIFY(h.text(u"compareCoverageSummary"_s).startsWith(u"Coverage summary: "_s));
    QVERIFY(h.error_text().isEmpty());
}

void TestComparePage::live_folders_list_a_rename() {
    TempTree tree;
    // The report has identical bytes under a different folder and name in B, so it is paired as a
    // possible rename or move; it is still counted once as added and once as removed.
    tree.write_file(u"A/drafts/report.pdf"_s, "the same report bytes");
    tree.write_file(u"A/notes.txt"_s, "notes");
    tree.write_file(u"B/final/report-final.pdf"_s, "the same report bytes");
    tree.write_file(u"B/notes.txt"_s, "notes");
    Harness h(Mode::Live);
    h.run_live(tree.path(u"A"_s), tree.path(u"B"_s));

    QCOMPARE(h.change_column(),
             (QStringList{u"Added"_s, u"Possible rename/move"_s, u"Removed"_s, u"Unchanged"_s}));
    // Row 1 is the rename row, per the order checked above; its cells carry the old path in column
    // 1 and the new path in column 2.
    const QStringList rename = h.page->results_model()->rows()[1];
    QCOMPARE(rename.value(1), u"drafts/report.pdf"_s);
    QCOMPARE(rename.value(2), u"final/report-final.pdf"_s);
    QCOMPARE(h.card_values(), (QStringList{u"2"_s, u"2"_s, u"1"_s, u"1"_s, u"0"_s, u"1"_s, u"1"_s}));
    QCOMPARE(h.text(u"compareCountsLabel"_s),
             u"Folder A: 2 | Folder B: 2 | Added: 1 | Removed: 1 | Modified: 0 | Possible rename/move: 1 | "
             u"Unchanged: 1"_s);
    QCOMPARE(h.status(), u"Live Folders: Live folder comparison complete: changes found."_s);
    // The verdict stands over the live result, as over a saved one.
    QCOMPARE(h.text(u"compareResultTitle"_s), u"Changes found"_s);
    QVERIFY(h.find(u"compareResultTitle"_s)->isVisible());
    QVERIFY(!h.find(u"compareStatusBadge"_s)->isVisible());
    QVERIFY(!h.find(u"compareProgressPanel"_s)->isVisible());
    QVERIFY(!h.find(u"compareFindingsEmpty"_s)->isVisible());
    QVERIFY(h.exports_enabled());
    QVERIFY(!h.button(u"compareLiveCancelButton"_s)->isEnabled());
    // Reads the background brush that the model supplies for row 0, the Added row, and compares
    // its colour with a fixed value.
    QCOMPARE(h.page->results_model()
                 ->data(h.page->results_model()->index(0, 0), Qt::BackgroundRole)
                 .value<QBrush>()
                 .color(),
             QColor(u"#144233"_s));
}

void TestComparePage::live_folders_without_files() {
    TempTree tree;
    tree.make_dir(u"A"_s);
    tree.make_dir(u"B"_s);
    Harness h(Mode::Live);
    h.run_live(tree.path(u"A"_s), tree.path(u"B"_s));
    // Two empty folders still produce a result; the empty-findings label explains why the table
    // has no rows.
    QVERIFY(h.page->last_result().has_value());
    QCOMPARE(h.text(u"compareFindingsEmpty"_s),
             u"Both folders contain no files; there are no file rows to display."_s);
    QVERIFY(h.find(u"compareFindingsEmpty"_s)->isVisible());
    QCOMPARE(h.status(), u"Live Folders: Live folder comparison complete: no changes found."_s);
    QCOMPARE(h.text(u"compareResultTitle"_s), u"No differences found"_s);
    QVERIFY(h.find(u"compareResultTitle"_s)->isVisible());
}

void TestComparePage::unreadable_entry_makes_coverage_incomplete() {
    TempTree tree;
    tree.write_file(u"A/kept.txt"_s, "kept");
    tree.write_file(u"B/kept.txt"_s, "kept");
    // A name that is not UTF-8 cannot be read into the inventory: the scan records it as unreadable.
    const QByteArray bad_name = QFile::encodeName(tree.path(u"B"_s)) + "/bad-\xff-name.bin";
    // POSIX open with O_CREAT makes an empty file under the raw byte name.
    const int fd = ::open(bad_name.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    Harness h(Mode::Live);
    h.run_live(tree.path(u"A"_s), tree.path(u"B"_s));

    QVERIFY(h.page->last_result().has_value());
    auto* warning = h.find<QLabel>(u"compareCoverageWarning"_s);
    QCOMPARE(warning->text(), u"Incomplete coverage: added/removed reflect captured inventories only."_s);
    QVERIFY(warning->toolTip().startsWith(u"Coverage is incomplete"_s));
    QVERIFY(!warning->isHidden());
    // Coverage detail paths are prefixed with the side they came from; the bad entry lies in B, so
    // the first row begins "Folder B: ".
    QVERIFY(!h.page->coverage_detail_rows().empty());
    QVERIFY(h.page->coverage_detail_rows().front().relative_path.startsWith(u"Folder B: "_s));
    const QString preview = h.text(u"compareCoveragePreview"_s);
    QVERIFY2(preview.startsWith(u"Coverage exception reasons (plain language):\n- "_s), qPrintable(preview));
    QVERIFY(h.exports_enabled()); // an incomplete comparison is still a result
    // Nothing differs among the files read, yet an incomplete comparison never says there is no difference.
    QCOMPARE(h.text(u"compareResultTitle"_s), u"Comparison incomplete: not every file could be compared"_s);
    QCOMPARE(h.status(),
             u"Live Folders: Live folder comparison incomplete: not every file could be compared."_s);
    QCOMPARE(::unlink(bad_name.constData()), 0); // QDir cannot name it to clean up
}

void TestComparePage::rejected_records_data() {
    QTest::addColumn<QByteArray>("earlier_content");
    QTest::addColumn<bool>("earlier_exists");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("run_started");
    // Unreadable content still starts a run, counter 1, and fails inside it, so the error prefix
    // is followed by the reader's own message.
    QTest::newRow("not json") << QByteArray("{ not json") << true << u"Saved record comparison failed: "_s
                              << true;
    // Well-formed JSON with a repeated key is also expected to be rejected by the record reader
    // after the run starts.
    QTest::newRow("duplicate key") << QByteArray(R"({"manifest_version": 1, "manifest_version": 1})") << true
                                   << u"Saved record comparison failed: "_s << true;
    // A missing earlier record is refused before any run starts, counter 0, with a fixed message
    // and no reader text.
    QTest::newRow("missing file") << QByteArray() << false
                                  << u"Selected earlier saved record is invalid or missing."_s << false;
}

void TestComparePage::rejected_records() {
    QFETCH(QByteArray, earlier_content);
    QFETCH(bool, earlier_exists);
    QFETCH(QString, error);
    QFETCH(bool, run_started);
    TempTree tree;
    write_versions(tree);
    const QString newer = save_record(tree.path(u"v2"_s), tree.path(u"newer.json"_s));
    // write_file returns the path it wrote, so both branches yield a path for the field.
    const QString earlier =
        earlier_exists ? tree.write_file(u"earlier.json"_s, earlier_content) : tree.path(u"gone.json"_s);
    Harness h(Mode::SavedRecord);
    h.field(u"compareEarlierRecordEdit"_s)->setText(earlier);
    h.field(u"compareNewerRecordEdit"_s)->setText(newer);
    QTest::mouseClick(h.button(u"compareVersionsButton"_s), Qt::LeftButton);
    // When no run was started the slot holds no thread, so this wait passes at once.
    QTRY_VERIFY_WITH_TIMEOUT(!h.window.operations().slot(OperationKind::Comparison).holds_thread(), 30000);

    QCOMPARE(h.window.operations().slot(OperationKind::Comparison).run_counter(), run_started ? 1u : 0u);
    // QTRY keeps processing events, because the error dialog may appear only after queued
    // completion handling.
    QTRY_VERIFY(h.error_text().startsWith(error));
    QVERIFY(!h.page->last_result().has_value());
    QVERIFY(!h.any_export_enabled());
    if (run_started) {
        QVERIFY(h.error_text().size() > error.size()); // the reader's own message follows
        QCOMPARE(h.text(u"compareResultTitle"_s), u"Comparison failed"_s);
        QCOMPARE(h.status(), u"Saved Versions: Version comparison failed."_s);
    } else {
        QCOMPARE(h.text(u"compareResultTitle"_s), u"Comparison result will appear here"_s);
    }
}

void TestComparePage::cancel_during_hashing() {
    TempTree tree;
    tree.make_dir(u"A"_s);
    tree.make_dir(u"B"_s);
    {
        // Sparse: takes no space, yet hashing it takes long enough to cancel in the middle.
        QFile large(tree.path(u"A/large.bin"_s));
        QVERIFY(large.open(QIODevice::WriteOnly));
        // 16 << 30 is 17,179,869,184 bytes, 16 GiB; resize extends the new file without writing
        // any data.
        QVERIFY(large.resize(qint64(16) << 30));
    }
    Harness h(Mode::Live);
    h.field(u"compareFolderAEdit"_s)->setText(tree.path(u"A"_s));
    h.field(u"compareFolderBEdit"_s)->setText(tree.path(u"B"_s));
    QTest::mouseClick(h.button(u"compareLiveButton"_s), Qt::LeftButton);
    QCOMPARE(h.text(u"compareResultTitle"_s), u"Live folder comparison in progress"_s);
    QVERIFY(h.find(u"compareStatusBadge"_s)->isVisible());
    QVERIFY(h.find(u"compareProgressPanel"_s)->isVisible());
    // Waits until the stage key begins with "hash_folder", so the cancel lands while hashing
    // rather than during the scan; value_or treats "no stage yet" as an empty key.
    QTRY_VERIFY_WITH_TIMEOUT(
        h.window.operations().progress().stage_key().value_or(QString()).startsWith(u"hash_folder"_s), 60000);

    // The mode cannot change while the comparison runs: the tab snaps back.
    QVERIFY(!h.page->mode_tabs()->tabBar()->isEnabled());
    QVERIFY(!h.page->_select_compare_mode(Mode::SavedRecord));
    // Setting the index on the tab widget bypasses the disabled tab bar, and the page puts it back
    // to 0, so neither the page nor the window changes mode.
    h.page->mode_tabs()->setCurrentIndex(1);
    QCOMPARE(h.page->mode_tabs()->currentIndex(), 0);
    QCOMPARE(h.window.compare_mode(), Mode::Live);

    auto* cancel = h.button(u"compareLiveCancelButton"_s);
    QVERIFY(cancel->isEnabled());
    QTest::mouseClick(cancel, Qt::LeftButton);
    // The cancel button disables itself at once on click, before the worker has stopped, which
    // prevents a second cancel.
    QVERIFY(!cancel->isEnabled());
    QCOMPARE(h.status(), u"Live Folders: Cancelling live folder comparison..."_s);
    QTRY_VERIFY_WITH_TIMEOUT(!h.window.operations().slot(OperationKind::Comparison).holds_thread(), 60000);

    QCOMPARE(h.text(u"compareResultTitle"_s), u"Live comparison cancelled"_s);
    QVERIFY(!h.find(u"compareStatusBadge"_s)->isVisible()); // no longer "RUNNING"
    QCOMPARE(h.status(), u"Live Folders: Live folder comparison cancelled."_s);
    QVERIFY(!h.page->last_result().has_value());
    QVERIFY(!h.any_export_enabled());
    QVERIFY(h.error_text().isEmpty());
    // Once the thread is released, the mode selection is accepted again.
    QVERIFY(h.page->_select_compare_mode(Mode::SavedRecord)); // free again
}

void TestComparePage::exports_write_their_files_data() {
    QTest::addColumn<int>("mode_value");
    QTest::addColumn<bool>("html");
    QTest::addColumn<QString>("default_name");
    QTest::addColumn<QString>("expected");
    // The mode travels as an int column and is cast back with Mode(mode_value) in the test.
    QTest::newRow("saved csv") << int(Mode::SavedRecord) << false << u"saved_versions_comparison.csv"_s
                               << u"change_type,old_path,new_path,old_size,new_size,old_sha256,new_sha256"_s;
    QTest::newRow("live csv") << int(Mode::Live) << false << u"live_folder_comparison.csv"_s
                              << u"change_type,old_path,new_path,old_size,new_size,old_sha256,new_sha256"_s;
    QTest::newRow("saved html") << int(Mode::SavedRecord) << true
                                << u"saved_versions_comparison_report.html"_s
                                << u"<h1>Norvale \u2014 Compare Saved Versions report</h1>"_s;
    QTest::newRow("live html") << int(Mode::Live) << true << u"live_folder_comparison_report.html"_s
                               << u"<h1>Norvale \u2014 Compare Live Folders report</h1>"_s;
}

void TestComparePage::exports_write_their_files() {
    QFETCH(int, mode_value);
    QFETCH(bool, html);
    QFETCH(QString, default_name);
    QFETCH(QString, expected);
    const auto mode = Mode(mode_value);
    TempTree tree;
    write_versions(tree);
    Harness h(mode);
    QString old_input;
    if (mode == Mode::Live) {
        old_input = tree.path(u"v1"_s);
        h.run_live(old_input, tree.path(u"v2"_s));
    } else {
        old_input = save_record(tree.path(u"v1"_s), tree.path(u"earlier.json"_s));
        h.run_saved(old_input, save_record(tree.path(u"v2"_s), tree.path(u"newer.json"_s)));
    }
    QVERIFY(h.exports_enabled());

    const QString destination = tree.path(u"out/"_s + default_name);
    QDir().mkpath(tree.path(u"out"_s));
    // A file already sits at the destination, so the export must ask before replacing it; the
    // queued yes answer lets it go ahead.
    tree.write_file(u"out/"_s + default_name, "old content");
    // Scripted answers are consumed in order: first the save-file path, then the replace
    // confirmation.
    h.dialogs->save_file_answers.push_back(destination);
    h.dialogs->yes_no_answers.push_back(true);
    QTest::mouseClick(h.button(html ? u"compareSaveHtmlButton"_s : u"compareSaveCsvButton"_s),
                      Qt::LeftButton);

    QCOMPARE(h.dialogs->save_file_requests.size(), std::size_t(1));
    // The suggested starting path for the save dialog must end with this mode's default file name.
    QVERIFY(h.dialogs->save_file_requests[0].start.endsWith(default_name));
    QCOMPARE(h.dialogs->yes_no_requests.size(), std::size_t(1));
    QCOMPARE(h.dialogs->yes_no_requests[0].title, u"Replace Existing File"_s);
    QVERIFY2(h.error_text().isEmpty(), qPrintable(h.error_text()));
    QCOMPARE(h.dialogs->action_requests.size(), std::size_t(1));
    QCOMPARE(h.dialogs->action_requests[0].title, u"Export Complete"_s);
    QVERIFY(
        h.dialogs->action_requests[0].body.endsWith(u"Saved to: "_s + QDir::toNativeSeparators(destination)));
    const QString written = read_text(destination);
    QVERIFY2(written.contains(expected), qPrintable(written.left(400)));
    QVERIFY(written.contains(u"d.txt"_s));
    if (html) {
        // The inputs are named with their package and path.
        QVERIFY(written.contains(u"v1 \u2014 "_s + old_input.toHtmlEscaped()));
    }
}

void TestComparePage::exports_refuse_protected_destinations_data() {
    QTest::addColumn<int>("mode_value");
    QTest::addColumn<bool>("html");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("error");
    // Each row targets a place the comparison read from: inside Folder A, a subfolder of Folder B,
    // or the earlier record itself.
    QTest::newRow("live csv inside Folder A")
        << int(Mode::Live) << false << u"v1/changes.csv"_s << u"Comparison CSV export failed: "_s;
    QTest::newRow("live html inside Folder B")
        << int(Mode::Live) << true << u"v2/sub/report.html"_s << u"HTML report export failed: "_s;
    QTest::newRow("saved html over the earlier record")
        << int(Mode::SavedRecord) << true << u"earlier.json"_s << u"HTML report export failed: "_s;
}

void TestComparePage::exports_refuse_protected_destinations() {
    QFETCH(int, mode_value);
    QFETCH(bool, html);
    QFETCH(QString, destination);
    QFETCH(QString, error);
    const auto mode = Mode(mode_value);
    TempTree tree;
    write_versions(tree);
    tree.make_dir(u"v2/sub"_s);
    Harness h(mode);
    if (mode == Mode::Live) {
        h.run_live(tree.path(u"v1"_s), tree.path(u"v2"_s));
    } else {
        h.run_saved(save_record(tree.path(u"v1"_s), tree.path(u"earlier.json"_s)),
                    save_record(tree.path(u"v2"_s), tree.path(u"newer.json"_s)));
    }
    // The destination's state is captured first, so the test can prove a refused export neither
    // created nor altered it.
    const bool existed = tree.exists(destination);
    const QByteArray before = existed ? tree.read_file(destination) : QByteArray();
    h.dialogs->save_file_answers.push_back(tree.path(destination));
    // A yes is queued in case the export asks to replace the existing earlier.json, so a refusal
    // cannot come from a no answer.
    h.dialogs->yes_no_answers.push_back(true);
    QTest::mouseClick(h.button(html ? u"compareSaveHtmlButton"_s : u"compareSaveCsvButton"_s),
                      Qt::LeftButton);

    QVERIFY2(h.error_text().startsWith(error), qPrintable(h.error_text()));
    QVERIFY(h.error_text().size() > error.size());
    QVERIFY(h.dialogs->action_requests.empty());
    QCOMPARE(tree.exists(destination), existed);
    if (existed) {
        QCOMPARE(tree.read_file(destination), before);
    }
}

void TestComparePage::mode_changes_discard_the_result() {
    TempTree tree;
    write_versions(tree);
    Harness h(Mode::Live);
    h.run_live(tree.path(u"v1"_s), tree.path(u"v2"_s));
    QVERIFY(h.page->last_result().has_value());

    // Clicks the centre of tab 1 on the tab bar, the path a user takes, rather than calling the
    // page's selection method.
    QTest::mouseClick(h.page->mode_tabs()->tabBar(), Qt::LeftButton, {},
                      h.page->mode_tabs()->tabBar()->tabRect(1).center());
    QCOMPARE(h.window.compare_mode(), Mode::SavedRecord);
    QVERIFY(!h.page->last_result().has_value());
    QCOMPARE(h.status(), u"Saved Versions: Idle; run this comparison."_s);
    QCOMPARE(h.text(u"pageHeading"_s), u"Compare Saved Versions"_s);
    QCOMPARE(h.text(u"compareResultTitle"_s), u"Comparison result will appear here"_s);
    QVERIFY(h.find(u"compareProgressPanel"_s)->isVisible());
    QVERIFY(!h.any_export_enabled());

    // Back to Live Folders: the discarded result does not come back.
    QVERIFY(h.page->_select_compare_mode(Mode::Live));
    QCOMPARE(h.page->mode_tabs()->currentIndex(), 0);
    // All seven cards fall back to "Unknown" and the table is emptied, so the live result is gone
    // rather than hidden.
    QCOMPARE(h.card_values(), QStringList(7, u"Unknown"_s));
    QCOMPARE(h.page->results_model()->rowCount(), 0);
    QCOMPARE(h.status(), u"Live Folders: Idle; run this comparison."_s);

    // The window's own Compare entries select the mode the same way.
    h.window._navigate_to(MainWindow::HomePage);
    QVERIFY(h.window.select_compare_mode(Mode::SavedRecord));
    h.window._navigate_to(MainWindow::ComparePage);
    QCOMPARE(h.page->selected_mode(), Mode::SavedRecord);
    QCOMPARE(h.page->mode_tabs()->currentIndex(), 1);
}

void TestComparePage::input_edits_withdraw_only_their_own_mode_data() {
    QTest::addColumn<int>("mode_value");
    QTest::newRow("live") << int(Mode::Live);
    QTest::newRow("saved") << int(Mode::SavedRecord);
}

void TestComparePage::input_edits_withdraw_only_their_own_mode() {
    QFETCH(int, mode_value);
    const auto mode = Mode(mode_value);
    const bool live = mode == Mode::Live;
    TempTree tree;
    write_versions(tree);
    Harness h(mode);
    QString first;
    QString verdict;
    if (live) {
        first = tree.path(u"v1"_s);
        h.run_live(first, tree.path(u"v2"_s));
        verdict = u"Changes found"_s;
    } else {
        first = save_record(tree.path(u"v1"_s), tree.path(u"earlier.json"_s));
        h.run_saved(first, save_record(tree.path(u"v2"_s), tree.path(u"newer.json"_s)));
        verdict = u"Changes Detected"_s;
    }
    QVERIFY(h.exports_enabled());
    auto* notice = h.find<QLabel>(u"comparePreviousInputsNotice"_s);
    QVERIFY(!notice->isVisible());

    // The other mode's fields are not this result's inputs.
    h.field(live ? u"compareEarlierRecordEdit"_s : u"compareFolderAEdit"_s)
        ->setText(tree.path(u"elsewhere"_s));
    QVERIFY(h.exports_enabled());
    QVERIFY(!notice->isVisible());

    // The result stays on show, marked as the previous inputs', and cannot be exported.
    QLineEdit* first_field = h.field(live ? u"compareFolderAEdit"_s : u"compareEarlierRecordEdit"_s);
    // Changing this mode's first input to a different path withdraws the result from export while
    // keeping it on screen.
    first_field->setText(tree.path(u"v2"_s));
    QVERIFY(h.page->last_result().has_value());
    QVERIFY(!h.any_export_enabled());
    QVERIFY(notice->isVisible());
    QVERIFY2(notice->text().startsWith(u"This result is for the previous inputs: "_s +
                                       (live ? u"Folder A "_s : u"earlier saved record "_s) +
                                       QDir::toNativeSeparators(first) + u", "_s),
             qPrintable(notice->text()));
    QVERIFY(notice->text().endsWith(u". Run again to update."_s));
    QCOMPARE(h.text(u"compareResultTitle"_s), verdict + u" (previous inputs)"_s);
    if (live) {
        QCOMPARE(h.status(), u"Live Folders: Inputs changed; run Compare again."_s);
    }
    // The stored result still records the mode it was made in.
    QCOMPARE(h.page->last_comparison_mode(), mode);

    // An export started anyway (as a shortcut could) finds nothing to export.
    h.page->_save_compare_csv();
    QCOMPARE(h.error_text(), u"No completed comparison results are available to export."_s);
    QVERIFY(h.dialogs->save_file_requests.empty());

    // Back to the result's own inputs: the mark goes and the exports return.
    first_field->setText(first);
    QVERIFY(!notice->isVisible());
    QCOMPARE(h.text(u"compareResultTitle"_s), verdict);
    QVERIFY(h.exports_enabled());
    if (live) {
        QCOMPARE(h.status(), u"Live Folders: Live folder comparison complete: changes found."_s);
    }
}

void TestComparePage::detail_rows_and_dialog() {
    using namespace norvale;
    ManifestComparisonResult comparison;
    comparison.status = ComparisonStatus::CHANGED;
    comparison.old_package_name = u"Before"_s;
    comparison.new_package_name = u"After"_s;
    comparison.old_total_files = 3;
    comparison.new_total_files = 3;
    // Two 64-character digests, the length of a hex SHA-256, one per version; modified files
    // switch from a to b.
    const QString digest_a(64, u'a');
    const QString digest_b(64, u'b');
    // The modified files are listed b/... before A/..., yet the expected rows put A/grown.bin
    // first, so the builder orders rows by path within each change type.
    comparison.modified_files = {{u"b/same-size.bin"_s, 120, 120, digest_a, digest_b},
                                 {u"A/grown.bin"_s, 10, 12, digest_a, digest_b}};
    comparison.added_files = {{u"new.txt"_s, 5, digest_b}};
    comparison.removed_files = {{u"old.txt"_s, 7, digest_a}};
    comparison.unchanged_files = {{u"keep.txt"_s, 1, digest_a}};

    const std::vector<ComparisonDetailRow> rows = build_comparison_detail_rows(comparison);
    // Added rows leave the old path and size empty, removed rows leave the new ones empty, and a
    // modified row appends the reason in parentheses to its new size.
    const std::vector<ComparisonDetailRow> expected{
        {u"ADDED"_s, QString(), u"new.txt"_s, QString(), u"5"_s},
        {u"MODIFIED"_s, u"A/grown.bin"_s, u"A/grown.bin"_s, u"10"_s,
         u"12 (File contents changed (digital fingerprints differ).)"_s},
        {u"MODIFIED"_s, u"b/same-size.bin"_s, u"b/same-size.bin"_s, u"120"_s,
         u"120 (File contents changed (digital fingerprints differ).)"_s},
        {u"REMOVED"_s, u"old.txt"_s, QString(), u"7"_s, QString()},
        {u"UNCHANGED"_s, u"keep.txt"_s, u"keep.txt"_s, u"1"_s, u"1"_s},
    };
    QCOMPARE(rows, expected);

    // Sorted, sizes go by value and changes by what they mean; equal rows keep their order.
    ComparisonTableModel model({u"Change"_s, u"Old Path"_s, u"New Path"_s, u"Old Size"_s, u"New Size"_s},
                               false);
    std::vector<QStringList> cells;
    for (const ComparisonDetailRow& row : rows) {
        cells.push_back({row.change, row.old_path, row.new_path, row.old_size, row.new_size});
    }
    model.set_rows(cells);
    const auto column = [&model](int index) {
        QStringList texts;
        for (int row = 0; row < model.rowCount(); ++row) {
            texts << model.index(row, index).data().toString();
        }
        return texts;
    };
    // Sizes sort by number: the empty added cell comes first, then 1, 7, 10, 120, whereas a text
    // sort would give 1, 10, 120, 7.
    model.sort(3, Qt::AscendingOrder);
    QCOMPARE(column(3), (QStringList{QString(), u"1"_s, u"7"_s, u"10"_s, u"120"_s}));
    model.sort(0, Qt::AscendingOrder);
    QCOMPARE(column(0),
             (QStringList{u"ADDED"_s, u"REMOVED"_s, u"MODIFIED"_s, u"MODIFIED"_s, u"UNCHANGED"_s}));
    // The sort is stable: the two MODIFIED rows keep their size order (10 before 120), so
    // A/grown.bin stays at index 2.
    QCOMPARE(column(1).at(2), u"A/grown.bin"_s);

    // Through the page, for a current saved result.
    TempTree tree;
    write_versions(tree);
    Harness h(Mode::SavedRecord);
    h.run_saved(save_record(tree.path(u"v1"_s), tree.path(u"earlier.json"_s)),
                save_record(tree.path(u"v2"_s), tree.path(u"newer.json"_s)));
    QCOMPARE(h.button(u"compareDetailsButton"_s)->text(), u"Open Saved Versions Details"_s);
    QTest::mouseClick(h.button(u"compareDetailsButton"_s), Qt::LeftButton);
    ComparisonResultsDialog* dialog = h.page->details_dialog();
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->windowTitle(), u"Saved Versions - Comparison Details"_s);
    QVERIFY(dialog->summary_label()->text().startsWith(u"Status: CHANGED\nOld package: v1 (3 files)\n"_s));
    // v1 against v2 gives four rows: d added, b modified, c removed and a unchanged, with ADDED
    // ranked first.
    QCOMPARE(dialog->table()->model()->rowCount(), 4);
    QCOMPARE(dialog->table()->model()->index(0, 0).data().toString(), u"ADDED"_s);
    QVERIFY(dialog->table()->isSortingEnabled());
    // The rename hint says what the help panel says about likely renames.
    auto* hint = dialog->findChild<QLabel*>(u"comparisonDetailsHint"_s);
    QVERIFY(hint != nullptr);
    // The hint begins with the help topic's text followed by a single space, so both places
    // describe likely renames in the same words.
    QVERIFY(hint->text().startsWith(norvale::get_help_topic(u"compare.likely_renamed"_s).what_is_it + u' '));
    QVERIFY(hint->text().endsWith(u"not proof of a rename or move event."_s));
    dialog->close();
}

void TestComparePage::path_columns_stop_following_after_a_manual_resize() {
    Harness h(Mode::Live);
    QHeaderView* header = h.page->results_table()->horizontalHeader();
    h.window.resize(1300, 760);
    // The expected width is max(132, (viewport width - 190) * 0.31); a 1000 px viewport, for
    // example, gives 810 * 0.31 = 251.1, so 251. QTRY waits for the layout to settle after the
    // resize.
    QTRY_COMPARE(header->sectionSize(1),
                 std::max(132, int((h.page->results_table()->viewport()->width() - 190) * 0.31)));
    QVERIFY(!h.page->path_columns_resized_by_user());

    // A programmatic resizeSection emits the same header signal as a drag, so the page flags the
    // path columns as resized by the user.
    header->resizeSection(1, 333); // as a drag of the column edge does
    QVERIFY(h.page->path_columns_resized_by_user());
    h.window.resize(1100, 740);
    // Lets the resize events be processed before checking that the manual width of 333 survived.
    QTest::qWait(50);
    QCOMPARE(header->sectionSize(1), 333);
}

int main(int argc, char** argv) {
    QTemporaryDir diagnostics;
    // These variables are set before diagnostics start and before the application is constructed,
    // so settings, history and diagnostics all go to the temporary directory, which is removed
    // when main returns.
    qputenv("TOLVERN_DIAGNOSTICS_DIR", diagnostics.path().toUtf8());
    qputenv("TOLVERN_SETTINGS_PATH", diagnostics.filePath(u"user_settings.json"_s).toUtf8());
    qputenv("TOLVERN_HISTORY_PATH", diagnostics.filePath(u"recent_history.json"_s).toUtf8());
    // The platform must be chosen before the application object is created; offscreen lets windows
    // be shown and measured without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    norvale::initialize_diagnostics();
    norvale::SelvaneApplication app(argc, argv);
    TestComparePage test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_compare_page.moc"
