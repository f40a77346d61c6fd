/*
 * Checks how the customer storage folders are chosen and created: the application data root under
 * LOCALAPPDATA, a one-time copy from the legacy Tolvern folder into Selvane, the Documents
 * subfolders under USERPROFILE, and the adoption of older profiles into the Documents profile
 * library. Each slot builds a Sandbox, which points those variables into a fresh TempTree, so
 * every path the code under test resolves lands inside it. Several slots call the same function
 * twice in a row to check that the second call sees the state the first one left, for example
 * created_selvane followed by existing_selvane.
 */
#include "diagnostics/customer_storage.h"
#include "fixtures/scoped_env.h"
#include "fixtures/temp_tree.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <filesystem>

using namespace Qt::StringLiterals;
using norvale::test::ScopedEnv;
using norvale::test::TempTree;

class TestCustomerStorage final : public QObject {
    Q_OBJECT

private:
    // Points local application data and Documents into a fresh tree.
    struct Sandbox {
        // Declared before env, so the tree and its folders exist before env points at them;
        // members are destroyed in reverse order, env first, then tree.
        TempTree tree;
        ScopedEnv env;
        Sandbox() {
            // local/ becomes LOCALAPPDATA and home/ becomes USERPROFILE, so the local and docs
            // helpers build exactly the paths the code under test is expected to return.
            env.set("LOCALAPPDATA", tree.make_dir(u"local"_s).toUtf8());
            env.set("USERPROFILE", tree.make_dir(u"home"_s).toUtf8());
        }
        QString local(const QString& rel) const { return tree.path(u"local/"_s + rel); }
        // Places Documents directly under USERPROFILE; for example, docs("Selvane/Reports") gives
        // <tree>/home/Documents/Selvane/Reports.
        QString docs(const QString& rel) const { return tree.path(u"home/Documents/"_s + rel); }
    };

private slots:
    // The first call creates <local>/Selvane with no legacy root and no error; the second call on
    // the same sandbox must report existing_selvane.
    void fresh_root_is_created() {
        Sandbox box;
        const auto result = norvale::ensure_customer_app_data_root();
        QCOMPARE(result.status, u"created_selvane"_s);
        QCOMPARE(result.root, box.local(u"Selvane"_s));
        QVERIFY(QFileInfo(result.root).isDir());
        QVERIFY(!result.legacy_root && !result.error);
        QCOMPARE(norvale::ensure_customer_app_data_root().status, u"existing_selvane"_s);
    }

    // The legacy Tolvern tree is copied recursively, including nested folders, and the original
    // stays in place.
    void legacy_tree_is_copied_and_kept() {
        Sandbox box;
        box.tree.write_file(u"local/Tolvern/profiles/a.json"_s, "{}");
        box.tree.write_file(u"local/Tolvern/logs/deep/x.log"_s, "log");
        // A fixed past modification time that the copy must carry over exactly; it is compared in
        // UTC.
        const QDateTime old = QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);
        {
            QFile f(box.local(u"Tolvern/profiles/a.json"_s));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        const auto result = norvale::ensure_customer_app_data_root();
        QCOMPARE(result.status, u"migrated_from_legacy"_s);
        QCOMPARE(result.legacy_root.value_or(QString()), box.local(u"Tolvern"_s));
        QCOMPARE(box.tree.read_file(u"local/Selvane/logs/deep/x.log"_s), QByteArray("log"));
        QCOMPARE(QFileInfo(box.local(u"Selvane/profiles/a.json"_s)).lastModified().toUTC(), old);
        QVERIFY(box.tree.exists(u"local/Tolvern/profiles/a.json"_s));
        // Once the new root exists the copy is never repeated.
        box.tree.write_file(u"local/Tolvern/later.txt"_s, "x");
        QCOMPARE(norvale::ensure_customer_app_data_root().status, u"existing_selvane"_s);
        QVERIFY(!box.tree.exists(u"local/Selvane/later.txt"_s));
    }

    // A regular file named Selvane blocks the root; the status depends on whether a legacy tree
    // was present to migrate.
    void root_that_is_a_file_fails_with_os_message_data() {
        QTest::addColumn<bool>("with_legacy");
        QTest::addColumn<QString>("status");
        QTest::newRow("no legacy") << false << u"create_failed"_s;
        QTest::newRow("legacy") << true << u"migration_failed"_s;
    }
    void root_that_is_a_file_fails_with_os_message() {
        QFETCH(bool, with_legacy);
        QFETCH(QString, status);
        Sandbox box;
        box.tree.write_file(u"local/Selvane"_s, "not a folder");
        if (with_legacy) {
            box.tree.write_file(u"local/Tolvern/p.json"_s, "{}");
        }
        const auto result = norvale::ensure_customer_app_data_root();
        QCOMPARE(result.status, status);
        QCOMPARE(result.root, box.local(u"Selvane"_s));
        // The operating system's error text must come back non-empty, and the blocking file keeps
        // its bytes, so the failed call leaves it untouched.
        QVERIFY(result.error && !result.error->isEmpty());
        QCOMPARE(result.legacy_root.has_value(), with_legacy);
        QCOMPARE(box.tree.read_file(u"local/Selvane"_s), QByteArray("not a folder"));
    }

