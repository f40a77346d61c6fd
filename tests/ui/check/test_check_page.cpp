/*
 * Qt Test suite for the check page, driven end to end, and for its findings model on its own.
 * End-to-end slots build a temporary package folder, a clean folder and a profile with
 * CheckFixture. They host the page in CheckPageHarness, start checks through run_check or button
 * clicks, read widgets by object name and collect reported errors with take_errors. Model-only
 * slots build AuditIssue lists with finding() and read the visible rows through model_titles, so
 * both the filtering and the order are checked. Each slot named with a _data suffix fills the
 * QTest rows that its partner slot reads with QFETCH, and main points all state files into a
 * temporary directory before the application exists.
 */
#include "diagnostics/diagnostics_runtime.h"
#include "test_check_page_support.h"
#include "ui/check/findings_model.h"
#include "ui/check/findings_table.h"
#include "ui/recording_desktop.h"
#include "ui/shell/page_links.h"
#include "ui/shell/selvane_application.h"
#include "ui/theme/theme.h"
#include "ui/widgets/eliding_button.h"
#include "ui/widgets/recent_paths.h"
#include "ui/widgets/table_actions.h"
#include "ui/widgets/table_fit.h"
#include "ui/widgets/tiny_metric_card.h"
#include "workflows/recent_history_store.h"

#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using norvale::AuditIssue;
using norvale::CheckPage;
using norvale::FindingsModel;
using norvale::IssueCode;
using norvale::IssueFilter;
using norvale::OperationKind;
using norvale::Severity;
using norvale::test::CheckFixture;
using norvale::test::CheckPageHarness;

namespace {

// Builds a finding with a fixed issue code and a fixed explanation, so tests vary only severity,
// title, path, rule id and actual value; rule_id is copied as given, including ids the application
// does not know.
AuditIssue finding(Severity severity, const QString& title, const QString& path, const QString& rule_id,
                   const QString& actual = {}) {
    AuditIssue issue;
    issue.severity = severity;
    issue.issue_code = IssueCode::PROFILE_ERROR;
    issue.title = title;
    issue.explanation = u"Explained."_s;
    // An empty path leaves relative_path without a value rather than holding an empty string; this
    // is how a finding with no file (the "Gap" finding below) is modelled.
    if (!path.isEmpty()) {
        issue.relative_path = path;
    }
    // The actual value is set only when given; the "fail as text" filter row depends on one WARN
    // finding carrying "would fail" here.
    if (!actual.isEmpty()) {
        issue.actual = actual;
    }
    issue.rule_id = rule_id;
    return issue;
}

// Reads the Problem column of every row the model currently exposes, top to bottom, so a
// comparison checks both which findings are kept and the order they are in.
QStringList model_titles(const FindingsModel& model) {
    QStringList titles;
    for (int row = 0; row < model.rowCount(); ++row) {
        titles << model.index(row, FindingsModel::ProblemColumn).data().toString();
    }
    return titles;
}

// Two equal sparse files with duplicate detection on: hashing them takes seconds.
QString write_slow_package(norvale::test::TempTree& tree) {
    for (const QString& name : {u"slow/big-1.bin"_s, u"slow/big-2.bin"_s}) {
        QFile file(tree.write_file(name, "x"));
        // After one byte "x" is written, each file is extended to 4 << 30 = 4294967296 bytes of
        // zeros, so the two files have the same size and content and duplicate hashing has to read
        // both in full.
        file.resize(qint64(4) << 30);
    }
    return tree.path(u"slow"_s);
}

// Returns the first action whose text matches exactly, including any trailing ellipsis character,
// or nullptr when no action matches.
QAction* menu_action(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// Reads the Path column through whatever model the view holds, so the result follows the order and
// the filtering the table actually shows.
QStringList shown_paths(const QAbstractItemModel* model) {
    QStringList paths;
    for (int row = 0; row < model->rowCount(); ++row) {
        paths << model->index(row, FindingsModel::PathColumn).data().toString();
    }
    return paths;
}

// Clicks 8 pixels to the right of the section's left edge, at half the header's height, which
// lands inside the section so the header's click-to-sort reacts.
void click_header(QTableView* table, int column) {
    QHeaderView* header = table->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 8, header->height() / 2));
}

// Finds the metric card by its exact title and joins the value text and the value label's style
// sheet with one space, e.g. "3 color: #FF6678;"; callers who want only the number take section 0.
// Returns an empty string when no card has that title.
QString metric_value(CheckPageHarness& h, const QString& title) {
    for (auto* card : h.page->findChildren<norvale::TinyMetricCard*>()) {
        if (card->title_label()->text() == title) {
            return card->value_label()->text() + u' ' + card->value_label()->styleSheet();
        }
    }
    return {};
}

} // namespace

// QTest runs the private slots in declaration order, pairing each slot with the slot of the same
// name plus _data that fills its rows.
class TestCheckPage final : public QObject {
    Q_OBJECT

private slots:
    void full_run_shows_the_outcome_data();
    void full_run_shows_the_outcome();
    void cancel_during_duplicate_hashing_leaves_no_result();
    void failed_run_reports_and_keeps_nothing();
    void rejected_start_changes_nothing();
    void search_and_filters_over_a_real_run();
    void model_filters_by_severity_and_search_data();
    void model_filters_by_severity_and_search();
    void second_run_supersedes_the_first();
    void profile_change_invalidates_only_a_different_profile();
    void edited_inputs_mark_the_result_as_previous_data();
    void edited_inputs_mark_the_result_as_previous();
    void a_saved_record_chosen_as_profile_is_named_as_such();
    void compact_layout_moves_the_run_controls();
    void model_sorts_by_column_data();
    void model_sorts_by_column();
    void findings_copy_export_and_show_in_folder();
    void show_in_folder_never_leaves_the_folder_data();
    void show_in_folder_never_leaves_the_folder();
    void findings_table_takes_the_room_of_the_page_data();
    void findings_table_takes_the_room_of_the_page();
    void dropped_folder_and_profile_fill_the_inputs();
    void recent_folders_are_offered();
    void texts_data();
    void texts();
};

// One row for the folder with findings and one for the clean folder; the metric columns hold text
// in the "value style-sheet" form that metric_value returns.
void TestCheckPage::full_run_shows_the_outcome_data() {
    QTest::addColumn<bool>("clean");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("tone");
    QTest::addColumn<QString>("scope");
    QTest::addColumn<QString>("empty_state");
    QTest::addColumn<QString>("issues_value");
    QTest::addColumn<QString>("info_value");
    QTest::newRow("fail") << false << u"FAIL"_s << u"fail"_s << u"All 3 | Fail 3"_s << QString()
                          << u"3 color: #FF6678;"_s << u"0 color: #58B6FF;"_s;
    QTest::newRow("pass") << true << u"PASS"_s << u"pass"_s << u"All 0"_s << u"No issues found."_s
                          << u"0 color: #8ea7be;"_s << u"0 color: #58B6FF;"_s;
}

