/*
 * Tests that the guidance controller loads the stored show-guidance preference, applies it to
 * every registered optional text and toggle, and saves changes back to the settings file. Each
 * test builds a Page: its constructor points the settings path at a temporary file holding the
 * given JSON, and start() loads the preference, registers the widgets and shows the window, in
 * that order. main points diagnostics at a temporary folder before they are initialized, so
 * log_text can read what a test logged.
 */
#include "diagnostics/diagnostics_runtime.h"
#include "fixtures/scoped_env.h"
#include "fixtures/temp_tree.h"
#include "ui/help/action_dialog.h"
#include "ui/shell/guidance_controller.h"
#include "workflows/user_settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace norvale;
using norvale::test::ScopedEnv;
using norvale::test::TempTree;

namespace {

// Set once in main before any test runs.
QString g_diagnostics_dir;

// Returns an empty string when the log cannot be opened, so the substring checks fail instead of
// reading garbage.
QString log_text() {
    QFile file(g_diagnostics_dir + u"/logs/selvane.log"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A window-like page with two optional texts and the three "Show guidance" boxes.
struct Page {
    // Members are built in declaration order, so the temporary tree and the environment exist
    // before the window and its children. They are destroyed in reverse, so the controller goes
    // first, then the window with its child widgets.
    TempTree tree;
    ScopedEnv env;
    QWidget window;
    QLabel* intro = new QLabel(u"Scan a folder and check it against the selected profile."_s, &window);
    QLabel* other = new QLabel(u"Save reports and records as evidence of the enabled checks."_s, &window);
    QCheckBox* check = make_guidance_toggle(u"checkGuidanceToggle"_s, &window);
    QCheckBox* verify = make_guidance_toggle(u"verifyGuidanceToggle"_s, &window);
    QCheckBox* compare = make_guidance_toggle(u"compareGuidanceToggle"_s, &window);
    GuidanceController guidance;

    // A null QByteArray writes no settings file at all, which the "no file" row relies on; any
    // other value is written as given.
    explicit Page(const QByteArray& settings) {
        env.set("TOLVERN_SETTINGS_PATH", tree.path(u"user_settings.json"_s).toUtf8());
        if (!settings.isNull()) {
            tree.write_file(u"user_settings.json"_s, settings);
        }
    }
    // As the window does it: load, then build the pages and register their pieces.
    std::optional<QString> start() {
        // Loading precedes registration, as the tests expect registered widgets to match the
        // loaded state. The window is shown last because isVisible is false for every widget of a
        // hidden window.
        const std::optional<QString> error = guidance.load();
        guidance.register_optional_guidance(intro);
        guidance.register_optional_guidance(other);
        for (QCheckBox* box : {check, verify, compare}) {
            guidance.register_toggle(box);
        }
        window.show();
        return error;
    }
    QByteArray file() const { return tree.read_file(u"user_settings.json"_s); }
};

} // namespace

class TestGuidanceController final : public QObject {
    Q_OBJECT

private slots:
    void toggle_is_the_shared_check_box() {
        std::unique_ptr<QCheckBox> box(make_guidance_toggle(u"verifyGuidanceToggle"_s));
        QCOMPARE(box->text(), u"Show guidance"_s);
        QCOMPARE(box->objectName(), u"verifyGuidanceToggle"_s);
        QCOMPARE(box->accessibleName(), u"Show guidance text"_s);
        QCOMPARE(box->toolTip(), u"Show or hide optional introductory guidance across the application."_s);
    }

    void stored_preference_drives_the_start_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("enabled");
        // With no settings file guidance defaults to on; an explicit false or true is followed.
        QTest::newRow("no file") << QByteArray() << true;
        QTest::newRow("off") << QByteArray(R"({"show_guidance_text": false})") << false;
        QTest::newRow("on") << QByteArray(R"({"show_guidance_text": true})") << true;
    }
    void stored_preference_drives_the_start() {
        QFETCH(QByteArray, settings);
        QFETCH(bool, enabled);
        Page page(settings);
        QCOMPARE(page.start(), std::nullopt);
        QCOMPARE(page.guidance.enabled(), enabled);
        QCOMPARE(page.intro->isVisible(), enabled);
        // Registration marks each optional text with the optionalGuidance property.
        QVERIFY(page.intro->property("optionalGuidance").toBool());
        for (QCheckBox* box : {page.check, page.verify, page.compare}) {
            QCOMPARE(box->isChecked(), enabled);
        }
    }

    void changing_one_box_changes_everything() {
        Page page(R"({"keep": "me", "show_guidance_text": true})");
        page.start();
        QSignalSpy changed(&page.guidance, &GuidanceController::guidance_changed);
        QSignalSpy verify_toggled(page.verify, &QCheckBox::toggled);
        // Clicks at x=4, halfway down the box.
        QTest::mouseClick(page.check, Qt::LeftButton, {}, QPoint(4, page.check->height() / 2));
        QVERIFY(!page.guidance.enabled());
        QVERIFY(!page.intro->isVisible() && !page.other->isVisible());
        QVERIFY(!page.verify->isChecked() && !page.compare->isChecked());
        QCOMPARE(verify_toggled.count(), 0); // set without signalling
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toBool(), false);
        // The rewrite keeps unrelated keys and changes only the preference, written as indented
        // JSON.
        QCOMPARE(page.file(), QByteArray("{\n  \"keep\": \"me\",\n  \"show_guidance_text\": false\n}\n"));

        // The Settings dialog's box goes through the same change.
        ActionDialogRequest request;
        // The dialog's callback goes through set_enabled, so turning the box on there must update
        // the page and the stored file just as a page toggle does.
        request.preference = DialogPreference{u"Show guidance text"_s, page.guidance.enabled(), [&](bool on) {
                                                  return page.guidance.set_enabled(on);
                                              }};
        TolvernActionDialog settings(request);
        settings.preference_box()->click();
        QVERIFY(page.guidance.enabled() && page.intro->isVisible());
        QVERIFY(page.check->isChecked() && page.compare->isChecked());
        QVERIFY(load_show_guidance_text());
    }

