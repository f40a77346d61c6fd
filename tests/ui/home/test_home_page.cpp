/*
 * Drives a real MainWindow on the offscreen platform to test the Home page: restoring recent check
 * setups onto the Check page, handling a missing folder through scripted dialogs, listing retained
 * outcomes, fitting tables and workflow cards to the page width, the profiles preview, remembering
 * Getting Started dismissal, locking actions during background work, card navigation and icon
 * painting. Each test builds a Harness, which saves a RecentHistory to disk before constructing
 * the window, so the new window starts from that history. Dialog answers must be queued on the
 * responder before the click that raises the dialog. main points diagnostics and settings at a
 * temporary folder before the application exists, then hands the test object to QTest::qExec.
 */
#include "diagnostics/diagnostics_runtime.h"
#include "fixtures/scoped_env.h"
#include "fixtures/temp_tree.h"
#include "fixtures/temp_user_folders.h"
#include "profiles/profile_format.h"
#include "ui/check/check_page.h"
#include "ui/home/home_getting_started.h"
#include "ui/home/home_page.h"
#include "ui/home/home_profiles_preview.h"
#include "ui/home/home_recent_activity.h"
#include "ui/home/home_recent_results.h"
#include "ui/home/home_recent_setups.h"
#include "ui/home/home_result_details_dialog.h"
#include "ui/home/home_workflow_icons.h"
#include "ui/operations/background_operations.h"
#include "ui/scripted_dialogs.h"
#include "ui/shell/main_window.h"
#include "ui/shell/page_links.h"
#include "ui/shell/selvane_application.h"
#include "ui/theme/theme.h"
#include "ui/verify/verify_page.h"
#include "workflows/recent_history_store.h"

#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;
using norvale::HomePage;
using norvale::HomeWorkflow;
using norvale::MainWindow;
using norvale::RecentCheckEntry;
using norvale::RecentHistory;
using norvale::test::ScopedEnv;
using norvale::test::ScriptedDialogResponder;
using norvale::test::TempTree;
using norvale::test::TempUserFolders;

// Registers HomeWorkflow as a metatype so it can serve as a QTest data column and be read back
// with QFETCH in workflow_cards_open_their_pages.
Q_DECLARE_METATYPE(norvale::HomeWorkflow)

namespace {

// A window over a temporary user folder and history file, with every dialog answered from a script.
struct Harness : TempUserFolders {
    // Owned here; open resets it before building a replacement, so each open yields a fresh window
    // that reads the history just saved.
    std::unique_ptr<MainWindow> window;
    // Points into the responder owned by the current window, so it is valid only while that window
    // lives; open repoints it on every call.
    ScriptedDialogResponder* dialogs = nullptr;
    // Found with qobject_cast from the window's Home page slot; null until open has run.
    HomePage* home = nullptr;

    // Creates the directory inside the temporary tree and returns it with native separators, the
    // same form the Check page field is compared against.
    QString folder(const QString& relative) { return QDir::toNativeSeparators(tree.make_dir(relative)); }

    // Writes a minimal profile with only the empty-file rule, using the lowercased name as its id
    // (e.g. "Delivery" becomes "delivery"), and returns the given path so the call can sit inline.
    QString profile(const QString& path, const QString& name, const QString& description = u"For tests"_s) {
        norvale::PackageProfile profile;
        profile.profile_id = name.toLower();
        profile.name = name;
        profile.description = description;
        profile.rules.empty_file = norvale::EmptyFileProfileRule{};
        norvale::save_profile(profile, path);
        return path;
    }

    // The order matters: the history is saved first so the new window loads it, the responder is
    // installed before anything can raise a dialog, and the page is looked up before showing.
    void open(const RecentHistory& history = {}) {
        norvale::save_recent_history(history);
        window.reset();
        window = std::make_unique<MainWindow>();
        auto responder = std::make_unique<ScriptedDialogResponder>();
        dialogs = responder.get();
        window->set_dialog_responder(std::move(responder));
        home = qobject_cast<HomePage*>(window->page_widget(MainWindow::HomePage));
        QVERIFY(home != nullptr);
        // A fixed starting size makes the first width fit predictable; later tests call
        // fit_to_width or resize the window to move between width classes.
        window->resize(1366, 768);
        window->show();
        // Lets the show and resize events be handled so layouts and widths are settled before a
        // test reads them.
        QCoreApplication::processEvents();
    }