void TestCheckPage::full_run_shows_the_outcome() {
    QFETCH(bool, clean);
    QFETCH(QString, label);
    QFETCH(QString, tone);
    QFETCH(QString, scope);
    QFETCH(QString, empty_state);
    QFETCH(QString, issues_value);
    QFETCH(QString, info_value);

    CheckFixture fx;
    CheckPageHarness h;
    // The spies are attached before the run so that both signals are counted from the start;
    // exactly one of each must arrive for a single run.
    QSignalSpy started(&h.window.links(), &norvale::PageLinks::check_started);
    QSignalSpy completed(&h.window.links(), &norvale::PageLinks::check_completed);
    const QString folder = clean ? fx.clean_folder : fx.folder;
    QVERIFY(h.run_check(folder, fx.profile));

    QCOMPARE(started.size(), 1);
    QCOMPARE(completed.size(), 1);
    // The third argument of check_completed carries the outcome label, which must match the label
    // shown on the page.
    QCOMPARE(completed.first().at(2).toString(), label);
    QCOMPARE(h.text_of(u"resultLabel"_s), label);
    QCOMPARE(h.find<QFrame>(u"checkResultPanel"_s)->property("tone").toString(), tone);
    QCOMPARE(h.text_of(u"checkIssueScope"_s), scope);
    QCOMPARE(metric_value(h, u"Issues"_s), issues_value);
    QCOMPARE(metric_value(h, u"INFO"_s), info_value);
    // Only the number before the space is compared: the clean fixture folder yields 2 files and
    // the other yields 3.
    QCOMPARE(metric_value(h, u"Files"_s).section(u' ', 0, 0), clean ? u"2"_s : u"3"_s);
    // The empty-state label is shown only for the clean run, where the table itself is hidden.
    QCOMPARE(h.find<QLabel>(u"checkIssuesEmpty"_s)->isVisibleTo(h.page), !empty_state.isEmpty());
    if (!empty_state.isEmpty()) {
        QCOMPARE(h.text_of(u"checkIssuesEmpty"_s), empty_state);
    }
    auto* table = h.find<norvale::ResultsTable>(u"checkResultsTable"_s);
    QCOMPARE(table->isVisibleTo(h.page), !clean);
    if (!clean) {
        // At most three rows without scrolling, in the worker's order.
        QCOMPARE(table->height(), table->wanted_height());
        QCOMPARE(table->model()->index(0, FindingsModel::SeverityColumn).data().toString(), u"FAIL"_s);
        // The first row of the model is the first issue the worker delivered, so the default order
        // is the worker's order.
        QVERIFY(h.page->findings().finding_at(0) == h.page->state().last_worker_result->issues.front());
    }
    QVERIFY(h.text_of(u"countsLabel"_s).startsWith(u"Files: "_s));
    QVERIFY(h.text_of(u"checkCoverageSummary"_s).startsWith(u"Coverage summary: "_s));
    QVERIFY(!h.text_of(u"checkCoverageSummary"_s).contains(u"Unknown"_s));

    // Every export of the completed check is offered; the progress line is put away.
    for (const QString& name : {u"saveCsvReportButton"_s, u"savePdfReceiptButton"_s, u"saveRecordButton"_s,
                                u"saveCheckHtmlReportButton"_s, u"openVerifyFolderButton"_s}) {
        // QVERIFY2 prints the object name so a failure names the button that stayed disabled.
        QVERIFY2(h.button(name)->isEnabled(), qPrintable(name));
    }
    QVERIFY(!h.find<QFrame>(u"checkProgressPanel"_s)->isVisibleTo(h.page));
    QCOMPARE(h.window.operations().progress().status_text(), u"Audit complete."_s);
    // The outcome is remembered per package root, keyed by the root of the last run.
    QCOMPARE(h.page->state().recent_package_outcomes.at(h.page->state().last_package_root), label);
    const auto& recent = h.window.history().current().recent_checks;
    QVERIFY(!recent.empty());
    // The newest entry in the history store heads recent_checks and carries the same outcome
    // label.
    QCOMPARE(recent.front().outcome, std::optional<QString>(label));
    // Once the run has ended, the diagnostics runtime reports no current operation.
    QCOMPARE(norvale::current_operation(), u"None"_s);
}

void TestCheckPage::cancel_during_duplicate_hashing_leaves_no_result() {
    CheckFixture fx;
    const QString slow = write_slow_package(fx.tree);
    // The profile is written with its third argument set, giving the run over the two equal large
    // files the duplicate detection that the helper comment above relies on.
    const QString profile = fx.write_profile(u"dup.json"_s, u"Dup"_s, true);
    CheckPageHarness h;
    h.page->folder_field()->setText(slow);
    h.page->profile_field()->setText(profile);
    // Started by a click rather than run_check so the test can act while the check is still in
    // flight.
    h.button(u"runCheckButton"_s)->click();
    QVERIFY(h.check_in_flight());
    QVERIFY(h.find<QFrame>(u"checkProgressPanel"_s)->isVisibleTo(h.page));
    // While a check runs, the folder input is disabled so the inputs of the running check cannot
    // change.
    QVERIFY(!h.page->folder_field()->isEnabled());
    // Hashing has begun (the stage line or its progress detail names it).
    QTRY_VERIFY_WITH_TIMEOUT(
        h.window.operations().progress().status_text().contains(u"duplicate"_s, Qt::CaseInsensitive), 30000);
    auto* cancel = h.button(u"cancelCheckButton"_s);
    QVERIFY(cancel->isEnabled());
    // The cancel is sent only after the status line names duplicate work, so the worker is stopped
    // inside hashing and not before it starts.
    cancel->click();
    // The status switches to "Cancelling..." at once on the click, and the cancel button is
    // disabled so it cannot be clicked a second time.
    QCOMPARE(h.window.operations().progress().status_text(), u"Cancelling..."_s);
    QVERIFY(!cancel->isEnabled());
    // Waits up to 30 seconds for the worker to stop; only then is the cancelled outcome shown.
    QTRY_VERIFY_WITH_TIMEOUT(!h.check_in_flight(), 30000);

    QCOMPARE(h.text_of(u"resultLabel"_s), u"CANCELLED"_s);
    QCOMPARE(h.text_of(u"checkResultMessage"_s),
             u"Check was cancelled before completion; no result is available."_s);
    QVERIFY(h.find<QLabel>(u"checkResultMessage"_s)->isVisibleTo(h.page));
    QCOMPARE(h.window.operations().progress().status_text(), u"Audit cancelled."_s);
    // A cancelled run leaves the findings model empty and records no completed check, so every
    // export below has nothing to work on.
    QCOMPARE(h.page->findings().total_count(), 0);
    QVERIFY(!h.page->state().has_completed_check);
    for (const QString& name : {u"saveCsvReportButton"_s, u"savePdfReceiptButton"_s, u"saveRecordButton"_s,
                                u"saveCheckHtmlReportButton"_s, u"openVerifyFolderButton"_s}) {
        QVERIFY2(!h.button(name)->isEnabled(), qPrintable(name));
    }
    QVERIFY(h.button(u"runCheckButton"_s)->isEnabled());
    QVERIFY(h.page->folder_field()->isEnabled());
    // A cancel is not an error: nothing is reported through the error channel.
    QVERIFY(h.take_errors().isEmpty());
}

