/*
 * Exercises the platform helpers against a controlled environment. ScopedEnv sets or unsets
 * variables for one test and TempTree supplies a throwaway home, so each folder lookup is checked
 * for which source wins and how blank, slash-ended and relative values are treated. The file
 * manager tests put a shell-script xdg-open alone on PATH that records its arguments. They check
 * that a path full of shell syntax arrives as one argument. The fault handler tests fork a child,
 * install the handler on a log descriptor, kill the child by a signal and then read the trace it
 * appended.
 */
#include "support/platform.h"

#include "fixtures/scoped_env.h"
#include "fixtures/temp_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// A null byte array in a table row stands for "unset".
void set_or_unset(test::ScopedEnv& env, const char* name, const QByteArray& value) {
    // A null array means unset, but an empty or blank one is still set, which the blank rows rely
    // on.
    if (value.isNull()) {
        env.unset(name);
    } else {
        env.set(name, value);
    }
}

QString with_home(QString text, const QString& home) {
    // Expectations name {home} because the temporary home is only known at run time.
    return text.replace(u"{home}"_s, home);
}

} // namespace

class TestPlatform : public QObject {
    Q_OBJECT

private slots:
    void env_trimmed_treats_blank_as_unset() {
        test::ScopedEnv env;
        env.set("NORVALE_TEST_VALUE", "  value with inner blank \t");
        QCOMPARE(platform::env_trimmed("NORVALE_TEST_VALUE"),
                 std::optional<QString>(u"value with inner blank"_s));
        // An all-blank value counts the same as an unset one.
        env.set("NORVALE_TEST_VALUE", " \t ");
        QVERIFY(!platform::env_trimmed("NORVALE_TEST_VALUE"));
        env.unset("NORVALE_TEST_VALUE");
        QVERIFY(!platform::env_trimmed("NORVALE_TEST_VALUE"));
    }

    void home_dir_without_home_variable_uses_the_account() {
        test::ScopedEnv env;
        // A blank HOME is treated as unset, so the answer comes from the passwd entry for this
        // user.
        env.set("HOME", "  ");
        // Not Qt's "/" fallback: the account's own folder.
        const passwd* account = ::getpwuid(::getuid());
        QVERIFY(account != nullptr);
        QCOMPARE(platform::home_dir(), QDir::cleanPath(QFile::decodeName(account->pw_dir)));
        env.set("HOME", "/srv/someone/");
        QCOMPARE(platform::home_dir(), u"/srv/someone"_s);
    }

    void local_app_data_dir_data() {
        QTest::addColumn<QByteArray>("local_app_data");
        QTest::addColumn<QByteArray>("xdg_data_home");
        QTest::addColumn<QString>("expected");
        // LOCALAPPDATA wins over XDG_DATA_HOME whenever it is not blank.
        QTest::newRow("LOCALAPPDATA trimmed")
            << QByteArray("  /srv/lad  ") << QByteArray("/srv/data") << u"/srv/lad"_s;
        QTest::newRow("blank LOCALAPPDATA, XDG data home")
            << QByteArray("   ") << QByteArray("/srv/data/") << u"/srv/data"_s;
        QTest::newRow("nothing set") << QByteArray() << QByteArray() << u"{home}/.local/share"_s;
        // Only an absolute XDG_DATA_HOME is taken; a relative one falls back as if it were unset.
        QTest::newRow("relative XDG data home ignored")
            << QByteArray() << QByteArray("relative/data") << u"{home}/.local/share"_s;
    }
    void local_app_data_dir() {
        QFETCH(QByteArray, local_app_data);
        QFETCH(QByteArray, xdg_data_home);
        QFETCH(QString, expected);
        test::TempTree home;
        test::ScopedEnv env;
        env.set("HOME", QFile::encodeName(home.root()));
        set_or_unset(env, "LOCALAPPDATA", local_app_data);
        set_or_unset(env, "XDG_DATA_HOME", xdg_data_home);
        QCOMPARE(platform::local_app_data_dir(), with_home(expected, home.root()));
    }

