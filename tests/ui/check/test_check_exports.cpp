/*
 * Drives the Check page's export actions end to end. A CheckFixture builds a folder named pkg in a
 * temporary tree, and a CheckPageHarness runs a check on it. The test then queues answers on a
 * scripted dialog responder and starts an export. Afterwards it inspects the files written, the
 * errors and completion dialogs recorded, which buttons are enabled, the history and the current
 * operation. Answers must be queued before the action runs, since the action asks its dialogs
 * during the call; record saving and PDF export finish on workers, so the test waits before
 * checking them.
 */
#include "diagnostics/diagnostics_runtime.h"
#include "integrity/manifest_format.h"
#include "test_check_page_support.h"
#include "ui/check/check_exports.h"
#include "ui/recording_desktop.h"
#include "ui/shell/desktop_services.h"
#include "ui/shell/page_links.h"
#include "ui/shell/selvane_application.h"
#include "workflows/recent_history_store.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;
using norvale::CheckExports;
using norvale::DialogResponder;
using norvale::test::CheckFixture;
using norvale::test::CheckPageHarness;
using norvale::test::RecordingDesktop;
using norvale::test::ScriptedDialogResponder;

namespace {

// Forwards to a scripted responder and lets the test act while the save dialog is open.
class HookedResponder final : public DialogResponder {
public:
    // Every method other than choose_save_file only forwards, so answers and recorded requests
    // live in inner's queues and lists.
    std::optional<QString> ask_action(QWidget* parent, const norvale::ActionDialogRequest& request) override {
        return inner.ask_action(parent, request);
    }
    void open_action(QWidget* parent, const norvale::ActionDialogRequest& request,
                     std::function<void(std::optional<QString>)> done) override {
        inner.open_action(parent, request, std::move(done));
    }
    void show_information(QWidget* parent, const norvale::ActionDialogRequest& request) override {
        inner.show_information(parent, request);
    }
    bool ask_yes_no(QWidget* parent, const norvale::YesNoQuestion& question) override {
        return inner.ask_yes_no(parent, question);
    }
    QString choose_folder(QWidget* parent, const norvale::FileDialogRequest& request) override {
        return inner.choose_folder(parent, request);
    }
    QString choose_open_file(QWidget* parent, const norvale::FileDialogRequest& request) override {
        return inner.choose_open_file(parent, request);
    }
    // Runs while_saving before the scripted answer is returned, at the moment a real save dialog
    // would be open; the hook stays set for every later save.
    QString choose_save_file(QWidget* parent, const norvale::FileDialogRequest& request) override {
        if (while_saving) {
            while_saving();
        }
        return inner.choose_save_file(parent, request);
    }

    ScriptedDialogResponder inner;
    // Empty unless a test sets it, in which case choose_save_file only forwards.
    std::function<void()> while_saving;
};

using Action = void (CheckExports::*)();

// One entry per export action that the tests drive through a member pointer; the PDF receipt is
// not among them and is called directly.
struct ExportCase {
    Action action;
    QString failure_prefix;
    QString success_message;
    QString default_name; // for the folder "pkg"
};

// Any name other than the four listed, "checksums" included, gets the SHA-256 checksum export.
ExportCase export_case(const QString& name) {
    if (name == u"csv"_s) {
        return {&CheckExports::save_csv_report, u"CSV export failed: "_s,
                u"Audit report CSV exported successfully."_s, u"audit_report.csv"_s};
    }
    if (name == u"record"_s) {
        return {&CheckExports::save_record, u"Saved record export failed: "_s,
                u"Saved record exported successfully."_s, u"pkg_manifest.sha256.json"_s};
    }
    if (name == u"html"_s) {
        return {&CheckExports::save_html_report, u"HTML report export failed: "_s,
                u"HTML report exported successfully."_s, u"pkg_check_report.html"_s};
    }
    if (name == u"inventory"_s) {
        return {&CheckExports::save_record_inventory_csv, u"Saved record inventory export failed: "_s,
                u"Record inventory CSV exported successfully. This interoperability export is not a "
                u"replacement for "
                u"a Norvale Saved Record."_s,
                u"pkg_inventory.csv"_s};
    }
    return {&CheckExports::save_sha256_checksums, u"SHA-256 export failed: "_s,
            u"SHA-256 checksum export completed. This interoperability file does not replace a Norvale Saved "
            u"Record."_s,
            u"pkg.sha256"_s};
}

// "Export Complete: <message>" for each completion shown; the file each one names follows its message.
QStringList information_bodies(const ScriptedDialogResponder& dialogs) {
    QStringList bodies;
    for (const auto& request : dialogs.action_requests) {
        if (request.title == u"Export Complete"_s) {
            // section with start and end 0 keeps the text before the first "\n\nSaved to: ", or
            // the whole body if that text is absent.
            bodies << request.title + u": "_s + request.body.section(u"\n\nSaved to: "_s, 0, 0);
        }
    }
    return bodies;
}

} // namespace