void TestCheckPage::failed_run_reports_and_keeps_nothing() {
    CheckFixture fx;
    CheckPageHarness h;
    // A successful first run comes first, so the failed second run is shown to clear an earlier
    // result and not just leave nothing.
    QVERIFY(h.run_check(fx.folder, fx.profile));
    QVERIFY(h.page->state().has_completed_check);

    // The file passes the start's checks but is no profile: the worker fails.
    const QString broken = fx.tree.write_file(u"broken.json"_s, "{ not json");
    QVERIFY(h.run_check(fx.folder, broken));
    const QStringList errors = h.take_errors();
    QCOMPARE(errors.size(), 1);
    // "Audit failed: " is 14 characters long, so the size check requires a reason after the
    // prefix.
    QVERIFY2(errors.first().startsWith(u"Audit failed: "_s) && errors.first().size() > 14,
             qPrintable(errors.first()));
    QCOMPARE(h.window.operations().progress().status_text(), u"Audit failed."_s);
    QCOMPARE(h.text_of(u"resultLabel"_s), u"FAILED"_s);
    QCOMPARE(h.find<QFrame>(u"checkResultPanel"_s)->property("tone").toString(), u"error"_s);
    QVERIFY(!h.page->state().has_completed_check);
    // last_worker_result is emptied along with the completed flag; no result from the first run
    // survives a failed run.
    QVERIFY(!h.page->state().last_worker_result);
    QCOMPARE(h.page->findings().total_count(), 0);
    QVERIFY(!h.button(u"saveCsvReportButton"_s)->isEnabled());
    QVERIFY(!h.button(u"saveCheckHtmlReportButton"_s)->isEnabled());
    QVERIFY(h.button(u"runCheckButton"_s)->isEnabled());
}

void TestCheckPage::rejected_start_changes_nothing() {
    CheckFixture fx;
    CheckPageHarness h;
    QVERIFY(h.run_check(fx.folder, fx.profile));
    // Holds the result pointer so the later comparison proves the very same result object is still
    // in place.
    const auto result = h.page->state().last_worker_result;

    h.page->folder_field()->setText(fx.tree.path(u"missing-folder"_s));
    h.button(u"runCheckButton"_s)->click();
    // The start is refused before any worker runs, with exactly this one message.
    QCOMPARE(h.take_errors(), QStringList{u"Selected folder is invalid or missing."_s});
    QVERIFY(!h.check_in_flight());
    QCOMPARE(h.page->state().last_worker_result, result);
    // The result stays, marked as the previous inputs'.
    QCOMPARE(h.text_of(u"resultLabel"_s), u"FAIL (previous inputs)"_s);
    // The edit only withdrew the HTML report.
    QVERIFY(h.button(u"saveCsvReportButton"_s)->isEnabled());
    // The CSV report stays available for the older result while the HTML report is withdrawn,
    // matching the edited-input state.
    QVERIFY(!h.button(u"saveCheckHtmlReportButton"_s)->isEnabled());
}

void TestCheckPage::search_and_filters_over_a_real_run() {
    CheckFixture fx;
    CheckPageHarness h;
    QVERIFY(h.run_check(fx.folder, fx.profile));
    auto* filters = h.button(u"checkFiltersButton"_s);
    filters->click();
    // The same button toggles the filter row and its text names the next action.
    QCOMPARE(filters->text(), u"Hide filters"_s);
    QVERIFY(h.find<QWidget>(u"checkFilterRow"_s)->isVisibleTo(h.page));
    auto* combo = h.find<QComboBox>(u"checkIssueFilter"_s);
    QStringList offered;
    for (int i = 0; i < combo->count(); ++i) {
        offered << combo->itemText(i);
    }
    // Only All and Fail are offered; every finding of this run is FAIL, as the "All 3 | Fail 3"
    // scope of the full-run test shows.
    QCOMPARE(offered, (QStringList{u"All"_s, u"Fail"_s}));
    auto* reset = h.button(u"checkIssueResetButton"_s);
    // Reset and the filter status line stay inactive while no filter or search is in effect.
    QVERIFY(!reset->isEnabled());
    QVERIFY(!h.find<QLabel>(u"checkFilterStatus"_s)->isVisibleTo(h.page));

    // The search waits for typing to pause, then matches the path in any letter case.
    auto* search = h.find<QLineEdit>(u"checkIssueSearch"_s);
    // Surrounding spaces are trimmed: the status line below quotes the search as "NOTES".
    search->setText(u"  NOTES "_s);
    QCOMPARE(h.page->findings().visible_count(), 3); // not applied yet
    // QTRY_COMPARE polls until the delayed search has been applied.
    QTRY_COMPARE(h.page->findings().visible_count(), 1);
    QCOMPARE(h.page->findings().finding_at(0).relative_path, std::optional<QString>(u"notes.tmp"_s));
    // The status line gives shown and total counts, the filter, and the search text only while a
    // search is active.
    QCOMPARE(h.text_of(u"checkFilterStatus"_s), u"Showing 1 of 3 issues | Filter: All | Search: NOTES"_s);
    QVERIFY(reset->isEnabled());

    // The friendly rule label is searchable too.
    search->setText(u"forbidden extensions"_s);
    // Two findings match through the words of their rule's label although the typed text need not
    // appear in their title or path.
    QTRY_COMPARE(h.page->findings().visible_count(), 2);

    search->setText(u"no such text"_s);
    QTRY_COMPARE(h.page->findings().visible_count(), 0);
    // When a filter leaves no rows, the empty-state label takes a filter-specific text and
    // replaces the table.
    QCOMPARE(h.text_of(u"checkIssuesEmpty"_s), u"No findings match this filter."_s);
    QVERIFY(h.find<QLabel>(u"checkIssuesEmpty"_s)->isVisibleTo(h.page));
    QVERIFY(!h.find<QWidget>(u"checkResultsTable"_s)->isVisibleTo(h.page));

    reset->click(); // applies at once
    QCOMPARE(h.page->findings().visible_count(), 3);
    QCOMPARE(search->text(), QString());
    QVERIFY(!reset->isEnabled());
    QVERIFY(!h.find<QLabel>(u"checkIssuesEmpty"_s)->isVisibleTo(h.page));

    // The Fail filter keeps all three findings; the search part is gone from the status line
    // because reset cleared it.
    combo->setCurrentText(u"Fail"_s);
    QCOMPARE(h.page->findings().visible_count(), 3);
    QCOMPARE(h.text_of(u"checkFilterStatus"_s), u"Showing 3 of 3 issues | Filter: Fail"_s);
}