    void unreadable_preference_starts_with_guidance_on_and_refuses_changes() {
        Page page(R"({"show_guidance_text": "no"})");
        // Only log text written after this point is checked, so entries from earlier tests do not
        // count.
        const qsizetype log_start = log_text().size();
        // A non-boolean stored value yields this error, yet guidance stays on for the session.
        QCOMPARE(page.start(), std::optional(u"Saved guidance preference must be true or false."_s));
        QVERIFY(page.guidance.enabled() && page.intro->isVisible() && page.check->isChecked());
        const QString logged = log_text().mid(log_start);
        QVERIFY(logged.contains(u"Unable to load guidance preference"_s));
        QVERIFY(logged.contains(u"event=guidance_preference_load_failed"_s));
        QCOMPARE(guidance_load_failure_message(u"Saved guidance preference must be true or false."_s),
                 u"Guidance preference could not be loaded; guidance is on for this session. Saved guidance "
                 "preference must be true or false."_s);

        QSignalSpy failed(&page.guidance, &GuidanceController::save_failed);
        QSignalSpy changed(&page.guidance, &GuidanceController::guidance_changed);
        QSignalSpy toggled(page.verify, &QCheckBox::toggled);
        // Saving is refused while the stored value is unreadable: the click toggles the box once,
        // and the controller puts it back without a second toggled signal.
        page.verify->click();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(
            failed.at(0).at(0).toString(),
            u"Guidance preference could not be saved. Saved guidance preference must be true or false."_s);
        QVERIFY(page.verify->isChecked()); // sprang back
        QCOMPARE(toggled.count(), 1);      // only the user's click
        QVERIFY(page.guidance.enabled() && page.intro->isVisible());
        QCOMPARE(changed.count(), 0);
        // The unreadable file is left byte for byte as it was.
        QCOMPARE(page.file(), QByteArray(R"({"show_guidance_text": "no"})"));
    }

    void deleted_guidance_widgets_are_forgotten() {
        Page page(R"({"show_guidance_text": true})");
        page.start();
        // The test clears only its own pointer; the controller has to drop the deleted label from
        // its list by itself.
        delete page.other;
        page.other = nullptr;
        QCOMPARE(page.guidance.optional_guidance_widgets(), QList<QWidget*>{page.intro});
        // Switching guidance off afterwards must still work and hide the surviving label.
        QVERIFY(page.guidance.set_enabled(false));
        QVERIFY(!page.intro->isVisible());
    }
};

int main(int argc, char** argv) {
    // The temporary directory lives until main returns, so the log stays readable for every test.
    // The environment variable is set before diagnostics are initialized.
    QTemporaryDir diagnostics;
    g_diagnostics_dir = diagnostics.path();
    qputenv("TOLVERN_DIAGNOSTICS_DIR", diagnostics.path().toUtf8());
    norvale::initialize_diagnostics();
    QApplication app(argc, argv);
    TestGuidanceController test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_guidance_controller.moc"