class TestCheckExports final : public QObject {
    Q_OBJECT

private slots:
    void each_export_writes_its_file_data();
    void each_export_writes_its_file();
    void destination_inside_the_checked_folder_is_refused_data();
    void destination_inside_the_checked_folder_is_refused();
    void existing_destination_is_replaced_only_after_yes_data();
    void existing_destination_is_replaced_only_after_yes();
    void a_record_of_an_incomplete_check_is_saved_only_when_agreed_data();
    void a_record_of_an_incomplete_check_is_saved_only_when_agreed();
    void html_result_superseded_while_the_dialog_was_open();
    void editing_the_folder_field_withdraws_only_the_html_report();
    void html_report_accepts_the_same_folder_spelled_differently();
    void without_a_check_the_exports_say_why_data();
    void without_a_check_the_exports_say_why();
    void checksums_without_a_check_ask_for_a_saved_record();
    void saved_record_goes_to_verify_and_feeds_the_interop_exports();
    void pdf_receipt_runs_on_its_worker();
    void pdf_worker_failure_shows_the_error_once();
    void save_record_keeps_the_window_responsive_and_cancels_cleanly();
    void export_complete_opens_or_shows_the_file_data();
    void export_complete_opens_or_shows_the_file();
};

void TestCheckExports::each_export_writes_its_file_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("starts_with");
    QTest::newRow("csv") << u"csv"_s << QByteArray("issue_code,severity,relative_path,rule_id,title");
    QTest::newRow("record") << u"record"_s << QByteArray("{\n  \"files\": [");
    QTest::newRow("html") << u"html"_s << QByteArray("<!DOCTYPE html>");
    QTest::newRow("inventory") << u"inventory"_s << QByteArray("relative_path,size_bytes,sha256");
    // An empty prefix matches any file, so the checksum lines are checked separately below.
    QTest::newRow("checksums") << u"checksums"_s << QByteArray();
}

void TestCheckExports::each_export_writes_its_file() {
    QFETCH(QString, name);
    QFETCH(QByteArray, starts_with);
    const ExportCase c = export_case(name);
    CheckFixture fx;
    CheckPageHarness h;
    // Every export here needs a completed check, so the check runs first.
    QVERIFY(h.run_check(fx.folder, fx.profile));
    const QString destination = fx.tree.path(u"out/"_s + c.default_name);
    fx.tree.make_dir(u"out"_s);
    // Queued before the action, which asks for its destination during the call.
    h.dialogs->save_file_answers.push_back(destination);
    (h.page->exports().*c.action)();
    // Lets the record row, whose hashing runs on a worker, finish before anything below is
    // checked.
    QVERIFY(h.wait_for_record());

    QVERIFY2(h.take_errors().isEmpty(), qPrintable(name));
    QCOMPARE(h.dialogs->save_file_requests.size(), std::size_t(1));
    // The save dialog is offered the export's default file name for the folder pkg.
    QVERIFY(h.dialogs->save_file_requests.front().start.endsWith(c.default_name));
    QCOMPARE(information_bodies(*h.dialogs), QStringList{u"Export Complete: "_s + c.success_message});
    const QByteArray written = fx.tree.read_file(u"out/"_s + c.default_name);
    QVERIFY2(written.startsWith(starts_with), written.left(80).constData());
    if (name == u"checksums"_s) {
        // One line per file of the record: "{digest} *{path}".
        const QList<QByteArray> lines = written.trimmed().split('\n');
        // Three lines, one for each file in the fixture's record, the same three files the
        // saved-record test finds.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.first().contains(" *"));
    }
    // The folder written to becomes the first export folder of the current history entry, in
    // native separators.
    QCOMPARE(h.window.history().current().export_dirs.value(0),
             QDir::toNativeSeparators(fx.tree.path(u"out"_s)));
    // No operation stays registered once the export is over.
    QCOMPARE(norvale::current_operation(), u"None"_s);
}