void TestCheckPage::model_filters_by_severity_and_search_data() {
    // The filter column holds IssueFilter as int so QTest can store it; every row is checked
    // against the four findings built in the test below.
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("all") << int(IssueFilter::All) << QString()
                         << QStringList{u"Broken"_s, u"Odd name"_s, u"Note"_s, u"Gap"_s};
    // The severity filters keep exactly one severity: WARN keeps "Odd name" only, INFO keeps
    // "Note" only.
    QTest::newRow("warn only") << int(IssueFilter::Warn) << QString() << QStringList{u"Odd name"_s};
    QTest::newRow("info only") << int(IssueFilter::Info) << QString() << QStringList{u"Note"_s};
    // "fail" in the search matches text of any severity: a WARN whose actual value says so.
    QTest::newRow("fail as text") << int(IssueFilter::All) << u"FAIL"_s
                                  << QStringList{u"Broken"_s, u"Odd name"_s};
    // "STRASSE" finds "Straße.txt" only when matching uses full case folding, where ß folds to
    // "ss"; plain lowercasing would not match.
    QTest::newRow("full case folding") << int(IssueFilter::All) << u"STRASSE"_s << QStringList{u"Note"_s};
    // The rule id missing_sequence is matched through its friendly label, so these words find
    // "Gap", which has no path.
    QTest::newRow("rule label") << int(IssueFilter::All) << u"numbered sequence"_s << QStringList{u"Gap"_s};
    QTest::newRow("unknown rule id in words")
        << int(IssueFilter::All) << u"custom thing"_s << QStringList{u"Broken"_s};
    // Filter and search apply together: "odd" matches only the WARN finding, which the Fail filter
    // removes, so no row is left.
    QTest::newRow("filter and search") << int(IssueFilter::Fail) << u"odd"_s << QStringList{};
}

void TestCheckPage::model_filters_by_severity_and_search() {
    QFETCH(int, filter);
    QFETCH(QString, query);
    QFETCH(QStringList, titles);
    auto findings = std::make_shared<std::vector<AuditIssue>>(std::vector<AuditIssue>{
        finding(Severity::FAIL, u"Broken"_s, u"a/failed.txt"_s, u"custom_thing"_s),
        finding(Severity::WARN, u"Odd name"_s, u"b.txt"_s, u"filename_validation"_s, u"would fail"_s),
        finding(Severity::INFO, u"Note"_s, u"Straße.txt"_s, u"empty_file"_s),
        finding(Severity::FAIL, u"Gap"_s, {}, u"missing_sequence"_s),
    });
    FindingsModel model;
    model.set_findings(findings);
    // count_of counts over all findings, before any filter: two of the four are FAIL.
    QCOMPARE(model.count_of(Severity::FAIL), 2);
    model.apply_filter(IssueFilter(filter), query);
    QCOMPARE(model_titles(model), titles);
    // total_count stays at 4 whatever the filter or search hides.
    QCOMPARE(model.total_count(), 4);
}

void TestCheckPage::second_run_supersedes_the_first() {
    CheckFixture fx;
    CheckPageHarness h;
    QVERIFY(h.run_check(fx.folder, fx.profile));
    const auto first = h.page->state().last_worker_result;
    // A search is set on the first result so the test can show that the second run clears it.
    h.button(u"checkFiltersButton"_s)->click();
    h.find<QLineEdit>(u"checkIssueSearch"_s)->setText(u"notes"_s);
    QTRY_COMPARE(h.page->findings().visible_count(), 1);

    QVERIFY(h.run_check(fx.clean_folder, fx.profile));
    const auto second = h.page->state().last_worker_result;
    QVERIFY(second && second != first);
    QCOMPARE(h.page->state().last_package_root, second->package_root);
    QCOMPARE(h.text_of(u"resultLabel"_s), u"PASS"_s);
    // The new run starts with a clear search and shows only its own findings.
    QCOMPARE(h.find<QLineEdit>(u"checkIssueSearch"_s)->text(), QString());
    QCOMPARE(h.page->findings().total_count(), 0);
    QCOMPARE(h.text_of(u"checkIssueScope"_s), u"All 0"_s);
    // The Check operation slot counts every run started, giving 2 after two runs.
    QCOMPARE(h.window.operations().slot(OperationKind::Check).run_counter(), quint64(2));
    // The newest history entry is the second run's package root.
    QCOMPARE(h.window.history().current().recent_checks.front().package_path, second->package_root);
}

void TestCheckPage::profile_change_invalidates_only_a_different_profile() {
    CheckFixture fx;
    CheckPageHarness h;
    QVERIFY(h.run_check(fx.folder, fx.profile));

    // Choosing the very profile that was just used keeps the result as current.
    QVERIFY(h.page->_select_profile_file_for_check(fx.profile));
    QVERIFY(h.page->state().has_completed_check);
    QCOMPARE(h.text_of(u"resultLabel"_s), u"FAIL"_s);

    // A file that does not load is refused with its message and changes nothing.
    const QString broken = fx.tree.write_file(u"broken.json"_s, "[]");
    QVERIFY(!h.page->_select_profile_file_for_check(broken));
    const QStringList errors = h.take_errors();
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().startsWith(u"Unable to use this profile: "_s));
    QVERIFY(h.page->state().has_completed_check);

    // The profile is rewritten at the same path with a new name, so only its content differs from
    // the one the result was computed with.
    fx.write_profile(u"profile.json"_s, u"Delivery renamed"_s); // same path, new content
    // The same path with changed content counts as a different profile: the completed check is
    // dropped.
    QVERIFY(h.page->_select_profile_file_for_check(fx.profile));
    QVERIFY(!h.page->state().has_completed_check);
    QCOMPARE(h.text_of(u"resultLabel"_s), u"-"_s);
    QCOMPARE(h.text_of(u"checkResultMessage"_s), u"Profile changed. Run Check again to calculate results."_s);
    // With no current result, the FAIL metric shows "Unknown" instead of a count.
    QCOMPARE(metric_value(h, u"FAIL"_s).section(u' ', 0, 0), u"Unknown"_s);
    QVERIFY(!h.button(u"saveCsvReportButton"_s)->isEnabled());
    // The selector shows the name read from the rewritten profile.
    QCOMPARE(h.page->profile_selector_full_name(), u"Delivery renamed"_s);
    QVERIFY(h.button(u"runCheckButton"_s)->isEnabled());
}

