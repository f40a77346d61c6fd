/*
 * Tests where each kind of file or folder picker starts and how RecentHistoryStore records and
 * saves changes. A Sandbox points the environment variables for application data, user profile,
 * home, config, the temporary folder and the history file into one TempTree. Every fallback
 * location and the saved history therefore stay inside that tree. LogWatch reads the diagnostics
 * log that main sets up and remembers its length, so a test sees only the lines added after the
 * watch was made. Tests cover the fallback order for each picker, the fallback events written to
 * the log, and the disk write after every history change, some of which send the refresh signal. A
 * further test checks that a failed save is repeated on the next change.
 */
#include "diagnostics/diagnostics_runtime.h"
#include "fixtures/scoped_env.h"
#include "fixtures/temp_tree.h"
#include "workflows/picker_locations.h"
#include "workflows/recent_history_store.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace norvale;
using norvale::test::ScopedEnv;
using norvale::test::TempTree;

namespace {

// Set once in main to the temporary diagnostics folder before any test runs.
QString g_diagnostics_dir;

QString log_text() {
    QFile file(g_diagnostics_dir + u"/logs/selvane.log"_s);
    // A missing or unreadable log reads as empty, so a LogWatch made before the log exists starts
    // at 0.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Log lines written since the object was made.
class LogWatch {
public:
    LogWatch()
        : m_start(log_text().size()) {}
    QString lines() const { return log_text().mid(m_start); }

private:
    qsizetype m_start;
};

// The picker functions return paths with platform separators, so expected values go through this
// too.
QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Every location the start-folder rules look at points into one fresh tree: the application data and
// customer Documents folders (local/, win/), Qt's Documents (home/Documents), the temporary folder and the
// history file.
struct Sandbox {
    TempTree tree;
    ScopedEnv env;
    Sandbox() {
        // Each make_dir creates the folder and returns its path, and set and unset return the
        // ScopedEnv so calls chain; the history folder and build channel are unset so the explicit
        // history path and the default channel apply.
        env.set("LOCALAPPDATA", tree.make_dir(u"local"_s).toUtf8())
            .set("USERPROFILE", tree.make_dir(u"win"_s).toUtf8())
            .set("HOME", tree.make_dir(u"home"_s).toUtf8())
            .set("XDG_CONFIG_HOME", tree.make_dir(u"config"_s).toUtf8())
            .set("TMPDIR", tree.make_dir(u"tmp"_s).toUtf8())
            .set("TOLVERN_HISTORY_PATH", tree.path(u"state/recent_history.json"_s).toUtf8())
            .unset("TOLVERN_HISTORY_DIR")
            .unset("TOLVERN_BUILD_CHANNEL");
    }
    QString dir(const QString& relative) { return native(tree.make_dir(relative)); }
    QString file(const QString& relative) { return native(tree.write_file(relative, "x")); }
    // Only builds the path and creates nothing, for locations that are meant to be missing.
    QString gone(const QString& relative) const { return native(tree.path(relative)); }
};

// History whose only remembered picker location is the folder given for that category, keyed by
// the category's string form.
RecentHistory remembering(PickerCategory category, const QString& folder) {
    RecentHistory history;
    history.picker_locations = {{to_string(category), folder}};
    return history;
}

} // namespace

class TestPickerLocations final : public QObject {
    Q_OBJECT

private slots:
    void folder_of_existing_path() {
        Sandbox box;
        const QString folder = box.dir(u"pkg"_s);
        const QString file = box.file(u"pkg/report.json"_s);
        // Surrounding spaces are trimmed, a file gives its parent folder, and a missing path or an
        // empty string gives nothing.
        QCOMPARE(norvale::folder_of_existing_path(u"  "_s + folder + u"  "_s), std::optional(folder));
        QCOMPARE(norvale::folder_of_existing_path(file), std::optional(folder));
        QCOMPARE(norvale::folder_of_existing_path(box.gone(u"pkg/missing.json"_s)), std::nullopt);
        QCOMPARE(norvale::folder_of_existing_path(u""_s), std::nullopt);
    }