void TestCheckExports::destination_inside_the_checked_folder_is_refused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("inside"); // relative to the checked folder
    for (const QString& name : {u"csv"_s, u"record"_s, u"html"_s, u"inventory"_s, u"checksums"_s}) {
        QTest::newRow(qPrintable(name + u" file inside"_s)) << name << u"sub/out.txt"_s;
    }
    // The checked folder itself as the destination; it exists, hence the queued yes below.
    QTest::newRow("csv the folder itself") << u"csv"_s << QString();
}

void TestCheckExports::destination_inside_the_checked_folder_is_refused() {
    QFETCH(QString, name);
    QFETCH(QString, inside);
    const ExportCase c = export_case(name);
    CheckFixture fx;
    CheckPageHarness h;
    QVERIFY(h.run_check(fx.folder, fx.profile));
    const QString destination = inside.isEmpty() ? fx.folder : fx.tree.path(u"pkg/"_s + inside);
    h.dialogs->save_file_answers.push_back(destination);
    h.dialogs->yes_no_answers.push_back(true); // the folder itself exists: the user even agrees to replace it
    (h.page->exports().*c.action)();
    QVERIFY(h.wait_for_record());

    const QStringList errors = h.take_errors();
    QCOMPARE(errors.size(), 1);
    // Exactly one error: the export's own prefix followed by some reason.
    QVERIFY2(errors.first().startsWith(c.failure_prefix) && errors.first().size() > c.failure_prefix.size(),
             qPrintable(errors.first()));
    QVERIFY(information_bodies(*h.dialogs).isEmpty());
    if (!inside.isEmpty()) {
        // A refused file destination is not created.
        QVERIFY(!QFile::exists(destination));
    }
    // Even though replacement was agreed, the checked folder is still a directory afterwards.
    QVERIFY(QFileInfo(fx.folder).isDir());
}

void TestCheckExports::existing_destination_is_replaced_only_after_yes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("replace");
    QTest::newRow("csv, no") << u"csv"_s << false;
    QTest::newRow("csv, yes") << u"csv"_s << true;
    QTest::newRow("html, yes") << u"html"_s << true;
    QTest::newRow("checksums, no") << u"checksums"_s << false;
}

void TestCheckExports::existing_destination_is_replaced_only_after_yes() {
    QFETCH(QString, name);
    QFETCH(bool, replace);
    const ExportCase c = export_case(name);
    CheckFixture fx;
    CheckPageHarness h;
    QVERIFY(h.run_check(fx.folder, fx.profile));
    // write_file returns the full path of the file it made, which becomes the chosen destination.
    const QString destination = fx.tree.write_file(u"out/existing.txt"_s, "keep me");
    h.dialogs->save_file_answers.push_back(destination);
    h.dialogs->yes_no_answers.push_back(replace);
    (h.page->exports().*c.action)();
    QVERIFY(h.wait_for_record());

    // Exactly one replace question is asked, whether the answer is yes or no.
    QCOMPARE(h.dialogs->yes_no_requests.size(), std::size_t(1));
    QCOMPARE(h.dialogs->yes_no_requests.front().title, u"Replace Existing File"_s);
    QVERIFY(h.take_errors().isEmpty());
    const QByteArray now = fx.tree.read_file(u"out/existing.txt"_s);
    if (replace) {
        // With yes, the export's output has replaced the old bytes and its completion is shown.
        QVERIFY(now != "keep me");
        QCOMPARE(information_bodies(*h.dialogs), QStringList{u"Export Complete: "_s + c.success_message});
    } else {
        // With no, the file is untouched and no completion is shown, and no error is reported
        // either.
        QCOMPARE(now, QByteArray("keep me"));
        QVERIFY(information_bodies(*h.dialogs).isEmpty());
    }
    // Nothing was left beside the destination.
    QCOMPARE(QDir(fx.tree.path(u"out"_s)).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"existing.txt"_s});
}

void TestCheckExports::a_record_of_an_incomplete_check_is_saved_only_when_agreed_data() {
    QTest::addColumn<bool>("agreed");
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
}