void TestCheckPage::edited_inputs_mark_the_result_as_previous_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("folder") << u"folder"_s;
    QTest::newRow("profile") << u"profile"_s;
}

void TestCheckPage::edited_inputs_mark_the_result_as_previous() {
    QFETCH(QString, field);
    CheckFixture fx;
    CheckPageHarness h;
    QVERIFY(h.run_check(fx.folder, fx.profile));
    auto* notice = h.find<QLabel>(u"checkPreviousInputsNotice"_s);
    // The notice stays hidden while the inputs match those of the shown result.
    QVERIFY(!notice->isVisible());
    QCOMPARE(h.text_of(u"resultLabel"_s), u"FAIL"_s);

    QLineEdit* edit = field == u"folder"_s ? h.page->folder_field() : h.page->profile_field();
    const QString original = edit->text();
    // The folder row switches to the clean folder; the profile row writes and picks a second
    // profile, "Other".
    edit->setText(field == u"folder"_s ? fx.clean_folder : fx.write_profile(u"other.json"_s, u"Other"_s));
    // The result stays, labelled and dimmed, under a notice naming the inputs it belongs to.
    QVERIFY(notice->isVisible());
    // The notice gives the earlier package root in native separators and the earlier profile's
    // name, "Delivery".
    QCOMPARE(notice->text(), u"This result is for the previous inputs: "_s +
                                 QDir::toNativeSeparators(h.page->state().last_package_root) +
                                 u", profile Delivery. Run again to update."_s);
    QCOMPARE(h.text_of(u"resultLabel"_s), u"FAIL (previous inputs)"_s);
    // The result label is dimmed with the theme's muted text colour while it belongs to other
    // inputs.
    QVERIFY(h.find<QLabel>(u"resultLabel"_s)->styleSheet().contains(norvale::THEME.muted_text));
    QVERIFY(h.page->state().has_completed_check);

    // Restoring the original text restores the current state without a new run, because the fields
    // are compared with the inputs of the last run.
    edit->setText(original);
    QVERIFY(!notice->isVisible());
    QCOMPARE(h.text_of(u"resultLabel"_s), u"FAIL"_s);
    QVERIFY(!h.find<QLabel>(u"resultLabel"_s)->styleSheet().contains(norvale::THEME.muted_text));

    // A new run of the new inputs is current again.
    edit->setText(field == u"folder"_s ? fx.clean_folder : fx.profile);
    // Runs with whatever the two fields now hold, so the result and the fields agree again.
    QVERIFY(h.run_check(h.page->folder_field()->text(), h.page->profile_field()->text()));
    QVERIFY(!notice->isVisible());
}

void TestCheckPage::a_saved_record_chosen_as_profile_is_named_as_such() {
    CheckFixture fx;
    CheckPageHarness h;
    // The JSON holds the fields of a saved record (files, hash algorithm, manifest version,
    // package name, total files), not those of a profile.
    const QString record = fx.tree.write_file(
        u"record.json"_s,
        R"({"files": [], "hash_algorithm": "SHA-256", "manifest_version": 1, "package_name": "p",)"
        R"( "total_files": 0})");
    QVERIFY(!h.page->_select_profile_file_for_check(record));
    const QStringList errors = h.take_errors();
    QCOMPARE(errors.size(), 1);
    const QStringList lines = errors.first().split(u'\n');
    // The error has exactly two lines: the friendly explanation first and the reader's own message
    // second.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], u"Unable to use this profile: This file is a saved record, not a profile."_s);
    QVERIFY(lines[1].size() > 0); // the reader's own message, for support

    // A check run with it says the same.
    QVERIFY(h.run_check(fx.folder, record));
    // run_check still returns true for a run that ends in failure; the failure shows only through
    // take_errors, as in the failed-run test.
    const QStringList run_errors = h.take_errors();
    QCOMPARE(run_errors.size(), 1);
    QVERIFY2(run_errors.first().startsWith(u"Audit failed: This file is a saved record, not a profile.\n"_s),
             qPrintable(run_errors.first()));
}

void TestCheckPage::compact_layout_moves_the_run_controls() {
    CheckPageHarness h;
    auto* run = h.button(u"runCheckButton"_s);
    auto* menu_button = h.button(u"checkProfileMenuButton"_s);
    QVERIFY(!h.page->is_compact_layout());
    QVERIFY(!menu_button->isVisibleTo(h.page));
    // At 900 pixels wide the page switches to the compact layout; at 1366 it switches back.
    h.window.resize(900, 700);
    // The switch follows the resize events, so it is polled rather than checked at once.
    QTRY_VERIFY(h.page->is_compact_layout());
    QVERIFY(menu_button->isVisibleTo(h.page));
    QVERIFY(!h.button(u"checkManageProfilesButton"_s)->isVisibleTo(h.page));
    // In the compact layout the run button moves into the profile step; in the wide layout it sits
    // in the action step.
    QVERIFY(h.find<QWidget>(u"checkProfileStep"_s)->isAncestorOf(run));
    QTRY_VERIFY(run->isVisibleTo(h.page)); // a moved widget shows again on the next turn
    QStringList help_texts;
    for (auto* help : h.page->findChildren<QPushButton*>(u"contextHelpButton"_s)) {
        help_texts << help->text();
    }
    // The list of help texts is printed on failure so the button that lacks it can be seen.
    QVERIFY2(help_texts.contains(u"Help"_s), qPrintable(help_texts.join(u',')));
    h.window.resize(1366, 768);
    QTRY_VERIFY(!h.page->is_compact_layout());
    QVERIFY(h.find<QWidget>(u"checkActionStep"_s)->isAncestorOf(run));
    QVERIFY(h.button(u"checkManageProfilesButton"_s)->isVisibleTo(h.page));

    // The profile selector takes the room of its row: the prompt shows whole at either width, and a name
    // longer than the row is cut, with the whole name kept.
    auto* selector = h.find<norvale::ElidingButton>(u"checkProfileSelector"_s);
    for (const int width : {1366, 900}) {
        h.window.resize(width, 768);
        // Elision is redone after the layout settles, so each width is polled until the prompt is
        // shown whole.
        QTRY_VERIFY2(!selector->is_elided(), qPrintable(selector->text()));
        QVERIFY(selector->text().startsWith(u"Choose a profile."_s));
    }
    // A name longer than the old fixed width gets the room the row has.
    h.window.resize(1366, 768);
    QTRY_VERIFY(!h.page->is_compact_layout());
    // The second argument is a suffix kept outside the elided part.
    selector->set_full_text(u"Client delivery for the regional archive"_s, u" v"_s);
    QTRY_VERIFY2(!selector->is_elided(), qPrintable(selector->text()));
    const QString long_name =
        u"Quarterly delivery of the scanned archive for the regional office "_s.repeated(3);
    selector->set_full_text(long_name, u" v"_s);
    QVERIFY(selector->is_elided());
    // The cut is marked with U+2026 just before the kept suffix.
    QVERIFY(selector->text().endsWith(u"\u2026 v"_s));
    QCOMPARE(selector->full_text(), long_name);
    // The size hint asks for the whole name's width, wider than the room the row gives the
    // selector.
    QVERIFY(selector->sizeHint().width() > selector->width());
}