    // as_file says whether the pick was a file; a file pick remembers its folder, and nothing is
    // stored when the folder is missing or a file is passed as a folder.
    void remembered_folder_of_a_pick_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("as_file");
        QTest::addColumn<QString>("remembered"); // relative to the tree, "" for nothing
        QTest::newRow("record file gives its folder") << u"A/report.json"_s << true << u"A"_s;
        QTest::newRow("folder gives itself") << u"A"_s << false << u"A"_s;
        QTest::newRow("file whose folder vanished") << u"Gone/report.json"_s << true << QString();
        QTest::newRow("missing folder") << u"Gone"_s << false << QString();
        QTest::newRow("file taken as folder") << u"A/report.json"_s << false << QString();
    }
    void remembered_folder_of_a_pick() {
        QFETCH(QString, selected);
        QFETCH(bool, as_file);
        QFETCH(QString, remembered);
        Sandbox box;
        box.file(u"A/report.json"_s);
        RecentHistoryStore store;
        // Remembering a picker location must not send recent_lists_changed, and the spy counts
        // each time it is sent.
        QSignalSpy refreshed(&store, &RecentHistoryStore::recent_lists_changed);
        const bool stored = store.remember_picker_location(
            PickerCategory::VerifySavedRecord, u" "_s + box.tree.path(selected) + u" "_s, as_file);
        QCOMPARE(stored, !remembered.isEmpty());
        const auto location = picker_location(store.current(), PickerCategory::VerifySavedRecord);
        QCOMPARE(location, remembered.isEmpty() ? std::nullopt : std::optional(box.gone(remembered)));
        // The change was written to disk, so reloading gives the store's in-memory copy.
        QCOMPARE(load_recent_history(), store.current());
        QCOMPARE(refreshed.count(), 0);
    }

    // Fallback order, step by step: the remembered location, then the current value, then the
    // peer's folder. After those come the first and third fallback fields, the first recent
    // package that still exists, and Qt's Documents folder; if none of these applies, the result
    // is empty.
    void folder_dialog_start_falls_back_in_order() {
        Sandbox box;
        const QString remembered = box.dir(u"remembered"_s);
        const QString current = box.dir(u"current"_s);
        const QString peer_file = box.file(u"peer/file.txt"_s);
        const QString check_field = box.dir(u"check"_s);
        const QString last_root = box.dir(u"last"_s);
        const QString recent = box.dir(u"recent"_s);
        const QString documents = box.dir(u"home/Documents"_s);
        const auto start = [&](const RecentHistory& history, const QString& cur, const QString& peer,
                               const PackagePickerFallbacks& fallbacks) {
            return package_picker_start_dir(history, PickerCategory::CompareFolderB, cur, peer, fallbacks);
        };
        RecentHistory history = remembering(PickerCategory::CompareFolderB, remembered);
        // The first recent package does not exist, so the recent fallback has to skip it and take
        // the second.
        history.packages = {box.gone(u"old"_s), recent};
        const PackagePickerFallbacks all{check_field, QString(), last_root};
        QCOMPARE(start(history, current, peer_file, all), remembered);

        history.picker_locations = {{to_string(PickerCategory::CompareFolderB), box.gone(u"vanished"_s)}};
        LogWatch watch;
        // The remembered folder is gone, so the current value wins and the fallback is logged.
        QCOMPARE(start(history, current, peer_file, all), current);
        QVERIFY2(
            watch.lines().contains(u"Package picker fallback used because remembered location is missing"_s),
            qPrintable(watch.lines()));
        QVERIFY(watch.lines().contains(u"event=picker_fallback"_s));
        QVERIFY(watch.lines().contains(u"picker_category=compare.folder_b"_s));
        QVERIFY(watch.lines().contains(u"remembered_basename="_s)); // the value itself is redacted

        // The current value no longer exists, so the start is the folder that holds the peer file.
        QCOMPARE(start(history, box.gone(u"nothing"_s), peer_file, all), native(box.tree.path(u"peer"_s)));
        QCOMPARE(start(history, {}, {}, all), check_field);
        QCOMPARE(start(history, {}, {}, {QString(), QString(), last_root}), last_root);
        QCOMPARE(start(history, {}, {}, {}), recent);
        history.packages.clear();
        QCOMPARE(start(history, {}, {}, {}), documents);
        QVERIFY(QDir(documents).removeRecursively());
        // With Documents removed no candidate is left, and the result is an empty string.
        QCOMPARE(start(history, {}, {}, {}), QString());
    }