// A check that could not read part of the folder says so before its record is saved, and the record
// names that part.
void TestCheckExports::a_record_of_an_incomplete_check_is_saved_only_when_agreed() {
    QFETCH(bool, agreed);
    CheckFixture fx;
    // The link inside pkg points back at the tree root; the check records this part of the folder
    // as not read.
    QVERIFY(QFile::link(fx.tree.root(), fx.folder + u"/outside"_s)); // a folder link the scan skips
    CheckPageHarness h;
    QVERIFY(h.run_check(fx.folder, fx.profile));
    const QString destination = fx.tree.path(u"out/record.json"_s);
    fx.tree.make_dir(u"out"_s);
    h.dialogs->yes_no_answers.push_back(agreed);
    h.dialogs->save_file_answers.push_back(destination);
    h.page->exports().save_record();
    QVERIFY(h.wait_for_record());

    QVERIFY(h.take_errors().isEmpty());
    QCOMPARE(h.dialogs->yes_no_requests.size(), std::size_t(1));
    QCOMPARE(h.dialogs->yes_no_requests.front().title, u"Save Incomplete Record?"_s);
    // With no, the save dialog is never shown, so the question is asked before the destination.
    QCOMPARE(h.dialogs->save_file_requests.size(), std::size_t(agreed ? 1 : 0));
    QCOMPARE(QFile::exists(destination), agreed);
    if (agreed) {
        const norvale::Sha256Manifest record = norvale::load_manifest(destination);
        // The record names the skipped link by its path relative to pkg.
        QCOMPARE(record.not_recorded.size(), std::size_t(1));
        QCOMPARE(record.not_recorded.front().relative_path, u"outside"_s);
        QCOMPARE(
            information_bodies(*h.dialogs),
            QStringList{u"Export Complete: Saved record exported. It names 1 part of the folder that the "
                        u"check could not read."_s});
    }
}

void TestCheckExports::html_result_superseded_while_the_dialog_was_open() {
    CheckFixture fx;
    CheckPageHarness h;
    // This replaces the harness's own scripted responder, so the test queues its answers on
    // responder->inner; the window owns the responder from here on.
    auto hooked = std::make_unique<HookedResponder>();
    HookedResponder* responder = hooked.get();
    h.window.set_dialog_responder(std::move(hooked));
    QVERIFY(h.run_check(fx.folder, fx.profile));
    QVERIFY(h.button(u"saveCheckHtmlReportButton"_s)->isEnabled());

    // The profile is saved in the editor while the user picks a destination.
    responder->while_saving = [&] {
        // Emitting profile_saved while the dialog is open makes the check result stale, and the
        // export must notice this after the dialog returns.
        emit h.window.links().profile_saved(fx.profile);
    };
    const QString destination = fx.tree.path(u"report.html"_s);
    responder->inner.save_file_answers.push_back(destination);
    // The save answer is taken and the hook fires inside this click.
    h.button(u"saveCheckHtmlReportButton"_s)->click();

    QCOMPARE(
        h.take_errors(),
        QStringList{
            u"Check results changed while choosing a destination. Run Check again before saving HTML."_s});
    QVERIFY(!QFile::exists(destination));
    QVERIFY(information_bodies(responder->inner).isEmpty());
    // Only the HTML report is withdrawn; CSV export stays enabled for the same check.
    QVERIFY(!h.button(u"saveCheckHtmlReportButton"_s)->isEnabled());
    QVERIFY(h.button(u"saveCsvReportButton"_s)->isEnabled());
}

void TestCheckExports::editing_the_folder_field_withdraws_only_the_html_report() {
    CheckFixture fx;
    CheckPageHarness h;
    QVERIFY(h.run_check(fx.folder, fx.profile));
    // Any change to the folder text makes the HTML result no longer current, while the other
    // exports keep serving the check that ran.
    h.page->folder_field()->setText(fx.folder + u"x"_s);
    QVERIFY(!h.button(u"saveCheckHtmlReportButton"_s)->isEnabled());
    for (const QString& name : {u"saveCsvReportButton"_s, u"savePdfReceiptButton"_s, u"saveRecordButton"_s,
                                u"openVerifyFolderButton"_s}) {
        QVERIFY2(h.button(name)->isEnabled(), qPrintable(name));
    }
    // Even called directly, the action refuses before any dialog.
    h.page->exports().save_html_report();
    QCOMPARE(h.take_errors(),
             QStringList{
                 u"No completed, current Check result is available. Run Check again before saving HTML."_s});
    // The refusal came before any save dialog was asked for.
    QVERIFY(h.dialogs->save_file_requests.empty());

    // The other exports still serve the completed check.
    h.dialogs->save_file_answers.push_back(fx.tree.path(u"issues.csv"_s));
    h.button(u"saveCsvReportButton"_s)->click();
    QVERIFY(fx.tree.exists(u"issues.csv"_s));
}

