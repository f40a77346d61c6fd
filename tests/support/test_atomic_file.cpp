/*
 * Checks the atomic file writer and its staged files on a POSIX file system. Each test works in a
 * fresh temporary tree and inspects the results through the entries and permissions helpers. A
 * write must replace the target whole and keep its mode, and must leave no temporary names or
 * touch other names. Staged content must stay invisible until commit, and a killed or failing
 * writer must leave nothing behind. The failure tests also check which step failed, which errno
 * was recorded and what the error message says. Tests that need a crash or a resource limit fork a
 * child, so the effect stays in that process.
 */
#include "support/atomic_file.h"

#include "fixtures/temp_tree.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Lists every entry, including hidden files, dotfiles and symlinks, sorted by name. Tests can then
// compare a folder's whole contents with an exact list and catch any leftover temporary file.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Returns the permission and special bits of path, or 0 when stat fails. stat follows symlinks.
mode_t permissions(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// What failure_leaves_destination_and_folder_as_they_were prepares before writing. The value is
// stored as an int in the data rows.
enum class Setup { None, ExistingFile, ParentIsFile, DestinationIsFolder };

} // namespace

class TestAtomicFile : public QObject {
    Q_OBJECT

private slots:
    // Both rows check the replaced content and an out folder holding only report.csv. The
    // "replace" row also checks that the old file's mode survives.
    void replaces_and_leaves_nothing_else_data() {
        QTest::addColumn<bool>("existing");
        QTest::newRow("replace") << true;
        QTest::newRow("new file") << false;
    }
    void replaces_and_leaves_nothing_else() {
        QFETCH(bool, existing);
        test::TempTree tree;
        const QString target = tree.path(u"out/report.csv"_s);
        tree.make_dir(u"out"_s);
        if (existing) {
            tree.write_file(u"out/report.csv"_s, "old content that is longer");
            // ReadOwner, WriteOwner and ReadGroup give mode 0640, which the replacement must keep
            // instead of taking the default mode of a new file.
            QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        }
        write_file_atomically(target, "new\n");
        QCOMPARE(tree.read_file(u"out/report.csv"_s), QByteArray("new\n"));
        QCOMPARE(entries(tree.path(u"out"_s)), QStringList{u"report.csv"_s});
        if (existing) {
            QCOMPARE(permissions(target), mode_t(0640));
        }
    }

    // Names the user may own beside the target are never written, replaced or followed.
    void names_beside_the_target_are_left_alone() {
        test::TempTree tree;
        const QString target = tree.path(u"out/record.json"_s);
        const QString victim = tree.write_file(u"victim.txt"_s, "keep");
        tree.write_file(u"out/record.json.tmp"_s, "the user's own file");
        QVERIFY(QFile::link(victim, tree.path(u"out/.record.json.tmp"_s)));
        // The first pass, without replace, creates the target with "{}\n". The second pass, with
        // replace, overwrites it. In neither pass may the writer use record.json.tmp or follow the
        // .record.json.tmp symlink to victim.txt.
        for (const bool replace : {false, true}) {
            AtomicWriteOptions options;
            options.replace_existing = replace;
            write_file_atomically(target, replace ? "{\"a\": 1}\n" : "{}\n", options);
        }
        QCOMPARE(tree.read_file(u"out/record.json"_s), QByteArray("{\"a\": 1}\n"));
        QCOMPARE(tree.read_file(u"out/record.json.tmp"_s), QByteArray("the user's own file"));
        QCOMPARE(tree.read_file(u"victim.txt"_s), QByteArray("keep"));
        // The symlink itself is still listed, so the writer neither removed it nor replaced it.
        QCOMPARE(entries(tree.path(u"out"_s)),
                 (QStringList{u".record.json.tmp"_s, u"record.json"_s, u"record.json.tmp"_s}));
    }

