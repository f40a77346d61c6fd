/*
 * Drives the Verify page inside a real MainWindow on the offscreen platform, with every dialog
 * answered by a scripted responder. Package builds a two-file folder and saves its record with the
 * real scan and manifest generation; apply_change then alters the folder in one way per result
 * state. Harness installs the responder, the page and the window. Its verify method fills both
 * fields, clicks Verify and waits until the verification slot holds no thread and the panel has
 * left Running and Cancelling. The tests then read the badge, the progress text, the findings
 * model, the metric cards, the export buttons and the visible error boxes. main points settings,
 * history and diagnostics at a temporary folder before the application exists.
 */
#include "core/scanner.h"
#include "diagnostics/diagnostics_runtime.h"
#include "fixtures/temp_tree.h"
#include "integrity/manifest_format.h"
#include "integrity/manifest_generation.h"
#include "profiles/profile_format.h"
#include "reports/verification_csv.h"
#include "ui/help/context_help_panel.h"
#include "ui/operations/background_operations.h"
#include "ui/recording_desktop.h"
#include "ui/scripted_dialogs.h"
#include "ui/shell/main_window.h"
#include "ui/shell/page_links.h"
#include "ui/shell/selvane_application.h"
#include "ui/verify/verification_findings_model.h"
#include "ui/verify/verification_findings_table.h"
#include "ui/verify/verify_page.h"
#include "ui/widgets/path_input_row.h"
#include "ui/widgets/recent_paths.h"
#include "ui/widgets/table_actions.h"
#include "ui/widgets/table_fit.h"
#include "ui/widgets/tiny_metric_card.h"
#include "workflows/help_topics.h"
#include "workflows/recent_history_store.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using norvale::MainWindow;
using norvale::OperationKind;
using norvale::VerifyPage;
using norvale::VerifyPanelState;
using norvale::test::ScriptedDialogResponder;
using norvale::test::TempTree;

namespace {

// A package folder with a saved record made by the real record generation, kept outside the folder.
struct Package {
    TempTree tree;
    QString folder;
    QString record;

    Package() {
        // report.pdf holds 12 bytes, which the size-change row reads as "12 -> 24"; the record
        // lists both files, which is why the counts line starts "Expected: 2".
        tree.write_file(u"pkg/report.pdf"_s, "report bytes");
        tree.write_file(u"pkg/data/table.csv"_s, "a,b\n1,2\n");
        folder = tree.path(u"pkg"_s);
        record = tree.path(u"records/pkg.json"_s);
        // The records folder must exist before save_manifest writes into it; out receives the
        // exports of later tests.
        tree.make_dir(u"records"_s);
        tree.make_dir(u"out"_s);
        // The record comes from a scan of the folder as first written, so any later edit shows as
        // a finding.
        const norvale::Sha256Manifest manifest = norvale::build_manifest(norvale::scan_folder(folder));
        norvale::save_manifest(manifest, record);
    }
};

// Only visible message boxes named errorDialog count, so hidden leftovers and other dialogs are
// ignored.
QStringList visible_error_texts() {
    QStringList texts;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget);
            box && box->isVisible() && box->objectName() == u"errorDialog"_s) {
            texts << box->text();
        }
    }
    return texts;
}

// Closes every errorDialog box, visible or not; the Harness destructor runs it so that a box from
// one test does not count in the next.
void close_error_boxes() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->objectName() == u"errorDialog"_s) {
            box->close();
        }
    }
}