void TestCheckPage::model_sorts_by_column_data() {
    // A column of -1 stands for no sort column, leaving the delivered order.
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("titles");
    // Delivered: "Item 10" INFO, "Item 9" FAIL, "item 2" WARN, "Item 10" FAIL.
    QTest::newRow("delivered") << -1 << int(Qt::AscendingOrder)
                               << QStringList{u"Item 10 a"_s, u"Item 9"_s, u"item 2"_s, u"Item 10 b"_s};
    // By rank, ties in the delivered order both ways.
    QTest::newRow("severity up") << int(FindingsModel::SeverityColumn) << int(Qt::AscendingOrder)
                                 << QStringList{u"Item 9"_s, u"Item 10 b"_s, u"item 2"_s, u"Item 10 a"_s};
    QTest::newRow("severity down") << int(FindingsModel::SeverityColumn) << int(Qt::DescendingOrder)
                                   << QStringList{u"Item 10 a"_s, u"item 2"_s, u"Item 9"_s, u"Item 10 b"_s};
    // Numbers by value, letter case ignored.
    QTest::newRow("problem up") << int(FindingsModel::ProblemColumn) << int(Qt::AscendingOrder)
                                << QStringList{u"item 2"_s, u"Item 9"_s, u"Item 10 a"_s, u"Item 10 b"_s};
    // Folded paths, then the exact text by code point: "A/" before "a/", "Ä" (U+00C4) before "ä".
    QTest::newRow("path up") << int(FindingsModel::PathColumn) << int(Qt::AscendingOrder)
                             << QStringList{u"Item 10 b"_s, u"Item 9"_s, u"item 2"_s, u"Item 10 a"_s};
    // Descending reverses the whole ascending order, tie-break included, unlike the severity sort
    // whose ties keep the delivered order.
    QTest::newRow("path down") << int(FindingsModel::PathColumn) << int(Qt::DescendingOrder)
                               << QStringList{u"Item 10 a"_s, u"item 2"_s, u"Item 9"_s, u"Item 10 b"_s};
}

void TestCheckPage::model_sorts_by_column() {
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QStringList, titles);
    auto findings = std::make_shared<std::vector<AuditIssue>>(std::vector<AuditIssue>{
        finding(Severity::INFO, u"Item 10 a"_s, u"b/Zeta.txt"_s, u"x"_s),
        finding(Severity::FAIL, u"Item 9"_s, u"a/ä.txt"_s, u"x"_s),
        finding(Severity::WARN, u"item 2"_s, u"B/alpha.txt"_s, u"x"_s),
        finding(Severity::FAIL, u"Item 10 b"_s, u"a/Ä.txt"_s, u"x"_s),
    });
    FindingsModel model;
    model.set_findings(findings);
    // The QFETCHed int values are converted back to a column and a Qt::SortOrder.
    model.sort(column, Qt::SortOrder(order));
    QCOMPARE(model_titles(model), titles);
    // A filter keeps the order; new findings are sorted the same way.
    model.apply_filter(IssueFilter::Fail, {});
    QStringList fail_titles = titles;
    fail_titles.removeIf(
        [](const QString& title) { return title != u"Item 9"_s && title != u"Item 10 b"_s; });
    QCOMPARE(model_titles(model), fail_titles);
    // Setting the same findings again is sorted by the sort still in effect, so the full sorted
    // list comes back.
    model.set_findings(findings);
    QCOMPARE(model_titles(model), titles);
}