void TestCheckExports::html_report_accepts_the_same_folder_spelled_differently() {
    CheckFixture fx;
    CheckPageHarness h;
    // The check runs with a trailing slash, and the HTML result still counts as current for that
    // folder.
    QVERIFY(h.run_check(fx.folder + u"/"_s, fx.profile));
    QVERIFY(h.page->check_html_result_is_current());
    h.dialogs->save_file_answers.push_back(fx.tree.path(u"r.html"_s));
    h.button(u"saveCheckHtmlReportButton"_s)->click();
    QVERIFY(h.take_errors().isEmpty());
    QVERIFY(fx.tree.read_file(u"r.html"_s).contains("Delivery"));
}

void TestCheckExports::without_a_check_the_exports_say_why_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("csv") << u"csv"_s << u"No completed audit results are available to export."_s;
    QTest::newRow("record") << u"record"_s << u"No completed audit results are available to save a record."_s;
    QTest::newRow("html")
        << u"html"_s
        << u"No completed, current Check result is available. Run Check again before saving HTML."_s;
    QTest::newRow("pdf") << u"pdf"_s
                         << u"No completed audit results are available to export a PDF receipt."_s;
}

void TestCheckExports::without_a_check_the_exports_say_why() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    CheckPageHarness h;
    // The PDF receipt has no ExportCase, so it is called directly.
    if (name == u"pdf"_s) {
        h.page->exports().save_pdf_receipt();
    } else {
        (h.page->exports().*export_case(name).action)();
    }
    QCOMPARE(h.take_errors(), QStringList{message});
    // Each refusal comes before any save dialog and leaves no operation running.
    QVERIFY(h.dialogs->save_file_requests.empty());
    QCOMPARE(norvale::current_operation(), u"None"_s);
}

void TestCheckExports::checksums_without_a_check_ask_for_a_saved_record() {
    CheckFixture fx;
    QString record_path;
    {
        // A first harness, in its own block, saves a record and is then destroyed, so the harness
        // below starts with no check.
        CheckPageHarness first;
        QVERIFY(first.run_check(fx.folder, fx.profile));
        record_path = fx.tree.path(u"records/pkg.json"_s);
        fx.tree.make_dir(u"records"_s);
        first.dialogs->save_file_answers.push_back(record_path);
        first.page->exports().save_record();
        QVERIFY(first.wait_for_record());
        QVERIFY(QFile::exists(record_path));
    }

    CheckPageHarness h;
    QSignalSpy offered(&h.window.links(), &norvale::PageLinks::saved_record_offered);
    auto* more = h.button(u"moreCheckExportsButton"_s);
    // Index 1 of the More menu is the checksum action, as the text check confirms; index 0 is the
    // inventory export.
    QAction* checksums = more->menu()->actions().at(1);
    QCOMPARE(checksums->text(), u"Save SHA-256 Checksums"_s);
    QVERIFY(checksums->isEnabled());
    // Without a check, the action first asks for a saved record and then for the destination.
    h.dialogs->open_file_answers.push_back(record_path);
    // Without a check nothing is protected: even a file inside the recorded folder may be written.
    const QString inside = fx.tree.path(u"pkg/sums.sha256"_s);
    h.dialogs->save_file_answers.push_back(inside);
    checksums->trigger();
    QVERIFY(h.take_errors().isEmpty());
    QCOMPARE(h.dialogs->open_file_requests.size(), std::size_t(1));
    QCOMPARE(h.dialogs->open_file_requests.front().caption, u"Choose Saved Record"_s);
    QCOMPARE(h.dialogs->save_file_requests.front().start.section(u'/', -1), u"pkg.sha256"_s);
    // Three newline characters, one for each recorded file.
    QCOMPARE(fx.tree.read_file(u"pkg/sums.sha256"_s).count('\n'), 3);
    // Choosing the record offers it to the other pages exactly once.
    QCOMPARE(offered.size(), 1);

    // The chosen record is reused by the next interop export without asking again.
    h.dialogs->save_file_answers.push_back(fx.tree.path(u"inventory.csv"_s));
    more->menu()->actions().at(0)->trigger();
    QCOMPARE(h.dialogs->open_file_requests.size(), std::size_t(1));
    QVERIFY(fx.tree.read_file(u"inventory.csv"_s).startsWith("relative_path,size_bytes,sha256"));

    // A cancelled record dialog ends the action silently.
    CheckPageHarness other;
    // No open-file answer is queued on other, so its record dialog returns nothing chosen.
    other.button(u"moreCheckExportsButton"_s)->menu()->actions().at(1)->trigger();
    QVERIFY(other.take_errors().isEmpty());
    QVERIFY(other.dialogs->save_file_requests.empty());
}

