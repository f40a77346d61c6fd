/*
 * Tests reading and writing the guidance-text preference and the support address in a JSON
 * settings file. Sandbox points the settings-path environment variable, padded with whitespace, at
 * a file inside a fresh temporary tree. load_error and save_error turn a thrown UserSettingsError
 * into its message, so rows can compare text. The slots cover valid values, refused content, save
 * formatting and key order, folder creation, the default location and address fallbacks.
 */
#include "fixtures/scoped_env.h"
#include "fixtures/temp_tree.h"
#include "workflows/user_settings.h"

#include <QDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;
using namespace norvale;
using norvale::test::ScopedEnv;
using norvale::test::TempTree;

namespace {

// The preference file points into a fresh tree for one test.
struct Sandbox {
    // Declared before path, so the tree exists when the constructor's initialiser calls tree.path.
    TempTree tree;
    ScopedEnv env;
    QString path;
    explicit Sandbox(const QString& relative = u"settings/user_settings.json"_s)
        : path(tree.path(relative)) {
        // The padding checks that the path from the environment is trimmed before use.
        env.set("TOLVERN_SETTINGS_PATH", (u"  "_s + path + u"\t"_s).toUtf8());
    }
    // Uses the fixed default relative path, not the constructor's, so it only reaches the settings
    // file for a default Sandbox.
    void write(const QByteArray& bytes) { tree.write_file(u"settings/user_settings.json"_s, bytes); }
    QByteArray read() const { return tree.read_file(u"settings/user_settings.json"_s); }
};

// Returns an empty string when loading succeeds, so a passing load compares as "".
QString load_error() {
    try {
        load_show_guidance_text();
    } catch (const UserSettingsError& error) {
        return error.message();
    }
    return {};
}

// Same as load_error, but for saving the given value.
QString save_error(bool enabled) {
    try {
        save_show_guidance_text(enabled);
    } catch (const UserSettingsError& error) {
        return error.message();
    }
    return {};
}

} // namespace

