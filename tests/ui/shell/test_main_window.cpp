/*
 * Exercises the main window and its error handling through Qt Test, driving the real widgets by
 * object name and accessible name and then reading back page indexes, dialogs, the log file and
 * the session-state file. main points the diagnostics, settings and history paths at one temporary
 * directory before the application object exists. The helpers in the anonymous namespace read that
 * same directory, so each test sees what the window wrote during the run. All tests share that
 * directory and the one application object, so a test that writes settings removes them
 * afterwards, and each test closes the error dialogs it opened so later searches for open boxes
 * start empty.
 */
#include "diagnostics/diagnostics_runtime.h"
#include "support/error.h"
#include "ui/check/check_page.h"
#include "ui/scripted_dialogs.h"
#include "ui/shell/main_window.h"
#include "ui/shell/screen_fit.h"
#include "ui/shell/selvane_application.h"
#include "ui/shell/ui_error_code.h"
#include "ui/theme/theme.h"
#include "ui/verify/verify_page.h"
#include "workflows/recent_history_store.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;
using norvale::MainWindow;

namespace {

// Set once in main from the temporary directory; every helper below builds its path from it, so it
// must not change while tests run.
QString g_diagnostics_dir;
// Path of the settings file handed to the application through the environment; the guidance test
// writes it and then removes it.
QString g_settings_path;

// Reads the whole log as UTF-8 on each call, so tests see every line written so far; a missing or
// unopenable file yields an empty string, which makes contains checks fail rather than crash.
QString log_text() {
    QFile file(g_diagnostics_dir + u"/logs/selvane.log"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Returns an empty object when the file cannot be opened or does not parse as a JSON object, so a
// missing key then reads as false.
QJsonObject session_state() {
    QFile file(g_diagnostics_dir + u"/session_state.json"_s);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// Sidebar entries share the navButton object name and differ only by accessible name; returns
// nullptr when no entry matches, which callers check with QVERIFY2 so the entry name is reported.
QPushButton* nav_button(const MainWindow& window, const QString& accessible_name) {
    for (auto* button : window.findChildren<QPushButton*>(u"navButton"_s)) {
        if (button->accessibleName() == accessible_name) {
            return button;
        }
    }
    return nullptr;
}

// Scans top-level widgets because message boxes are separate windows even when parented to the
// main window; hidden boxes are skipped so a box closed earlier no longer counts.
QList<QMessageBox*> open_boxes(const QString& object_name) {
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget);
            box && box->isVisible() && box->objectName() == object_name) {
            boxes << box;
        }
    }
    return boxes;
}

// Lacks Q_OBJECT, so its meta-object is QObject's; that is why the trapping test expects
// receiver_type=QObject in the log.
class ThrowingObject final : public QObject {
public:
    // Only QEvent::User throws; every other event goes to the base handler, so ordinary object
    // events behave normally.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) {
            throw std::runtime_error("handler failed");
        }
        return QObject::event(event);
    }
};

} // namespace