    // With the build channel set to qa and nothing else given, the start is the demo package
    // folder, which must exist.
    void test_builds_start_in_the_demo_folder() {
        Sandbox box;
        box.env.set("TOLVERN_BUILD_CHANNEL", "qa");
        const QString demo = package_picker_start_dir({}, PickerCategory::CheckPackageFolder, {}, {}, {});
        QCOMPARE(demo, demo_package_folder());
#ifndef Q_OS_WIN
        // Limited to non-Windows because only there does TMPDIR set the temporary folder.
        QCOMPARE(QDir::cleanPath(demo), box.tree.path(u"tmp/Selvane_Demo"_s));
#endif
        QVERIFY(QFileInfo(demo).isDir());
        // A recent folder still comes first.
        RecentHistory history;
        history.packages = {box.dir(u"recent"_s)};
        QCOMPARE(package_picker_start_dir(history, PickerCategory::CheckPackageFolder, {}, {}, {}),
                 box.gone(u"recent"_s));
    }

    // The newer record's remembered folder is gone, so the earlier record's folder comes first.
    // After it comes the Records folder under the profile's Documents, and Qt's Documents once
    // that folder cannot be made.
    void record_dialog_start_falls_back_in_order() {
        Sandbox box;
        const QString earlier = box.file(u"records/earlier.json"_s);
        RecentHistory history = remembering(PickerCategory::CompareNewerRecord, box.gone(u"vanished"_s));
        LogWatch watch;
        // The newer record's dialog starts beside the earlier record.
        QCOMPARE(record_picker_start_dir(history, PickerCategory::CompareNewerRecord, {}, earlier),
                 box.gone(u"records"_s));
        QVERIFY(
            watch.lines().contains(u"Record picker fallback used because remembered location is missing"_s));
        const QString customer_records =
            record_picker_start_dir(history, PickerCategory::CompareNewerRecord, {}, {});
        QCOMPARE(QDir::cleanPath(QDir::fromNativeSeparators(customer_records)),
                 box.tree.path(u"win/Documents/Selvane/Records"_s));
        // When the customer folder cannot be made, Qt's Documents folder is next.
        QVERIFY(QDir(box.tree.path(u"win"_s)).removeRecursively());
        // A file named win blocks creating win/Documents/Selvane/Records, which forces the next
        // fallback.
        box.tree.write_file(u"win"_s, "not a folder");
        const QString documents = box.dir(u"home/Documents"_s);
        QCOMPARE(record_picker_start_dir(history, PickerCategory::VerifySavedRecord, {}, {}), documents);
    }

    // Both remembered locations are missing. The profile picker uses the given profile's folder,
    // or else a library folder inside the tree; the export picker uses the customer Reports folder
    // until a remembered folder exists.
    void profile_and_export_dialog_starts() {
        Sandbox box;
        const QString profile = box.file(u"mine/p.json"_s);
        RecentHistory history;
        history.picker_locations = {
            {to_string(PickerCategory::ProfilesProfileFile), box.gone(u"vanished"_s)},
            {to_string(PickerCategory::ExportsDestination), box.gone(u"vanished2"_s)}};
        LogWatch watch;
        QCOMPARE(profile_picker_start_dir(history, profile), box.gone(u"mine"_s));
        const QString library = profile_picker_start_dir(history, {});
        QVERIFY(QFileInfo(library).isDir());
        QVERIFY(QDir::cleanPath(QDir::fromNativeSeparators(library)).startsWith(box.tree.root()));
        QVERIFY(
            watch.lines().contains(u"Profile picker fallback used because remembered location is missing"_s));

        QCOMPARE(QDir::cleanPath(QDir::fromNativeSeparators(export_picker_start_dir(history))),
                 box.tree.path(u"win/Documents/Selvane/Reports"_s));
        QVERIFY(
            watch.lines().contains(u"Export picker fallback used because remembered location is missing"_s));
        const QString remembered = box.dir(u"exports"_s);
        history.picker_locations = {{to_string(PickerCategory::ExportsDestination), remembered}};
        QCOMPARE(export_picker_start_dir(history), remembered);
    }