    norvale::CheckPage* check_page() const {
        return qobject_cast<norvale::CheckPage*>(window->page_widget(MainWindow::CheckPage));
    }
    // Reads the widget in column 3 of every setups row; qobject_cast gives null for a cell without
    // a push button, so the list length always equals the row count.
    QList<QPushButton*> restore_buttons() const {
        QTableWidget* table = home->recent_setups()->table();
        QList<QPushButton*> buttons;
        for (int row = 0; row < table->rowCount(); ++row) {
            buttons << qobject_cast<QPushButton*>(table->cellWidget(row, 3));
        }
        return buttons;
    }
    // Assumes every row has an item in the given column, since item(row, column) is dereferenced
    // directly.
    QStringList column(QTableWidget* table, int column) const {
        QStringList cells;
        for (int row = 0; row < table->rowCount(); ++row) {
            cells << table->item(row, column)->text();
        }
        return cells;
    }
};

// RecentCheckEntry takes folder, profile, timestamp, outcome in that order, while the parameters
// put outcome before the timestamp so tests can omit both; the outcome defaults to absent and the
// timestamp to a fixed value so times always render.
RecentCheckEntry entry(const QString& folder, const QString& profile, std::optional<QString> outcome = {},
                       std::optional<QString> at = u"2026-03-05T14:07:09+00:00"_s) {
    return RecentCheckEntry{folder, profile, std::move(at), std::move(outcome)};
}

} // namespace

class TestHomePage final : public QObject {
    Q_OBJECT

private slots:
    // A single setup with a FAIL outcome: restoring it should move to Check, fill both fields,
    // show exactly one information dialog and no action dialog, and save the setup back to
    // history.
    void restore_fills_the_check_page_and_remembers_the_setup() {
        Harness h;
        const QString folder = h.folder(u"data/Report"_s);
        const QString profile = h.profile(h.tree.path(u"Delivery.json"_s), u"Delivery"_s);
        RecentHistory history;
        history.recent_checks = {entry(folder, profile, u"FAIL"_s)};
        h.open(history);

        const QList<QPushButton*> buttons = h.restore_buttons();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->accessibleName(), u"Restore setup for Report"_s);
        buttons.first()->click();

        QCOMPARE(h.window->current_page_index(), int(MainWindow::CheckPage));
        QCOMPARE(h.check_page()->folder_field()->text(), folder);
        QCOMPARE(h.check_page()->profile_field()->text(), profile);
        QCOMPARE(h.window->operations().progress().status_text(),
                 u"Recent check setup restored. Click Run Package Check to start a new check."_s);
        // The information dialog is the only confirmation; an action dialog would mean the folder
        // was judged missing.
        QCOMPARE(h.dialogs->information_requests.size(), std::size_t(1));
        QCOMPARE(h.dialogs->information_requests.front().title, u"Repeat Recent Check"_s);
        QCOMPARE(h.dialogs->information_requests.front().heading, u"Setup Restored"_s);
        QVERIFY(h.dialogs->action_requests.empty());

