/*
 * Tests how the repeat-check path resolvers handle a remembered package folder and profile path. A
 * folder that exists, or a profile that loads, comes back trimmed and no dialog is shown. A
 * missing or unreadable one leads to an action dialog and then a folder or file picker. Each test
 * builds a fresh Fixture and queues scripted answers before calling the resolver. It then compares
 * the result with the dialog requests the responder recorded and with the errors passed to the
 * context's error callback.
 */
#include "fixtures/scoped_env.h"
#include "fixtures/temp_tree.h"
#include "ui/check/repeat_check_paths.h"
#include "ui/scripted_dialogs.h"
#include "workflows/recent_history_store.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace norvale;
using norvale::test::ScopedEnv;
using norvale::test::ScriptedDialogResponder;
using norvale::test::TempTree;

namespace {

// Compared verbatim with the profile picker's filter, so any change to the resolver's filter text
// fails the test.
const QString PROFILE_FILTER = u"Norvale Profile (*.json);;JSON Files (*.json);;All Files (*)"_s;

// Members are initialised in declaration order, so dialogs and history already exist when context
// is built from references to them.
struct Fixture {
    TempTree tree;
    ScopedEnv env;
    ScriptedDialogResponder dialogs;
    RecentHistoryStore history;
    QStringList errors;
    // The second and fourth context arguments are left null and empty; the error callback keeps
    // only the message text and ignores the exception.
    RepeatCheckContext context{
        dialogs, nullptr, history, {}, [this](const QString& message, std::exception_ptr) {
            errors << message;
        }};

    Fixture() {
        // Redirects the home, app-data and history-path variables into the temporary tree and
        // clears the build-channel variable, so the resolvers never see the real user's folders or
        // recent history.
        env.set("LOCALAPPDATA", tree.make_dir(u"local"_s).toUtf8())
            .set("USERPROFILE", tree.make_dir(u"win"_s).toUtf8())
            .set("HOME", tree.make_dir(u"home"_s).toUtf8())
            .set("TOLVERN_HISTORY_PATH", tree.path(u"state/recent_history.json"_s).toUtf8())
            .unset("TOLVERN_BUILD_CHANNEL");
    }
    // Copies the bundled basic_hygiene template into the tree to obtain a profile that loads;
    // qFatal stops the whole test run if the source checkout lacks the template.
    QString valid_profile(const QString& relative) {
        QFile source(QStringLiteral(NORVALE_SOURCE_ROOT) +
                     u"/resources/profile_templates/basic_hygiene.json"_s);
        if (!source.open(QIODevice::ReadOnly)) {
            qFatal("starter template missing");
        }
        return tree.write_file(relative, source.readAll());
    }
};

} // namespace

class TestRepeatCheckPaths final : public QObject {
    Q_OBJECT

private slots:
    void existing_folder_is_used_as_it_is() {
        Fixture fx;
        const QString folder = fx.tree.make_dir(u"pkg"_s);
        // The input has leading and trailing spaces; the expected result is the bare folder, so
        // the resolver must trim before checking existence.
        QCOMPARE(resolve_repeat_package_path(u"  "_s + folder + u" "_s, fx.context), std::optional(folder));
        QVERIFY(fx.dialogs.action_requests.empty() && fx.dialogs.folder_requests.empty());
    }

    // Three outcomes: the action dialog is closed, the folder dialog is cancelled, or a
    // replacement folder is picked; only the last one resolves.
    void missing_folder_asks_for_a_replacement_data() {
        QTest::addColumn<bool>("choose");    // the user presses "Choose Replacement Folder"
        QTest::addColumn<QString>("picked"); // what the folder dialog returns ("" = cancelled)
        QTest::addColumn<bool>("resolved");
        QTest::newRow("dialog closed") << false << QString() << false;
        QTest::newRow("folder dialog cancelled") << true << QString() << false;
        QTest::newRow("replacement picked") << true << u"replacement"_s << true;
    }
    void missing_folder_asks_for_a_replacement() {
        QFETCH(bool, choose);
        QFETCH(QString, picked);
        QFETCH(bool, resolved);
        Fixture fx;
        const QString remembered = fx.tree.make_dir(u"remembered"_s);
        // The remembered CheckPackageFolder location is what the folder picker must start in,
        // checked below in native separators.
        fx.history.remember_picker_location(PickerCategory::CheckPackageFolder, remembered, false);
        // std::nullopt scripts the user closing the action dialog without pressing its only
        // button.
        fx.dialogs.action_answers.push_back(choose ? std::optional(u"replace"_s) : std::nullopt);
        const QString replacement = picked.isEmpty() ? QString() : fx.tree.make_dir(picked);
        fx.dialogs.folder_answers.push_back(replacement);

        // "gone" is never created, so the stored folder is missing and the question must be asked
        // exactly once.
        const auto result = resolve_repeat_package_path(fx.tree.path(u"gone"_s), fx.context);
        QCOMPARE(result, resolved ? std::optional(replacement) : std::nullopt);

        QCOMPARE(fx.dialogs.action_requests.size(), std::size_t(1));
        const ActionDialogRequest& asked = fx.dialogs.action_requests.front();
        QCOMPARE(asked.title, u"Repeat Recent Check"_s);
        QCOMPARE(asked.heading, u"Folder Is Not Available"_s);
        QCOMPARE(asked.body,
                 u"The previously checked folder is unavailable. Choose a replacement folder to continue, "
                 "or close this dialog to cancel."_s);
        QCOMPARE(asked.actions.size(), std::size_t(1));
        QCOMPARE(asked.actions.front().label, u"Choose Replacement Folder"_s);
        QCOMPARE(asked.actions.front().role, ActionRole::Primary);
        QCOMPARE(asked.close_label, u"Close"_s);
        // The folder picker is opened only after the replace action is chosen; closing the
        // question skips it.
        QCOMPARE(fx.dialogs.folder_requests.size(), std::size_t(choose ? 1 : 0));
        if (choose) {
            QCOMPARE(fx.dialogs.folder_requests.front().caption, u"Choose Replacement Folder"_s);
            QCOMPARE(fx.dialogs.folder_requests.front().start, QDir::toNativeSeparators(remembered));
        }
    }

