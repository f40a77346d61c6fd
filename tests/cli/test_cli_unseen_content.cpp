#include "fixtures/process_run.h"
#include "fixtures/temp_tree.h"

#include "integrity/manifest_format.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using norvale::test::TempTree;

namespace {

using CliRun = norvale::test::ProcessRun;

QJsonObject parse_json(const QString& text) {
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject()) {
        qWarning().noquote() << "not a JSON object:" << text;
    }
    return document.object();
}

QStringList entries_of(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Runs the tool with arguments given as raw bytes, which QProcess cannot pass.
CliRun run_raw(const QString& folder, const std::vector<QByteArray>& arguments) {
    int out_pipe[2];
    int err_pipe[2];
    if (::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) {
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out_pipe[1], STDOUT_FILENO);
        ::dup2(err_pipe[1], STDERR_FILENO);
        if (::chdir(QFile::encodeName(folder).constData()) != 0) {
            ::_exit(127);
        }
        std::vector<char*> argv{const_cast<char*>(NORVALE_CLI_PATH)};
        for (const QByteArray& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.constData()));
        }
        argv.push_back(nullptr);
        ::execv(NORVALE_CLI_PATH, argv.data());
        ::_exit(127);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    const auto drain = [](int fd) {
        QByteArray bytes;
        char buffer[4096];
        ssize_t count = 0;
        while ((count = ::read(fd, buffer, sizeof buffer)) > 0) {
            bytes.append(buffer, count);
        }
        ::close(fd);
        return bytes;
    };
    CliRun run;
    run.out = QString::fromUtf8(drain(out_pipe[0]));
    run.err = QString::fromUtf8(drain(err_pipe[0]));
    int status = 0;
    ::waitpid(child, &status, 0);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace

// Whatever the folder holds, a good result means every file was read and matched, and nothing the
// user owns is lost or left half-written.
class TestCliUnseenContent : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempTree> m_tree;

    QString path(const QString& relative) const { return m_tree->path(relative); }

    CliRun run_cli(const QStringList& arguments, int timeout_ms = 300000) const {
        return norvale::test::run_process(QStringLiteral(NORVALE_CLI_PATH), arguments, m_tree->root(),
                                          timeout_ms);
    }