class TestMainWindow final : public QObject {
    Q_OBJECT

private slots:
    // Each row maps a message, plus an optional underlying exception, to the code ui_error_code
    // must pick. The rows also pin precedence: matching ignores case (the profile read row),
    // destination wording wins over permission wording, and an underlying exception overrides
    // whatever the message says.
    void error_codes_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("underlying"); // 0 none, 1 permission, 2 other
        QTest::addColumn<QString>("code");
        QTest::newRow("profile editor")
            << u"Unable to open profile editor: broken"_s << 0 << u"PROFILE_LOAD_ERROR"_s;
        QTest::newRow("profile read") << u"The PROFILE could not be READ."_s << 0 << u"PROFILE_LOAD_ERROR"_s;
        QTest::newRow("audit") << u"Audit failed: x"_s << 0 << u"CHECK_OPERATION_ERROR"_s;
        QTest::newRow("verification")
            << u"Folder verification failed: x"_s << 0 << u"VERIFY_OPERATION_ERROR"_s;
        QTest::newRow("comparison") << u"Saved record comparison failed: x"_s << 0
                                    << u"COMPARE_OPERATION_ERROR"_s;
        QTest::newRow("destination before permission")
            << u"Permission denied for the destination"_s << 0 << u"IO_PATH_ERROR"_s;
        QTest::newRow("permission") << u"Access is denied."_s << 0 << u"IO_PERMISSION_ERROR"_s;
        QTest::newRow("other") << u"Something odd"_s << 0 << u"APP_OPERATION_ERROR"_s;
        QTest::newRow("permission error object") << u"Audit failed: x"_s << 1 << u"IO_PERMISSION_ERROR"_s;
        QTest::newRow("other error object") << u"Audit failed: x"_s << 2 << u"APP_RUNTIME_EXCEPTION"_s;
    }
    void error_codes() {
        QFETCH(QString, message);
        QFETCH(int, underlying);
        QFETCH(QString, code);
        // Left null for underlying 0, so only the message text decides the code.
        std::exception_ptr error;
        if (underlying == 1) {
            // EACCES marks the filesystem error as a permission failure, which yields
            // IO_PERMISSION_ERROR even though the message says Audit failed.
            error = std::make_exception_ptr(norvale::FileSystemError(u"denied"_s, EACCES));
        } else if (underlying == 2) {
            error = std::make_exception_ptr(std::runtime_error("boom"));
        }
        QCOMPARE(norvale::ui_error_code(message, error), code);
    }

    // Walks every sidebar entry once and checks the page index, the recorded workflow name, which
    // entry is highlighted and the status banner; the two Compare entries land on one page, so the
    // active property, not the page index, tells them apart.
    void frame_and_navigation() {
        MainWindow window;
        window.show();
        QCOMPARE(window.windowTitle(), u"Norvale"_s);
        QCOMPARE(window.current_page_index(), int(MainWindow::HomePage));
        QCOMPARE(norvale::current_workflow(), u"Home"_s);
        auto* banner = window.findChild<QWidget*>(u"topStatus"_s);
        QVERIFY(banner);

        struct Step {
            QString button;
            int page;
            QString workflow;
        };
        const Step steps[] = {
            {u"Check Folder"_s, MainWindow::CheckPage, u"Check Package"_s},
            {u"Verify Folder"_s, MainWindow::VerifyPage, u"Verify Package"_s},
            {u"Compare Saved Versions"_s, MainWindow::ComparePage, u"Compare Saved Versions"_s},
            {u"Compare Live Folders"_s, MainWindow::ComparePage, u"Compare Live Folders"_s},
            {u"Profiles"_s, MainWindow::ProfilesPage, u"Profiles"_s},
            {u"Home"_s, MainWindow::HomePage, u"Home"_s},
        };
        for (const Step& step : steps) {
            QPushButton* button = nav_button(window, step.button);
            QVERIFY2(button, qPrintable(step.button));
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(window.current_page_index(), step.page);
            QCOMPARE(norvale::current_workflow(), step.workflow);
            // Exactly the clicked entry is active (the other Compare entry stays inactive).
            for (auto* other : window.findChildren<QPushButton*>(u"navButton"_s)) {
                QCOMPARE(other->property("active").toBool(), other == button);
            }
            // The top status banner appears only on the Profiles page while guidance is on.
            QCOMPARE(banner->isVisible(), step.page == MainWindow::ProfilesPage);
        }
        QVERIFY(log_text().contains(u"Workflow entered"_s));

        // The last step ended on Home, where the banner is hidden, so the test returns to Profiles
        // before toggling guidance.
        window._navigate_to(MainWindow::ProfilesPage);
        auto* banner_text = window.findChild<QLabel*>(u"topStatusText"_s);
        QCOMPARE(banner_text->text(), u"Profiles - guided workflow"_s);
        // set_guidance_enabled reports success with true, and the banner follows the new setting
        // at once.
        QVERIFY(window.set_guidance_enabled(false));
        QVERIFY(!banner->isVisible());
        QVERIFY(window.set_guidance_enabled(true));
        QVERIFY(banner->isVisible());
    }

    // A corrupt settings file must not stop the window: guidance falls back to on and exactly one
    // error dialog explains it.
    void unreadable_guidance_preference_is_reported_once_up() {
        {
            QFile settings(g_settings_path);
            QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Truncated JSON, so loading fails as a parse error rather than as a missing file.
            settings.write("{ not json");
        }
        MainWindow window;
        window.show();
        QVERIFY(window.guidance_enabled());
        QVERIFY(open_boxes(u"errorDialog"_s).isEmpty()); // shown on the next turn, once the window is up
        // QTRY_COMPARE spins the event loop until the deferred dialog appears, and the count of
        // one shows it is not raised twice.
        QTRY_COMPARE(open_boxes(u"errorDialog"_s).size(), 1);
        const QString text = open_boxes(u"errorDialog"_s).first()->text();
        QVERIFY2(
            text.startsWith(u"Guidance preference could not be loaded; guidance is on for this session. "_s),
            qPrintable(text));
        open_boxes(u"errorDialog"_s).first()->close();
        // Removes the file so later tests start from default settings.
        QFile::remove(g_settings_path);
    }

    // Checks both the size before showing, estimated with ESTIMATED_WINDOW_FRAME, and the real
    // frame once the platform has placed the window.
    void window_fits_the_screen() {
        MainWindow window;
        const QRect available = window.screen()->availableGeometry();
        // Before it is shown, the window leaves room for an estimated frame ...
        const QMargins estimate = norvale::ESTIMATED_WINDOW_FRAME;
        QVERIFY(window.height() + estimate.top() + estimate.bottom() <= available.height());
        QVERIFY(window.width() + estimate.left() + estimate.right() <= available.width());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // ... and once shown, its whole frame lies on the screen.
        QTRY_VERIFY(available.contains(window.frameGeometry()));
        // The fitted size must never fall below the minimum the window sets for itself.
        QVERIFY(window.minimumWidth() <= window.width() && window.minimumHeight() <= window.height());
    }

    void smallest_window_neither_scrolls_sideways_nor_cuts_the_sidebar() {
        MainWindow window;
        // A retained result fills Home's result history, whose note once widened the page.
        window.history().remember_recent_check_setup(u"/data/delivery"_s, u"/data/profile.json"_s,
                                                     u"2026-01-02T10:00:00Z"_s, u"FAIL"_s);
        // Starts at the smallest size the window allows, where the sidebar and pages are tightest.
        window.resize(norvale::MAIN_WINDOW_MINIMUM_SIZE);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.findChild<QWidget*>(u"homeRecentResultsTable"_s)->isVisible());
        auto* sidebar = window.findChild<QScrollArea*>(u"sidebarScroll"_s);
        QVERIFY(sidebar);
        // Every entry, the last one included, lies whole inside the sidebar's visible area.
        QTRY_COMPARE(sidebar->verticalScrollBar()->maximum(), 0);
        for (auto* button : window.findChildren<QPushButton*>(u"navButton"_s)) {
            // Maps each button's origin into viewport coordinates so its rectangle can be compared
            // with the visible area.
            const QRect shown(button->mapTo(sidebar->viewport(), QPoint(0, 0)), button->size());
            QVERIFY2(sidebar->viewport()->rect().contains(shown), qPrintable(button->accessibleName()));
        }
        for (const QString& entry : {u"Home"_s, u"Check Folder"_s, u"Verify Folder"_s,
                                     u"Compare Live Folders"_s, u"Compare Saved Versions"_s, u"Profiles"_s}) {
            QTest::mouseClick(nav_button(window, entry), Qt::LeftButton);
            QWidget* page = window.page_widget(static_cast<MainWindow::Page>(window.current_page_index()));
            // Gives deferred layout and resize work a short time to settle before the scroll bar
            // ranges are read.
            QTest::qWait(50);
            for (auto* area : page->findChildren<QScrollArea*>()) {
                // Only scroll areas on screen are checked; a horizontal maximum above zero would
                // mean content wider than the viewport.
                if (area->isVisible()) {
                    QVERIFY2(area->horizontalScrollBar()->maximum() == 0,
                             qPrintable(entry + u": "_s + area->objectName()));
                }
            }
        }
        // A taller window shows the full sidebar again.
        window.resize(1000, 800);
        QTRY_VERIFY(window.findChild<QWidget*>(u"sidebarStatusCard"_s)->isVisible());
    }

    // At 900 x 560 each listed page overflows vertically, which the QTRY_VERIFY confirms, so
    // scrolling to the bottom is a real move that re-entering the page must undo.
    void pages_reached_from_the_sidebar_show_their_heading() {
        MainWindow window;
        window.resize(900, 560);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (const auto& [entry, scroll_name] : {std::pair{u"Check Folder"_s, u"checkScroll"_s},
                                                 std::pair{u"Verify Folder"_s, u"verifyScroll"_s},
                                                 std::pair{u"Compare Live Folders"_s, u"compareScroll"_s},
                                                 std::pair{u"Home"_s, u"homeScroll"_s}}) {
            QTest::mouseClick(nav_button(window, entry), Qt::LeftButton);
            auto* scroll = window.findChild<QScrollArea*>(scroll_name);
            QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            // Leaving for Profiles and coming back is the round trip that must reset the position
            // to 0.
            QTest::mouseClick(nav_button(window, u"Profiles"_s), Qt::LeftButton);
            QTest::mouseClick(nav_button(window, entry), Qt::LeftButton);
            QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        }
        // Switching the Compare mode, from the sidebar or the page's tabs, starts the other mode at its
        // heading.
        auto* compare = window.findChild<QScrollArea*>(u"compareScroll"_s);
        compare->verticalScrollBar()->setValue(compare->verticalScrollBar()->maximum());
        QTest::mouseClick(nav_button(window, u"Compare Saved Versions"_s), Qt::LeftButton);
        QCOMPARE(compare->verticalScrollBar()->value(), 0);
        QTRY_VERIFY(compare->verticalScrollBar()->maximum() > 0);
        compare->verticalScrollBar()->setValue(compare->verticalScrollBar()->maximum());
        // Index 0 of the tabs is the Live mode, as the compare_mode check confirms.
        window.findChild<QTabWidget*>(u"compareModeTabs"_s)->setCurrentIndex(0);
        QCOMPARE(window.compare_mode(), MainWindow::CompareMode::Live);
        QCOMPARE(compare->verticalScrollBar()->value(), 0);
    }

    // Closing with no work running must be accepted at once, log both the close and the shutdown,
    // and leave clean_shutdown true in the session state.
    void idle_close_marks_clean_shutdown() {
        MainWindow window;
        window.show();
        QVERIFY(window.close());
        const QString log = log_text();
        QVERIFY(log.contains(u"Application window close accepted"_s));
        QVERIFY(log.contains(u"Application shutdown"_s));
        QCOMPARE(session_state().value(u"clean_shutdown"_s).toBool(), true);
    }

    // The dialog shows the full message to the user and is parented to the window, while the log
    // keeps only the derived code and a redaction flag; the package name in the message must not
    // reach the log.
    void show_error_logs_code_not_message() {
        MainWindow window;
        window.show();
        window._show_error(u"Audit failed: secret-package-name"_s);
        const auto boxes = open_boxes(u"errorDialog"_s);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first()->windowTitle(), u"Norvale"_s);
        QCOMPARE(boxes.first()->text(), u"Audit failed: secret-package-name"_s);
        QCOMPARE(boxes.first()->parentWidget(), &window);
        const QString log = log_text();
        QVERIFY(log.contains(u"error_code=CHECK_OPERATION_ERROR"_s));
        QVERIFY(log.contains(u"message_redacted=yes"_s));
        QVERIFY(!log.contains(u"secret-package-name"_s));
        boxes.first()->close();
    }

    // Cases for what the Verify folder field holds before a Check Browse: an empty field takes the
    // chosen folder, a folder put there by an earlier offer is replaced, and one typed in by the
    // user is kept.
    void check_browse_offers_the_folder_to_verify_data() {
        QTest::addColumn<QString>("verify_before"); // what the Verify folder field holds before Browse
        QTest::addColumn<QString>("verify_after");
        QTest::newRow("empty field takes it") << QString() << u"chosen"_s;
        QTest::newRow("earlier offer follows") << u"offered"_s << u"chosen"_s;
        QTest::newRow("own folder stays") << u"own"_s << u"own"_s;
    }
    void check_browse_offers_the_folder_to_verify() {
        QFETCH(QString, verify_before);
        QFETCH(QString, verify_after);
        QTemporaryDir root;
        // Maps a case name to a native-separator path under the temporary root, and an empty name
        // to an empty string for the empty-field case.
        const auto folder = [&root](const QString& name) {
            return name.isEmpty() ? QString() : QDir::toNativeSeparators(root.filePath(name));
        };
        for (const QString& name : {u"chosen"_s, u"offered"_s, u"own"_s}) {
            QVERIFY(QDir(root.path()).mkpath(name));
        }
        MainWindow window;
        // The window takes ownership of the responder, so a raw pointer is kept to queue answers
        // and inspect requests afterwards.
        auto responder = std::make_unique<norvale::test::ScriptedDialogResponder>();
        auto* dialogs = responder.get();
        window.set_dialog_responder(std::move(responder));
        // Clears recent activity so the picker locations checked below come only from this test's
        // Browse clicks.
        window.history().clear_recent_activity();
        window.show();
        window._navigate_to(MainWindow::CheckPage);
        auto* check = qobject_cast<norvale::CheckPage*>(window.page_widget(MainWindow::CheckPage));
        auto* verify = qobject_cast<norvale::VerifyPage*>(window.page_widget(MainWindow::VerifyPage));
        QVERIFY(check && verify);
        auto* check_browse = check->findChild<QPushButton*>(u"checkBrowseFolderButton"_s);
        QVERIFY(check_browse);

        // The offered case first makes an offer through Check Browse, so the Verify field holds a
        // value the window itself put there.
        if (verify_before == u"offered"_s) {
            dialogs->folder_answers.push_back(folder(verify_before));
            check_browse->click();
            QCOMPARE(verify->folder_field()->text(), folder(verify_before));
        } else {
            verify->folder_field()->setText(folder(verify_before));
        }
        // Each Browse click consumes one queued answer.
        dialogs->folder_answers.push_back(folder(u"chosen"_s));
        check_browse->click();

        QCOMPARE(check->folder_field()->text(), folder(u"chosen"_s));
        QCOMPARE(verify->folder_field()->text(), folder(verify_after));
        QCOMPARE(window.current_page_index(), int(MainWindow::CheckPage));
        const norvale::RecentHistory& history = window.history().current();
        // One Check Browse records the chosen folder as the starting place for both the Check and
        // the Verify folder pickers.
        QCOMPARE(norvale::picker_location(history, norvale::PickerCategory::CheckPackageFolder),
                 folder(u"chosen"_s));
        QCOMPARE(norvale::picker_location(history, norvale::PickerCategory::VerifyPackageFolder),
                 folder(u"chosen"_s));
        // With its field cleared, the Verify page's folder picker opens at the offered folder.
        verify->folder_field()->clear();
        window._navigate_to(MainWindow::VerifyPage);
        verify->folder_browse_button()->click();
        // With no queued answer left, the Verify picker goes unanswered; the responder records its
        // title and the start folder it was opened at.
        QCOMPARE(dialogs->folder_requests.back().start, folder(u"chosen"_s));
        QCOMPARE(dialogs->unanswered, std::vector<QString>{u"Choose Folder"_s});
    }

    // Two throwing events in a row must both be logged but raise only one unexpected-error dialog,
    // and the application's dialog flag clears once that dialog is closed.
    void escaped_exceptions_are_trapped_once_at_a_time() {
        auto* app = qobject_cast<norvale::SelvaneApplication*>(QCoreApplication::instance());
        QVERIFY(app);
        ThrowingObject thrower;
        // Counts against the lines already present, since the log persists across tests.
        const qsizetype before = log_text().count(u"gui_unhandled_exception"_s);
        QEvent first(QEvent::User);
        // sendEvent returns false because the application trapped the exception instead of letting
        // it propagate.
        QCOMPARE(QCoreApplication::sendEvent(&thrower, &first), false);
        QEvent second(QEvent::User);
        QCOMPARE(QCoreApplication::sendEvent(&thrower, &second), false);

        QCOMPARE(log_text().count(u"gui_unhandled_exception"_s) - before, 2);
        QVERIFY(log_text().contains(u"receiver_type=QObject"_s));
        const auto boxes = open_boxes(u"unexpectedErrorDialog"_s);
        QCOMPARE(boxes.size(), 1);
        // The dialog shows the fixed customer message, not the exception text.
        QCOMPARE(boxes.first()->text(), norvale::safe_customer_message());
        QVERIFY(app->error_dialog_showing());
        boxes.first()->close();
        // QTRY polls the event loop until the flag clears after the close.
        QTRY_VERIFY(!app->error_dialog_showing());
    }
};

// The environment variables are set before diagnostics start and before the application object is
// built, and the offscreen platform must be chosen before the application object exists. The
// temporary directory lives until qExec returns, so every test reads the same log and settings,
// and it is removed on exit.
int main(int argc, char** argv) {
    QTemporaryDir diagnostics;
    g_diagnostics_dir = diagnostics.path();
    qputenv("TOLVERN_DIAGNOSTICS_DIR", diagnostics.path().toUtf8());
    g_settings_path = diagnostics.filePath(u"user_settings.json"_s);
    qputenv("TOLVERN_SETTINGS_PATH", g_settings_path.toUtf8());
    qputenv("TOLVERN_HISTORY_PATH", diagnostics.filePath(u"recent_history.json"_s).toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    norvale::initialize_diagnostics();
    norvale::SelvaneApplication app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_main_window.moc"
