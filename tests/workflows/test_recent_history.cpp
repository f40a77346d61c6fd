/*
 * Checks the recent-history functions: the pure list helpers that keep recent paths and checks,
 * the path identity key used to spot two spellings of one folder, and reading and writing of the
 * JSON history file. recent_history_from_bytes is expected to repair or drop bad content entry by
 * entry and to fall back to an empty history when the file as a whole is unusable, while
 * recent_history_to_bytes writes one fixed layout. The file tests use Sandbox or their own
 * TempTree and ScopedEnv, so load_recent_history, save_recent_history and recent_history_path act
 * on a temporary location picked through environment variables.
 */
#include "fixtures/scoped_env.h"
#include "fixtures/temp_tree.h"
#include "support/error.h"
#include "workflows/recent_history.h"

#include <QDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace Qt::StringLiterals;
using namespace norvale;
using norvale::test::ScopedEnv;
using norvale::test::TempTree;

// Lets RecentHistory be a QTest data column in reading_repairs_content_data.
Q_DECLARE_METATYPE(norvale::RecentHistory)

namespace norvale {
// QCOMPARE shows two histories as their file text.
char* toString(const RecentHistory& history) {
    return qstrdup(recent_history_to_bytes(history).constData());
}
} // namespace norvale

namespace {

// Builds an expected check entry; the time and outcome default to absent.
RecentCheckEntry check(const QString& folder, const QString& profile,
                       std::optional<QString> at = std::nullopt,
                       std::optional<QString> outcome = std::nullopt) {
    return RecentCheckEntry{folder, profile, std::move(at), std::move(outcome)};
}

// Gives count strings numbered from 1, so numbered("/m", 3) is /m1, /m2, /m3.
QStringList numbered(const QString& prefix, int count) {
    QStringList items;
    for (int i = 1; i <= count; ++i) {
        items << prefix + QString::number(i);
    }
    return items;
}

// Writes the items as a JSON array of strings, each wrapped in double quotes as it stands.
QByteArray json_array(const QStringList& items) {
    QStringList quoted;
    for (const QString& item : items) {
        quoted << u'"' + item + u'"';
    }
    return (u'[' + quoted.join(u", "_s) + u']').toUtf8();
}

// The file's bytes as they are on disk, with the platform's line ends.
QByteArray on_disk(QByteArray bytes) {
#ifdef Q_OS_WIN
    bytes.replace("\n", "\r\n");
#endif
    return bytes;
}

// The history file lives in a fresh tree for one test.
struct Sandbox {
    TempTree tree;
    ScopedEnv env;
    Sandbox() {
        // Points the history file into the temporary tree through the path variable, and unsets
        // the directory variable so it cannot pick another location.
        env.set("TOLVERN_HISTORY_PATH", tree.path(u"state/recent_history.json"_s).toUtf8());
        env.unset("TOLVERN_HISTORY_DIR");
    }
    void write(const QByteArray& bytes) { tree.write_file(u"state/recent_history.json"_s, bytes); }
    QByteArray read() const { return tree.read_file(u"state/recent_history.json"_s); }
};

} // namespace

// Each slot works on values or on its own temporary files, so the slots do not depend on one
// another's order.
class TestRecentHistory final : public QObject {
    Q_OBJECT

private slots:
    void adding_a_path_keeps_the_newest_eight() {
        QStringList items;
        for (const QString& path : numbered(u"/f"_s, 9)) {
            // Each call returns a new list with the path first; after nine adds the list is capped
            // at eight, so /f1 is gone.
            items = add_recent_path(items, path);
        }
        QCOMPARE(items, (QStringList{u"/f9"_s, u"/f8"_s, u"/f7"_s, u"/f6"_s, u"/f5"_s, u"/f4"_s, u"/f3"_s,
                                     u"/f2"_s}));
        // Re-using the fourth moves it to the front without a second copy.
        items = add_recent_path(items, u"  /f6 "_s);
        QCOMPARE(items, (QStringList{u"/f6"_s, u"/f9"_s, u"/f8"_s, u"/f7"_s, u"/f5"_s, u"/f4"_s, u"/f3"_s,
                                     u"/f2"_s}));
        // A path that is blank after trimming leaves the list unchanged.
        QCOMPARE(add_recent_path(items, u"   "_s), items);
        // Another spelling is another element.
        QCOMPARE(add_recent_path({u"/Data/Pkg"_s}, u"/data/pkg"_s),
                 (QStringList{u"/data/pkg"_s, u"/Data/Pkg"_s}));
    }