    void documents_dir_data() {
        QTest::addColumn<QByteArray>("user_profile");
        QTest::addColumn<QByteArray>("xdg_documents");
        QTest::addColumn<QByteArray>("user_dirs");
        QTest::addColumn<QString>("expected");
        const QByteArray papers = "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                  "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
        // USERPROFILE, when not blank, wins over both XDG sources and gets Documents appended.
        QTest::newRow("USERPROFILE trimmed") << QByteArray(" /srv/profile ") << QByteArray("/srv/docs")
                                             << papers << u"/srv/profile/Documents"_s;
        QTest::newRow("blank USERPROFILE, XDG env")
            << QByteArray(" ") << QByteArray("/srv/docs") << papers << u"/srv/docs"_s;
        QTest::newRow("user-dirs relative to home")
            << QByteArray() << QByteArray() << papers << u"{home}/Papers"_s;
        // Backslash-escaped quotes inside the quoted value come out as plain quotes.
        QTest::newRow("user-dirs absolute with escapes")
            << QByteArray() << QByteArray() << QByteArray("XDG_DOCUMENTS_DIR=\"/srv/My \\\"Docs\\\"\"\n")
            << u"/srv/My \"Docs\""_s;
        // An entry that names the home folder itself is ignored, giving the home's Documents
        // folder.
        QTest::newRow("user-dirs set to home means disabled")
            << QByteArray() << QByteArray() << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/\"\n")
            << u"{home}/Documents"_s;
        QTest::newRow("no user-dirs file")
            << QByteArray() << QByteArray() << QByteArray() << u"{home}/Documents"_s;
    }
    void documents_dir() {
        QFETCH(QByteArray, user_profile);
        QFETCH(QByteArray, xdg_documents);
        QFETCH(QByteArray, user_dirs);
        QFETCH(QString, expected);
        test::TempTree home;
        // A null row value means no user-dirs file exists at all, not an empty one.
        if (!user_dirs.isNull()) {
            home.write_file(u".config/user-dirs.dirs"_s, user_dirs);
        }
        test::ScopedEnv env;
        // With XDG_CONFIG_HOME unset, the lookup falls to the home's .config folder, where the
        // file was written.
        env.set("HOME", QFile::encodeName(home.root())).unset("XDG_CONFIG_HOME");
        set_or_unset(env, "USERPROFILE", user_profile);
        set_or_unset(env, "XDG_DOCUMENTS_DIR", xdg_documents);
        QCOMPARE(platform::documents_dir(), with_home(expected, home.root()));
    }

    void executable_path_is_this_program() {
        const QFileInfo info(platform::executable_path());
        QVERIFY(info.isAbsolute());
        QVERIFY(info.isExecutable());
        QCOMPARE(info.fileName(), u"test_platform"_s);
    }

    void file_manager_gets_the_path_as_one_argument() {
        test::TempTree tree;
        const QString log = tree.path(u"arguments.txt"_s);
        // The fake opener prints the argument count and then each argument on its own line into a
        // .part file, then renames it into place, so the log never appears half written.
        const QString opener = tree.write_file(u"bin/xdg-open"_s, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > "
                                                                  "\"$NORVALE_TEST_LOG.part\"\n"
                                                                  "/bin/mv \"$NORVALE_TEST_LOG.part\" "
                                                                  "\"$NORVALE_TEST_LOG\"\n");
        QVERIFY(QFile::setPermissions(opener, QFile::ReadOwner | QFile::ExeOwner));
        test::ScopedEnv env;
        // PATH holds only the fake opener's folder, so no real file manager is started.
        env.set("PATH", QFile::encodeName(tree.path(u"bin"_s)))
            .set("NORVALE_TEST_LOG", QFile::encodeName(log));

        // The name holds spaces, a semicolon, a command substitution and quotes; if a shell read
        // it, the touch would create pwned in the tree.
        const QString folder = tree.make_dir(u"a b;$(touch pwned) 'q'"_s);
        QCOMPARE(platform::open_in_file_manager(folder), std::nullopt);
        // The opener runs as its own process and may finish after the call returns, so the test
        // polls for the log.
        QTRY_VERIFY(QFileInfo::exists(log));
        QFile written(log);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // A count of 1 means the whole path arrived as a single argument.
        QCOMPARE(QString::fromUtf8(written.readAll()), u"1\n"_s + folder + u"\n"_s);
        QVERIFY(!tree.exists(u"pwned"_s));
        written.close();
        // Removing the log makes the next poll wait for the second call's own write.
        QVERIFY(QFile::remove(log));

        const QString file = tree.write_file(u"a b;$(touch pwned) 'q'/bundle.zip"_s, "zip");
        QCOMPARE(platform::reveal_in_file_manager(file), std::nullopt);
        QTRY_VERIFY(QFileInfo::exists(log));
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Revealing a file opens its containing folder, so the same folder is expected.
        QCOMPARE(QString::fromUtf8(written.readAll()), u"1\n"_s + folder + u"\n"_s);
    }

    void file_manager_missing_is_reported() {
        test::TempTree empty;
        test::ScopedEnv env;
        // A PATH with no xdg-open in it must give a non-empty error rather than success.
        env.set("PATH", QFile::encodeName(empty.root()));
        const std::optional<QString> error = platform::open_in_file_manager(empty.root());
        QVERIFY(error);
        QVERIFY(!error->isEmpty());
    }

    void fault_handler_refuses_a_closed_descriptor() {
        // Opening and then closing gives a descriptor number that is closed by the time it is
        // passed on.
        const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        ::close(fd);
        QVERIFY(platform::install_fatal_fault_handler(fd).has_value());
        QVERIFY(!platform::fatal_fault_handler_installed());
    }

    void fault_handler_writes_trace_and_dies_by_the_signal_data() {
        QTest::addColumn<int>("signal_number");
        QTest::addColumn<QString>("header");
        QTest::newRow("segmentation fault") << SIGSEGV << u"Fatal signal 11 (SIGSEGV)"_s;
        QTest::newRow("abort") << SIGABRT << u"Fatal signal 6 (SIGABRT)"_s;
        QTest::newRow("illegal instruction") << SIGILL << u"Fatal signal 4 (SIGILL)"_s;
    }
    void fault_handler_writes_trace_and_dies_by_the_signal() {
        QFETCH(int, signal_number);
        QFETCH(QString, header);
        test::TempTree tree;
        const QString log = tree.write_file(u"fault.log"_s, "existing line\n");
        // The signal kills only the forked child; the test process reads what the child left
        // behind.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // O_APPEND puts the trace after the existing line instead of over it.
            const int fd = ::open(QFile::encodeName(log).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
            // Exit code 3 marks a setup failure; a value returned by the install is its error.
            if (fd < 0 || platform::install_fatal_fault_handler(fd) ||
                !platform::fatal_fault_handler_installed()) {
                ::_exit(3);
            }
            if (signal_number == SIGABRT) {
                std::abort();
            }
            ::raise(signal_number);
            ::_exit(4);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // If the child exited normally instead, its exit code is shown.
        QVERIFY2(WIFSIGNALED(status), qPrintable(u"exit status %1"_s.arg(WEXITSTATUS(status))));
        // The handler must let the child die by the same signal after writing, not exit normally.
        QCOMPARE(WTERMSIG(status), signal_number);

        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        // The kept line, the header and at least two frame lines are needed.
        QVERIFY(lines.size() >= 4);
        QCOMPARE(lines.at(0), u"existing line"_s);
        QCOMPARE(lines.at(1), header);
        // backtrace_symbols_fd lines: "binary(function+0x..) [0x...]", one per frame.
        const auto frames = std::count_if(lines.begin() + 2, lines.end(),
                                          [](const QString& line) { return line.contains(u"[0x"_s); });
        QVERIFY2(frames >= 2, qPrintable(lines.join(u'\n')));
        QVERIFY(lines.join(u'\n').contains(u"test_platform"_s));
    }
};

} // namespace norvale

QTEST_GUILESS_MAIN(norvale::TestPlatform)
#include "test_platform.moc"