        // Reloads from disk, so these checks prove the restore was saved and not only held by the
        // window.
        const RecentHistory saved = norvale::load_recent_history();
        // Restoring puts the folder and profile at the front of the recent package and profile
        // lists.
        QCOMPARE(saved.packages.value(0), folder);
        QCOMPARE(saved.profiles.value(0), profile);
        QCOMPARE(
            norvale::picker_location(saved, norvale::PickerCategory::CheckPackageFolder).value_or(QString()),
            QDir::toNativeSeparators(folder));
        // The profile picker remembers the directory holding Delivery.json, which is the tree
        // root, not the file itself.
        QCOMPARE(
            norvale::picker_location(saved, norvale::PickerCategory::ProfilesProfileFile).value_or(QString()),
            QDir::toNativeSeparators(h.tree.root()));
    }

    // Runs a real check end to end: pkg holds a .tmp file and the profile forbids .tmp, so the
    // outcome must be FAIL.
    void a_completed_check_feeds_home_and_restoring_clears_its_result() {
        Harness h;
        h.tree.write_file(u"pkg/notes.tmp"_s, "scratch");
        const QString folder = h.tree.path(u"pkg"_s);
        norvale::PackageProfile forbidding;
        forbidding.profile_id = u"no-tmp"_s;
        forbidding.name = u"No temp"_s;
        forbidding.rules.forbidden_extensions =
            norvale::ExtensionsProfileRule{.enabled = true, .extensions = {u".tmp"_s}};
        const QString profile = h.tree.path(u"NoTemp.json"_s);
        norvale::save_profile(forbidding, profile);
        h.open();

        norvale::CheckPage* check = h.check_page();
        check->folder_field()->setText(folder);
        check->profile_field()->setText(profile);
        // The spy is attached before the click so the completion signal cannot be missed; the wait
        // allows up to 60 seconds.
        QSignalSpy completed(&h.window->links(), &norvale::PageLinks::check_completed);
        check->findChild<QPushButton*>(u"runCheckButton"_s)->click();
        QVERIFY(completed.wait(60000));
        // QTRY because the busy state may clear only after the completion signal has been handled.
        QTRY_VERIFY(!h.window->operations().is_busy());
        auto* result = check->findChild<QLabel*>(u"resultLabel"_s);
        QCOMPARE(result->text(), u"FAIL"_s);

        // Home shows the setup, its retained outcome and the folder's outcome since start.
        QCOMPARE(h.home->recent_setups()->table()->rowCount(), 1);
        // Column 4 of the results table holds the outcome.
        QCOMPARE(h.column(h.home->recent_results()->table(), 4), QStringList{u"FAIL"_s});
        QCOMPARE(
            h.home->recent_activity()->list(norvale::HomeRecentActivity::List::Packages)->item(0)->text(),
            u"pkg   [FAIL]"_s);

        // Goes back to Home before restoring; the restore must reset the previous FAIL to "-" and
        // show the starting prompt.
        h.window->_navigate_to(MainWindow::HomePage);
        h.restore_buttons().first()->click();
        QCOMPARE(h.window->current_page_index(), int(MainWindow::CheckPage));
        QCOMPARE(result->text(), u"-"_s);
        QCOMPARE(check->findChild<QLabel*>(u"checkResultMessage"_s)->text(),
                 u"Choose a profile and folder, then run Check."_s);
    }

    // Three paths through the missing-folder prompt: answering "replace" and picking a folder
    // restores; closing the prompt (nullopt) or cancelling the folder picker leaves everything
    // untouched.
    void restore_of_a_missing_folder_data() {
        QTest::addColumn<bool>("choose_replacement");
        QTest::addColumn<bool>("pick_folder");
        QTest::addColumn<bool>("restored");
        QTest::newRow("replacement picked") << true << true << true;
        QTest::newRow("dialog closed") << false << false << false;
        QTest::newRow("folder dialog cancelled") << true << false << false;
    }
    void restore_of_a_missing_folder() {
        QFETCH(bool, choose_replacement);
        QFETCH(bool, pick_folder);
        QFETCH(bool, restored);
        Harness h;
        const QString gone = h.tree.path(u"gone/Report"_s);
        const QString replacement = h.folder(u"moved/Report"_s);
        const QString profile = h.profile(h.tree.path(u"Delivery.json"_s), u"Delivery"_s);
        RecentHistory history;
        history.recent_checks = {entry(gone, profile, u"PASS"_s)};
        h.open(history);
        // A setup whose folder no longer exists is labelled with its base name plus " (missing)".
        QCOMPARE(h.column(h.home->recent_setups()->table(), 0), QStringList{u"Report (missing)"_s});

        // Answers are consumed during the click, so they are queued beforehand; with no folder
        // answer queued, the folder picker counts as cancelled.
        h.dialogs->action_answers.push_back(choose_replacement ? std::optional<QString>(u"replace"_s)
                                                               : std::nullopt);
        if (pick_folder) {
            h.dialogs->folder_answers.push_back(replacement);
        }
        h.restore_buttons().first()->click();

        QCOMPARE(h.dialogs->action_requests.size(), std::size_t(1));
        QCOMPARE(h.dialogs->action_requests.front().heading, u"Folder Is Not Available"_s);
        // On failure the Check field stays empty and the page stays Home; value(0) on an empty
        // package list returns an empty QString, so the same comparison covers "nothing saved".
        QCOMPARE(h.check_page()->folder_field()->text(), restored ? replacement : QString());
        QCOMPARE(h.window->current_page_index(),
                 int(restored ? MainWindow::CheckPage : MainWindow::HomePage));
        QCOMPARE(h.dialogs->information_requests.size(), std::size_t(restored ? 1 : 0));
        QCOMPARE(norvale::load_recent_history().packages.value(0), restored ? replacement : QString());
    }

    // Eight setups where entries 2 and 5 have no outcome; results list only the first five with an
    // outcome, indices 0, 1, 3, 4 and 6, so entry 7 is dropped even though all eight setups are
    // shown.
    void results_show_the_first_five_retained_outcomes() {
        Harness h;
        const QString profile = h.tree.path(u"p/Delivery.json"_s);
        // Entry 3 is stored as pass_with_warnings, yet it appears as PASS WITH WARNINGS in the
        // table, while its tooltip keeps the recorded spelling.
        const char* outcomes[] = {"FAIL",  "PASS WITH WARNINGS", nullptr, "pass_with_warnings", "FAIL",
                                  nullptr, "PASS WITH WARNINGS", "FAIL"};
        RecentHistory history;
        for (int i = 0; i < 8; ++i) {
            history.recent_checks.push_back(
                entry(h.tree.path(u"f%1/Report"_s.arg(i)), profile,
                      outcomes[i] ? std::optional<QString>(QString::fromUtf8(outcomes[i])) : std::nullopt));
        }
        h.open(history);

        QCOMPARE(h.home->recent_setups()->table()->rowCount(), 8);
        QTableWidget* results = h.home->recent_results()->table();
        QVERIFY(!results->isHidden());
        QCOMPARE(h.column(results, 4),
                 (QStringList{u"FAIL"_s, u"PASS WITH WARNINGS"_s, u"PASS WITH WARNINGS"_s, u"FAIL"_s,
                              u"PASS WITH WARNINGS"_s}));
        // Every folder is named Report, so the parent directory is added in brackets to tell the
        // rows apart.
        QCOMPARE(h.column(results, 2), (QStringList{u"Report (f0)"_s, u"Report (f1)"_s, u"Report (f3)"_s,
                                                    u"Report (f4)"_s, u"Report (f6)"_s}));
        // The profile file is never written, yet each row shows Delivery.
        QCOMPARE(h.column(results, 3), QStringList(5, u"Delivery"_s));
        // Each result cell is tinted as the theme says, on screen as well as in the model.
        QCOMPARE(results->item(0, 4)->background().color(), QColor(norvale::THEME.row_fail_background));
        QCOMPARE(results->item(2, 4)->foreground().color(), QColor(norvale::THEME.row_warn_text));
        // Waits until the table is really visible so the grab contains painted cells rather than a
        // blank viewport.
        QTRY_VERIFY(results->isVisible());
        const QImage painted = results->viewport()->grab().toImage();
        for (const auto& [row, token] : {std::pair{0, norvale::THEME.row_fail_background},
                                         std::pair{1, norvale::THEME.row_warn_background}}) {
            const QRect cell = results->visualItemRect(results->item(row, 4));
            // Samples four pixels inside the cell's left edge at its vertical centre, away from
            // the text, so only the background is read.
            const QColor seen = painted.pixelColor(cell.left() + 4, cell.center().y());
            QVERIFY2(seen == QColor(token), qPrintable(seen.name() + u" for "_s + token));
        }
        QVERIFY(results->item(2, 0)->toolTip().contains(u"Recorded result: pass_with_warnings"_s));
        QCOMPARE(h.home->recent_results()->scope_label()->text(),
                 u"Latest retained outcomes; folder contents may have changed"_s);
        // A scroll maximum of 0 means all five rows fit without scrolling.
        QVERIFY(results->verticalScrollBar()->maximum() == 0);

        // The details dialog is made once and follows the current row.
        results->setCurrentCell(1, 2);
        // Opening details for one row and then moving the current row must update the same dialog,
        // not create a second one.
        h.home->recent_results()->open_details(1);
        auto* dialog = h.home->recent_results()->details_dialog();
        QVERIFY(dialog != nullptr && dialog->isVisible());
        // row_details is indexed by table row, so row 1 describes entry f1 and row 3 describes f4.
        QVERIFY(h.home->recent_results()->row_details().at(1).contains(u"Folder: Report (f1)"_s));
        results->setCurrentCell(3, 2);
        QVERIFY(h.home->recent_results()->row_details().at(3).contains(u"Folder: Report (f4)"_s));
        h.home->recent_results()->open_details(3);
        // Pointer equality shows the dialog from the first open was reused.
        QCOMPARE(h.home->recent_results()->details_dialog(), dialog);
    }

    // With no history both tables are hidden behind their empty texts, and the package list holds
    // one placeholder.
    void empty_history_shows_the_empty_texts() {
        Harness h;
        h.open();
        QVERIFY(h.home->recent_setups()->table()->isHidden());
        QCOMPARE(h.home->recent_setups()->empty_label()->text(),
                 u"No recent check setups yet. Completed checks appear here."_s);
        QVERIFY(h.home->recent_results()->table()->isHidden());
        QCOMPARE(h.home->recent_results()->empty_label()->text(), u"No retained Check outcomes yet."_s);
        QCOMPARE(h.home->recent_results()->scope_label()->text(), u"Latest retained Check outcomes"_s);
        QListWidget* packages = h.home->recent_activity()->list(norvale::HomeRecentActivity::List::Packages);
        QCOMPARE(packages->count(), 1);
        QCOMPARE(packages->item(0)->text(), u"No recent packages yet. Checked items appear here."_s);
        // The placeholder has no enabled flag, so it cannot be activated like a real package.
        QVERIFY(!(packages->item(0)->flags() & Qt::ItemIsEnabled));
    }

    // Around the 1000 boundary, below it columns 0, 1 and 3 are hidden and the folder column takes
    // the rest: 999 - 52 - 154 - 2 = 791; at 1000 all five show and the folder column is 90; at
    // 300 it does not go below 160.
    void columns_and_times_follow_the_page_width_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<bool>>("shown");
        QTest::addColumn<int>("folder_width");
        QTest::addColumn<bool>("two_line_times");
        QTest::newRow("999") << 999 << QList<bool>{false, false, true, false, true} << 999 - 52 - 154 - 2
                             << true;
        QTest::newRow("1000") << 1000 << QList<bool>{true, true, true, true, true} << 90 << false;
        QTest::newRow("narrow floor") << 300 << QList<bool>{false, false, true, false, true} << 160 << true;
    }
    void columns_and_times_follow_the_page_width() {
        QFETCH(int, width);
        QFETCH(QList<bool>, shown);
        QFETCH(int, folder_width);
        QFETCH(bool, two_line_times);
        Harness h;
        const QString folder = h.folder(u"a/Report"_s);
        RecentHistory history;
        history.recent_checks = {entry(folder, h.tree.path(u"p.json"_s), u"PASS"_s)};
        h.open(history);
        // From the other width class first, so the change refills the tables.
        h.home->fit_to_width(two_line_times ? 1200 : 700);
        h.home->fit_to_width(width);

        QTableWidget* results = h.home->recent_results()->table();
        for (int column = 0; column < 5; ++column) {
            QCOMPARE(!results->isColumnHidden(column), shown.at(column));
        }
        QCOMPARE(results->columnWidth(2), folder_width);
        QCOMPARE(results->columnWidth(4), 154);
        // Narrow widths split the time onto two lines in both tables, which raises the setups row
        // height from 34 to 40.
        QCOMPARE(results->item(0, 0)->text().contains(u'\n'), two_line_times);
        QTableWidget* setups = h.home->recent_setups()->table();
        QCOMPARE(setups->item(0, 2)->text().contains(u'\n'), two_line_times);
        QCOMPARE(setups->rowHeight(0), two_line_times ? 40 : 34);
        // With one setup the minimum height is 42 plus one row.
        QCOMPARE(setups->minimumHeight(), 42 + setups->rowHeight(0));
        QCOMPARE(h.home->dashboard_columns(), width >= 1000 ? 2 : 1);
    }

    // Four setups, but the minimum height covers only three rows.
    void setups_keep_their_selection_across_widths() {
        Harness h;
        RecentHistory history;
        for (int i = 0; i < 4; ++i) {
            history.recent_checks.push_back(entry(h.folder(u"s%1/Pkg"_s.arg(i)), h.tree.path(u"p.json"_s)));
        }
        h.open(history);
        QTableWidget* setups = h.home->recent_setups()->table();
        QCOMPARE(setups->minimumHeight(), 42 + 3 * setups->rowHeight(0));
        // Selecting at 1200 and refitting at 800 switches to two-line rows (height 40); the refill
        // must keep row 2 current and selected.
        h.home->fit_to_width(1200);
        setups->selectRow(2);
        h.home->fit_to_width(800);
        QCOMPARE(setups->rowHeight(0), 40);
        QCOMPARE(setups->currentRow(), 2);
        QVERIFY(setups->selectionModel()->isRowSelected(2, QModelIndex()));
    }

    // Boundary pairs for the card grid: 439 gives one column, 440 to 999 two, 1000 three, each
    // with its own minimum card height.
    void cards_follow_the_page_width_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("height");
        QTest::newRow("439") << 439 << 1 << 116;
        QTest::newRow("440") << 440 << 2 << 108;
        QTest::newRow("999") << 999 << 2 << 108;
        QTest::newRow("1000") << 1000 << 3 << 145;
    }
    void cards_follow_the_page_width() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, height);
        Harness h;
        h.open();
        h.home->fit_to_width(width);
        norvale::HomeWorkflowCards* cards = h.home->workflow_cards();
        QCOMPARE(cards->columns(), columns);
        auto* grid = qobject_cast<QGridLayout*>(cards->layout());
        // All six cards are placed row by row; with two columns card 4 lands at row 2, column 0.
        for (int index = 0; index < 6; ++index) {
            norvale::HomeWorkflowCard* card = cards->cards().at(std::size_t(index));
            int row = 0, column = 0, row_span = 0, column_span = 0;
            grid->getItemPosition(grid->indexOf(card), &row, &column, &row_span, &column_span);
            QCOMPARE(row, index / columns);
            QCOMPARE(column, index % columns);
            // Cards are compact whenever there are fewer than three columns, and the same state is
            // mirrored in the dynamic property "compact".
            QCOMPARE(card->compact(), columns < 3);
            QCOMPARE(card->property("compact").toBool(), columns < 3);
            QCOMPARE(card->minimumHeight(), height);
        }
        // Icon beside the text when compact, above it otherwise.
        norvale::HomeWorkflowCard* first = cards->cards().front();
        // Sizes the card and activates its layout so child geometries are computed before they are
        // compared.
        first->resize(columns < 3 ? 400 : 320, height);
        first->layout()->activate();
        const QRect icon = first->icon()->geometry();
        const QRect title = first->findChild<QLabel*>(u"homeWorkflowTitle"_s)->geometry();
        if (columns < 3) {
            QVERIFY(icon.right() < title.left());
        } else {
            QVERIFY(icon.bottom() < title.top());
        }
    }

    void window_resizes_refit_the_page() {
        Harness h;
        h.open();
        // QTRY because the window's resize reaches the page through events; the expected count
        // follows whatever width Home ended up with at 1366.
        QTRY_COMPARE(h.home->workflow_cards()->columns(), h.home->width() >= 1000 ? 3 : 2);
        h.window->resize(900, 700);
        // At a 900-wide window the cards drop to two columns and the dashboard to one.
        QTRY_COMPARE(h.home->workflow_cards()->columns(), 2);
        QCOMPARE(h.home->dashboard_columns(), 1);
    }

    // With no saved profiles the preview opens on tab 1, listing between one and five templates
    // with the profiles table hidden.
    void profiles_preview_turns_to_my_profiles_once_one_is_saved() {
        Harness h;
        h.open();
        norvale::HomeProfilesPreview* preview = h.home->profiles_preview();
        QVERIFY(preview->templates_table()->rowCount() > 0);
        QVERIFY(preview->templates_table()->rowCount() <= 5);
        QVERIFY(preview->profiles_table()->isHidden());
        QCOMPARE(preview->tabs()->currentIndex(), 1);
        QVERIFY(preview->preview_line()->text().contains(u" Checks: "_s));

        // Saving into the profiles folder is not enough by itself; the library-changed signal
        // makes the preview reload, switch to tab 0 and describe the new profile.
        h.profile(QDir(h.profiles_dir).filePath(u"Delivery.json"_s), u"Delivery"_s, u"Outgoing folders"_s);
        emit h.window->links().profile_library_changed();
        QCOMPARE(preview->tabs()->currentIndex(), 0);
        QCOMPARE(h.column(preview->profiles_table(), 0), QStringList{u"Delivery"_s});
        QVERIFY(preview->preview_line()->text().startsWith(u"Delivery: Outgoing folders Rules: "_s));
        // The tooltip ends with the profile's file name, so the full path is reachable from the
        // row.
        QVERIFY(preview->profiles_table()->item(0, 0)->toolTip().endsWith(u"Delivery.json"_s));
    }

    // The guide starts collapsed; the toggle expands it, and dismissing collapses it, unchecks the
    // toggle and saves the dismissal.
    void getting_started_dismissal_is_remembered() {
        Harness h;
        h.open();
        norvale::HomeGettingStarted* guide = h.home->getting_started();
        QCOMPARE(guide->toggle()->toolTip(), u"Expand the introductory guidance."_s);
        QVERIFY(guide->panel()->isHidden());
        guide->toggle()->click();
        QVERIFY(guide->panel()->isVisible());
        QCOMPARE(guide->toggle()->arrowType(), Qt::DownArrow);
        guide->dismiss_button()->click();
        QVERIFY(guide->panel()->isHidden());
        QVERIFY(!guide->toggle()->isChecked());
        QVERIFY(norvale::load_recent_history().first_run_dismissed);

        // A window rebuilt from the saved history changes the toggle's tooltip from Expand to
        // Reopen.
        h.open(norvale::load_recent_history());
        QCOMPARE(h.home->getting_started()->toggle()->toolTip(), u"Reopen the introductory guidance."_s);
        QVERIFY(h.home->getting_started()->panel()->isHidden());

        // Asking for Getting Started from elsewhere opens it on Home.
        h.window->_navigate_to(MainWindow::ProfilesPage);
        // Even after dismissal, a request from another page returns to Home and expands the guide.
        emit h.window->links().getting_started_requested();
        QCOMPARE(h.window->current_page_index(), int(MainWindow::HomePage));
        QVERIFY(h.home->getting_started()->panel()->isVisible());

        // Clears the flag through the window's history so it is saved, then rebuilds from disk to
        // see the first-run tooltip again.
        h.window->history().set_first_run_dismissed(false);
        h.open(norvale::load_recent_history());
        QCOMPARE(h.home->getting_started()->toggle()->toolTip(), u"Expand the introductory guidance."_s);
    }

    // While background work runs, every card action but the fifth is disabled; the test name says
    // that card is Profiles, and the recent setups and their restore buttons are disabled too.
    void background_work_locks_every_action_but_profiles() {
        Harness h;
        RecentHistory history;
        history.recent_checks = {entry(h.folder(u"a/Pkg"_s), h.tree.path(u"p.json"_s))};
        h.open(history);
        const auto action_states = [&h] {
            QList<bool> states;
            for (norvale::HomeWorkflowCard* card : h.home->workflow_cards()->cards()) {
                states << card->action()->isEnabled();
            }
            return states;
        };
        QCOMPARE(action_states(), QList<bool>(6, true));

        h.window->operations()._set_background_operation_state(true);
        QCOMPARE(action_states(), (QList<bool>{false, false, false, false, true, false}));
        QVERIFY(!h.home->recent_setups()->table()->isEnabled());
        QVERIFY(!h.restore_buttons().first()->isEnabled());
        // A refill while locked makes locked buttons.
        h.home->_refresh_recent_lists();
        QCOMPARE(h.restore_buttons().size(), 1);
        QVERIFY(!h.restore_buttons().first()->isEnabled());

        // Ending background work re-enables all six actions, the table and the rebuilt button.
        h.window->operations()._set_background_operation_state(false);
        QCOMPARE(action_states(), QList<bool>(6, true));
        QVERIFY(h.home->recent_setups()->table()->isEnabled());
        QVERIFY(h.restore_buttons().first()->isEnabled());
    }

    void workflow_cards_open_their_pages_data() {
        QTest::addColumn<HomeWorkflow>("workflow");
        QTest::addColumn<int>("page");
        // The -1 sentinel skips the compare mode check for rows that do not open Compare.
        QTest::addColumn<int>("mode"); // -1 when the Compare mode does not matter
        QTest::newRow("check") << HomeWorkflow::CheckFolder << int(MainWindow::CheckPage) << -1;
        QTest::newRow("verify") << HomeWorkflow::VerifyFolder << int(MainWindow::VerifyPage) << -1;
        QTest::newRow("compare live") << HomeWorkflow::CompareLive << int(MainWindow::ComparePage)
                                      << int(MainWindow::CompareMode::Live);
        QTest::newRow("compare saved") << HomeWorkflow::CompareSaved << int(MainWindow::ComparePage)
                                       << int(MainWindow::CompareMode::SavedRecord);
        QTest::newRow("profiles") << HomeWorkflow::Profiles << int(MainWindow::ProfilesPage) << -1;
        QTest::newRow("verify after copy")
            << HomeWorkflow::VerifyAfterCopy << int(MainWindow::VerifyPage) << -1;
    }
    void workflow_cards_open_their_pages() {
        QFETCH(HomeWorkflow, workflow);
        QFETCH(int, page);
        QFETCH(int, mode);
        Harness h;
        h.open();
        // Compare Live is the only row whose card must switch modes, so the window is first set to
        // SavedRecord.
        if (workflow == HomeWorkflow::CompareLive) {
            // Start from the other mode so the card has to switch it.
            QVERIFY(h.window->select_compare_mode(MainWindow::CompareMode::SavedRecord));
        }
        h.home->workflow_cards()->card(workflow)->action()->click();
        QCOMPARE(h.window->current_page_index(), page);
        if (mode >= 0) {
            QCOMPARE(int(h.window->compare_mode()), mode);
        }
        if (workflow == HomeWorkflow::CompareLive) {
            QCOMPARE(
                h.window->operations().progress().status_text(),
                u"Live Folders: Compare Two Live Folders selected. Choose Folder A and Folder B to start."_s);
        }
        // Only the post-copy card raises an action dialog; no answer is queued, yet the page is
        // still expected to be Verify.
        const bool guided = workflow == HomeWorkflow::VerifyAfterCopy;
        QCOMPARE(h.dialogs->action_requests.size(), std::size_t(guided ? 1 : 0));
        if (guided) {
            QCOMPARE(h.dialogs->action_requests.front().title, u"Guided Post-Copy Verify"_s);
        }
    }

    // History holds a package that does not exist, an existing folder, a profile with an
    // upper-case .JSON extension and a record file; only existing paths are listed, by base name
    // without extension.
    void recent_lists_show_existing_paths_and_fill_fields() {
        Harness h;
        const QString folder = h.folder(u"data/Delivery"_s);
        const QString record = h.tree.write_file(u"records/run.json"_s, "{}");
        const QString profile = h.profile(h.tree.path(u"Audit.JSON"_s), u"Audit"_s);
        RecentHistory history;
        history.packages = {h.tree.path(u"gone"_s), folder};
        history.profiles = {profile};
        history.manifests = {record};
        h.open(history);
        using List = norvale::HomeRecentActivity::List;
        norvale::HomeRecentActivity* activity = h.home->recent_activity();
        // The activity section starts collapsed and opens with its toggle.
        QVERIFY(activity->content()->isHidden());
        activity->toggle()->click();
        QVERIFY(activity->content()->isVisible());

        QListWidget* packages = activity->list(List::Packages);
        QCOMPARE(packages->count(), 1);
        QCOMPARE(packages->item(0)->text(), u"Delivery"_s);
        QCOMPARE(packages->item(0)->toolTip(), folder);
        QCOMPARE(activity->list(List::Profiles)->item(0)->text(), u"Audit"_s);
        QCOMPARE(activity->list(List::Records)->item(0)->text(), u"run"_s);

        // A completed check tags the matching package with its outcome; clearing recent activity
        // removes the tag.
        emit h.window->links().check_completed(folder, profile, u"FAIL"_s);
        QCOMPARE(packages->item(0)->text(), u"Delivery   [FAIL]"_s);
        emit h.window->links().recent_activity_cleared();
        QCOMPARE(packages->item(0)->text(), u"Delivery"_s);

        // Activating a package fills the Check folder field and activating a record fills the
        // Verify record field, while the current page stays Home.
        emit packages->itemActivated(packages->item(0));
        emit activity->list(List::Records)->itemActivated(activity->list(List::Records)->item(0));
        QCOMPARE(h.check_page()->folder_field()->text(), folder);
        auto* verify = qobject_cast<norvale::VerifyPage*>(h.window->page_widget(MainWindow::VerifyPage));
        QCOMPARE(verify->record_field()->text(), record);
        QCOMPARE(h.window->current_page_index(), int(MainWindow::HomePage));
    }

    void icons_paint_their_shapes() {
        for (const QString& name : {norvale::HOME_ICON_FOLDER, norvale::HOME_ICON_VERIFY,
                                    norvale::HOME_ICON_COMPARE, norvale::HOME_ICON_MANIFEST,
                                    norvale::HOME_ICON_PROFILES, norvale::HOME_ICON_VERIFY_AFTER_COPY}) {
            // Each known icon renders at the requested 48 by 48 with a fully transparent corner.
            const QImage image = norvale::_home_workflow_icon_pixmap(name, 48).toImage();
            QCOMPARE(image.size(), QSize(48, 48));
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        }
        // The cylinder's top is filled where only the ellipse is, open where it overlaps the body.
        const QImage manifest =
            norvale::_home_workflow_icon_pixmap(norvale::HOME_ICON_MANIFEST, 48).toImage();
        QCOMPARE(manifest.pixelColor(24, 8), QColor(0xF5, 0xFB, 0xFF));
        QCOMPARE(qAlpha(manifest.pixel(24, 14)), 0);
        QCOMPARE(manifest.pixelColor(24, 37), QColor(0xF5, 0xFB, 0xFF));
        // The verify tick is drawn in teal over the white shield.
        const QImage verify = norvale::_home_workflow_icon_pixmap(norvale::HOME_ICON_VERIFY, 48).toImage();
        QCOMPARE(verify.pixelColor(22, 30), QColor(0x00, 0x85, 0x87));
        QCOMPARE(verify.pixelColor(24, 38), QColor(0xF5, 0xFB, 0xFF));

        const QImage clock = norvale::home_history_icon_pixmap(18).toImage();
        QVERIFY(qAlpha(clock.pixel(9, 7)) > 0);  // the upright hand
        QCOMPARE(qAlpha(clock.pixel(5, 12)), 0); // inside the face, away from the hands

        // An unknown name throws std::logic_error that names the icon, which the catch compares in
        // full.
        try {
            norvale::_home_workflow_icon_pixmap(u"rocket"_s, 36);
            QFAIL("an unknown icon was drawn");
        } catch (const std::logic_error& error) {
            QCOMPARE(QString::fromUtf8(error.what()), u"Unsupported Home workflow icon: rocket"_s);
        }
    }
};

// Diagnostics and settings are pointed into a temporary folder and the offscreen platform is
// chosen before initialize_diagnostics and the application object, so both read these values; the
// folder is removed only after qExec returns.
int main(int argc, char** argv) {
    QTemporaryDir diagnostics;
    qputenv("TOLVERN_DIAGNOSTICS_DIR", diagnostics.path().toUtf8());
    qputenv("TOLVERN_SETTINGS_PATH", diagnostics.filePath(u"user_settings.json"_s).toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    norvale::initialize_diagnostics();
    norvale::SelvaneApplication app(argc, argv);
    TestHomePage test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_home_page.moc"