void TestCheckExports::saved_record_goes_to_verify_and_feeds_the_interop_exports() {
    CheckFixture fx;
    CheckPageHarness h;
    QVERIFY(h.run_check(fx.folder, fx.profile));
    // The spies count only emissions made after this point.
    QSignalSpy offered(&h.window.links(), &norvale::PageLinks::saved_record_offered);
    QSignalSpy verify(&h.window.links(), &norvale::PageLinks::verify_setup_requested);
    const QString record_path = fx.tree.path(u"pkg.json"_s);
    h.dialogs->save_file_answers.push_back(record_path);
    h.button(u"saveRecordButton"_s)->click();
    QVERIFY(h.wait_for_record());
    QVERIFY(h.take_errors().isEmpty());

    const norvale::Sha256Manifest record = norvale::load_manifest(record_path);
    QCOMPARE(record.package_name, u"pkg"_s);
    QCOMPARE(record.files.size(), std::size_t(3));
    QCOMPARE(offered.size(), 1);
    // The offered path is in native separators, whatever separators the dialog's answer used.
    QCOMPARE(offered.first().first().toString(), QDir::toNativeSeparators(record_path));
    QCOMPARE(h.page->state().last_saved_record_path, QDir::toNativeSeparators(record_path));
    QCOMPARE(h.window.history().current().manifests.value(0), QDir::toNativeSeparators(record_path));

    h.button(u"openVerifyFolderButton"_s)->click();
    QCOMPARE(verify.size(), 1);
    // Verify is asked to open the checked folder's root together with the record just saved.
    QCOMPARE(verify.first().at(0).toString(), h.page->state().last_package_root);
    QCOMPARE(verify.first().at(1).toString(), QDir::toNativeSeparators(record_path));

    // The interop exports use the record just made and refuse the checked folder.
    h.dialogs->save_file_answers.push_back(fx.tree.path(u"pkg/inside.csv"_s));
    h.button(u"moreCheckExportsButton"_s)->menu()->actions().at(0)->trigger();
    // No record dialog is shown because the record just saved is reused, and the destination
    // inside pkg is refused with one error.
    QVERIFY(h.dialogs->open_file_requests.empty());
    QCOMPARE(h.take_errors().size(), 1);

    // A new check forgets the record.
    QVERIFY(h.run_check(fx.folder, fx.profile));
    QVERIFY(h.page->state().last_saved_record_path.isEmpty());
    QVERIFY(!h.page->state().last_saved_record_snapshot);
}

void TestCheckExports::pdf_receipt_runs_on_its_worker() {
    CheckFixture fx;
    CheckPageHarness h;
    QVERIFY(h.run_check(fx.folder, fx.profile));
    const QString destination = fx.tree.path(u"receipt.pdf"_s);
    h.dialogs->save_file_answers.push_back(destination);
    h.button(u"savePdfReceiptButton"_s)->click();
    // The default name is the folder name followed by _receipt.pdf.
    QCOMPARE(h.dialogs->save_file_requests.front().start.section(u'/', -1), u"pkg_receipt.pdf"_s);
    // The export is still running when the click returns, and it is shown as the current
    // operation.
    QVERIFY(h.page->exports().pdf_export_active());
    QCOMPARE(norvale::current_operation(), u"Save PDF Receipt"_s);
    // The success box waits for the worker's thread to finish.
    QVERIFY(information_bodies(*h.dialogs).isEmpty());
    // QTRY_VERIFY_WITH_TIMEOUT runs the event loop while polling, for up to 60 seconds, so the
    // worker's completion can be delivered.
    QTRY_VERIFY_WITH_TIMEOUT(!h.page->exports().pdf_export_active(), 60000);

    QVERIFY(h.take_errors().isEmpty());
    QVERIFY(fx.tree.read_file(u"receipt.pdf"_s).startsWith("%PDF"));
    QCOMPARE(information_bodies(*h.dialogs),
             QStringList{u"Export Complete: PDF receipt exported successfully."_s});
    // The completion body ends with the destination in native separators.
    QVERIFY(h.dialogs->action_requests.back().body.endsWith(u"\n\nSaved to: "_s +
                                                            QDir::toNativeSeparators(destination)));
    QCOMPARE(h.window.operations().progress().status_text(), u"PDF receipt export complete."_s);
    QCOMPARE(norvale::current_operation(), u"None"_s);
    // The buttons are enabled again once the worker is done.
    QVERIFY(h.button(u"savePdfReceiptButton"_s)->isEnabled());
    QVERIFY(h.button(u"saveCheckHtmlReportButton"_s)->isEnabled());
}