// A file that cannot be opened reads as an empty string, so a missing export fails a comparison
// instead of stopping the test.
QString read_text(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A report with its generation times masked: two exports of one result may fall in different seconds.
QString without_times(QString text) {
    // Matches a four-digit year, month and day, a T, then hours, minutes and seconds, and replaces
    // each occurrence with <time>.
    static const QRegularExpression time(u"\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}"_s);
    return text.replace(time, u"<time>"_s);
}

// The window with the Verify page installed and every dialog answered from a script.
struct Harness {
    Harness() {
        // The responder is installed before the page is made and the window shown, and dialogs
        // keeps a plain pointer to it for queuing answers and reading the recorded requests.
        auto scripted = std::make_unique<ScriptedDialogResponder>();
        dialogs = scripted.get();
        window.set_dialog_responder(std::move(scripted));
        page = new VerifyPage(window.context());
        window.install_page(MainWindow::VerifyPage, page);
        // 1366 by 768 is the wide layout that layout_follows_window_width checks first.
        window.resize(1366, 768);
        window.show();
        window._navigate_to(MainWindow::VerifyPage);
    }
    ~Harness() { close_error_boxes(); }

    // Both conditions are needed: the slot must have released its thread and the panel must have
    // left Running and Cancelling, so a test resumes only after the page's clean-up.
    bool idle() const {
        return !window.operations().slot(OperationKind::Verification).holds_thread() &&
               page->panel_state() != VerifyPanelState::Running &&
               page->panel_state() != VerifyPanelState::Cancelling;
    }
    // Presses "Verify Folder" and waits for the clean-up.
    bool verify(const QString& folder, const QString& record) {
        page->folder_field()->setText(folder);
        page->record_field()->setText(record);
        QTest::mouseClick(page->verify_button(), Qt::LeftButton);
        // Returns false if that does not happen within 30 seconds, which is why callers wrap it in
        // QVERIFY.
        return QTest::qWaitFor([this] { return idle(); }, 30000);
    }
    QString badge() const { return page->status_badge()->text(); }
    // exports_enabled and exports_disabled are not opposites: with the three buttons in mixed
    // states both return false, so each check needs all three alike.
    bool exports_enabled() const {
        return page->csv_button()->isEnabled() && page->text_button()->isEnabled() &&
               page->html_button()->isEnabled();
    }
    bool exports_disabled() const {
        return !page->csv_button()->isEnabled() && !page->text_button()->isEnabled() &&
               !page->html_button()->isEnabled();
    }
    norvale::VerificationFindingsModel* findings() const { return page->findings_table()->findings(); }

    MainWindow window;
    ScriptedDialogResponder* dialogs = nullptr;
    VerifyPage* page = nullptr;
};

// Answers like the scripted responder, but the user edits a field while the save dialog is open.
struct EditingResponder final : public norvale::DialogResponder {
    // Every call except choose_save_file goes straight to this scripted responder, which also
    // holds the queued answers.
    ScriptedDialogResponder inner;
    QLineEdit* field = nullptr;

    std::optional<QString> ask_action(QWidget* p, const norvale::ActionDialogRequest& r) override {
        return inner.ask_action(p, r);
    }
    void open_action(QWidget* p, const norvale::ActionDialogRequest& r,
                     std::function<void(std::optional<QString>)> done) override {
        inner.open_action(p, r, std::move(done));
    }
    void show_information(QWidget* p, const norvale::ActionDialogRequest& r) override {
        inner.show_information(p, r);
    }
    bool ask_yes_no(QWidget* p, const norvale::YesNoQuestion& q) override { return inner.ask_yes_no(p, q); }
    QString choose_folder(QWidget* p, const norvale::FileDialogRequest& r) override {
        return inner.choose_folder(p, r);
    }
    QString choose_open_file(QWidget* p, const norvale::FileDialogRequest& r) override {
        return inner.choose_open_file(p, r);
    }
    QString choose_save_file(QWidget* p, const norvale::FileDialogRequest& r) override {
        // Appends "/" to the watched field before the dialog's answer returns, as if the user
        // typed while choosing a destination, so the page's inputs no longer match its result.
        field->setText(field->text() + u"/"_s);
        return inner.choose_save_file(p, r);
    }
};

// One folder edit per result state; apply_change takes it as an int because the data rows store it
// that way.
enum Change { NoChange, ExtraFile, SameSizeEdit, Resized, Removed, DirectoryLink };

void apply_change(Package& package, int change) {
    switch (change) {
    case ExtraFile:
        package.tree.write_file(u"pkg/notes.txt"_s, "new");
        break;
    case SameSizeEdit:
        package.tree.write_file(u"pkg/report.pdf"_s, "REPORT BYTES");
        break;
    case Resized:
        package.tree.write_file(u"pkg/report.pdf"_s, "report bytes, longer now");
        break;
    case Removed:
        QVERIFY(QFile::remove(package.tree.path(u"pkg/report.pdf"_s)));
        break;
    case DirectoryLink:
        // A link to a folder is never followed: a genuine scan issue on every platform account.
        QVERIFY(QFile::link(package.tree.path(u"records"_s), package.tree.path(u"pkg/linked"_s)));
        break;
    default:
        break;
    }
}

} // namespace

class TestVerifyPage final : public QObject {
    Q_OBJECT

private slots:
    // Each test function starts with an empty clipboard, so the copy test reads only what it
    // copied itself.
    void init() { QApplication::clipboard()->clear(); }

    void result_states_data();
    void result_states();
    void inputs_that_cannot_be_verified_data();
    void inputs_that_cannot_be_verified();
    void empty_fields_ask_for_record_then_folder();
    void cancel_during_hashing();
    void exports_write_their_files_data();
    void exports_write_their_files();
    void export_refusals();
    void guided_post_copy_flow_selects_the_report_forms();
    void edits_and_links_withdraw_exports();
    void findings_table_fits_its_rows_and_copies_full_text();
    void findings_sort_by_status_rank_and_show_in_folder();
    void dropped_folder_and_record_fill_the_inputs();
    void layout_follows_window_width();
};

void TestVerifyPage::result_states_data() {
    // card is the index of the metric card that must show card_value, and card_color must appear
    // in that card's value label style sheet; warning is the coverage warning text, empty where
    // none may show.
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("message_visible");
    QTest::addColumn<QString>("finding_status");
    QTest::addColumn<QString>("finding_shown");
    QTest::addColumn<QString>("finding_full");
    QTest::addColumn<int>("card");
    QTest::addColumn<QString>("card_value");
    QTest::addColumn<QString>("card_color");
    QTest::addColumn<QString>("warning");

    const QString complete_changes = u"Folder verification complete: changes found."_s;
    QTest::newRow("exact match") << int(NoChange) << u"NO CHANGES FOUND"_s
                                 << u"Folder verification complete: no changes found."_s << true
                                 << u"Exact Match"_s << u"All files in this folder match the saved record."_s
                                 << u"All files in this folder match the saved record."_s << 2 << u"2"_s
                                 << u"#58D9A3"_s << QString();
    QTest::newRow("one extra file") << int(ExtraFile) << u"CHANGES FOUND"_s << complete_changes << false
                                    << u"Unexpected"_s << u"Not present in Saved Record."_s
                                    << u"File was not present in the saved record."_s << 4 << u"1"_s
                                    << u"#F4C36D"_s << QString();
    QTest::newRow("same size, other content")
        << int(SameSizeEdit) << u"CHANGES FOUND"_s << complete_changes << false << u"Modified"_s
        << u"Content fingerprint changed."_s << u"File contents changed. Digital fingerprint changed."_s << 5
        << u"1"_s << u"#FF8191"_s << QString();
    QTest::newRow("size changed") << int(Resized) << u"CHANGES FOUND"_s << complete_changes << false
                                  << u"Modified"_s << u"File size changed (12 -> 24)."_s
                                  << u"File size changed (12 -> 24)."_s << 2 << u"1"_s << u"#58D9A3"_s
                                  << QString();
    QTest::newRow("file removed")
        << int(Removed) << u"CHANGES FOUND"_s << complete_changes << false << u"Missing"_s
        << u"Expected in Saved Record; not found."_s
        << u"Saved record expected this file, but it was not found in the completed "
           u"scan."_s
        << 3 << u"1"_s << u"#FF8191"_s
        << u"Missing Saved Record paths indicate differences, not missed scans."_s;
    // A scan issue has no Details text here, so finding_shown and finding_full are empty and the
    // Details check is skipped; card 1 shows 2.
    QTest::newRow("directory link skipped")
        << int(DirectoryLink) << u"INCOMPLETE"_s << u"Folder verification incomplete."_s << true
        << u"Scan Issue"_s << QString() << QString() << 1 << u"2"_s << u"#E6F1FA"_s
        << u"Coverage is incomplete. Some items could not be examined; review details before relying on this "
           u"result."_s;
}