    // Staged files are invisible until committed; a dropped one leaves nothing, and two writers of
    // one target never mix: the target holds one of them whole.
    void staged_files_stay_apart_until_committed() {
        test::TempTree tree;
        const QString target = tree.path(u"out/report.csv"_s);
        tree.make_dir(u"out"_s);
        {
            StagedFile dropped(target, "never seen");
            // Even while the staged file is alive, the folder shows no name for it.
            QCOMPARE(entries(tree.path(u"out"_s)), QStringList{});
        }
        QCOMPARE(entries(tree.path(u"out"_s)), QStringList{});

        StagedFile first(target, QByteArray(100000, '1'));
        StagedFile second(target, QByteArray(50000, '2'));
        QCOMPARE(entries(tree.path(u"out"_s)), QStringList{});
        // Committing second and then first shows that the last commit wins and that the 100000
        // bytes of '1' are not mixed with the shorter 50000-byte content.
        second.commit();
        first.commit();
        QCOMPARE(tree.read_file(u"out/report.csv"_s), QByteArray(100000, '1'));
        QCOMPARE(entries(tree.path(u"out"_s)), QStringList{u"report.csv"_s});
    }

    // A writer killed outright leaves nothing, or a clearly named leftover that the next write of the
    // same target removes once its process is gone.
    void interrupted_writers_leave_nothing_behind() {
        test::TempTree tree;
        const QString target = tree.path(u"out/report.csv"_s);
        tree.make_dir(u"out"_s);
        // The child dies by SIGKILL while holding a 1 MiB staged file, so no destructor or cleanup
        // code runs. _exit(3) is reached only if raise fails to kill it.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            StagedFile staged(target, QByteArray(1 << 20, 'x'));
            ::raise(SIGKILL);
            ::_exit(3);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(entries(tree.path(u"out"_s)), QStringList{});

        // Where files cannot be staged without a name: one left by the dead child, one by a live process.
        const QString dead = u"report.csv.partial-%1-abcdefgh.tmp"_s.arg(child);
        // Process 1 always exists on Unix, so this leftover belongs to a live process and must be
        // kept.
        const QString live = u"report.csv.partial-1-abcdefgh.tmp"_s;
        const QString other = u"notes.csv.partial-%1-abcdefgh.tmp"_s.arg(child);
        for (const QString& name : {dead, live, other}) {
            tree.write_file(u"out/"_s + name, "partial");
        }
        write_file_atomically(target, "done\n");
        // Only the dead child's leftover for report.csv is removed. The leftover from the live
        // process stays, and so does the leftover for another target.
        QCOMPARE(entries(tree.path(u"out"_s)), (QStringList{other, u"report.csv"_s, live}));
    }

    void the_folder_is_tested_by_staging_there() {
        test::TempTree tree;
        tree.make_dir(u"out"_s);
        // The check stages a file in the target's folder and leaves no entry behind.
        check_can_stage_beside(tree.path(u"out/report.csv"_s));
        QCOMPARE(entries(tree.path(u"out"_s)), QStringList{});
        try {
            check_can_stage_beside(tree.path(u"missing/report.csv"_s));
            QFAIL("staging in a missing folder should have failed");
        } catch (const AtomicWriteError& error) {
            QCOMPARE(int(error.step()), int(AtomicWriteError::Step::CreateTemp));
            QCOMPARE(error.os_error(), ENOENT);
        }
    }