void TestCheckExports::pdf_worker_failure_shows_the_error_once() {
    CheckFixture fx;
    CheckPageHarness h;
    QVERIFY(h.run_check(fx.folder, fx.profile));
    // The worker refuses to write into the checked folder.
    const QString destination = fx.tree.path(u"pkg/receipt.pdf"_s);
    h.dialogs->save_file_answers.push_back(destination);
    h.button(u"savePdfReceiptButton"_s)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!h.page->exports().pdf_export_active(), 60000);
    QTest::qWait(50); // anything late would arrive now

    const QStringList errors = h.take_errors();
    // Exactly one error arrives, even after the extra wait.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(u"PDF receipt export failed: "_s), qPrintable(errors.first()));
    QVERIFY(information_bodies(*h.dialogs).isEmpty());
    QCOMPARE(h.window.operations().progress().status_text(), u"PDF receipt export failed."_s);
    // The refused destination inside the checked folder is not created.
    QVERIFY(!QFile::exists(destination));
    QVERIFY(h.button(u"savePdfReceiptButton"_s)->isEnabled());
    QCOMPARE(norvale::current_operation(), u"None"_s);
}

// Saving the record of a folder hashes on a worker: the click returns while the work goes on, the controls
// that could start or change anything are locked meanwhile, and a cancelled save leaves no file.
void TestCheckExports::save_record_keeps_the_window_responsive_and_cancels_cleanly() {
    CheckFixture fx;
    for (int i = 0; i < 2000; ++i) {
        // Names are zero-padded to four digits, such as file0007.txt, giving 2000 distinct files
        // under pkg/many.
        fx.tree.write_file(u"pkg/many/file%1.txt"_s.arg(i, 4, 10, QChar(u'0')), QByteArray::number(i));
    }
    // Large sparse files: a long read that costs no disk space.
    for (int i = 0; i < 4; ++i) {
        QFile large(fx.tree.write_file(u"pkg/large%1.bin"_s.arg(i), "x"));
        // Each one-byte file is extended to 256 << 20 = 268,435,456 bytes, so the four together
        // give about 1 GiB to hash.
        QVERIFY(large.resize(qint64{256} << 20));
    }
    CheckPageHarness h;
    QVERIFY(h.run_check(fx.folder, fx.profile));
    fx.tree.make_dir(u"out"_s);

    const QString saved = fx.tree.path(u"out/pkg.json"_s);
    h.dialogs->save_file_answers.push_back(saved);
    h.button(u"saveRecordButton"_s)->click();
    // The click came back while the hashing goes on, and the event loop serves the window meanwhile.
    QVERIFY(h.record_in_flight());
    bool served_while_hashing = false;
    // A zero-delay timer fires only when the event loop next runs, which happens inside
    // wait_for_record; it sets the flag only if the record is still being hashed at that point.
    QTimer::singleShot(0, h.page, [&] { served_while_hashing = h.record_in_flight(); });
    const auto more = h.button(u"moreCheckExportsButton"_s)->menu()->actions();
    for (const QString& locked : {u"runCheckButton"_s, u"saveRecordButton"_s, u"saveCsvReportButton"_s,
                                  u"savePdfReceiptButton"_s, u"saveCheckHtmlReportButton"_s}) {
        QVERIFY2(!h.button(locked)->isEnabled(), qPrintable(locked));
    }
    QVERIFY(!h.page->folder_field()->isEnabled());
    QVERIFY(!more.at(0)->isEnabled() && !more.at(1)->isEnabled());
    // Cancel stays available so the save can be stopped.
    QVERIFY(h.button(u"cancelCheckButton"_s)->isEnabled());
    QVERIFY(h.wait_for_record());
    QVERIFY(served_while_hashing);
    QVERIFY(h.take_errors().isEmpty());
    // 2007 entries: the fixture's 3 files, the 2000 small files and the 4 large ones.
    QCOMPARE(norvale::load_manifest(saved).files.size(), std::size_t(2007));
    QCOMPARE(information_bodies(*h.dialogs),
             QStringList{u"Export Complete: Saved record exported successfully."_s});
    QVERIFY(h.button(u"saveRecordButton"_s)->isEnabled());
    QVERIFY(!h.button(u"cancelCheckButton"_s)->isEnabled());

    // Cancelled while it hashes: nothing is written, and the window says so.
    const QString cancelled = fx.tree.path(u"out/cancelled.json"_s);
    h.dialogs->save_file_answers.push_back(cancelled);
    h.button(u"saveRecordButton"_s)->click();
    QVERIFY(h.record_in_flight());
    // Cancelling while the record is still hashing.
    h.button(u"cancelCheckButton"_s)->click();
    QVERIFY(h.wait_for_record());
    QVERIFY(h.take_errors().isEmpty());
    QCOMPARE(h.dialogs->action_requests.size(), std::size_t(1)); // only the first save's
    QCOMPARE(h.window.operations().progress().status_text(),
             u"Save Record cancelled. No saved record was written."_s);
    // Listing hidden and system files as well shows that the cancelled save left no partial or
    // temporary file.
    QCOMPARE(QDir(fx.tree.path(u"out"_s)).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{u"pkg.json"_s});
    QVERIFY(h.button(u"saveRecordButton"_s)->isEnabled());
    QCOMPARE(norvale::current_operation(), u"None"_s);
}