void TestVerifyPage::result_states() {
    QFETCH(int, change);
    QFETCH(QString, badge);
    QFETCH(QString, status);
    QFETCH(bool, message_visible);
    QFETCH(QString, finding_status);
    QFETCH(QString, finding_shown);
    QFETCH(QString, finding_full);
    QFETCH(int, card);
    QFETCH(QString, card_value);
    QFETCH(QString, card_color);
    QFETCH(QString, warning);

    Package package;
    // The folder is changed after its record was saved and before the window exists.
    apply_change(package, change);
    Harness h;
    // A fresh window has guidance on and no result, so all three exports start disabled.
    QVERIFY(h.window.guidance_enabled());
    QVERIFY(h.exports_disabled());
    QVERIFY(h.verify(package.folder, package.record));

    QCOMPARE(h.badge(), badge);
    // The badge's accessible description carries the same text as the result message, whether that
    // message is shown or not.
    QCOMPARE(h.page->status_badge()->accessibleDescription(), h.page->result_message()->text());
    QCOMPARE(h.window.operations().progress().status_text(), status);
    QCOMPARE(h.page->result_message()->isVisibleTo(h.page), message_visible);
    QVERIFY(h.page->progress_panel()->isVisibleTo(h.page));
    QVERIFY(visible_error_texts().isEmpty());
    QVERIFY(h.exports_enabled());
    QCOMPARE(h.page->last_mode(), u"verify"_s);

    // The finding of interest is in the table with its shortened Details and full tool tip.
    norvale::VerificationFindingsModel* model = h.findings();
    int row = -1;
    // Keeps the last row with the wanted status, since the loop runs to the end without stopping
    // at the first match.
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->row_at(r).status == finding_status) {
            row = r;
        }
    }
    QVERIFY2(row >= 0, qPrintable(finding_status));
    // Column 2 is Details: its display text is the short form and its tool tip the full sentence.
    if (!finding_shown.isEmpty()) {
        QCOMPARE(model->index(row, 2).data().toString(), finding_shown);
        QCOMPARE(model->index(row, 2).data(Qt::ToolTipRole).toString(), finding_full);
    }
    QVERIFY(h.page->findings_table()->isVisibleTo(h.page));
    QVERIFY(!h.page->findings_empty_label()->isVisibleTo(h.page));

    norvale::TinyMetricCard* metric = h.page->metric_card(card);
    QCOMPARE(metric->value_label()->text(), card_value);
    // The colour is looked for case-insensitively inside the value label's style sheet, which is
    // printed on failure.
    QVERIFY2(metric->value_label()->styleSheet().contains(card_color, Qt::CaseInsensitive),
             qPrintable(metric->value_label()->styleSheet()));

    // The coverage warning shows only when a warning is expected, and then its tool tip doubles as
    // its accessible description.
    QCOMPARE(h.page->coverage_warning()->isVisibleTo(h.page), !warning.isEmpty());
    if (!warning.isEmpty()) {
        QCOMPARE(h.page->coverage_warning()->text(), warning);
        QVERIFY(!h.page->coverage_warning()->toolTip().isEmpty());
        QCOMPARE(h.page->coverage_warning()->accessibleDescription(), h.page->coverage_warning()->toolTip());
    }
    QVERIFY(h.page->counts_label()->text().startsWith(u"Expected: 2 | "_s));
    QVERIFY(h.page->coverage_summary_label()->text().startsWith(u"Coverage summary: "_s));
    // A completed run must replace the page's initial coverage summary.
    QVERIFY(h.page->coverage_summary_label()->text() != norvale::VERIFY_INITIAL_COVERAGE_SUMMARY);
}

void TestVerifyPage::inputs_that_cannot_be_verified_data() {
    // 0 record missing, 1 folder missing, 2 record unreadable as JSON, 3 a profile in the record's place
    QTest::addColumn<int>("broken");
    // REJECTED marks inputs refused before any run, FAILED a run that could not read the record;
    // error is compared as a prefix, because the reader's own message follows it.
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("status");
    QTest::newRow("record missing") << 0 << u"REJECTED"_s
                                    << u"Selected package record file is invalid or missing."_s
                                    << u"Folder verification inputs are invalid."_s;
    QTest::newRow("folder missing") << 1 << u"REJECTED"_s << u"Selected folder is invalid or missing."_s
                                    << u"Folder verification inputs are invalid."_s;
    QTest::newRow("record is not a saved record")
        << 2 << u"FAILED"_s << u"Folder verification failed: "_s << u"Folder verification failed."_s;
    QTest::newRow("record is a profile")
        << 3 << u"FAILED"_s
        << u"Folder verification failed: This file is a profile, not a saved record.\nUnknown field(s) in "
           u"saved record: "_s
        << u"Folder verification failed."_s;
}