    void failure_leaves_destination_and_folder_as_they_were_data() {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<int>("setup");
        QTest::addColumn<bool>("replace_existing");
        QTest::addColumn<int>("os_error");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("message_start");
        // Each row gives the errno and step the error must record, and the start of its message.
        // The message must also end with ": " followed by os_error_text of that errno.
        QTest::newRow("missing folder")
            << u"missing/report.csv"_s << int(Setup::None) << true << ENOENT
            << int(AtomicWriteError::Step::CreateTemp) << u"Cannot create temporary file beside"_s;
        QTest::newRow("parent is a regular file")
            << u"plain/report.csv"_s << int(Setup::ParentIsFile) << true << ENOTDIR
            << int(AtomicWriteError::Step::CreateTemp) << u"Cannot create temporary file beside"_s;
        // The setup makes out/report.csv a folder, so the temporary file is created but the final
        // rename fails with EISDIR.
        QTest::newRow("destination is a folder")
            << u"out/report.csv"_s << int(Setup::DestinationIsFolder) << true << EISDIR
            << int(AtomicWriteError::Step::Replace) << u"Cannot move temporary file to"_s;
        // With replace_existing false, an existing target makes the final step fail with EEXIST,
        // not overwrite the file.
        QTest::newRow("file appeared, replace refused")
            << u"out/report.csv"_s << int(Setup::ExistingFile) << false << EEXIST
            << int(AtomicWriteError::Step::Replace) << u"Cannot move temporary file to"_s;
    }
    void failure_leaves_destination_and_folder_as_they_were() {
        QFETCH(QString, destination);
        QFETCH(int, setup);
        QFETCH(bool, replace_existing);
        QFETCH(int, os_error);
        QFETCH(int, step);
        QFETCH(QString, message_start);
        test::TempTree tree;
        tree.make_dir(u"out"_s);
        switch (static_cast<Setup>(setup)) {
        case Setup::ExistingFile:
            tree.write_file(u"out/report.csv"_s, "old");
            break;
        case Setup::ParentIsFile:
            tree.write_file(u"plain"_s, "not a folder");
            break;
        case Setup::DestinationIsFolder:
            // Writing inner.txt under out/report.csv turns report.csv into a folder.
            tree.write_file(u"out/report.csv/inner.txt"_s, "inner");
            break;
        case Setup::None:
            break;
        }
        // Taken before the write so that the folder listing and the old content can be compared
        // afterwards, whatever the setup.
        const QStringList before = entries(tree.path(u"out"_s));
        const QByteArray old_content = tree.read_file(u"out/report.csv"_s);
        const QString target = tree.path(destination);

        AtomicWriteOptions options;
        options.replace_existing = replace_existing;
        try {
            write_file_atomically(target, "new", options);
            QFAIL("the write should have failed");
        } catch (const AtomicWriteError& error) {
            QCOMPARE(error.os_error(), os_error);
            QCOMPARE(int(error.step()), step);
            // 0 means the temporary file was removed without error after the failure.
            QCOMPARE(error.cleanup_os_error(), 0);
            QVERIFY2(error.message().startsWith(message_start), qPrintable(error.message()));
            QVERIFY2(error.message().endsWith(u": "_s + os_error_text(os_error)),
                     qPrintable(error.message()));
        }
        QCOMPARE(entries(tree.path(u"out"_s)), before);
        QCOMPARE(tree.read_file(u"out/report.csv"_s), old_content);
        // A failed write must not create missing parent folders.
        QVERIFY(!tree.exists(u"missing"_s));
    }

    void failure_while_writing_removes_the_partial_temp_file() {
        // A file size limit makes write() fail midway, even for root; it runs in a child so the
        // limit does not outlive the test.
        test::TempTree tree;
        const QString target = tree.write_file(u"out/report.csv"_s, "old");
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{16, 16};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            // Exit code 1 means no error was thrown and 2 means the wrong error was thrown. Only 0
            // passes the parent's check.
            int code = 1;
            try {
                write_file_atomically(target, QByteArray(4096, 'x'));
            } catch (const AtomicWriteError& error) {
                const bool as_expected = error.step() == AtomicWriteError::Step::WriteTemp &&
                                         error.os_error() == EFBIG && error.cleanup_os_error() == 0;
                code = as_expected ? 0 : 2;
            }
            ::_exit(code);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(tree.read_file(u"out/report.csv"_s), QByteArray("old"));
        // The old file is untouched and no partial temporary file remains.
        QCOMPARE(entries(tree.path(u"out"_s)), QStringList{u"report.csv"_s});
    }

    // The write error can be caught as FileSystemError, and its message names the missing parent
    // folder in native separators.
    void error_is_a_file_system_error() {
        test::TempTree tree;
        try {
            write_file_atomically(tree.path(u"missing/x.txt"_s), "x");
            QFAIL("the write should have failed");
        } catch (const FileSystemError& error) {
            QCOMPARE(error.os_error(), ENOENT);
            QVERIFY(error.message().contains(QDir::toNativeSeparators(tree.path(u"missing"_s))));
        }
    }
};

} // namespace norvale

QTEST_GUILESS_MAIN(norvale::TestAtomicFile)
#include "test_atomic_file.moc"