    void usable_profile_is_used_as_it_is() {
        Fixture fx;
        const QString profile = fx.valid_profile(u"profiles/p.json"_s);
        QCOMPARE(resolve_repeat_profile_path(profile + u" "_s, fx.context), std::optional(profile));
        QVERIFY(fx.dialogs.action_requests.empty());
    }

    // "folder, cancelled" stores the directory "old" as the profile path, which cannot be a
    // readable profile.
    void unusable_profile_asks_for_a_replacement_data() {
        QTest::addColumn<QString>("stored"); // relative; written as broken JSON when it ends in "broken.json"
        QTest::addColumn<QString>("picked"); // "valid", "broken" or "" (cancelled)
        QTest::addColumn<bool>("resolved");
        QTest::addColumn<bool>("error_shown");
        QTest::newRow("missing, valid replacement") << u"gone/p.json"_s << u"valid"_s << true << false;
        QTest::newRow("broken, valid replacement") << u"old/broken.json"_s << u"valid"_s << true << false;
        QTest::newRow("folder, cancelled") << u"old"_s << QString() << false << false;
        QTest::newRow("replacement not usable") << u"old/broken.json"_s << u"broken"_s << false << true;
    }
    void unusable_profile_asks_for_a_replacement() {
        QFETCH(QString, stored);
        QFETCH(QString, picked);
        QFETCH(bool, resolved);
        QFETCH(bool, error_shown);
        Fixture fx;
        // The truncated JSON makes old/broken.json unreadable. new/broken.json is complete JSON,
        // but as an array it is not a profile, so picking it must produce an error instead of a
        // result.
        fx.tree.write_file(u"old/broken.json"_s, "{\"schema_version\": 1,");
        const QString valid = fx.valid_profile(u"new/valid.json"_s);
        const QString broken = fx.tree.write_file(u"new/broken.json"_s, "[]");
        fx.dialogs.action_answers.push_back(u"replace"_s);
        fx.dialogs.open_file_answers.push_back(picked == u"valid"_s    ? valid
                                               : picked == u"broken"_s ? broken
                                                                       : QString());

        const auto result = resolve_repeat_profile_path(fx.tree.path(stored), fx.context);
        QCOMPARE(result, resolved ? std::optional(valid) : std::nullopt);

        const ActionDialogRequest& asked = fx.dialogs.action_requests.at(0);
        QCOMPARE(asked.title, u"Repeat Recent Check"_s);
        QCOMPARE(asked.heading, u"Profile Is Not Available"_s);
        QCOMPARE(asked.body,
                 u"The previously used profile is unavailable or cannot be read. Choose a replacement "
                 "profile to continue, or close this dialog to cancel."_s);
        QCOMPARE(asked.actions.at(0).label, u"Choose Replacement Profile"_s);
        const FileDialogRequest& picker = fx.dialogs.open_file_requests.at(0);
        QCOMPARE(picker.caption, u"Choose Replacement Profile"_s);
        QCOMPARE(picker.filter, PROFILE_FILTER);
        if (stored.startsWith(u"old"_s)) {
            // The stored profile's folder still exists, so the picker starts there.
            QCOMPARE(picker.start, QDir::toNativeSeparators(fx.tree.path(u"old"_s)));
        }
        // Only the rejected replacement reports an error, and its message must contain some detail
        // after the fixed prefix.
        QCOMPARE(fx.errors.size(), error_shown ? 1 : 0);
        if (error_shown) {
            QVERIFY2(fx.errors.front().startsWith(u"Selected profile is not usable: "_s),
                     qPrintable(fx.errors.front()));
            QVERIFY(fx.errors.front().size() > u"Selected profile is not usable: "_s.size());
        }
        QVERIFY(fx.dialogs.unanswered.empty());
    }

    // Closing the profile question must return nothing and must not open the file picker.
    void closing_the_profile_question_gives_up() {
        Fixture fx;
        fx.dialogs.action_answers.push_back(std::nullopt);
        QCOMPARE(resolve_repeat_profile_path(fx.tree.path(u"gone.json"_s), fx.context), std::nullopt);
        QVERIFY(fx.dialogs.open_file_requests.empty());
    }
};

QTEST_MAIN(TestRepeatCheckPaths)
#include "test_repeat_check_paths.moc"