void TestVerifyPage::inputs_that_cannot_be_verified() {
    QFETCH(int, broken);
    QFETCH(QString, badge);
    QFETCH(QString, error);
    QFETCH(QString, status);

    Package package;
    Harness h;
    // A good result first: a refused start must not leave it exportable.
    QVERIFY(h.verify(package.folder, package.record));
    QVERIFY(h.exports_enabled());

    QString folder = package.folder;
    QString record = package.record;
    if (broken == 0) {
        record = package.tree.path(u"records/absent.json"_s);
    } else if (broken == 1) {
        folder = package.tree.path(u"absent"_s);
    } else if (broken == 2) {
        // Truncated JSON: the opening object never closes.
        record = package.tree.write_file(u"records/broken.json"_s, "{\"manifest_version\": 1,");
    } else {
        norvale::PackageProfile profile;
        profile.profile_id = u"delivery"_s;
        profile.name = u"Delivery"_s;
        record = package.tree.path(u"records/delivery.json"_s);
        // A profile with only an id and a name set is saved where the record should be.
        norvale::save_profile(profile, record);
    }
    QVERIFY(h.verify(folder, record));
    QCOMPARE(h.badge(), badge);
    QCOMPARE(h.window.operations().progress().status_text(), status);
    // Waits until exactly one error box is showing.
    QTRY_COMPARE(visible_error_texts().size(), 1);
    QVERIFY2(visible_error_texts().first().startsWith(error), qPrintable(visible_error_texts().first()));
    // The earlier good result is dropped rather than kept: no result, no exports, no findings, a
    // "-" placeholder on the cards and the unknown counts line.
    QVERIFY(h.page->last_result() == nullptr);
    QVERIFY(h.exports_disabled());
    QCOMPARE(h.findings()->rowCount(), 0);
    QCOMPARE(h.page->findings_empty_label()->text(),
             u"No individual findings to show. Review the status and any coverage warning above."_s);
    QCOMPARE(h.page->metric_card(0)->value_label()->text(), u"-"_s);
    QCOMPARE(h.page->counts_label()->text(), norvale::VERIFY_UNKNOWN_COUNTS_LINE);
    QVERIFY(!h.page->progress_panel()->isVisibleTo(h.page));
}

void TestVerifyPage::empty_fields_ask_for_record_then_folder() {
    Package package;
    Harness h;
    QVERIFY(!h.page->verify_button()->isEnabled()); // the Home page can still start it with empty fields
    // Cancelling the record dialog starts nothing.
    h.dialogs->open_file_answers = {QString()};
    // Calls the slot directly: with both fields empty it asks for the record first, with the
    // caption and filter below, and the empty answer ends it before any folder dialog.
    h.page->_verify_manifest();
    QCOMPARE(h.dialogs->open_file_requests.size(), std::size_t(1));
    QCOMPARE(h.dialogs->open_file_requests[0].caption, u"Choose Saved Record"_s);
    QCOMPARE(h.dialogs->open_file_requests[0].filter,
             u"Saved Record (*.json);;JSON Files (*.json);;All Files (*)"_s);
    QVERIFY(h.dialogs->folder_requests.empty());
    QCOMPARE(h.page->panel_state(), VerifyPanelState::Ready);

    // A record, then a cancelled folder dialog: still nothing runs.
    h.dialogs->open_file_answers = {package.record};
    h.dialogs->folder_answers = {QString()};
    // The chosen record is written into its field even though the folder dialog is then cancelled.
    h.page->_verify_manifest();
    QCOMPARE(h.dialogs->folder_requests.size(), std::size_t(1));
    QCOMPARE(h.dialogs->folder_requests[0].caption, u"Choose Folder"_s);
    QCOMPARE(h.page->record_field()->text(), package.record);
    QVERIFY(!h.window.operations().slot(OperationKind::Verification).holds_thread());
    QCOMPARE(h.page->panel_state(), VerifyPanelState::Ready);

    // Only the folder is asked for now, and the verification runs.
    h.dialogs->folder_answers = {package.folder};
    h.page->_verify_manifest();
    // The count stays at 2 from the previous call: the record field is already filled, so no
    // open-file dialog opens this time.
    QCOMPARE(h.dialogs->open_file_requests.size(), std::size_t(2));
    QVERIFY(QTest::qWaitFor([&] { return h.idle(); }, 30000));
    QCOMPARE(h.badge(), u"NO CHANGES FOUND"_s);
    QCOMPARE(h.page->folder_field()->text(), package.folder);
}

void TestVerifyPage::cancel_during_hashing() {
    TempTree tree;
    const QString folder = tree.make_dir(u"big"_s);
    const QString large = tree.path(u"big/large.bin"_s);
    // 8 << 30 is 8589934592 bytes; resize extends the file without writing its contents.
    const qint64 size = qint64(8) << 30; // sparse: hashing it takes far longer than the test waits
    {
        QFile file(large);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size));
    }
    // The record states the large file's size, so the verification must hash it.
    norvale::Sha256Manifest manifest;
    manifest.package_name = u"big"_s;
    manifest.total_files = 1;
    manifest.files = {{u"large.bin"_s, size, QString(64, u'0')}};
    const QString record = tree.path(u"big.json"_s);
    norvale::save_manifest(manifest, record);

    Harness h;
    h.page->folder_field()->setText(folder);
    h.page->record_field()->setText(record);
    QTest::mouseClick(h.page->verify_button(), Qt::LeftButton);
    // The click switches the page to RUNNING at once and locks the inputs and the exports until
    // the run ends.
    QCOMPARE(h.badge(), u"RUNNING"_s);
    QVERIFY(h.exports_disabled());
    QVERIFY(!h.page->verify_button()->isEnabled());
    QVERIFY(!h.page->folder_field()->isEnabled());
    // Waits up to 20 seconds for hashing of the single file to begin, so the cancel arrives
    // mid-hash.
    QTRY_VERIFY_WITH_TIMEOUT(
        h.window.operations().progress().status_text().startsWith(u"Hashing destination files: 0/1"_s),
        20000);
    QVERIFY(h.page->cancel_button()->isEnabled());

    QTest::mouseClick(h.page->cancel_button(), Qt::LeftButton);
    // CANCELLING and its status text appear as soon as cancel is clicked, and the cancel button is
    // disabled so it cannot be pressed a second time.
    QCOMPARE(h.badge(), u"CANCELLING"_s);
    QCOMPARE(h.window.operations().progress().status_text(), u"Cancelling folder verification..."_s);
    QVERIFY(!h.page->cancel_button()->isEnabled());
    QVERIFY(QTest::qWaitFor([&] { return h.idle(); }, 30000));

    // A cancelled run leaves no result, keeps the exports off, enables Verify again and raises no
    // error box.
    QCOMPARE(h.badge(), u"CANCELLED"_s);
    QCOMPARE(h.page->result_title()->text(), u"Verification cancelled"_s);
    QCOMPARE(h.window.operations().progress().status_text(), u"Folder verification cancelled."_s);
    QVERIFY(h.page->last_result() == nullptr);
    QVERIFY(h.exports_disabled());
    QVERIFY(h.page->verify_button()->isEnabled());
    QVERIFY(visible_error_texts().isEmpty());
}