    // operation picks one case in the switch below, and refreshes says whether
    // recent_lists_changed fires once; the export folder and the getting-started flag change
    // without a refresh.
    void store_writes_every_change_data() {
        QTest::addColumn<int>("operation");
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("package") << 0 << true;
        QTest::newRow("profile") << 1 << true;
        QTest::newRow("manifest") << 2 << true;
        QTest::newRow("export folder") << 3 << false;
        QTest::newRow("check setup") << 4 << true;
        QTest::newRow("clear") << 5 << true;
        QTest::newRow("getting started") << 6 << false;
    }
    void store_writes_every_change() {
        QFETCH(int, operation);
        QFETCH(bool, refreshes);
        Sandbox box;
        // The seed holds an old package, a dismissed first run and one picker location, so each
        // case shows what it keeps.
        box.tree.write_file(u"state/recent_history.json"_s,
                            R"({"packages": ["/old"], "first_run_dismissed": true,
                                "picker_locations": {"compare.folder_a": "/a"}})");
        RecentHistoryStore store;
        store.load();
        RecentHistory expected = store.current();
        QSignalSpy refreshed(&store, &RecentHistoryStore::recent_lists_changed);
        switch (operation) {
        case 0:
            store.remember_package_path(u" /pkg "_s);
            // The new path is trimmed and placed before older entries.
            expected.packages = {u"/pkg"_s, u"/old"_s};
            break;
        case 1:
            store.remember_profile_path(u"/p.json"_s);
            expected.profiles = {u"/p.json"_s};
            break;
        case 2:
            store.remember_manifest_path(u"/m.json"_s);
            expected.manifests = {u"/m.json"_s};
            break;
        case 3:
            store.remember_export_dir(box.tree.path(u"out/report.csv"_s));
            // Remembering an export file stores its folder in native form.
            expected.export_dirs = {native(box.tree.path(u"out"_s))};
            break;
        case 4:
            store.remember_recent_check_setup(
                u"/pkg"_s, u"/p.json"_s,
                recent_check_timestamp(
                    QDateTime(QDate(2024, 5, 1), QTime(12, 30, 15, 999), Qt::OffsetFromUTC, 7200)),
                u"PASS WITH WARNINGS"_s);
            // 12:30:15 at UTC+2 is stored as 10:30:15 UTC, and the 999 milliseconds are dropped.
            expected.recent_checks = {
                {u"/pkg"_s, u"/p.json"_s, u"2024-05-01T10:30:15+00:00"_s, u"PASS WITH WARNINGS"_s}};
            break;
        case 5:
            store.clear_recent_activity();
            // Clearing resets everything, picker locations included, but keeps
            // first_run_dismissed.
            expected = RecentHistory{};
            expected.first_run_dismissed = true;
            break;
        case 6:
            store.set_first_run_dismissed(false);
            expected.first_run_dismissed = false;
            break;
        }
        QCOMPARE(store.current(), expected);
        // Each change was written to disk at once.
        QCOMPARE(load_recent_history(), expected);
        QCOMPARE(refreshed.count(), refreshes ? 1 : 0);
    }

    // The save fails because the history path is a folder; the in-memory change survives and both
    // failures are logged.
    void failed_writes_keep_the_change_for_the_next_one() {
        Sandbox box;
        box.tree.make_dir(u"state/recent_history.json"_s); // a folder where the file should be
        RecentHistoryStore store;
        store.load();
        LogWatch watch;
        store.remember_package_path(u"/first"_s);
        QVERIFY(watch.lines().contains(u"event=recent_history_save_failed"_s));
        box.dir(u"pick"_s);
        QVERIFY(
            store.remember_picker_location(PickerCategory::CompareFolderA, box.tree.path(u"pick"_s), false));
        QVERIFY(watch.lines().contains(u"Unable to save remembered picker location"_s));
        QVERIFY(watch.lines().contains(u"event=picker_location_save_failed"_s));
        QCOMPARE(store.current().packages, QStringList{u"/first"_s});

        // Pointing the history at a writable path lets the next change save everything held so
        // far, including the earlier package and picker location.
        box.env.set("TOLVERN_HISTORY_PATH", box.tree.path(u"state2/recent_history.json"_s).toUtf8());
        store.remember_package_path(u"/second"_s);
        const RecentHistory written = load_recent_history();
        QCOMPARE(written.packages, (QStringList{u"/second"_s, u"/first"_s}));
        QCOMPARE(picker_location(written, PickerCategory::CompareFolderA),
                 std::optional(box.gone(u"pick"_s)));
    }
};

int main(int argc, char** argv) {
    // The diagnostics folder is made and exported before initialize_diagnostics and before the
    // application object, so the log lands where log_text reads it.
    QTemporaryDir diagnostics;
    g_diagnostics_dir = diagnostics.path();
    qputenv("TOLVERN_DIAGNOSTICS_DIR", diagnostics.path().toUtf8());
    norvale::initialize_diagnostics();
    QCoreApplication app(argc, argv);
    TestPickerLocations test;
    // A hand-written main instead of a QTest macro, so diagnostics are set up before any test
    // runs.
    return QTest::qExec(&test, argc, argv);
}

#include "test_picker_locations.moc"