void TestCheckExports::export_complete_opens_or_shows_the_file_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("desktop_fails");
    // The answer names the action chosen in the completion dialog; an empty one becomes nullopt,
    // which closes the dialog without a choice.
    QTest::newRow("open") << u"open_export"_s << false;
    QTest::newRow("show in folder") << u"show_export_in_folder"_s << false;
    QTest::newRow("close") << QString() << false;
    QTest::newRow("open fails") << u"open_export"_s << true;
}

void TestCheckExports::export_complete_opens_or_shows_the_file() {
    QFETCH(QString, answer);
    QFETCH(bool, desktop_fails);
    CheckFixture fx;
    CheckPageHarness h;
    // The window takes the desktop services, and the raw pointer is used to read what was opened
    // or revealed.
    auto owned = std::make_unique<RecordingDesktop>();
    RecordingDesktop* desktop = owned.get();
    if (desktop_fails) {
        // With failure text set, opening fails with that text as the reason.
        desktop->failure = u"no program for this kind of file"_s;
    }
    h.window.set_desktop_services(std::move(owned));
    QVERIFY(h.run_check(fx.folder, fx.profile));
    const QString destination = fx.tree.path(u"findings.csv"_s);
    const QString shown = QDir::toNativeSeparators(destination);
    h.dialogs->save_file_answers.push_back(destination);
    // The completion dialog's answer is queued before the export.
    h.dialogs->action_answers.push_back(answer.isEmpty() ? std::nullopt : std::optional<QString>(answer));
    h.page->exports().save_csv_report();

    QCOMPARE(h.dialogs->action_requests.size(), std::size_t(1));
    const norvale::ActionDialogRequest& done = h.dialogs->action_requests.front();
    QCOMPARE(done.title, u"Export Complete"_s);
    QVERIFY2(done.body.endsWith(u"Saved to: "_s + shown), qPrintable(done.body));
    QStringList labels;
    for (const norvale::DialogAction& action : done.actions) {
        labels << action.label;
    }
    QCOMPARE(labels, (QStringList{u"Open"_s, u"Show in Folder"_s}));
    // Only the chosen action is carried out, and it gets the native path.
    QCOMPARE(desktop->opened, answer == u"open_export"_s ? QStringList{shown} : QStringList{});
    QCOMPARE(desktop->revealed, answer == u"show_export_in_folder"_s ? QStringList{shown} : QStringList{});
    const QStringList errors = h.take_errors();
    if (desktop_fails) {
        // A failed open is reported with the path and the desktop's reason.
        QCOMPARE(errors, QStringList{u"Unable to open "_s + shown + u": no program for this kind of file"_s});
    } else {
        QVERIFY(errors.isEmpty());
    }
}

int main(int argc, char** argv) {
    // Diagnostics, settings and history go under a temporary folder, which QTemporaryDir removes
    // when main returns; the variables are set before initialize_diagnostics runs and before the
    // application is created.
    QTemporaryDir state;
    qputenv("TOLVERN_DIAGNOSTICS_DIR", state.path().toUtf8());
    qputenv("TOLVERN_SETTINGS_PATH", state.filePath(u"user_settings.json"_s).toUtf8());
    qputenv("TOLVERN_HISTORY_PATH", state.filePath(u"recent_history.json"_s).toUtf8());
    // The offscreen platform lets the widgets run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    norvale::initialize_diagnostics();
    norvale::SelvaneApplication app(argc, argv);
    TestCheckExports test;
    // QTest::qExec runs the slots in declaration order, calling each *_data slot before its test.
    return QTest::qExec(&test, argc, argv);
}

#include "test_check_exports.moc"