void TestVerifyPage::exports_write_their_files_data() {
    QTest::addColumn<int>("kind"); // 0 CSV, 1 text, 2 HTML
    QTest::addColumn<QString>("dialog_title");
    QTest::addColumn<QString>("default_name");
    QTest::addColumn<QString>("success");
    // Each default name is the folder name pkg plus the suffix for its report.
    QTest::newRow("csv") << 0 << u"Save Verification CSV"_s << u"pkg_verification.csv"_s
                         << u"Verification CSV exported successfully."_s;
    QTest::newRow("text") << 1 << u"Save Verification Report"_s << u"pkg_verification_report.txt"_s
                          << u"Verification report exported successfully."_s;
    QTest::newRow("html") << 2 << u"Save HTML Report"_s << u"pkg_verification_report.html"_s
                          << u"HTML report exported successfully."_s;
}

void TestVerifyPage::exports_write_their_files() {
    QFETCH(int, kind);
    QFETCH(QString, dialog_title);
    QFETCH(QString, default_name);
    QFETCH(QString, success);

    Package package;
    package.tree.write_file(u"pkg/notes.txt"_s, "new");
    Harness h;
    QVERIFY(h.verify(package.folder, package.record));
    // kind picks the button to press.
    QPushButton* buttons[] = {h.page->csv_button(), h.page->text_button(), h.page->html_button()};

    const QString destination = package.tree.path(u"out/"_s + default_name);
    // One queued save answer; a single Export Complete action dialog then confirms it, naming the
    // destination with native separators.
    h.dialogs->save_file_answers = {destination};
    QTest::mouseClick(buttons[kind], Qt::LeftButton);
    QCOMPARE(h.dialogs->save_file_requests.size(), std::size_t(1));
    QCOMPARE(h.dialogs->save_file_requests[0].caption, dialog_title);
    QVERIFY(h.dialogs->save_file_requests[0].start.endsWith(default_name));
    QCOMPARE(h.dialogs->action_requests.size(), std::size_t(1));
    QCOMPARE(h.dialogs->action_requests[0].title, u"Export Complete"_s);
    QCOMPARE(h.dialogs->action_requests[0].body,
             success + u"\n\nSaved to: "_s + QDir::toNativeSeparators(destination));

    const QString written = read_text(destination);
    switch (kind) {
    case 0:
        // The CSV must equal the text built from the page's last result, exactly.
        QCOMPARE(written, norvale::build_verification_csv_text(h.page->last_result()->verification));
        QVERIFY(written.contains(u"notes.txt"_s));
        break;
    case 1:
        QVERIFY(written.contains(u"Changes found"_s));
        QVERIFY(written.contains(u"notes.txt"_s));
        // An ordinary run's text report carries no post-copy heading.
        QVERIFY(!written.contains(u"Post-Copy Destination Verification"_s));
        break;
    default:
        QVERIFY(written.startsWith(u"<!DOCTYPE html>"_s, Qt::CaseInsensitive));
        QVERIFY(written.contains(u"notes.txt"_s));
        // The record path appears in the HTML in escaped form.
        QVERIFY(written.contains(package.record.toHtmlEscaped()));
        break;
    }

    // An existing file is replaced only after "Yes" to "Replace Existing File".
    QFile::remove(destination);
    package.tree.write_file(u"out/"_s + default_name, "keep me");
    h.dialogs->save_file_answers = {destination};
    // No to the replace question must leave the existing file untouched.
    h.dialogs->yes_no_answers = {false};
    QTest::mouseClick(buttons[kind], Qt::LeftButton);
    QCOMPARE(h.dialogs->yes_no_requests.back().title, u"Replace Existing File"_s);
    QCOMPARE(read_text(destination), u"keep me"_s);
    h.dialogs->save_file_answers = {destination};
    h.dialogs->yes_no_answers = {true};
    QTest::mouseClick(buttons[kind], Qt::LeftButton);
    // Yes overwrites it with a report equal to the first export apart from its times.
    QCOMPARE(without_times(read_text(destination)), without_times(written));
    QVERIFY(visible_error_texts().isEmpty());
}

void TestVerifyPage::export_refusals() {
    Package package;
    Harness h;

    // Without a result the exports refuse with their own message and ask nothing.
    h.page->_export_verify_csv();
    QTRY_COMPARE(
        visible_error_texts(),
        QStringList{u"No completed, current verification result is available. Run Verify again before "
                    u"saving CSV."_s});
    close_error_boxes();
    QVERIFY(h.dialogs->save_file_requests.empty());

    QVERIFY(h.verify(package.folder, package.record));
    // Never into the verified folder: the failure names the exporter's reason, and nothing is written.
    const QString inside = package.tree.path(u"pkg/report.csv"_s);
    // The destination lies inside the folder that was verified, so the exporter refuses; the
    // message keeps its prefix and the file never appears.
    h.dialogs->save_file_answers = {inside};
    h.page->_export_verify_csv();
    QTRY_COMPARE(visible_error_texts().size(), 1);
    QVERIFY(visible_error_texts().first().startsWith(u"Verification CSV export failed: "_s));
    QVERIFY(!QFileInfo::exists(inside));
    close_error_boxes();

    // The result changes while the save dialog is open: nothing is written.
    const QString destination = package.tree.path(u"out/late.html"_s);
    // The field and the queued answer are set before the pointer is moved into the window, after
    // which editing no longer holds the object.
    auto editing = std::make_unique<EditingResponder>();
    editing->field = h.page->folder_field();
    editing->inner.save_file_answers = {destination};
    // The scripted pointer is cleared so that nothing later in this test uses it once the window
    // holds the new responder.
    h.dialogs = nullptr; // replaced below
    h.window.set_dialog_responder(std::move(editing));
    h.page->_export_verify_html();
    // The folder field changed during the save dialog, so the page refuses the write with a
    // message naming HTML.
    QTRY_COMPARE(visible_error_texts(),
                 QStringList{u"Verification results changed while choosing a destination. Run Verify again "
                             u"before saving HTML."_s});
    QVERIFY(!QFileInfo::exists(destination));
}