    // When Selvane already exists, the legacy tree is ignored even though it holds files.
    void both_roots_existing_copies_nothing() {
        Sandbox box;
        box.tree.make_dir(u"local/Selvane"_s);
        box.tree.write_file(u"local/Tolvern/p.json"_s, "{}");
        QCOMPARE(norvale::ensure_customer_app_data_root().status, u"existing_selvane"_s);
        QVERIFY(!box.tree.exists(u"local/Selvane/p.json"_s));
    }

    void documents_folders_are_created() {
        Sandbox box;
        QCOMPARE(norvale::ensure_customer_records_documents_dir().value_or(QString()),
                 box.docs(u"Selvane/Records"_s));
        QCOMPARE(norvale::ensure_customer_reports_documents_dir().value_or(QString()),
                 box.docs(u"Selvane/Reports"_s));
        QCOMPARE(norvale::ensure_customer_profiles_documents_dir().value_or(QString()),
                 box.docs(u"Selvane/Profiles"_s));
        QVERIFY(QFileInfo(box.docs(u"Selvane/Records"_s)).isDir());
    }

    // A file at Documents/Selvane blocks every Documents subfolder, so both the reports folder and
    // the profile migration come back empty.
    void documents_folder_blocked_by_file_is_absent() {
        Sandbox box;
        box.tree.write_file(u"home/Documents/Selvane"_s, "file in the way");
        QVERIFY(!norvale::ensure_customer_reports_documents_dir());
        QVERIFY(!norvale::migrate_legacy_profiles_to_documents_if_needed());
        // The profile folder then falls back to the application data side.
        QCOMPARE(norvale::user_profiles_dir(), box.local(u"Selvane/profiles"_s));
    }

    // Whitespace-only LOCALAPPDATA and USERPROFILE count as unset, so both roots fall under HOME.
    // The XDG data and documents variables are removed and XDG_CONFIG_HOME is pinned inside the
    // tree, so settings on the host cannot redirect the result.
    void blank_environment_values_fall_back_to_home() {
        TempTree tree;
        ScopedEnv env;
        env.set("LOCALAPPDATA", "   ").set("USERPROFILE", " \t").set("HOME", tree.root().toUtf8());
        env.unset("XDG_DATA_HOME")
            .unset("XDG_DOCUMENTS_DIR")
            .set("XDG_CONFIG_HOME", tree.path(u"cfg"_s).toUtf8());
        const auto result = norvale::ensure_customer_app_data_root();
        QVERIFY(result.root.startsWith(tree.root() + u"/"_s));
        QVERIFY(!result.root.contains(u"   "_s));
        QVERIFY(norvale::ensure_customer_reports_documents_dir().value_or(QString()).startsWith(tree.root()));
    }

    // Only the top-level files of the older profiles folder are copied, whatever their extension;
    // the sub folder is not copied. user_profiles_dir performs the adoption and returns the
    // Documents library.
    void older_profiles_are_adopted_into_an_empty_library() {
        Sandbox box;
        box.tree.write_file(u"local/Selvane/profiles/a.json"_s, "A");
        box.tree.write_file(u"local/Selvane/profiles/notes.txt"_s, "N");
        box.tree.write_file(u"local/Selvane/profiles/sub/b.json"_s, "B");
        QCOMPARE(norvale::user_profiles_dir(), box.docs(u"Selvane/Profiles"_s));
        QCOMPARE(box.tree.read_file(u"home/Documents/Selvane/Profiles/a.json"_s), QByteArray("A"));
        QCOMPARE(box.tree.read_file(u"home/Documents/Selvane/Profiles/notes.txt"_s), QByteArray("N"));
        QVERIFY(!box.tree.exists(u"home/Documents/Selvane/Profiles/sub"_s));

        // Emptied again: the older copies come back on the next request.
        QVERIFY(QFile::remove(box.docs(u"Selvane/Profiles/a.json"_s)));
        QVERIFY(QFile::remove(box.docs(u"Selvane/Profiles/notes.txt"_s)));
        // The adoption runs again whenever the library is empty at the time of the call.
        norvale::migrate_legacy_profiles_to_documents_if_needed();
        QVERIFY(box.tree.exists(u"home/Documents/Selvane/Profiles/a.json"_s));
    }

    // An empty subfolder is enough to make the library count as non-empty, so nothing is copied,
    // yet its path is still returned.
    void library_holding_anything_is_left_alone() {
        Sandbox box;
        box.tree.write_file(u"local/Selvane/profiles/a.json"_s, "A");
        box.tree.make_dir(u"home/Documents/Selvane/Profiles/empty-subfolder"_s);
        QCOMPARE(norvale::migrate_legacy_profiles_to_documents_if_needed().value_or(QString()),
                 box.docs(u"Selvane/Profiles"_s));
        QVERIFY(!box.tree.exists(u"home/Documents/Selvane/Profiles/a.json"_s));
    }
};

QTEST_GUILESS_MAIN(TestCustomerStorage)
#include "test_customer_storage.moc"
