// Settings, Help / About and the support actions, driven through the window's sidebar with scripted
// dialogs and a desktop that records what it was asked instead of starting programs.
#include "diagnostics/diagnostics_runtime.h"
#include "diagnostics/redaction.h"
#include "diagnostics/support_email_link.h"
#include "profiles/profile_format.h"
#include "ui/check/check_page.h"
#include "ui/help/action_dialog.h"
#include "ui/operations/background_operations.h"
#include "ui/scripted_dialogs.h"
#include "ui/shell/desktop_services.h"
#include "ui/shell/main_window.h"
#include "ui/shell/page_links.h"
#include "ui/shell/selvane_application.h"
#include "workflows/recent_history_store.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace norvale;
using norvale::test::ScriptedDialogResponder;

namespace {

// Set once in main to a temporary folder before the application starts. The settings, logs and
// history paths derive from it, and environment variables point the application at the same
// places.
QString g_state_dir;

QString settings_path() {
    return g_state_dir + u"/user_settings.json"_s;
}
QString logs_dir() {
    return g_state_dir + u"/logs"_s;
}

// Returns an empty string when the log is missing or unreadable, so event counts then start at
// zero.
QString log_text() {
    QFile file(logs_dir() + u"/selvane.log"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Entries are matched on "event=<name> |"; the trailing separator stops a name from also counting
// longer event names that begin with it.
qsizetype event_count(const QString& event) {
    return log_text().count(u"event="_s + event + u" |"_s);
}

// On failure QVERIFY only returns from this helper, so the calling test carries on.
void write_settings(const QByteArray& bytes) {
    QFile file(settings_path());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Records every request; each answer can be set to fail with a reason.
class FakeDesktop final : public DesktopServices {
public:
    // A set string is returned as the failure reason of the matching request; nullopt means
    // success.
    std::optional<QString> logs_failure;
    std::optional<QString> reveal_failure;
    std::optional<QString> mail_failure;
    // When false, copy_to_clipboard reports failure and records nothing.
    bool clipboard_works = true;

    int logs_opened = 0;
    // reveal_file and show_in_folder both append here, so a test sees one list whichever call the
    // window makes.
    QStringList revealed;
    QStringList mail_links;
    QStringList clipboard;

    std::optional<QString> open_logs_folder() override {
        ++logs_opened;
        return logs_failure;
    }
    std::optional<QString> reveal_file(const QString& path) override {
        revealed << path;
        return reveal_failure;
    }
    std::optional<QString> show_in_folder(const QString& file_path) override {
        revealed << file_path;
        return reveal_failure;
    }
    std::optional<QString> open_mail_link(const QString& link) override {
        mail_links << link;
        return mail_failure;
    }
    bool copy_to_clipboard(const QString& text) override {
        if (clipboard_works) {
            clipboard << text;
        }
        return clipboard_works;
    }
};

// Never finishes on its own: keeps the window busy until released.
class HoldingWorker final : public QObject {
    Q_OBJECT

public:
    // The flag is shared with the test, which sets it to let run() finish.
    explicit HoldingWorker(std::shared_ptr<std::atomic<bool>> release)
        : m_release(std::move(release)) {}
    // Polls the shared flag every 5 ms and emits completed once it is set.
    void run() {
        while (!m_release->load()) {
            QThread::msleep(5);
        }
        emit completed(u"done"_s);
    }

signals:
    void completed(const QString& result);
    void failed(const QString& message);

private:
    std::shared_ptr<std::atomic<bool>> m_release;
};

// Builds a shown main window with a scripted dialog responder and a fake desktop installed before
// it is shown. The kept raw pointers stay usable for the harness's lifetime, because the window
// holds both objects.
struct Harness {
    Harness() {
        // The raw pointer is taken before the unique_ptr is moved into the window.
        auto responder = std::make_unique<ScriptedDialogResponder>();
        dialogs = responder.get();
        window.set_dialog_responder(std::move(responder));
        auto fake = std::make_unique<FakeDesktop>();
        desktop = fake.get();
        window.set_desktop_services(std::move(fake));
        window.resize(1366, 768);
        window.show();
    }
    // Error message boxes found as children are deleted here, so none are carried into the next
    // test.
    ~Harness() {
        for (QMessageBox* box : errors()) {
            delete box;
        }
    }

    // Sidebar buttons share the object name navButton and are told apart by accessible name; a
    // name with no match yields nullptr.
    QPushButton* nav(const QString& name) const {
        for (auto* button : window.findChildren<QPushButton*>(u"navButton"_s)) {
            if (button->accessibleName() == name) {
                return button;
            }
        }
        return nullptr;
    }
    void click(const QString& name) const { QTest::mouseClick(nav(name), Qt::LeftButton); }

    QList<QMessageBox*> errors() const { return window.findChildren<QMessageBox*>(u"errorDialog"_s); }
    QStringList error_texts() const {
        QStringList texts;
        for (QMessageBox* box : errors()) {
            texts << box->text();
        }
        return texts;
    }
    // Each information request is flattened to "title / heading / body", so one string compares
    // all three.
    QStringList information_headings() const {
        QStringList headings;
        for (const ActionDialogRequest& request : dialogs->information_requests) {
            headings << request.title + u" / "_s + request.heading + u" / "_s + request.body;
        }
        return headings;
    }

    // Opens Help / About and answers it with `key`, then the bundle dialog (if any) with `bundle_key`.
    void help_action(const QString& key, const std::optional<QString>& bundle_key = std::nullopt) {
        // Two answers are always queued, in the order the dialogs are asked. The second, nullopt
        // by default, is only consumed if a further action dialog is opened.
        dialogs->action_answers.push_back(key);
        dialogs->action_answers.push_back(bundle_key);
        click(u"Help / About"_s);
    }

    MainWindow window;
    ScriptedDialogResponder* dialogs = nullptr;
    FakeDesktop* desktop = nullptr;
};

// Fills every recent list and sets first_run_dismissed, so tests can see which parts a reset or a
// clear keeps.
RecentHistory busy_history() {
    RecentHistory history;
    history.packages = {u"/data/pkg-a"_s};
    history.profiles = {u"/data/profile.json"_s};
    history.manifests = {u"/data/pkg-a.manifest.json"_s};
    history.export_dirs = {u"/data/exports"_s};
    history.first_run_dismissed = true;
    history.picker_locations = {{u"check.package_folder"_s, u"/data"_s}};
    history.recent_checks = {
        {u"/data/pkg-a"_s, u"/data/profile.json"_s, u"2026-01-02T03:04:05+00:00"_s, u"PASS"_s}};
    return history;
}

// Each action is rendered as "label:role" using the role's string form.
QStringList action_labels(const ActionDialogRequest& request) {
    QStringList labels;
    for (const DialogAction& action : request.actions) {
        labels << action.label + u':' + to_string(action.role);
    }
    return labels;
}

// Runs the real `unzip`; fails the whole run when it is missing.
bool extract(const QString& zip, const QString& folder) {
    // qFatal ends the whole test process, not only the current test.
    const QString program = QStandardPaths::findExecutable(u"unzip"_s);
    if (program.isEmpty()) {
        qFatal("the unzip program is required by this test (scripts/setup installs it)");
    }
    QProcess process;
    // -o overwrites without prompting and -q keeps unzip quiet; the wait is capped at 60 seconds
    // and only a normal exit with code 0 counts.
    process.start(program, {u"-o"_s, u"-q"_s, zip, u"-d"_s, folder});
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

class TestSupportDialogs final : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test. It removes the settings file and any bundle ZIPs so each test starts
    // from defaults and sees only its own bundle. The log file is kept, so tests take an event
    // count first and compare the difference.
    void init() {
        QFile::remove(settings_path());
        for (const QString& name :
             QDir(logs_dir()).entryList({u"Norvale-Diagnostics-*.zip"_s}, QDir::Files)) {
            QFile::remove(logs_dir() + u'/' + name);
        }
    }

    void settings_dialog_offers_the_preferences() {
        Harness h;
        // The log keeps entries from earlier tests, so the count is read before clicking.
        const qsizetype opened = event_count(u"settings_opened"_s);
        h.click(u"Settings"_s);
        QCOMPARE(h.dialogs->action_requests.size(), std::size_t(1));
        const ActionDialogRequest& request = h.dialogs->action_requests.front();
        QCOMPARE(request.title, u"Settings"_s);
        QCOMPARE(request.heading, u"Settings"_s);
        QCOMPARE(request.body, u"Choose a preference to update.\n\n- Show Getting Started on next launch\n"
                               u"- Show or hide optional guidance throughout the application\n"
                               u"- Clear Recent Activity"_s);
        QCOMPARE(action_labels(request), (QStringList{u"Show Getting Started on Next Launch:secondary"_s,
                                                      u"Clear Recent Activity:secondary"_s}));
        QCOMPARE(request.close_label, u"Close"_s);
        QVERIFY(request.preference.has_value());
        QCOMPARE(request.preference->label, u"Show guidance text"_s);
        // The check box starts from the window's current guidance state.
        QCOMPARE(request.preference->checked, h.window.guidance_enabled());
        QCOMPARE(event_count(u"settings_opened"_s), opened + 1);
        QVERIFY(h.error_texts().isEmpty());
    }

    void guidance_preference_from_settings_data() {
        QTest::addColumn<bool>("saveable");
        QTest::newRow("stored") << true;
        QTest::newRow("cannot be saved") << false;
    }
    void guidance_preference_from_settings() {
        QFETCH(bool, saveable);
        if (!saveable) {
            // A guidance value of the wrong kind makes every save fail.
            write_settings(R"({"show_guidance_text": "no"})");
        }
        Harness h;
        QCoreApplication::processEvents(); // the load failure of the start is shown on the next turn
        // Deleting the start-up error boxes leaves error_texts() with only the errors caused by
        // the change below.
        for (QMessageBox* box : h.errors()) {
            delete box;
        }
        QVERIFY(h.window.guidance_enabled());
        std::optional<bool> stored;
        // Runs while the Settings request is answered and calls the preference callback directly,
        // as if the box were unticked; its return says whether the value was stored.
        h.dialogs->on_action = [&stored](const ActionDialogRequest& request) {
            stored = request.preference->on_change(false);
        };
        h.click(u"Settings"_s);
        QCOMPARE(stored, std::optional<bool>(saveable));
        // When the save fails, guidance stays on, matching a check box that springs back.
        QCOMPARE(h.window.guidance_enabled(), !saveable);
        if (saveable) {
            QVERIFY(h.error_texts().isEmpty());
            QFile file(settings_path());
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The saved file is matched on the serialised key with one space after the colon.
            QVERIFY(file.readAll().contains("\"show_guidance_text\": false"));
        } else {
            QCOMPARE(h.error_texts(), QStringList{u"Guidance preference could not be saved. Saved guidance "
                                                  u"preference must be true or false."_s});
        }
    }

    void getting_started_reset_keeps_the_lists() {
        Harness h;
        // The full history is loaded into the store before Settings opens.
        h.window.history().replace(busy_history());
        // Chooses the Getting Started action in the Settings dialog.
        h.dialogs->action_answers.push_back(u"show_getting_started"_s);
        h.click(u"Settings"_s);

        RecentHistory expected = busy_history();
        expected.first_run_dismissed = false;
        // Only first_run_dismissed flips; every recent list is kept.
        QCOMPARE(h.window.history().current(), expected);
        // Saved, not only changed in memory.
        RecentHistoryStore reread;
        reread.load();
        QCOMPARE(reread.current(), expected);
        QCOMPARE(h.information_headings(),
                 QStringList{
                     u"Settings Updated / Settings Updated / Getting Started will appear on next launch."_s});
    }

    void clear_recent_activity_data() {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirmed") << true;
        QTest::newRow("declined") << false;
    }
    void clear_recent_activity() {
        QFETCH(bool, confirmed);
        Harness h;
        h.window.history().replace(busy_history());
        // A known status lets the declined case prove the status was left alone.
        h.window.operations().progress().set_status(u"Ready."_s);
        // The spies count the page-links clear notice and the store's list-change signal.
        QSignalSpy cleared(&h.window.links(), &PageLinks::recent_activity_cleared);
        QSignalSpy lists(&h.window.history(), &RecentHistoryStore::recent_lists_changed);
        h.dialogs->action_answers.push_back(u"clear_recent_activity"_s);
        // The second answer goes to the confirmation dialog, and nullopt declines it as Close
        // would.
        h.dialogs->action_answers.push_back(confirmed ? std::optional(u"clear_activity"_s) : std::nullopt);
        h.click(u"Settings"_s);

        QCOMPARE(h.dialogs->action_requests.size(), std::size_t(2));
        const ActionDialogRequest& question = h.dialogs->action_requests.back();
        QCOMPARE(question.title, u"Clear Recent Activity"_s);
        QCOMPARE(question.heading, u"Clear Recent Activity"_s);
        QCOMPARE(question.body, u"Clear recent package, profile, package-record, and recent-check setup "
                                u"history from this device?"_s);
        QCOMPARE(action_labels(question), QStringList{u"Clear Activity:danger"_s});

        if (!confirmed) {
            QCOMPARE(h.window.history().current(), busy_history());
            QCOMPARE(cleared.size(), 0);
            QCOMPARE(h.window.operations().progress().status_text(), u"Ready."_s);
            QVERIFY(h.dialogs->information_requests.empty());
            return;
        }
        // A default history with only first_run_dismissed set means every recent list is empty.
        RecentHistory expected;
        expected.first_run_dismissed = true; // the Getting Started choice stays
        QCOMPARE(h.window.history().current(), expected);
        RecentHistoryStore reread;
        reread.load();
        QCOMPARE(reread.current(), expected);
        QCOMPARE(cleared.size(), 1);
        // The list-change signal count is only required to be at least one.
        QVERIFY(lists.size() >= 1);
        QCOMPARE(h.window.operations().progress().status_text(), u"Recent activity cleared."_s);
        QCOMPARE(h.information_headings(),
                 QStringList{u"Recent Activity / Recent Activity / Recent activity was cleared."_s});
    }

    void settings_refused_while_busy_help_stays() {
        Harness h;
        // The flag starts false, so the worker holds the operation until released.
        auto release = std::make_shared<std::atomic<bool>>(false);
        // Released before the window waits for the thread, also when a check below fails.
        const std::unique_ptr<void, std::function<void(void*)>> releaser(
            release.get(), [release](void*) { release->store(true); });
        // The comparison operation is prepared and then started; start must return a value for the
        // worker to be running.
        h.window.operations().prepare_start(OperationKind::Comparison);
        QVERIFY(h.window.operations()
                    .start(OperationKind::Comparison, std::make_unique<HoldingWorker>(release),
                           OperationCallbacks<QString>{}, u"live"_s)
                    .has_value());
        // The busy state is waited for rather than read at once.
        QTRY_VERIFY(h.window.operations().is_busy());

        const qsizetype opened = event_count(u"settings_opened"_s);
        h.click(u"Settings"_s);
        // Settings is refused while an operation runs: no request is made and no settings_opened
        // event is logged.
        QVERIFY(h.dialogs->action_requests.empty());
        QCOMPARE(event_count(u"settings_opened"_s), opened);
        h.click(u"Help / About"_s);
        QCOMPARE(h.dialogs->action_requests.size(), std::size_t(1));
        QCOMPARE(h.dialogs->action_requests.front().title, u"Help / About"_s);

        release->store(true);
        // Waits for the busy flag to clear and for the comparison slot to let go of its thread
        // before trying Settings again.
        QTRY_VERIFY(!h.window.operations().is_busy() &&
                    !h.window.operations().slot(OperationKind::Comparison).holds_thread());
        h.click(u"Settings"_s);
        QCOMPARE(h.dialogs->action_requests.back().title, u"Settings"_s);
    }

    void help_dialog_describes_the_product() {
        Harness h;
        const qsizetype opened = event_count(u"help_opened"_s);
        h.click(u"Help / About"_s);
        QCOMPARE(h.dialogs->action_requests.size(), std::size_t(1));
        const ActionDialogRequest& request = h.dialogs->action_requests.front();
        QCOMPARE(request.title, u"Help / About"_s);
        QCOMPARE(request.heading, u"Norvale 1.1.1"_s);
        const QStringList lines = request.body.split(u'\n');
        // Thirteen lines: an intro, a blank line, the "What it does:" header and six feature
        // lines, then a blank line, "How it runs:" and two bullets. mid(9) checks that tail of
        // four.
        QCOMPARE(lines.size(), 13);
        QCOMPARE(lines.first(),
                 u"Norvale is a local, deterministic folder readiness and verification tool."_s);
        QCOMPARE(lines.at(1), QString());
        QCOMPARE(lines.at(2), u"What it does:"_s);
        QCOMPARE(lines.at(3),
                 u"- Check Folder: Run your selected profile checks for a folder before you send, "
                 u"save, archive, or hand it off."_s);
        QCOMPARE(lines.at(8),
                 u"- Repeat Recent Check: Restore a previous Folder + Profile setup, then run a new "
                 u"check with current contents."_s);
        QCOMPARE(lines.mid(9), (QStringList{QString(), u"How it runs:"_s, u"- Local processing only"_s,
                                            u"- Read-only during checks"_s}));
        QCOMPARE(action_labels(request),
                 (QStringList{u"Open Getting Started:secondary"_s, u"Open Logs Folder:secondary"_s,
                              u"Copy Diagnostic Info:secondary"_s, u"Create Diagnostic Bundle:secondary"_s}));
        QCOMPARE(request.close_label, u"Close"_s);
        QCOMPARE(event_count(u"help_opened"_s), opened + 1);
    }

    void open_getting_started_shows_home() {
        Harness h;
        // Starting away from Home shows that the action navigates there.
        h.window._navigate_to(MainWindow::ProfilesPage);
        QSignalSpy requested(&h.window.links(), &PageLinks::getting_started_requested);
        h.help_action(u"open_getting_started"_s);
        QCOMPARE(h.window.current_page_index(), int(MainWindow::HomePage));
        QCOMPARE(requested.size(), 1);
    }

    void open_logs_folder_data() {
        QTest::addColumn<std::optional<QString>>("failure");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("errors");
        // A failure from the desktop leaves the status at Ready and shows an error box with the
        // reason appended.
        QTest::newRow("opened") << std::optional<QString>() << u"Opened diagnostics logs folder."_s
                                << QStringList();
        QTest::newRow("failed") << std::optional<QString>(u"xdg-open is missing"_s) << u"Ready."_s
                                << QStringList{u"Unable to open logs folder: xdg-open is missing"_s};
    }
    void open_logs_folder() {
        QFETCH(std::optional<QString>, failure);
        QFETCH(QString, status);
        QFETCH(QStringList, errors);
        Harness h;
        h.window.operations().progress().set_status(u"Ready."_s);
        h.desktop->logs_failure = failure;
        // The current page must not change, whatever the outcome.
        const int page = h.window.current_page_index();
        h.help_action(u"open_logs_folder"_s);
        QCOMPARE(h.desktop->logs_opened, 1);
        QCOMPARE(h.window.operations().progress().status_text(), status);
        QCOMPARE(h.error_texts(), errors);
        QCOMPARE(h.window.current_page_index(), page);
    }

    void copy_diagnostic_info_data() {
        QTest::addColumn<bool>("works");
        QTest::newRow("copied") << true;
        QTest::newRow("clipboard unavailable") << false;
    }
    void copy_diagnostic_info() {
        QFETCH(bool, works);
        Harness h;
        h.desktop->clipboard_works = works;
        h.help_action(u"copy_diagnostic_info"_s);
        if (!works) {
            QCOMPARE(h.error_texts(), QStringList{u"Unable to copy diagnostic info to clipboard."_s});
            // A failed copy shows an error and no confirmation dialog.
            QVERIFY(h.dialogs->information_requests.empty());
            return;
        }
        QCOMPARE(h.desktop->clipboard.size(), 1);
        const QStringList lines = h.desktop->clipboard.first().split(u'\n');
        // The summary has fifteen lines. The session id line must match this run, and the support
        // line has its address redacted.
        QCOMPARE(lines.size(), 15);
        QCOMPARE(lines.first(), u"Norvale 1.1.1"_s);
        QCOMPARE(lines.at(3), u"Session ID: "_s + runtime_session_id());
        QCOMPARE(lines.at(13), u"Support: <REDACTED-EMAIL>"_s);
        QCOMPARE(h.information_headings(),
                 QStringList{u"Diagnostic Info / Diagnostic Info Copied / A support-safe "
                             u"diagnostic summary was copied to your clipboard."_s});
        QVERIFY(h.error_texts().isEmpty());
    }

    void bundle_created_offers_the_support_actions_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("address");
        // Without settings the built-in address is used, a configured address is trimmed of
        // surrounding spaces, and one with a query part is ignored in favour of the built-in
        // address.
        QTest::newRow("built-in address") << QByteArray() << u"support@norvale.app"_s;
        QTest::newRow("address from the settings")
            << QByteArray(R"({"show_guidance_text": true, "support_email": " help@example.org "})")
            << u"help@example.org"_s;
        QTest::newRow("unusable setting ignored")
            << QByteArray(R"({"support_email": "help@example.org?cc=x@y.z"})") << u"support@norvale.app"_s;
    }
    void bundle_created_offers_the_support_actions() {
        QFETCH(QByteArray, settings);
        QFETCH(QString, address);
        if (!settings.isEmpty()) {
            // Written before the harness is built, so the window reads it at start-up.
            write_settings(settings);
        }
        Harness h;
        const qsizetype created = event_count(u"diagnostics_bundle_created"_s);
        // Answers Help with bundle creation and the bundle dialog with Email Support.
        h.help_action(u"create_diagnostic_bundle"_s, u"email_support"_s);

        QCOMPARE(h.dialogs->action_requests.size(), std::size_t(2));
        const ActionDialogRequest& offer = h.dialogs->action_requests.back();
        QCOMPARE(offer.title, u"Diagnostic Bundle Created"_s);
        QCOMPARE(offer.heading, u"Diagnostic Bundle Created"_s);
        QCOMPARE(offer.body,
                 u"Your Norvale diagnostic bundle is ready.\n\nIt does not include your package files "
                 u"or document contents.\n\nYou can email it to "_s +
                     address + u"."_s);
        QCOMPARE(action_labels(offer),
                 (QStringList{u"Email Support:primary"_s, u"Show Diagnostic Bundle:secondary"_s,
                              u"Copy Bundle Path:secondary"_s}));
        QCOMPARE(event_count(u"diagnostics_bundle_created"_s), created + 1);
        // init removed older ZIPs, so exactly one bundle, made by this test, is expected.
        QCOMPARE(QDir(logs_dir()).entryList({u"Norvale-Diagnostics-*.zip"_s}, QDir::Files).size(), 1);

        // Email Support: the composed link goes to the mail handler, nothing else happens.
        QCOMPARE(h.desktop->mail_links,
                 QStringList{support_email_link(address, u"1.1.1"_s, runtime_session_id())});
        // The link starts with the chosen address followed by a percent-encoded subject and
        // greeting.
        QVERIFY(h.desktop->mail_links.first().startsWith(
            u"mailto:"_s + address +
            u"?subject=Norvale%20Support%20-%20Diagnostic%20Bundle&body=Hello%20Norvale"_s));
        QCOMPARE(event_count(u"diagnostics_email_support_opened"_s) > 0, true);
        // On success nothing is copied to the clipboard.
        QVERIFY(h.desktop->clipboard.isEmpty());
        QVERIFY(h.error_texts().isEmpty());
    }

    void mail_handler_failure_copies_the_address() {
        Harness h;
        // The mail handler fails, so the window falls back to copying the built-in support
        // address.
        h.desktop->mail_failure = u"No default mail client is configured."_s;
        const qsizetype failed = event_count(u"diagnostics_email_support_failed"_s);
        h.help_action(u"create_diagnostic_bundle"_s, u"email_support"_s);
        QCOMPARE(h.desktop->mail_links.size(), 1);
        QCOMPARE(h.desktop->clipboard, QStringList{u"support@norvale.app"_s});
        QCOMPARE(h.error_texts(),
                 QStringList{u"Unable to open your email app. The support address was copied to "
                             u"clipboard, and you can use Show Diagnostic Bundle to locate the "
                             u"ZIP."_s});
        QCOMPARE(event_count(u"diagnostics_email_support_failed"_s), failed + 1);
        // The bundle stays where it was written.
        QCOMPARE(QDir(logs_dir()).entryList({u"Norvale-Diagnostics-*.zip"_s}, QDir::Files).size(), 1);
    }

    void show_diagnostic_bundle_data() {
        QTest::addColumn<bool>("remove_bundle");
        QTest::addColumn<std::optional<QString>>("reveal_failure");
        QTest::addColumn<std::optional<QString>>("logs_failure");
        QTest::addColumn<int>("revealed");
        QTest::addColumn<int>("logs_opened");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QStringList>("errors");
        const std::optional<QString> none;
        // The rows cover four cases. A reveal can succeed, or fail and fall back silently to the
        // logs folder. If both fail, only the logs-folder reason is shown. A removed bundle
        // reveals nothing, logs no event and shows a not-found error.
        QTest::newRow("revealed") << false << none << none << 1 << 0 << u"diagnostics_bundle_revealed"_s
                                  << QStringList();
        QTest::newRow("logs folder instead") << false << std::optional(u"explorer failed"_s) << none << 1 << 1
                                             << u"diagnostics_bundle_reveal_failed"_s << QStringList();
        QTest::newRow("neither opens")
            << false << std::optional(u"explorer failed"_s) << std::optional(u"no file manager"_s) << 1 << 1
            << u"diagnostics_bundle_reveal_failed"_s
            << QStringList{u"Unable to show diagnostic bundle location: no file manager"_s};
        QTest::newRow("bundle gone")
            << true << none << none << 0 << 0 << QString()
            << QStringList{u"The diagnostic bundle file was not found. Open Logs Folder from Help to locate "
                           u"recent bundles."_s};
    }
    void show_diagnostic_bundle() {
        QFETCH(bool, remove_bundle);
        QFETCH(std::optional<QString>, reveal_failure);
        QFETCH(std::optional<QString>, logs_failure);
        QFETCH(int, revealed);
        QFETCH(int, logs_opened);
        QFETCH(QString, event);
        QFETCH(QStringList, errors);
        Harness h;
        h.desktop->reveal_failure = reveal_failure;
        h.desktop->logs_failure = logs_failure;
        if (remove_bundle) {
            // The file disappears while the bundle dialog is open.
            h.dialogs->on_action = [](const ActionDialogRequest& request) {
                if (request.title == u"Diagnostic Bundle Created"_s) {
                    for (const QString& name :
                         QDir(logs_dir()).entryList({u"Norvale-Diagnostics-*.zip"_s}, QDir::Files)) {
                        QFile::remove(logs_dir() + u'/' + name);
                    }
                }
            };
        }
        // Rows with no event skip the before-and-after count.
        const qsizetype before = event.isEmpty() ? 0 : event_count(event);
        h.help_action(u"create_diagnostic_bundle"_s, u"show_diagnostic_bundle"_s);
        QCOMPARE(h.desktop->revealed.size(), revealed);
        if (revealed > 0) {
            // The revealed path must be an existing file directly inside the logs folder.
            QVERIFY(QFileInfo(h.desktop->revealed.first()).isFile());
            QCOMPARE(QFileInfo(h.desktop->revealed.first()).absolutePath(),
                     QFileInfo(logs_dir()).absoluteFilePath());
        }
        QCOMPARE(h.desktop->logs_opened, logs_opened);
        if (!event.isEmpty()) {
            QCOMPARE(event_count(event), before + 1);
        }
        QCOMPARE(h.error_texts(), errors);
    }

    void copy_bundle_path_data() {
        QTest::addColumn<bool>("works");
        QTest::newRow("copied") << true;
        QTest::newRow("clipboard unavailable") << false;
    }
    void copy_bundle_path() {
        QFETCH(bool, works);
        Harness h;
        h.desktop->clipboard_works = works;
        h.help_action(u"create_diagnostic_bundle"_s, u"copy_bundle_path"_s);
        if (!works) {
            QCOMPARE(h.error_texts(), QStringList{u"Unable to copy bundle path to clipboard."_s});
            return;
        }
        QCOMPARE(h.desktop->clipboard.size(), 1);
        const QFileInfo copied(h.desktop->clipboard.first());
        QVERIFY(copied.isFile());
        QVERIFY(copied.fileName().startsWith(u"Norvale-Diagnostics-"_s));
        QCOMPARE(h.information_headings(),
                 QStringList{u"Diagnostic Bundle / Bundle Path Copied / The diagnostic "
                             u"bundle path was copied to your clipboard."_s});
    }

    void bundle_failure_is_reported() {
        Harness h;
        // Starting on the Verify page lets the test show that the failure leaves the page
        // unchanged.
        h.window._navigate_to(MainWindow::VerifyPage);
        // A plain file where the logs folder was: the bundle has nowhere to go. The log writers keep
        // their open files, so the failure is still recorded in the moved folder.
        const QString moved = g_state_dir + u"/logs-moved"_s;
        QVERIFY(QDir().rename(logs_dir(), moved));
        {
            // The blocker is closed when the block ends, leaving a plain file at the logs path.
            QFile blocker(logs_dir());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        h.help_action(u"create_diagnostic_bundle"_s);
        // The real folder is put back before reading the log, so log_text() sees the failure
        // entry.
        QVERIFY(QFile::remove(logs_dir()));
        QVERIFY(QDir().rename(moved, logs_dir()));

        QCOMPARE(h.error_texts(),
                 QStringList{u"Unable to create diagnostic bundle. You can open logs from Help."_s});
        QCOMPARE(h.dialogs->action_requests.size(), std::size_t(1)); // no bundle dialog
        QCOMPARE(h.window.current_page_index(), int(MainWindow::VerifyPage));
        // Searches from the end, so the newest failure entry is the one checked.
        const QStringList lines = log_text().split(u'\n', Qt::SkipEmptyParts);
        const auto failure = std::find_if(lines.rbegin(), lines.rend(), [](const QString& line) {
            return line.contains(u"event=diagnostics_bundle_failed"_s);
        });
        QVERIFY(failure != lines.rend());
        QVERIFY(failure->contains(u"| ERROR | selvane | Diagnostic bundle creation failed | "_s));
        QVERIFY(failure->contains(u"error=Unable to create the diagnostic bundle folder"_s));
    }

    // A real check of a folder whose path names a user, an e-mail address and a package: none of the three
    // may reach the bundle, whatever the logs and recent events recorded about the check.
    void bundle_keeps_private_names_out() {
        QTemporaryDir root;
        const QString user = u"jdoe-secret"_s;
        const QString email = u"alice.smith@example.com"_s;
        const QString package = u"ProjectZebra-Delivery"_s;
        // The three names become nested folder levels, so each appears in the checked path.
        const QString folder = root.filePath(user + u'/' + email + u'/' + package);
        QVERIFY(QDir().mkpath(folder + u"/docs"_s));
        // The .tmp file matches the forbidden-extension rule, so the check has a finding about
        // this folder to record.
        for (const QString& name : {u"docs/readme.txt"_s, u"notes.tmp"_s}) {
            QFile file(folder + u'/' + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("content");
        }
        PackageProfile profile;
        profile.profile_id = u"delivery"_s;
        profile.name = u"Delivery"_s;
        profile.rules.forbidden_extensions =
            ExtensionsProfileRule{.enabled = true, .extensions = {u".tmp"_s}};
        const QString profile_path = root.filePath(u"profile.json"_s);
        save_profile(profile, profile_path);

        Harness h;
        // The Check page is fetched as its concrete type to reach its input fields.
        auto* check = qobject_cast<CheckPage*>(h.window.page_widget(MainWindow::CheckPage));
        QVERIFY(check);
        h.window._navigate_to(MainWindow::CheckPage);
        check->folder_field()->setText(folder);
        check->profile_field()->setText(profile_path);
        const qsizetype completed = event_count(u"check_completed"_s);
        auto* run = check->findChild<QPushButton*>(u"runCheckButton"_s);
        QVERIFY(run);
        run->click();
        // Waits up to 60 seconds for one new check_completed event, then for the check slot to let
        // go of its thread.
        QTRY_VERIFY_WITH_TIMEOUT(event_count(u"check_completed"_s) == completed + 1, 60000);
        QTRY_VERIFY(!h.window.operations().slot(OperationKind::Check).holds_thread());
        QVERIFY(h.error_texts().isEmpty());
        // The history did record the folder (it is not part of the bundle).
        QCOMPARE(h.window.history().current().packages.value(0), folder);

        // The copied bundle path is the ZIP extracted below.
        h.help_action(u"create_diagnostic_bundle"_s, u"copy_bundle_path"_s);
        QCOMPARE(h.desktop->clipboard.size(), 1);
        QTemporaryDir extracted;
        QVERIFY(extract(h.desktop->clipboard.first(), extracted.path()));

        int files = 0;
        bool saw_check = false;
        QDirIterator it(extracted.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            ++files;
            // Each extracted file is searched for the raw UTF-8 bytes of all three names.
            for (const QString& secret : {user, email, package}) {
                QVERIFY2(!bytes.contains(secret.toUtf8()),
                         qPrintable(secret + u" found in "_s + QFileInfo(path).fileName()));
            }
            // At least one file must record the check, so the names were kept out of real check
            // entries rather than never logged.
            saw_check = saw_check || bytes.contains("event=check_completed");
        }
        QVERIFY(files >= 4); // summary, manifest, logs, recent events
        QVERIFY(saw_check);
    }
};

int main(int argc, char** argv) {
    // The temporary folder lives for the whole run. The variables are set before diagnostics start
    // and before the application object is built, so every component reads these paths.
    QTemporaryDir state;
    g_state_dir = state.path();
    qputenv("TOLVERN_DIAGNOSTICS_DIR", state.path().toUtf8());
    qputenv("TOLVERN_SETTINGS_PATH", settings_path().toUtf8());
    qputenv("TOLVERN_HISTORY_PATH", state.filePath(u"recent_history.json"_s).toUtf8());
    // The offscreen platform lets windows show and be grabbed without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Diagnostics are initialised before the application object exists.
    norvale::initialize_diagnostics();
    norvale::SelvaneApplication app(argc, argv);
    TestSupportDialogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_support_dialogs.moc"