class TestUserSettings final : public QObject {
    Q_OBJECT

private slots:
    // Extra keys are ignored and a missing key defaults to true.
    void stored_values_are_read_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("expected");
        QTest::newRow("false") << QByteArray(R"({"show_guidance_text": false})") << false;
        QTest::newRow("true") << QByteArray(R"({"show_guidance_text": true, "x": 1})") << true;
        QTest::newRow("key absent") << QByteArray(R"({"other": "no"})") << true;
    }
    void stored_values_are_read() {
        QFETCH(QByteArray, content);
        QFETCH(bool, expected);
        Sandbox box;
        box.write(content);
        QCOMPARE(load_show_guidance_text(), expected);
    }

    void missing_file_means_guidance_on() {
        Sandbox box;
        QVERIFY(load_show_guidance_text());
        QVERIFY(!box.tree.exists(u"settings"_s)); // reading creates nothing
    }

    // Refusal messages are checked by prefix: parse failures share the "Unable to read" prefix, a
    // duplicate key names the key, a non-object top level and a non-boolean value each have their
    // own text.
    void unusable_files_are_refused_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        const QString unreadable = u"Unable to read saved settings: "_s;
        QTest::newRow("not json") << QByteArray("{show_guidance_text: false}") << unreadable;
        QTest::newRow("truncated") << QByteArray(R"({"show_guidance_text": fal)") << unreadable;
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{}") << unreadable;
        QTest::newRow("not utf-8") << QByteArray("{\"x\": \"\xC3\x28\"}") << unreadable;
        QTest::newRow("duplicate key")
            << QByteArray(R"({"show_guidance_text": true, "show_guidance_text": false})")
            << u"Unable to read saved settings: duplicate key(s): show_guidance_text"_s;
        QTest::newRow("non-finite") << QByteArray(R"({"x": NaN})") << unreadable;
        QTest::newRow("array") << QByteArray("[]") << u"Saved settings must contain a JSON object."_s;
        QTest::newRow("text") << QByteArray("\"on\"") << u"Saved settings must contain a JSON object."_s;
        QTest::newRow("text value") << QByteArray(R"({"show_guidance_text": "no"})")
                                    << u"Saved guidance preference must be true or false."_s;
        QTest::newRow("number value") << QByteArray(R"({"show_guidance_text": 0})")
                                      << u"Saved guidance preference must be true or false."_s;
        QTest::newRow("null value") << QByteArray(R"({"show_guidance_text": null})")
                                    << u"Saved guidance preference must be true or false."_s;
        QTest::newRow("oversize") << QByteArray(2 * 1024 * 1024, ' ') << unreadable;
    }
    void unusable_files_are_refused() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        Sandbox box;
        box.write(content);
        // QVERIFY2 prints the actual message if the prefix does not match.
        QVERIFY2(load_error().startsWith(message), qPrintable(load_error()));
        // Saving reads the file first and passes the same error on, leaving the file as it was.
        QCOMPARE(save_error(false), load_error());
        // A refused save leaves the file's bytes unchanged.
        QCOMPARE(box.read(), content);
    }

    // A directory at the file path is refused on read; the pipe case runs only on Unix, where
    // mkfifo exists.
    void folder_or_pipe_in_place_of_the_file_is_refused() {
        Sandbox box;
        box.tree.make_dir(u"settings/user_settings.json"_s);
        QVERIFY(load_error().startsWith(u"Unable to read saved settings: "_s));
#ifdef Q_OS_UNIX
        Sandbox pipe_box;
        pipe_box.tree.make_dir(u"settings"_s);
        QCOMPARE(::mkfifo(QFile::encodeName(pipe_box.path).constData(), 0600), 0);
        // A pipe would block a reader; it is refused without being opened.
        QCOMPARE(load_error(), u"Unable to read saved settings: not a regular file"_s);
#endif
    }

    void saving_keeps_other_keys_in_place_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QByteArray>("after");
        // An empty before means no file is written at all.
        QTest::newRow("no file") << QByteArray() << false
                                 << QByteArray("{\n  \"show_guidance_text\": false\n}\n");
        QTest::newRow("key kept in its place")
            << QByteArray(R"({"a": 1, "show_guidance_text": true, "z": [1, {"k": null}]})") << false
            << QByteArray("{\n  \"a\": 1,\n  \"show_guidance_text\": false,\n  \"z\": [\n    1,\n    {\n"
                          "      \"k\": null\n    }\n  ]\n}\n");
        QTest::newRow("key added last, other keys in file order")
            << QByteArray(R"({"zeta": {}, "alpha": [], "b": 2.5})") << true
            << QByteArray("{\n  \"zeta\": {},\n  \"alpha\": [],\n  \"b\": 2.5,\n  \"show_guidance_text\": "
                          "true\n}\n");
        QTest::newRow("non-ASCII escaped")
            << QByteArray("{\"name\": \"Stra\xC3\x9F"
                          "e \xF0\x9F\x98\x80\"}")
            << true
            << QByteArray(
                   "{\n  \"name\": \"Stra\\u00dfe \\ud83d\\ude00\",\n  \"show_guidance_text\": true\n}\n");
    }
    void saving_keeps_other_keys_in_place() {
        QFETCH(QByteArray, before);
        QFETCH(bool, enabled);
        QFETCH(QByteArray, after);
        Sandbox box;
        if (!before.isEmpty()) {
            box.write(before);
        }
        save_show_guidance_text(enabled);
        QCOMPARE(box.read(), after);
        QCOMPARE(load_show_guidance_text(), enabled);
        // Only the settings file remains, hidden files included, so saving leaves no extra file
        // behind.
        QCOMPARE(QDir(box.tree.path(u"settings"_s)).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"user_settings.json"_s});
    }

    // Every missing parent folder on the path is created by the save.
    void saving_creates_missing_folders() {
        Sandbox box(u"deep/er/user_settings.json"_s);
        save_show_guidance_text(false);
        QVERIFY(!load_show_guidance_text());
        QVERIFY(box.tree.exists(u"deep/er/user_settings.json"_s));
    }

    // A plain file stands where a folder is needed; the save must fail with its own prefix and
    // leave that file intact.
    void saving_into_an_impossible_folder_fails_cleanly() {
        Sandbox box(u"blocker/user_settings.json"_s);
        box.tree.write_file(u"blocker"_s, "a file where the folder should be");
        QVERIFY2(save_error(false).startsWith(u"Unable to save guidance preference: "_s),
                 qPrintable(save_error(false)));
        QCOMPARE(box.tree.read_file(u"blocker"_s), QByteArray("a file where the folder should be"));
    }

    // With the variable unset, the path falls under a fixed subfolder of LOCALAPPDATA; a blank
    // value is treated as unset, and saving writes there.
    void default_location_is_the_application_data_root() {
        TempTree tree;
        ScopedEnv env;
        env.unset("TOLVERN_SETTINGS_PATH").set("LOCALAPPDATA", tree.make_dir(u"local"_s).toUtf8());
        env.set("USERPROFILE", tree.make_dir(u"home"_s).toUtf8());
        // cleanPath normalises separators so the result compares equal to tree.path.
        QCOMPARE(QDir::cleanPath(user_settings_path()), tree.path(u"local/Selvane/user_settings.json"_s));
        env.set("TOLVERN_SETTINGS_PATH", "   ");
        QCOMPARE(QDir::cleanPath(user_settings_path()), tree.path(u"local/Selvane/user_settings.json"_s));
        save_show_guidance_text(false);
        QVERIFY(tree.exists(u"local/Selvane/user_settings.json"_s));
    }

    // The address falls back to the built-in value when the file or key is missing, the value is
    // not text, lacks an at sign, holds whitespace or a query part, or the file is not JSON; a
    // valid value is trimmed. Unlike the guidance loader, nothing here throws.
    void support_address_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("address");
        const QString built_in = u"support@norvale.app"_s;
        QTest::newRow("no file") << QByteArray() << built_in;
        QTest::newRow("key absent") << QByteArray(R"({"show_guidance_text": false})") << built_in;
        QTest::newRow("stored, trimmed")
            << QByteArray(R"({"support_email": "  help@example.org\t"})") << u"help@example.org"_s;
        // The guidance value does not concern the address.
        QTest::newRow("bad guidance value")
            << QByteArray(R"({"show_guidance_text": "no", "support_email": "a@b.c"})") << u"a@b.c"_s;
        QTest::newRow("not text") << QByteArray(R"({"support_email": 1})") << built_in;
        QTest::newRow("no at sign") << QByteArray(R"({"support_email": "helpdesk"})") << built_in;
        QTest::newRow("blank inside")
            << QByteArray(R"({"support_email": "help desk@example.org"})") << built_in;
        QTest::newRow("query part") << QByteArray(R"({"support_email": "a@b.c?subject=x"})") << built_in;
        QTest::newRow("not json") << QByteArray("{support_email: a@b.c}") << built_in;
    }
    void support_address() {
        QFETCH(QByteArray, content);
        QFETCH(QString, address);
        Sandbox box;
        if (!content.isEmpty()) {
            box.write(content);
        }
        QCOMPARE(load_support_email(), address);
    }
};

// Creates a non-GUI application object before running the slots.
QTEST_GUILESS_MAIN(TestUserSettings)
#include "test_user_settings.moc"