void TestVerifyPage::guided_post_copy_flow_selects_the_report_forms() {
    Package package;
    Harness h;
    // Starting from Home: the post-copy button must switch the window to the Verify page.
    h.window._navigate_to(MainWindow::HomePage);
    // Cancel on the explanation ends the flow before any picker.
    h.dialogs->action_answers = {std::nullopt};
    QTest::mouseClick(h.page->post_copy_button(), Qt::LeftButton);
    QCOMPARE(h.window.current_page_index(), int(MainWindow::VerifyPage));
    QCOMPARE(h.dialogs->action_requests.size(), std::size_t(1));
    const norvale::ActionDialogRequest intro = h.dialogs->action_requests[0];
    QCOMPARE(intro.title, u"Guided Post-Copy Verify"_s);
    QCOMPARE(intro.heading, u"Post-Copy Destination Verification"_s);
    // The explanation offers one action, Continue, with Cancel as its close button.
    QCOMPARE(intro.actions.size(), std::size_t(1));
    QCOMPARE(intro.actions[0].label, u"Continue"_s);
    QCOMPARE(intro.close_label, u"Cancel"_s);
    QVERIFY(h.dialogs->open_file_requests.empty());
    QVERIFY(h.dialogs->folder_requests.empty());

    h.dialogs->action_answers = {intro.actions[0].key}; // the explanation is read: Continue
    h.dialogs->open_file_answers = {package.record};
    h.dialogs->folder_answers = {package.folder};
    QTest::mouseClick(h.page->post_copy_button(), Qt::LeftButton);
    // After Continue the record is asked for first, then the folder, with a caption naming the
    // destination.
    QCOMPARE(h.dialogs->folder_requests[0].caption, u"Choose Destination Folder"_s);
    QVERIFY(QTest::qWaitFor([&] { return h.idle(); }, 30000));
    QCOMPARE(h.badge(), u"NO CHANGES FOUND"_s);
    // last_mode records the guided run as post_copy, which selects the report forms checked below.
    QCOMPARE(h.page->last_mode(), u"post_copy"_s);

    const QString text_path = package.tree.path(u"out/post.txt"_s);
    const QString html_path = package.tree.path(u"out/post.html"_s);
    // Answers are used in order: the text export takes the first path and the HTML export the
    // second.
    h.dialogs->save_file_answers = {text_path, html_path};
    h.page->_export_verify_report_text();
    h.page->_export_verify_html();
    QVERIFY(read_text(text_path).startsWith(u"Post-Copy Destination Verification\n"_s));
    QVERIFY(read_text(html_path).contains(u"Saved Record Verify (post-copy destination)"_s));

    // The next ordinary verification saves the ordinary forms.
    QVERIFY(h.verify(package.folder, package.record));
    QCOMPARE(h.page->last_mode(), u"verify"_s);
    h.dialogs->save_file_answers = {text_path, html_path};
    // Both files exist from the post-copy exports, so each save asks to replace and is answered
    // yes.
    h.dialogs->yes_no_answers = {true, true};
    h.page->_export_verify_report_text();
    h.page->_export_verify_html();
    QVERIFY(!read_text(text_path).contains(u"Post-Copy Destination Verification"_s));
    QVERIFY(read_text(html_path).contains(u"Saved Record Verify"_s));
    QVERIFY(!read_text(html_path).contains(u"post-copy destination"_s));

    // A rejected pair in the guided flow shows its message and leaves the page as it was.
    h.dialogs->action_answers = {u"continue"_s};
    // That record path does not exist, so the pair is rejected before any run.
    h.dialogs->open_file_answers = {package.tree.path(u"records/absent.json"_s)};
    h.dialogs->folder_answers = {package.folder};
    QTest::mouseClick(h.page->post_copy_button(), Qt::LeftButton);
    QTRY_COMPARE(visible_error_texts(),
                 QStringList{u"Selected package record file is invalid or missing."_s});
    // The previous result, its record field and its exports stay as they were.
    QCOMPARE(h.badge(), u"NO CHANGES FOUND"_s);
    QCOMPARE(h.page->record_field()->text(), package.record);
    QVERIFY(h.exports_enabled());
}