    void path_identity_key_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        // The key style is passed as an int because the data column is declared as int;
        // path_identity_key converts it back.
        const int win = int(PathKeyStyle::Windows);
        const int posix = int(PathKeyStyle::Posix);
        QTest::newRow("win spelled two ways a") << win << u"C:\\Data\\Pkg"_s << u"c:\\data\\pkg"_s;
        QTest::newRow("win spelled two ways b") << win << u" c:/data/pkg/ "_s << u"c:\\data\\pkg"_s;
        // Windows keys lower-case the path, turn slashes into backslashes, collapse repeated
        // separators and resolve "." and "..".
        QTest::newRow("win dots") << win << u"C:/a/./b/../c//d"_s << u"c:\\a\\c\\d"_s;
        QTest::newRow("win above root") << win << u"C:\\..\\x"_s << u"c:\\x"_s;
        // In a relative path, a leading ".." has nothing to cancel and is kept: "..", then "x" and
        // ".." cancel, then another "..", then "y", giving ..\..\y.
        QTest::newRow("win relative parent kept") << win << u"..\\x\\..\\..\\y"_s << u"..\\..\\y"_s;
        // For a share, server and share are kept as the root, so ".." after them cannot climb
        // above it.
        QTest::newRow("win share") << win << u"//Server/Share/../x"_s << u"\\\\server\\share\\x"_s;
        QTest::newRow("win drive only") << win << u"D:"_s << u"d:"_s;
        // A path that is blank after trimming gives the key ".".
        QTest::newRow("win empty") << win << u"  "_s << u"."_s;
        QTest::newRow("posix keeps case") << posix << u"/Data//Pkg/./"_s << u"/Data/Pkg"_s;
        QTest::newRow("posix backslash is a name") << posix << u"/a\\b"_s << u"/a\\b"_s;
        QTest::newRow("posix parent") << posix << u"/a/b/../../../c"_s << u"/c"_s;
        QTest::newRow("posix relative") << posix << u"a/../../b"_s << u"../b"_s;
        // POSIX keys keep exactly two leading slashes as they are, but three or more collapse to
        // one.
        QTest::newRow("posix double slash kept") << posix << u"//net/x"_s << u"//net/x"_s;
        QTest::newRow("posix triple slash") << posix << u"///x"_s << u"/x"_s;
        QTest::newRow("posix dot") << posix << u"./"_s << u"."_s;
    }
    void path_identity_key() {
        QFETCH(int, style);
        QFETCH(QString, path);
        QFETCH(QString, key);
        QCOMPARE(norvale::path_identity_key(path, PathKeyStyle(style)), key);
    }

    void re_checking_a_setup_replaces_its_entry() {
#ifdef Q_OS_WIN
        // Both spellings of the folder give the same identity key on this platform, so the second
        // check should replace the first.
        const QString older = u"C:\\Data\\Pkg"_s, newer = u"c:/data/pkg/"_s;
#else
        const QString older = u"/data/pkg"_s, newer = u"/data//pkg/"_s;
#endif
        std::vector<RecentCheckEntry> items;
        items = add_recent_check_entry(items, older, u"/p.json"_s, u"2024-01-01T00:00:00+00:00"_s, u"FAIL"_s);
        items = add_recent_check_entry(items, u"/other"_s, u"/p.json"_s, std::nullopt, std::nullopt);
        // The folder and profile are trimmed, a blank time becomes absent and the outcome is
        // trimmed; the entry then moves to the front.
        items = add_recent_check_entry(items, u" "_s + newer, u"/p.json "_s, u"  "_s, u" PASS "_s);
        QCOMPARE(items.size(), std::size_t(2));
        QCOMPARE(items[0], check(newer, u"/p.json"_s, std::nullopt, u"PASS"_s));
        QCOMPARE(items[1], check(u"/other"_s, u"/p.json"_s));
        // Different profile, different setup; a blank folder changes nothing.
        QCOMPARE(add_recent_check_entry(items, newer, u"/q.json"_s, {}, {}).size(), std::size_t(3));
        QCOMPARE(add_recent_check_entry(items, u"  "_s, u"/q.json"_s, {}, {}), items);
        for (int i = 0; i < 12; ++i) {
            items = add_recent_check_entry(items, u"/pkg"_s + QString::number(i), u"/p.json"_s, {}, {});
        }
        // Adding twelve more distinct setups leaves only the newest RECENT_LIST_LIMIT entries,
        // newest first.
        QCOMPARE(items.size(), std::size_t(RECENT_LIST_LIMIT));
        QCOMPARE(items.front().package_path, u"/pkg11"_s);
    }

    void reading_repairs_content_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<RecentHistory>("expected");
        const RecentHistory empty;
        QTest::newRow("empty object") << QByteArray("{}") << empty;
        QTest::newRow("array at top") << QByteArray(R"(["/a"])") << empty;
        QTest::newRow("invalid json") << QByteArray(R"({"packages": ["/a")") << empty;
        // A byte-order mark, bytes that are not UTF-8, repeated keys and very deep nesting each
        // make the whole file read as the empty history.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"packages\": [\"/a\"]}") << empty;
        QTest::newRow("not utf-8") << QByteArray("{\"packages\": [\"/\xFF\"]}") << empty;
        QTest::newRow("duplicate keys") << QByteArray(R"({"packages": ["/a"], "packages": ["/b"]})") << empty;
        QTest::newRow("deep nesting") << QByteArray(R"({"x": )") + QByteArray(5000, '[') << empty;

        RecentHistory lists;
        lists.packages = {u"/a"_s, u"/A"_s, u"/b"_s};
        lists.manifests = numbered(u"/m"_s, 8);
        QTest::newRow("lists")
            << QByteArray(R"({"packages": ["  /a  ", 5, null, "", "   ", "/a", "/A", ["/x"], "/b"],)"
                          R"( "profiles": "not a list", "export_dirs": {"x": "/y"}, "manifests": )") +
                   json_array(numbered(u"/m"_s, 11)) + "}"
            << lists;

        RecentHistory checks;
        checks.recent_checks = {
            check(u"/pkg1"_s, u"/p1.json"_s),
            check(u"/pkg2"_s, u"/p2.json"_s),
            check(u"/pkg3"_s, u"/p3.json"_s, u"2024-01-02T03:04:05+00:00"_s, u"FAIL"_s),
            check(u"/pkg5"_s, u"/p5.json"_s, u"2024"_s, u"PASS"_s),
        };
        // Checks may be a [folder, profile] array, where extra items after the fourth are ignored,
        // or an object whose folder is in package_path or, when that is null, folder_path. A
        // non-string time becomes null, a blank outcome becomes null, and "/pkg1/." repeats /pkg1
        // by identity key and is dropped. Entries that are too short, not arrays or objects,
        // missing a profile or given a non-string folder are skipped.
        QTest::newRow("recent checks in every form") << QByteArray(R"({"recent_checks": [
            ["/pkg1", "/p1.json"],
            {"folder_path": " /pkg2 ", "profile_path": "/p2.json", "checked_at": 5, "outcome": "  "},
            {"package_path": null, "folder_path": "/pkg3", "profile_path": "/p3.json",
             "checked_at": " 2024-01-02T03:04:05+00:00 ", "outcome": "FAIL"},
            {"package_path": "/pkg1/.", "profile_path": "/p1.json"},
            ["/only-one"], "text", 7, null,
            {"package_path": "/pkg4", "profile_path": "  "},
            {"package_path": 4, "profile_path": "/p4.json"},
            ["/pkg5", "/p5.json", "2024", "PASS", "extra"]]})")
                                                     << checks;

        RecentHistory nine_checks;
        QByteArray nine = "{\"recent_checks\": [";
        for (int i = 1; i <= 9; ++i) {
            // All nine checks are written, but only the first eight go into the expected history.
            nine += (i > 1 ? ", " : "") + QByteArray("[\"/k") + QByteArray::number(i) + "\", \"/p\"]";
            if (i <= 8) {
                nine_checks.recent_checks.push_back(check(u"/k"_s + QString::number(i), u"/p"_s));
            }
        }
        QTest::newRow("ninth check dropped") << nine + "]}" << nine_checks;

        RecentHistory locations;
        locations.picker_locations = {{u"check.package_folder"_s, u"/e"_s}, {u"custom.key"_s, u"/d"_s}};
        QTest::newRow("picker locations")
            << QByteArray(
                   R"({"picker_locations": {" check.package_folder ": " /a ", "x": 5, "": "/b", "  ": "/c",)"
                   R"( "custom.key": "/d", "check.package_folder": "/e", "verify.saved_record": "  "}})")
            << locations;
        QTest::newRow("picker locations not an object")
            << QByteArray(R"({"picker_locations": [["check.package_folder", "/a"]]})") << empty;
    }
    void reading_repairs_content() {
        QFETCH(QByteArray, content);
        QFETCH(RecentHistory, expected);
        QCOMPARE(recent_history_from_bytes(content), expected);
    }

    void first_run_dismissed_is_read_as_truth_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("dismissed");
        // Any JSON value reads as false or true the way a truth test does: false, null, zeros, and
        // an empty string, array or object are false.
        for (const char* falsy : {"false", "null", "0", "0.0", "-0.0", "\"\"", "[]", "{}"}) {
            QTest::newRow(falsy) << QByteArray(falsy) << false;
        }
        for (const char* truthy :
             {"true", "1", "-3", "0.5", "18446744073709551615", "\"no\"", "[0]", "{\"a\": 0}"}) {
            QTest::newRow(truthy) << QByteArray(truthy) << true;
        }
    }
    void first_run_dismissed_is_read_as_truth() {
        QFETCH(QByteArray, value);
        QFETCH(bool, dismissed);
        QCOMPARE(recent_history_from_bytes("{\"first_run_dismissed\": " + value + "}").first_run_dismissed,
                 dismissed);
        QVERIFY(!recent_history_from_bytes("{}").first_run_dismissed);
    }

    void written_bytes_follow_the_format() {
        RecentHistory history;
        history.packages = {u"/a"_s, u"/\u00dcn\u00efcode/\u00f8 \U0001F600"_s};
        history.export_dirs = {u"/e\tf"_s};
        history.recent_checks = {check(u"/p\"q"_s, u"C:\\x"_s, std::nullopt, u"PASS"_s)};
        history.first_run_dismissed = true;
        history.picker_locations = {{u"verify.saved_record"_s, u"/r"_s}, {u"custom"_s, u"/c"_s}};
        // The written form uses two-space indents, a fixed key order, [] for empty lists, null for
        // an absent value and a final newline. Non-ASCII text is written as raw UTF-8, while tab,
        // quote and backslash are escaped.
        const QByteArray expected = "{\n"
                                    "  \"packages\": [\n"
                                    "    \"/a\",\n"
                                    "    \"/\xC3\x9Cn\xC3\xAF"
                                    "code/\xC3\xB8 \xF0\x9F\x98\x80\"\n"
                                    "  ],\n"
                                    "  \"profiles\": [],\n"
                                    "  \"manifests\": [],\n"
                                    "  \"export_dirs\": [\n"
                                    "    \"/e\\tf\"\n"
                                    "  ],\n"
                                    "  \"recent_checks\": [\n"
                                    "    {\n"
                                    "      \"package_path\": \"/p\\\"q\",\n"
                                    "      \"profile_path\": \"C:\\\\x\",\n"
                                    "      \"checked_at\": null,\n"
                                    "      \"outcome\": \"PASS\"\n"
                                    "    }\n"
                                    "  ],\n"
                                    "  \"first_run_dismissed\": true,\n"
                                    "  \"picker_locations\": {\n"
                                    "    \"verify.saved_record\": \"/r\",\n"
                                    "    \"custom\": \"/c\"\n"
                                    "  }\n"
                                    "}\n";
        QCOMPARE(recent_history_to_bytes(history), expected);
        // Reading the written bytes gives back the same history.
        QCOMPARE(recent_history_from_bytes(expected), history);
        QCOMPARE(
            recent_history_to_bytes(RecentHistory{}),
            QByteArray(
                "{\n  \"packages\": [],\n  \"profiles\": [],\n  \"manifests\": [],\n  \"export_dirs\": [],\n"
                "  \"recent_checks\": [],\n  \"first_run_dismissed\": false,\n  \"picker_locations\": "
                "{}\n}\n"));
    }

    void older_forms_are_written_back_in_the_current_form() {
        Sandbox box;
        // Pair arrays and folder_path objects are written back as full check objects, and a
        // numeric checked_at becomes null. The unknown top-level key is not kept, but the unknown
        // picker key is.
        box.write(R"({"recent_checks": [["/f", "/p.json"], {"folder_path": "/g", "profile_path": "/q.json",
                      "checked_at": 12}], "unknown_top_level": 1, "picker_locations": {"future.kind": "/z"}})");
        const RecentHistory loaded = load_recent_history();
        save_recent_history(loaded);
        QCOMPARE(box.read(), on_disk(R"({
  "packages": [],
  "profiles": [],
  "manifests": [],
  "export_dirs": [],
  "recent_checks": [
    {
      "package_path": "/f",
      "profile_path": "/p.json",
      "checked_at": null,
      "outcome": null
    },
    {
      "package_path": "/g",
      "profile_path": "/q.json",
      "checked_at": null,
      "outcome": null
    }
  ],
  "first_run_dismissed": false,
  "picker_locations": {
    "future.kind": "/z"
  }
}
)"));
    }

    void unusable_files_give_the_empty_history() {
        Sandbox box;
        // A missing file, an array at the top level and a file of over five megabytes all load as
        // the empty history.
        QCOMPARE(load_recent_history(), RecentHistory{}); // no file
        box.write("[1, 2]");
        QCOMPARE(load_recent_history(), RecentHistory{});
        // The next change overwrites the broken file.
        RecentHistory next;
        next.packages = add_recent_path(next.packages, u"/new"_s);
        // Saving needs nothing from the broken file and replaces it.
        save_recent_history(next);
        QCOMPARE(load_recent_history(), next);

        box.write("{\"packages\": [\"/" + QByteArray(5 * 1024 * 1024, 'x') + "\"]}");
        QCOMPARE(load_recent_history(), RecentHistory{});

        QVERIFY(QFile::remove(box.tree.path(u"state/recent_history.json"_s)));
        // A directory in place of the file still loads as empty, but saving over it throws
        // FileSystemError.
        box.tree.make_dir(u"state/recent_history.json"_s);
        QCOMPARE(load_recent_history(), RecentHistory{});
        QVERIFY_THROWS_EXCEPTION(FileSystemError, save_recent_history(next));
#ifdef Q_OS_UNIX
        QVERIFY(QDir(box.tree.path(u"state/recent_history.json"_s)).removeRecursively());
        // A named pipe at the history path shows that loading does not block on special files.
        QCOMPARE(::mkfifo(QFile::encodeName(box.tree.path(u"state/recent_history.json"_s)).constData(), 0600),
                 0);
        QCOMPARE(load_recent_history(), RecentHistory{}); // returns at once instead of waiting for a writer
#endif
    }

    void file_location_follows_the_environment() {
        TempTree tree;
        ScopedEnv env;
        // With neither variable set, the file goes in a Selvane folder under LOCALAPPDATA.
        env.set("LOCALAPPDATA", tree.make_dir(u"local"_s).toUtf8())
            .set("USERPROFILE", tree.make_dir(u"home"_s).toUtf8());
        env.unset("TOLVERN_HISTORY_PATH").unset("TOLVERN_HISTORY_DIR");
        QCOMPARE(QDir::cleanPath(recent_history_path()), tree.path(u"local/Selvane/recent_history.json"_s));

        // The directory variable is trimmed, and asking for the path creates that directory.
        env.set("TOLVERN_HISTORY_DIR", (u" "_s + tree.path(u"dir/sub"_s) + u" "_s).toUtf8());
        QCOMPARE(QDir::cleanPath(recent_history_path()), tree.path(u"dir/sub/recent_history.json"_s));
        QVERIFY(QFileInfo(tree.path(u"dir/sub"_s)).isDir());

        // An explicit file path wins over the directory and is used as given; its parent folder is
        // created.
        env.set("TOLVERN_HISTORY_PATH", tree.path(u"a/b/mine.json"_s).toUtf8());
        QCOMPARE(recent_history_path(), tree.path(u"a/b/mine.json"_s));
        QVERIFY(QFileInfo(tree.path(u"a/b"_s)).isDir());
        RecentHistory history;
        history.first_run_dismissed = true;
        save_recent_history(history);
        QCOMPARE(load_recent_history(), history);

        // A blank path variable is ignored, so the directory variable applies again.
        env.set("TOLVERN_HISTORY_PATH", "   ");
        QCOMPARE(QDir::cleanPath(recent_history_path()), tree.path(u"dir/sub/recent_history.json"_s));
    }

    void picker_categories_round_trip() {
        for (const PickerCategory category :
             {PickerCategory::CheckPackageFolder, PickerCategory::VerifyPackageFolder,
              PickerCategory::VerifySavedRecord, PickerCategory::CompareEarlierRecord,
              PickerCategory::CompareNewerRecord, PickerCategory::CompareFolderA,
              PickerCategory::CompareFolderB, PickerCategory::ProfilesProfileFile,
              PickerCategory::ExportsDestination}) {
            // Each category's text parses back to the same category.
            QCOMPARE(parse_picker_category(to_string(category)), std::optional(category));
        }
        QCOMPARE(to_string(PickerCategory::CompareFolderB), u"compare.folder_b"_s);
        // Parsing matches the exact text, so another letter case gives no category.
        QVERIFY(!parse_picker_category(u"Check.Package_Folder"_s));
    }

    void clearing_keeps_only_the_getting_started_choice() {
        RecentHistory history =
            recent_history_from_bytes(R"({"packages": ["/a"], "profiles": ["/b"], "manifests":
            ["/c"], "export_dirs": ["/d"], "recent_checks": [["/e", "/f"]], "first_run_dismissed": true,
            "picker_locations": {"compare.folder_a": "/g"}})");
        RecentHistory expected;
        expected.first_run_dismissed = true;
        // Clearing also empties the picker locations; only first_run_dismissed is kept.
        QCOMPARE(cleared_recent_activity(history), expected);
    }
};

QTEST_GUILESS_MAIN(TestRecentHistory)
#include "test_recent_history.moc"