void TestCheckPage::findings_copy_export_and_show_in_folder() {
    CheckFixture fx;
    CheckPageHarness h;
    // A recording desktop replaces the desktop services, so clipboard writes and reveal requests
    // are kept in lists instead of reaching the system; the raw pointer stays usable after
    // ownership moves to the window.
    auto desktop = std::make_unique<norvale::test::RecordingDesktop>();
    norvale::test::RecordingDesktop* recorded = desktop.get();
    h.window.set_desktop_services(std::move(desktop));
    QVERIFY(h.run_check(fx.folder, fx.profile));
    auto* table = h.find<norvale::ResultsTable>(u"checkResultsTable"_s);
    auto* actions = table->findChild<norvale::TableActions*>();
    QVERIFY(actions);

    // A click on the header sorts by path, a second click the other way.
    click_header(table, FindingsModel::PathColumn);
    // The first click sorts ascending by path, the second descending.
    QCOMPARE(shown_paths(table->model()),
             (QStringList{u"manifest.txt"_s, u"notes.tmp"_s, u"sub/draft.tmp"_s}));
    click_header(table, FindingsModel::PathColumn);
    QCOMPARE(shown_paths(table->model()),
             (QStringList{u"sub/draft.tmp"_s, u"notes.tmp"_s, u"manifest.txt"_s}));

    // Ctrl+C: the selected rows in the shown order, tab-separated under the shown headers.
    h.window.activateWindow();
    // Key events go to the focused widget of the active window, so the window must be active
    // before Ctrl+C is sent.
    QVERIFY(QTest::qWaitForWindowActive(&h.window));
    table->setFocus();
    // Row 2 is selected before row 0, yet the copied text lists row 0 first: the copy follows the
    // shown order, not the order of selection.
    table->selectionModel()->select(table->model()->index(2, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table->selectionModel()->select(table->model()->index(0, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    // Builds the expected copy line from the finding shown at the same row, tab-separated, with an
    // empty path field when the finding has none.
    const auto line = [&h](int row) {
        const AuditIssue& issue = h.page->findings().finding_at(row);
        return u"FAIL\t"_s + issue.title + u'\t' + issue.relative_path.value_or(QString()) + u'\t' +
               issue.explanation + u'\n';
    };
    QCOMPARE(recorded->clipboard,
             QStringList{u"Severity\tProblem\tFile / Folder\tExplanation\n"_s + line(0) + line(2)});

    // Only the rows the search keeps, in the shown order, go into the file.
    h.button(u"checkFiltersButton"_s)->click();
    h.find<QLineEdit>(u"checkIssueSearch"_s)->setText(u"tmp"_s);
    QTRY_COMPARE(table->model()->rowCount(), 2);
    const QString csv = fx.tree.path(u"visible.csv"_s);
    // The queued answer is returned by the next save-file dialog, so no real dialog opens.
    h.dialogs->save_file_answers.push_back(csv);
    std::unique_ptr<QMenu> menu(actions->make_context_menu(0));
    menu_action(menu.get(), u"Export Visible Rows\u2026"_s)->trigger();
    QCOMPARE(h.dialogs->save_file_requests.back().caption, u"Export Visible Rows"_s);
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // One header row plus the two rows the "tmp" search keeps.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], u"Severity,Problem,File / Folder,Explanation"_s);
    // Rows come in the shown order, descending by path: sub/draft.tmp first, then notes.tmp.
    QVERIFY2(lines[1].startsWith(u"FAIL,"_s) && lines[1].contains(u",sub/draft.tmp,"_s),
             qPrintable(lines[1]));
    QVERIFY2(lines[2].contains(u",notes.tmp,"_s), qPrintable(lines[2]));
    // A successful export makes exactly one action request on the dialog stub.
    QCOMPARE(h.dialogs->action_requests.size(), std::size_t(1));
    // Never into the checked folder; nothing is written there.
    h.dialogs->save_file_answers.push_back(fx.tree.path(u"pkg/visible.csv"_s));
    menu_action(menu.get(), u"Export Visible Rows\u2026"_s)->trigger();
    // A destination inside the checked folder is refused with this message, and no file is
    // written.
    QCOMPARE(
        h.take_errors(),
        QStringList{
            u"Export of the visible rows failed: CSV destination cannot be inside an examined folder."_s});
    QVERIFY(!QFileInfo::exists(fx.tree.path(u"pkg/visible.csv"_s)));

    // Show in Folder asks the desktop for the row's file; a row whose file is missing offers none.
    QVERIFY(menu_action(menu.get(), u"Show in Folder"_s)->isEnabled());
    // Row 0 of the filtered view is sub/draft.tmp; the desktop is asked to reveal its full path
    // under the package.
    menu_action(menu.get(), u"Show in Folder"_s)->trigger();
    QCOMPARE(recorded->revealed, QStringList{fx.tree.path(u"pkg/sub/draft.tmp"_s)});
    h.find<QLineEdit>(u"checkIssueSearch"_s)->clear();
    QTRY_COMPARE(table->model()->rowCount(), 3);
    // After the search is cleared, the third row of the descending order is manifest.txt.
    std::unique_ptr<QMenu> missing(actions->make_context_menu(2));
    QCOMPARE(table->model()->index(2, FindingsModel::PathColumn).data().toString(), u"manifest.txt"_s);
    // Show in Folder is offered but disabled for the manifest.txt row, and the direct call below
    // returns false and reveals nothing.
    QVERIFY(!menu_action(missing.get(), u"Show in Folder"_s)->isEnabled());
    QVERIFY(!actions->show_row_in_folder(2));
    QCOMPARE(recorded->revealed.size(), 1);
    QVERIFY(h.take_errors().isEmpty());
}

void TestCheckPage::show_in_folder_never_leaves_the_folder_data() {
    // Each relative path is resolved against the package folder; inside says whether a path may be
    // revealed.
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("inside");
    QTest::newRow("file") << u"sub/draft.tmp"_s << true;
    QTest::newRow("folder") << u"sub"_s << true;
    QTest::newRow("up and out") << u"../clean/report.pdf"_s << false;
    QTest::newRow("down, up and out") << u"sub/../../clean/report.pdf"_s << false;
    QTest::newRow("through a link") << u"out-link/report.pdf"_s << false;
    // "." names the root itself, not something inside it, so it is refused.
    QTest::newRow("the folder itself") << u"."_s << false;
    // Neither "-" nor a blank value is taken as a file name.
    QTest::newRow("no file") << u"-"_s << false;
    QTest::newRow("blank") << u" "_s << false;
}

void TestCheckPage::show_in_folder_never_leaves_the_folder() {
    QFETCH(QString, relative);
    QFETCH(bool, inside);
    CheckFixture fx;
    // A symbolic link inside the package points at the clean folder, so a path through it resolves
    // outside the package and must be refused.
    QVERIFY(QFile::link(fx.clean_folder, fx.tree.path(u"pkg/out-link"_s)));
    // file_inside_root takes the root and the relative path together and yields a value only for
    // entries inside the root.
    const std::optional<QString> path = norvale::file_inside_root({fx.folder, relative});
    QCOMPARE(path.has_value(), inside);
    if (inside) {
        // An accepted path is returned as the full path in native separators.
        QCOMPARE(*path, QDir::toNativeSeparators(fx.tree.path(u"pkg/"_s + relative)));
    }
}

void TestCheckPage::findings_table_takes_the_room_of_the_page_data() {
    QTest::addColumn<QSize>("window_size");
    QTest::newRow("1366x768") << QSize(1366, 768);
    QTest::newRow("800x520") << QSize(800, 520);
}

void TestCheckPage::findings_table_takes_the_room_of_the_page() {
    QFETCH(QSize, window_size);
    CheckFixture fx;
    // Forty extra .tmp files add findings, so there are more rows than any page height can show
    // and the table has to scroll.
    for (int i = 0; i < 40; ++i) {
        fx.tree.write_file(u"pkg/scratch-%1.tmp"_s.arg(i), "x");
    }
    CheckPageHarness h;
    h.window.resize(window_size);
    QVERIFY(h.run_check(fx.folder, fx.profile));
    auto* table = h.find<norvale::ResultsTable>(u"checkResultsTable"_s);
    // The table height is polled until it reaches the height the table asks for after layout.
    QTRY_COMPARE(table->height(), table->wanted_height());
    // At least eight whole rows in view, more where the page has the room, and never more than the page
    // shows at once: the rest scrolls inside the table.
    const int shown_rows = table->viewport()->height() / norvale::ResultsTable::ROW_HEIGHT;
    QVERIFY2(shown_rows >= norvale::MIN_SHOWN_TABLE_ROWS, qPrintable(QString::number(shown_rows)));
    const int page_height = h.find<QScrollArea>(u"checkScroll"_s)->viewport()->height();
    // The table may be taller than the page only when the height it wants is itself larger.
    QVERIFY(table->height() <= std::max(page_height, table->wanted_height()));
    // Above 600 pixels of page height, more than the minimum number of rows must be in view.
    if (page_height > 600) {
        QVERIFY2(shown_rows > norvale::MIN_SHOWN_TABLE_ROWS, qPrintable(QString::number(shown_rows)));
    }
    QVERIFY(table->verticalScrollBar()->maximum() > 0);
}

void TestCheckPage::dropped_folder_and_profile_fill_the_inputs() {
    CheckFixture fx;
    CheckPageHarness h;
    // Dropping a folder emits verify_folder_offered exactly once.
    QSignalSpy offered(&h.window.links(), &norvale::PageLinks::verify_folder_offered);
    // A folder dropped anywhere on the page is the folder to check.
    QVERIFY(norvale::test::drop_paths(h.page, {fx.folder}));
    // The dropped path is shown with native separators.
    QCOMPARE(h.page->folder_field()->text(), QDir::toNativeSeparators(fx.folder));
    QCOMPARE(offered.size(), 1);
    // A profile file becomes the profile, as if chosen.
    QVERIFY(norvale::test::drop_paths(h.page, {fx.profile}));
    QCOMPARE(h.page->profile_field()->text(), QDir::toNativeSeparators(fx.profile));
    // A dropped profile is loaded, and the selector shows the name read from it.
    QCOMPARE(h.page->profile_selector_full_name(), u"Delivery"_s);
    // Onto the field itself: the path, never the file's address as text.
    QVERIFY(norvale::test::drop_paths(h.page->folder_field(), {fx.clean_folder}));
    QCOMPARE(h.page->folder_field()->text(), QDir::toNativeSeparators(fx.clean_folder));
    // Files the page has no use for are refused and change nothing.
    QVERIFY(!norvale::test::drop_paths(h.page->folder_field(), {fx.tree.path(u"pkg/report.pdf"_s)}));
    QVERIFY(!norvale::test::drop_paths(h.page, {fx.tree.path(u"missing"_s)}));
    QCOMPARE(h.page->folder_field()->text(), QDir::toNativeSeparators(fx.clean_folder));
    // Refused drops report no errors.
    QVERIFY(h.take_errors().isEmpty());
}

void TestCheckPage::recent_folders_are_offered() {
    CheckFixture fx;
    CheckPageHarness h;
    QLineEdit* field = h.page->folder_field();
    auto* recent = field->findChild<QAction*>(u"recentPathsAction"_s);
    QVERIFY(recent);
    // The history is cleared so the test starts with no recent paths whatever the store held.
    h.window.history().clear_recent_activity();
    QVERIFY(norvale::offered_recent_paths(field).isEmpty());
    QVERIFY(!recent->isVisible());

    h.window.history().remember_package_path(fx.clean_folder);
    h.window.history().remember_package_path(fx.folder);
    // Remembered paths are offered newest first: the folder remembered last comes before the clean
    // folder.
    QCOMPARE(norvale::offered_recent_paths(field), (QStringList{fx.folder, fx.clean_folder}));
    QVERIFY(recent->isVisible());
    // The completer offers them while typing, matching any part of the path.
    field->completer()->setCompletionPrefix(u"CLEAN"_s);
    QCOMPARE(field->completer()->currentCompletion(), fx.clean_folder);

    // The button lists them; choosing one fills the field.
    recent->trigger();
    auto* menu = field->findChild<QMenu*>(u"recentPathsMenu"_s);
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 2);
    // The second menu entry is the older remembered path, the clean folder.
    menu->actions().at(1)->trigger();
    QCOMPARE(field->text(), fx.clean_folder);
    // The menu is closed so it does not stay open after the test.
    menu->close();
}

void TestCheckPage::texts_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // The path is 3 + 50 + 1 + 66 = 120 characters long.
    const QString long_path = u"C:/"_s + QString(u'a').repeated(50) + u"/"_s + QString(u'b').repeated(66);
    QTest::newRow("path whole") << u"path38"_s << u"/short/path"_s << u"/short/path"_s;
    // Shortened to 38 characters: the first 17, "...", then the last 18 (17 + 3 + 18 = 38).
    QTest::newRow("path 120 chars") << u"path38"_s << long_path
                                    << long_path.left(17) + u"..."_s + long_path.right(18);
    // Known stage words are found whatever their letter case and are replaced by short stage
    // texts.
    QTest::newRow("stage scan") << u"stage"_s << u"Discovering files (scanning)"_s
                                << u"Scanning package..."_s;
    QTest::newRow("stage duplicate") << u"stage"_s << u"Hashing DUPLICATE candidates"_s
                                     << u"Checking duplicate content..."_s;
    QTest::newRow("stage result") << u"stage"_s << u"Preparing Results"_s << u"Preparing results..."_s;
    // A stage message with no known word is shown unchanged.
    QTest::newRow("stage unknown") << u"stage"_s << u"Loading profile"_s << u"Loading profile"_s;
    // The kind names the metric after the colon; the colour depends on both the metric and its
    // value.
    QTest::newRow("metric count") << u"metric:WARN"_s << u"4"_s << u"#FFD166"_s;
    // The "Unknown" WARN value and a zero Issues count get the same colour.
    QTest::newRow("metric unknown") << u"metric:WARN"_s << u"Unknown"_s << u"#8ea7be"_s;
    QTest::newRow("metric no issues") << u"metric:Issues"_s << u"0"_s << u"#8ea7be"_s;
}

void TestCheckPage::texts() {
    QFETCH(QString, kind);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QString actual;
    if (kind == u"path38"_s) {
        // The shortened text is never longer than 38 and is not padded when the input is shorter.
        QCOMPARE(CheckPage::_compact_path_for_label(input, 38).size(), std::min<qsizetype>(input.size(), 38));
        actual = CheckPage::_compact_path_for_label(input, 38);
    } else if (kind == u"stage"_s) {
        actual = CheckPage::translate_stage_message(input);
    } else {
        actual = CheckPage::metric_value_color(kind.section(u':', 1), input);
    }
    QCOMPARE(actual, expected);
}

int main(int argc, char** argv) {
    // The temporary directory holds the diagnostics, settings and history files for the whole run
    // and is removed when main returns.
    QTemporaryDir state;
    // The diagnostics, settings and history locations are set before diagnostics and the
    // application are created, so state from the run goes into the temporary directory.
    qputenv("TOLVERN_DIAGNOSTICS_DIR", state.path().toUtf8());
    qputenv("TOLVERN_SETTINGS_PATH", state.filePath(u"user_settings.json"_s).toUtf8());
    qputenv("TOLVERN_HISTORY_PATH", state.filePath(u"recent_history.json"_s).toUtf8());
    // The offscreen platform lets the widgets be created and laid out without a display; Qt reads
    // QT_QPA_PLATFORM when the application object is built.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    norvale::initialize_diagnostics();
    norvale::SelvaneApplication app(argc, argv);
    TestCheckPage test;
    // qExec runs every private slot of the test object and returns the number of failed tests as
    // the exit code.
    return QTest::qExec(&test, argc, argv);
}

#include "test_check_page.moc"