void TestVerifyPage::edits_and_links_withdraw_exports() {
    Package package;
    Harness h;
    QVERIFY(h.verify(package.folder, package.record));
    QVERIFY(h.exports_enabled());

    // Another folder named: the result shown says whose it is, until the field names its folder again.
    const QString verdict = h.page->result_title()->text();
    QLabel* notice = h.page->previous_inputs_notice();
    QVERIFY(notice->isHidden());
    // Naming another folder shows the notice with the previous folder and record in native
    // separators and appends " (previous inputs)" to the title.
    h.page->folder_field()->setText(package.tree.path(u"out"_s));
    QVERIFY(notice->isVisible());
    QVERIFY2(notice->text().startsWith(u"This result is for the previous inputs: "_s +
                                       QDir::toNativeSeparators(package.folder) + u", saved record "_s),
             qPrintable(notice->text()));
    QVERIFY(notice->text().endsWith(QDir::toNativeSeparators(package.record) + u". Run again to update."_s));
    QCOMPARE(h.page->result_title()->text(), verdict + u" (previous inputs)"_s);
    // Typing the original folder back hides the notice and restores the title.
    h.page->folder_field()->setText(package.folder);
    QVERIFY(notice->isHidden());
    QCOMPARE(h.page->result_title()->text(), verdict);
    // A new run starts afresh.
    h.page->record_field()->setText(package.tree.path(u"records/other.json"_s));
    QVERIFY(notice->isVisible());
    QVERIFY(h.verify(package.folder, package.record));
    QVERIFY(notice->isHidden());

    // One character changed and changed back: withdrawn until the next verification.
    h.page->folder_field()->setText(package.folder + u"x"_s);
    QVERIFY(h.exports_disabled());
    h.page->folder_field()->setText(package.folder);
    QVERIFY(h.exports_disabled());
    // Exports stay withdrawn although the inputs match again, while the badge keeps showing the
    // last result.
    QVERIFY(!h.page->_has_current_verification_result());
    QCOMPARE(h.badge(), u"NO CHANGES FOUND"_s); // the shown result stays

    QVERIFY(h.verify(package.folder, package.record));
    QVERIFY(h.exports_enabled());
    // A Check starting elsewhere withdraws the Verify exports as well.
    emit h.window.links().check_started();
    QVERIFY(h.exports_disabled());

    // The other pages' requests fill the fields.
    QVERIFY(h.verify(package.folder, package.record));
    // An offered saved record fills the record field and withdraws the exports.
    emit h.window.links().saved_record_offered(package.tree.path(u"records/other.json"_s));
    QCOMPARE(h.page->record_field()->text(), package.tree.path(u"records/other.json"_s));
    QVERIFY(h.exports_disabled());
    h.window._navigate_to(MainWindow::HomePage);
    // A setup request from another page switches to Verify and fills the folder; the empty record
    // argument leaves the record field as it was.
    emit h.window.links().verify_setup_requested(package.tree.path(u"out"_s), QString());
    QCOMPARE(h.window.current_page_index(), int(MainWindow::VerifyPage));
    QCOMPARE(h.page->folder_field()->text(), package.tree.path(u"out"_s));
    QCOMPARE(h.page->record_field()->text(), package.tree.path(u"records/other.json"_s));
}

void TestVerifyPage::findings_table_fits_its_rows_and_copies_full_text() {
    Package package;
    // Thirty extra files named extra_00 to extra_29: arg(i, 2, 10, '0') pads 2 to "02", each file
    // is one Unexpected finding, and row 2 is extra_02.txt.
    for (int i = 0; i < 30; ++i) {
        package.tree.write_file(u"pkg/extra_%1.txt"_s.arg(i, 2, 10, QChar(u'0')), "x");
    }
    Harness h;
    QVERIFY(h.verify(package.folder, package.record));
    norvale::VerificationFindingsTable* table = h.page->findings_table();
    QCOMPARE(h.findings()->rowCount(), 30);
    QTRY_VERIFY(table->isVisible());
    // At least eight whole rows without scrolling, never taller than the page shows at once.
    const int eighth = norvale::MIN_SHOWN_TABLE_ROWS - 1;
    QVERIFY(table->rowHeight(eighth) >= norvale::VerificationFindingsTable::ROW_HEIGHT);
    QVERIFY(table->rowViewportPosition(eighth) + table->rowHeight(eighth) <= table->viewport()->height());
    // The table must fit inside the page's verifyScroll viewport, so the 30 rows scroll within the
    // table itself.
    QVERIFY(table->height() <= h.page->findChild<QScrollArea*>(u"verifyScroll"_s)->viewport()->height());
    QVERIFY(table->verticalScrollBar()->maximum() > 0); // the rest scrolls inside the table

    // Ctrl+C copies the selected rows with the full Details text, not the shortened one.
    h.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&h.window));
    table->setFocus();
    table->selectRow(2);
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    // The copy holds a header line, tab-separated columns and one line per selected row, while the
    // model's display text for that row stays short.
    QCOMPARE(
        QApplication::clipboard()->text(),
        u"Status\tFile\tDetails\nUnexpected\textra_02.txt\tFile was not present in the saved record.\n"_s);
    QCOMPARE(h.findings()->index(2, 2).data().toString(), u"Not present in Saved Record."_s);
}

void TestVerifyPage::findings_sort_by_status_rank_and_show_in_folder() {
    Package package;
    // Three changes, one per status: report.pdf removed, notes.txt added, and table.csv edited
    // from "1,2" to "1,3" at the same size.
    QVERIFY(QFile::remove(package.tree.path(u"pkg/report.pdf"_s)));
    package.tree.write_file(u"pkg/notes.txt"_s, "new");
    package.tree.write_file(u"pkg/data/table.csv"_s, "a,b\n1,3\n");
    Harness h;
    // RecordingDesktop logs the paths it is asked to reveal; recorded keeps a plain pointer for
    // reading that log.
    auto desktop = std::make_unique<norvale::test::RecordingDesktop>();
    norvale::test::RecordingDesktop* recorded = desktop.get();
    h.window.set_desktop_services(std::move(desktop));
    QVERIFY(h.verify(package.folder, package.record));
    norvale::VerificationFindingsTable* table = h.page->findings_table();
    const auto statuses = [&h] {
        QStringList texts;
        for (int row = 0; row < h.findings()->rowCount(); ++row) {
            texts << h.findings()->row_at(row).status;
        }
        return texts;
    };
    // Unsorted, the findings come as Missing, Modified, Unexpected.
    QCOMPARE(statuses(), (QStringList{u"Missing"_s, u"Modified"_s, u"Unexpected"_s}));
    // By rank, as the reports list them, not by the alphabet.
    table->sortByColumn(norvale::VerificationFindingsModel::StatusColumn, Qt::AscendingOrder);
    QCOMPARE(statuses(), (QStringList{u"Missing"_s, u"Unexpected"_s, u"Modified"_s}));
    table->sortByColumn(norvale::VerificationFindingsModel::StatusColumn, Qt::DescendingOrder);
    QCOMPARE(statuses(), (QStringList{u"Modified"_s, u"Unexpected"_s, u"Missing"_s}));

    // The modified file is shown in its folder; the missing one has no file to show.
    auto* actions = table->findChild<norvale::TableActions*>();
    // After the descending sort, row 0 is the Modified table.csv, which is revealed by its full
    // path.
    QVERIFY(actions->show_row_in_folder(0));
    QCOMPARE(recorded->revealed, QStringList{package.tree.path(u"pkg/data/table.csv"_s)});
    // Row 2 is the Missing report.pdf: there is no file to reveal, so the call returns false and
    // nothing more is logged.
    QVERIFY(!actions->show_row_in_folder(2));
    QCOMPARE(recorded->revealed.size(), 1);
}