private slots:
    void init() {
        m_tree = std::make_unique<TempTree>();
        m_tree->write_file(u"pkg/readme.txt"_s, "read me\n");
        m_tree->write_file(u"pkg/docs/guide.txt"_s, "guide\n");
    }

    void cleanup() { m_tree.reset(); }

    // A part of the folder the record could not read stays named in the record, so a copy that lost
    // exactly that part is never an exact match.
    void a_record_never_stands_for_what_it_did_not_see() {
        // A name that is not UTF-8 cannot be read as text: the scan reports it.
        const QByteArray odd_name = QFile::encodeName(path(u"pkg"_s)) + "/caf\xe9.txt";
        const int fd = ::open(odd_name.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        const CliRun recorded = run_cli({u"record"_s, u"pkg"_s, u"--output"_s, u"rec.json"_s, u"--json"_s});
        QCOMPARE(recorded.exit_code, 1);
        const QJsonObject record_document = parse_json(recorded.out);
        QCOMPARE(record_document.value(u"outcome"_s).toString(), u"INCOMPLETE"_s);
        QCOMPARE(record_document.value(u"not_recorded"_s).toArray().size(), 1);
        const norvale::Sha256Manifest record = norvale::load_manifest(path(u"rec.json"_s));
        QCOMPARE(record.not_recorded.size(), std::size_t(1));
        QCOMPARE(record.not_recorded.front().reason, u"FILE_METADATA_READ_FAILED"_s);

        // The copy lost exactly the part the record could not read.
        m_tree->write_file(u"copy/readme.txt"_s, "read me\n");
        m_tree->write_file(u"copy/docs/guide.txt"_s, "guide\n");
        const CliRun verified = run_cli({u"verify"_s, u"copy"_s, u"--record"_s, u"rec.json"_s, u"--json"_s});
        QCOMPARE(verified.exit_code, 1);
        const QJsonObject document = parse_json(verified.out);
        QCOMPARE(document.value(u"outcome"_s).toString(), u"MISMATCH"_s);
        QCOMPARE(document.value(u"result_line"_s).toString(), u"Verification incomplete"_s);
        QCOMPARE(document.value(u"counts"_s).toObject().value(u"matched"_s).toInt(), 2);
        QCOMPARE(document.value(u"record_gaps"_s).toArray().size(), 1);

        const CliRun as_text = run_cli({u"verify"_s, u"copy"_s, u"--record"_s, u"rec.json"_s});
        QVERIFY2(as_text.out.contains(u"Not Covered by the Saved Record"_s), qPrintable(as_text.out));

        // A comparison with it is no better: no change among the recorded files, yet incomplete.
        const CliRun complete = run_cli({u"record"_s, u"copy"_s, u"--output"_s, u"copy.json"_s});
        QCOMPARE(complete.exit_code, 0);
        const CliRun compared = run_cli({u"compare"_s, u"rec.json"_s, u"copy.json"_s, u"--json"_s});
        QCOMPARE(compared.exit_code, 1);
        const QJsonObject comparison = parse_json(compared.out);
        QCOMPARE(comparison.value(u"outcome"_s).toString(), u"INCOMPLETE"_s);
        QVERIFY(!comparison.contains(u"scan_issues"_s)); // saved records were not scanned
        QCOMPARE(::unlink(odd_name.constData()), 0);     // a name the temporary folder cannot remove
    }

    // Links, pipes and sockets are seen, never read, and said to be so in every account.
    void entries_that_are_not_files_are_reported() {
        QVERIFY(QFile::link(path(u"pkg/readme.txt"_s), path(u"pkg/link.txt"_s)));
        QCOMPARE(::mkfifo(QFile::encodeName(path(u"pkg/pipe"_s)).constData(), 0644), 0);
        const int socket_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray socket_path = QFile::encodeName(path(u"pkg/socket"_s));
        QVERIFY(socket_path.size() < qsizetype(sizeof address.sun_path));
        std::memcpy(address.sun_path, socket_path.constData(), std::size_t(socket_path.size()));
        QCOMPARE(::bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

        const CliRun recorded = run_cli({u"record"_s, u"pkg"_s, u"--output"_s, u"rec.json"_s, u"--json"_s});
        ::close(socket_fd);
        QCOMPARE(recorded.exit_code, 0);
        const QJsonObject record_document = parse_json(recorded.out);
        QCOMPARE(record_document.value(u"counts"_s).toObject().value(u"not_examined"_s).toInt(), 3);
        QCOMPARE(record_document.value(u"coverage"_s)
                     .toObject()
                     .value(u"totals"_s)
                     .toObject()
                     .value(u"discovered_files"_s),
                 QJsonValue(5));

        const CliRun verified = run_cli(
            {u"verify"_s, u"pkg"_s, u"--record"_s, u"rec.json"_s, u"--json"_s, u"--csv"_s, u"v.csv"_s});
        const QJsonObject document = parse_json(verified.out);
        QCOMPARE(document.value(u"not_examined"_s).toArray(),
                 (QJsonArray{u"link.txt"_s, u"pipe"_s, u"socket"_s}));
        const QJsonObject coverage = document.value(u"coverage"_s).toObject();
        QCOMPARE(coverage.value(u"totals"_s).toObject().value(u"excluded"_s), QJsonValue(3));
        QVERIFY2(coverage.value(u"warning"_s).toString().contains(u"not regular files"_s),
                 qPrintable(coverage.value(u"warning"_s).toString()));
        QVERIFY(m_tree->read_file(u"v.csv"_s).contains("NOT_EXAMINED"));
    }

    // An argument that is not UTF-8 would name another file once decoded: it is refused.
    void arguments_that_are_not_text_are_refused() {
        const QByteArray folder = "pk\xff";
        QVERIFY(::mkdir((QFile::encodeName(m_tree->root()) + "/" + folder).constData(), 0755) == 0);
        const CliRun run = run_raw(m_tree->root(), {"record", folder, "--output", "rec.json"});
        QCOMPARE(run.exit_code, 2);
        QVERIFY2(run.err.contains(u"not valid UTF-8"_s), qPrintable(run.err));
        QVERIFY(!m_tree->exists(u"rec.json"_s));
        QCOMPARE(::rmdir((QFile::encodeName(m_tree->root()) + "/" + folder).constData()), 0);
    }

    // Reading a profile never waits on a pipe nor reads a device forever.
    void profiles_that_are_not_files_end_at_once_data() {
        QTest::addColumn<QString>("profile");
        QTest::newRow("pipe") << u"pipe.json"_s;
        QTest::newRow("endless device") << u"/dev/zero"_s;
    }
    void profiles_that_are_not_files_end_at_once() {
        QFETCH(QString, profile);
        QCOMPARE(::mkfifo(QFile::encodeName(path(u"pipe.json"_s)).constData(), 0644), 0);
        for (const QString& command : {u"validate"_s, u"show"_s}) {
            const CliRun run = run_cli({u"profile"_s, command, profile}, 20000);
            QCOMPARE(run.exit_code, 2);
            QVERIFY2(run.err.contains(u"not a regular file"_s), qPrintable(run.err));
        }
    }

    // A destination whose folder refuses files is found before any work starts.
    void an_unwritable_destination_is_found_first() {
        // Work on this folder would fail too, but only once it had been scanned.
        m_tree->write_file(u"pkg/con.txt"_s, "a name Windows reserves");
        const CliRun run = run_cli({u"record"_s, u"pkg"_s, u"--output"_s, u"/proc/rec.json"_s});
        QCOMPARE(run.exit_code, 2);
        QVERIFY2(run.err.startsWith(u"norvale-cli record: Unable to write saved record '/proc/rec.json': "_s),
                 qPrintable(run.err));
    }

    // Files beside a destination are never touched, and nothing is left beside it.
    void outputs_leave_nothing_beside_them() {
        m_tree->write_file(u"out/rec.json.tmp"_s, "the user's own");
        const CliRun run = run_cli({u"record"_s, u"pkg"_s, u"--output"_s, u"out/rec.json"_s,
                                    u"--sha256-list"_s, u"out/SHA256SUMS"_s});
        QCOMPARE(run.exit_code, 0);
        QCOMPARE(m_tree->read_file(u"out/rec.json.tmp"_s), QByteArray("the user's own"));
        QCOMPARE(entries_of(path(u"out"_s)),
                 (QStringList{u"SHA256SUMS"_s, u"rec.json"_s, u"rec.json.tmp"_s}));
    }

    void messages_name_the_missing_folder() {
        const CliRun run = run_cli({u"compare"_s, u"pkg"_s, u"missing"_s});
        QCOMPARE(run.exit_code, 2);
        QCOMPARE(run.err, u"norvale-cli compare: Selected Folder B is invalid or missing.\n"_s);
    }
};

QTEST_GUILESS_MAIN(TestCliUnseenContent)
#include "test_cli_unseen_content.moc"