void TestVerifyPage::dropped_folder_and_record_fill_the_inputs() {
    Package package;
    Harness h;
    // History is cleared, then holds only this record, so the record field offers exactly that one
    // recent path.
    h.window.history().clear_recent_activity();
    h.window.history().remember_manifest_path(package.record);
    QCOMPARE(norvale::offered_recent_paths(h.page->record_field()), QStringList{package.record});
    // Dropped together: the folder to the folder field, the saved record to its own.
    QVERIFY(norvale::test::drop_paths(h.page, {package.record, package.folder}));
    QCOMPARE(h.page->folder_field()->text(), QDir::toNativeSeparators(package.folder));
    QCOMPARE(h.page->record_field()->text(), QDir::toNativeSeparators(package.record));
    // Onto the record field, a folder still goes to the folder field.
    QVERIFY(norvale::test::drop_paths(h.page->record_field(), {package.tree.path(u"out"_s)}));
    QCOMPARE(h.page->folder_field()->text(), QDir::toNativeSeparators(package.tree.path(u"out"_s)));
    // The record field keeps its earlier value.
    QCOMPARE(h.page->record_field()->text(), QDir::toNativeSeparators(package.record));
    // A plain file that is neither a folder nor a saved record is refused.
    QVERIFY(!norvale::test::drop_paths(h.page, {package.tree.path(u"pkg/report.pdf"_s)}));
}

void TestVerifyPage::layout_follows_window_width() {
    Harness h;
    // The saved record field explains itself as the help panel does.
    QVERIFY(h.page->record_field()->toolTip().endsWith(
        u"\n"_s + norvale::get_help_topic(u"verify.manifest"_s).what_to_do_next));
    h.window.resize(1366, 768);
    // At 1366 wide the help button shows its long label, the File column is 180 pixels and all six
    // metric cards share one row.
    QTRY_COMPARE(h.page->help_panel()->button_text(), u"What does this mean?"_s);
    QCOMPARE(h.page->findings_table()->horizontalHeader()->sectionSize(1), 180);
    const int wide_top = h.page->metric_card(5)->y();
    QCOMPARE(h.page->metric_card(0)->y(), wide_top); // one row of six

    h.window.resize(1000, 700);
    // At 1000 wide the label shortens to Help and the cards wrap into two rows of three: card 3
    // starts the second row while card 2 stays on the first.
    QTRY_COMPARE(h.page->help_panel()->button_text(), u"Help"_s);
    QTRY_VERIFY(h.page->metric_card(3)->y() > h.page->metric_card(0)->y()); // two rows of three
    QCOMPARE(h.page->metric_card(2)->y(), h.page->metric_card(0)->y());
    // The two input groups stack below 1100 pixels.
    QTRY_VERIFY(h.page->record_field()->mapTo(h.page, QPoint()).y() >
                h.page->folder_field()->mapTo(h.page, QPoint()).y());
    // The field is at least as tall as its Browse button asks to be.
    QVERIFY(h.page->folder_field()->height() >= h.page->folder_browse_button()->sizeHint().height());

    // Side by side or stacked, each Browse button sits beside its field, on wide windows too.
    for (const int width : {1366, 1280, 1100, 1000, 800}) {
        h.window.resize(width, 700);
        for (QWidget* browse : {static_cast<QWidget*>(h.page->folder_browse_button()),
                                h.page->findChild<QWidget*>(u"verifyRecordBrowseButton"_s)}) {
            // Each Browse button's parent is a PathInputRow, which must not stack its field and
            // button at any of these widths.
            QTRY_VERIFY2(!qobject_cast<norvale::PathInputRow*>(browse->parentWidget())->is_stacked(),
                         qPrintable(QString::number(width)));
        }
        const QRect field(h.page->folder_field()->mapTo(h.page, QPoint()), h.page->folder_field()->size());
        const QPoint browse = h.page->folder_browse_button()->mapTo(h.page, QPoint());
        // The button starts at or past the field's right edge and its top lies above the field's
        // bottom, so the two share a line.
        QVERIFY(browse.x() >= field.right());
        QVERIFY(browse.y() < field.bottom());
    }
}

int main(int argc, char** argv) {
    // Settings, history and diagnostics are pointed into this temporary folder, which is removed
    // when main returns, and the offscreen platform is chosen; all of it is set before
    // initialize_diagnostics runs and the application object is built.
    QTemporaryDir diagnostics;
    qputenv("TOLVERN_DIAGNOSTICS_DIR", diagnostics.path().toUtf8());
    qputenv("TOLVERN_SETTINGS_PATH", diagnostics.filePath(u"user_settings.json"_s).toUtf8());
    qputenv("TOLVERN_HISTORY_PATH", diagnostics.filePath(u"recent_history.json"_s).toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    norvale::initialize_diagnostics();
    norvale::SelvaneApplication app(argc, argv);
    TestVerifyPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_verify_page.moc"
