/*
 * Runs the real command-line tool's verify command against lists written by the system's md5sum,
 * sha1sum, sha256sum and sha512sum, and against hand-written lists it must refuse. Each test gets
 * a fresh temporary tree holding a four-file package under pkg, two of whose names the tools must
 * escape. write_list runs a tool inside pkg and saves its output; the test then alters the package
 * and checks the exit code, the JSON document and the text, HTML and CSV reports. Rows whose tool
 * is not installed are skipped rather than failed.
 */
#include "fixtures/process_run.h"
#include "fixtures/temp_tree.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using norvale::test::TempTree;

namespace {

using CliRun = norvale::test::ProcessRun;

// Names the checksum tools escape: their lines start with "\" and hold "\\" or "\n".
const QString kBackslashName = u"we\\ird.txt"_s;
// Both escaped names go into every package and every list, so every row, not only the escaped-name
// one, parses escaped lines.
const QString kNewlineName = u"new\nline.txt"_s;

// Only warns when the output is not a JSON object and still returns an empty object, so the field
// checks that follow fail with a visible comparison.
QJsonObject parse_json(const QString& text) {
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject()) {
        qWarning().noquote() << "not a JSON object:" << text;
    }
    return document.object();
}

} // namespace

// Verification against lists the standard tools wrote, run through the real norvale-cli.
class TestCliChecksumLists : public QObject {
    Q_OBJECT

private:
    // Recreated in init and dropped in cleanup, so each data row starts from the same four files.
    std::unique_ptr<TempTree> m_tree;

    QString path(const QString& relative) const { return m_tree->path(relative); }

    CliRun run_cli(const QStringList& arguments) const {
        // The tool runs with the tree root as its working directory, so list names and report
        // names such as v.csv are relative to the root.
        return norvale::test::run_process(QStringLiteral(NORVALE_CLI_PATH), arguments, m_tree->root());
    }

    // Runs the tool on every file of the package from inside it, as a user would, and saves what it
    // printed as `list` (relative to the tree). False when the tool is not installed.
    bool write_list(const QStringList& tool, const QString& list) {
        // Looked up on PATH; an empty result means the tool is absent and the caller skips the
        // row.
        const QString program = QStandardPaths::findExecutable(tool.constFirst());
        if (program.isEmpty()) {
            return false;
        }
        QProcess process;
        // Run from inside pkg so the list names paths relative to the package, which verify then
        // matches against the folder given to it.
        process.setWorkingDirectory(path(u"pkg"_s));
        process.start(program, tool.mid(1) + QStringList{u"readme.txt"_s, u"docs/guide.txt"_s, kBackslashName,
                                                         kNewlineName});
        // waitForFinished uses its default timeout; a timeout or a non-zero exit prints the tool's
        // error output and reads as not installed, so the row is skipped.
        if (!process.waitForFinished() || process.exitCode() != 0) {
            qWarning().noquote() << process.readAllStandardError();
            return false;
        }
        // Only standard output is saved, so the list holds exactly what a user redirecting the
        // tool would get.
        m_tree->write_file(list, process.readAllStandardOutput());
        return true;
    }

private slots:
    void init() {
        m_tree = std::make_unique<TempTree>();
        m_tree->write_file(u"pkg/readme.txt"_s, "read me\n");
        m_tree->write_file(u"pkg/docs/guide.txt"_s, "guide\n");
        // The package paths come from the same constants as the tool's arguments, so list and
        // files agree before any change.
        m_tree->write_file(u"pkg/"_s + kBackslashName, "backslash\n");
        m_tree->write_file(u"pkg/"_s + kNewlineName, "newline\n");
    }

    void cleanup() { m_tree.reset(); }

    void verify_against_tool_lists_data() {
        QTest::addColumn<QStringList>("tool");
        QTest::addColumn<QString>("list");      // where the list is saved, relative to the tree
        QTest::addColumn<QString>("algorithm"); // --json's name
        QTest::addColumn<QString>("change");    // "modify:PATH", "remove:PATH", "add:PATH" or empty
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("changed_list"); // the --json list the change shows up in
        QTest::newRow("sha256sum, unchanged")
            << QStringList{u"sha256sum"_s} << u"SHA256SUMS"_s << u"sha256"_s << QString() << 0 << QString();
        QTest::newRow("md5sum, unchanged")
            << QStringList{u"md5sum"_s} << u"list.md5"_s << u"md5"_s << QString() << 0 << QString();
        QTest::newRow("sha1sum, unchanged")
            << QStringList{u"sha1sum"_s} << u"list.sha1"_s << u"sha1"_s << QString() << 0 << QString();
        QTest::newRow("sha512sum, unchanged")
            << QStringList{u"sha512sum"_s} << u"list.sha512"_s << u"sha512"_s << QString() << 0 << QString();
        QTest::newRow("sha256sum --tag, unchanged")
            << QStringList{u"sha256sum"_s, u"--tag"_s} << u"tagged.txt"_s << u"sha256"_s << QString() << 0
            << QString();
        // The modify change upper-cases every 'e', so readme.txt keeps its length and only its
        // digest can show the change.
        QTest::newRow("sha256sum, same size new content")
            << QStringList{u"sha256sum"_s} << u"SHA256SUMS"_s << u"sha256"_s << u"modify:readme.txt"_s << 1
            << u"modified_files"_s;
        // The file whose name the tool escapes is modified, so its escaped entry must have been
        // matched to the real file.
        QTest::newRow("sha512sum, escaped name changed")
            << QStringList{u"sha512sum"_s} << u"list.sha512"_s << u"sha512"_s << u"modify:"_s + kNewlineName
            << 1 << u"modified_files"_s;
        QTest::newRow("md5sum, file removed") << QStringList{u"md5sum"_s} << u"list.md5"_s << u"md5"_s
                                              << u"remove:docs/guide.txt"_s << 1 << u"missing_files"_s;
        // A tagged list saved as list.sha1; extra.txt is in no list line and must come back as
        // unexpected.
        QTest::newRow("sha1sum --tag, file added")
            << QStringList{u"sha1sum"_s, u"--tag"_s} << u"list.sha1"_s << u"sha1"_s << u"add:extra.txt"_s << 1
            << u"unexpected_files"_s;
        // The usual place for a list is the folder it describes; it is not unexpected there.
        QTest::newRow("list inside the folder") << QStringList{u"sha256sum"_s} << u"pkg/SHA256SUMS"_s
                                                << u"sha256"_s << QString() << 0 << QString();
    }

    void verify_against_tool_lists() {
        QFETCH(QStringList, tool);
        QFETCH(QString, list);
        QFETCH(QString, algorithm);
        QFETCH(QString, change);
        QFETCH(int, exit_code);
        QFETCH(QString, changed_list);
        // The list is written before any change, so it describes the untouched package.
        if (!write_list(tool, list)) {
            QSKIP(qPrintable(tool.constFirst() + u" is not installed"_s));
        }
        // The part after the first colon is the package-relative path; for an empty change it is
        // empty and unused.
        const QString changed_path = change.section(u':', 1);
        if (change.startsWith(u"modify:"_s)) {
            m_tree->write_file(u"pkg/"_s + changed_path,
                               QByteArray(m_tree->read_file(u"pkg/"_s + changed_path)).replace('e', 'E'));
        } else if (change.startsWith(u"remove:"_s)) {
            QVERIFY(QFile::remove(path(u"pkg/"_s + changed_path)));
        } else if (change.startsWith(u"add:"_s)) {
            m_tree->write_file(u"pkg/"_s + changed_path, "extra");
        }

        // Asks for all four outputs at once: JSON on standard output, and CSV, HTML and text
        // reports at the tree root.
        const CliRun run = run_cli({u"verify"_s, u"pkg"_s, u"--checksums"_s, list, u"--json"_s, u"--csv"_s,
                                    u"v.csv"_s, u"--html"_s, u"v.html"_s, u"--text"_s, u"v.txt"_s});
        QVERIFY2(run.exit_code == exit_code, qPrintable(run.out + run.err));
        const QJsonObject document = parse_json(run.out);
        QCOMPARE(document.value(u"outcome"_s).toString(), exit_code == 0 ? u"EXACT_MATCH"_s : u"MISMATCH"_s);
        QCOMPARE(document.value(u"source"_s).toString(), u"checksum list"_s);
        QCOMPARE(document.value(u"algorithm"_s).toString(), algorithm);
        // The reported list path must equal the tree's path for the name given on the command
        // line.
        QCOMPARE(document.value(u"checksum_list"_s).toString(), path(list));
        // A run from a checksum list has no saved record, so the record field is JSON null.
        QVERIFY(document.value(u"record"_s).isNull());
        // MD5 and SHA-1 are the weak ones: their runs must say they do not resist tampering and
        // carry the note about deliberate tampering, while SHA-256 and SHA-512 runs must do
        // neither.
        const bool weak = algorithm == u"md5"_s || algorithm == u"sha1"_s;
        QCOMPARE(document.value(u"resists_tampering"_s).toBool(), !weak);
        QCOMPARE(document.value(u"algorithm_note"_s).toString().contains(u"not deliberate tampering"_s),
                 weak);
        // Holds the list's path relative to pkg only when the list sits inside it, SHA256SUMS for
        // the last row, and is empty otherwise; that row's empty unexpected list shows the list
        // file itself is not reported.
        QCOMPARE(document.value(u"checksum_list_in_folder"_s).toString(),
                 list.startsWith(u"pkg/"_s) ? list.mid(4) : QString());
        for (const QString& name : {u"modified_files"_s, u"missing_files"_s, u"unexpected_files"_s}) {
            const QJsonArray entries = document.value(name).toArray();
            QCOMPARE(entries.size(), name == changed_list ? 1 : 0);
            if (name == changed_list) {
                const QJsonValue entry = entries.at(0);
                // An entry may be an object with relative_path or a bare path string; either way
                // it must name exactly the changed path.
                QCOMPARE(entry.isObject() ? entry.toObject().value(u"relative_path"_s).toString()
                                          : entry.toString(),
                         changed_path);
            }
        }
        if (changed_list == u"modified_files"_s) {
            // A list holds no sizes; the digests are named after their algorithm.
            const QJsonObject modified = document.value(u"modified_files"_s).toArray().at(0).toObject();
            QVERIFY(modified.value(u"expected_size"_s).isNull());
            QCOMPARE(modified.value(u"reason"_s).toString(), u"HASH_MISMATCH"_s);
            // The digest keys depend on the row, e.g. expected_md5 and actual_md5 for the md5sum
            // list.
            QVERIFY(!modified.value(u"expected_"_s + algorithm).toString().isEmpty());
            QVERIFY(modified.value(u"expected_"_s + algorithm) != modified.value(u"actual_"_s + algorithm));
        }

        // Every report names the source and the algorithm, and the weak ones' caveat.
        const QString shown = QHash<QString, QString>{
            {u"md5"_s, u"MD5"_s},
            {u"sha1"_s, u"SHA-1"_s},
            {u"sha256"_s, u"SHA-256"_s},
            {u"sha512"_s,
             u"SHA-512"_s}}.value(algorithm);
        // The text report names only the list's file name, e.g. SHA256SUMS for pkg/SHA256SUMS, and
        // the algorithm's display name on a line of its own.
        const QString text = QString::fromUtf8(m_tree->read_file(u"v.txt"_s));
        QVERIFY(text.contains(u"Checksum list reference: "_s + list.section(u'/', -1)));
        QVERIFY(text.contains(u"Algorithm: "_s + shown + u"\n"_s));
        QCOMPARE(text.contains(u"not deliberate tampering"_s), weak);
        const QString html = QString::fromUtf8(m_tree->read_file(u"v.html"_s));
        QVERIFY(html.contains(u"Checksum List Verify"_s));
        QCOMPARE(html.contains(u"not deliberate tampering"_s), weak);
        // The CSV header names its digest columns after the algorithm too, e.g.
        // expected_sha1,actual_sha1.
        QVERIFY(m_tree->read_file(u"v.csv"_s)
                    .startsWith("status,relative_path,reason,expected_size,actual_size,expected_" +
                                algorithm.toLatin1() + ",actual_" + algorithm.toLatin1() + "\n"));
    }

    void refused_lists_data() {
        QTest::addColumn<QString>("list_name");
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QStringList>("extra_arguments");
        QTest::addColumn<QString>("expected_error");
        // One well-formed line for readme.txt that several rows build on; its digest is never
        // compared with the file, since each row is refused before any file is read.
        const QByteArray readme =
            "d9e5ab2ee1c0a20d0ad2ba4ee8b1fb9a0a4a3b2faad60b4dfbbd5fe9fd3bfb79  readme.txt\n";
        const QByteArray md5 = "0cc175b9c0f1b6a831c399e269772661  docs/guide.txt\n";
        QTest::newRow("path leaving the folder")
            << u"list.sha256"_s
            << readme + "d9e5ab2ee1c0a20d0ad2ba4ee8b1fb9a0a4a3b2faad60b4dfbbd5fe9fd3bfb79  ../x\n"
            << QStringList() << u"Line 2 of the checksum list names a path that leaves the folder ('../x')"_s;
        QTest::newRow("absolute path")
            << u"list.sha256"_s
            << QByteArray("d9e5ab2ee1c0a20d0ad2ba4ee8b1fb9a0a4a3b2faad60b4dfbbd5fe9fd3bfb79  /etc/hosts\n")
            << QStringList() << u"Line 1 of the checksum list names an absolute path ('/etc/hosts')"_s;
        QTest::newRow("drive letter")
            << u"list.sha256"_s
            << QByteArray("# made elsewhere\n"
                          "d9e5ab2ee1c0a20d0ad2ba4ee8b1fb9a0a4a3b2faad60b4dfbbd5fe9fd3bfb79  C:/x.txt\n")
            << QStringList() << u"Line 2 of the checksum list names a path on a drive ('C:/x.txt')"_s;
        QTest::newRow("same path, other digest")
            << u"list.sha256"_s << readme + "\n" + QByteArray(readme).replace("d9e5", "0000") << QStringList()
            << u"Line 3 of the checksum list names 'readme.txt' again with a different digest (first on line 1)."_s;
        // list.txt names no algorithm, so the digests decide, and the two lines disagree.
        QTest::newRow("mixed algorithms")
            << u"list.txt"_s << readme + md5 << QStringList()
            << u"Line 2 of the checksum list holds a MD5 digest, but line 1 holds a SHA-256 digest"_s;
        // The .md5 name and the digest in the line point at different algorithms, and the run asks
        // the user to choose.
        QTest::newRow("name and digests disagree")
            << u"list.md5"_s << readme << QStringList() << u"Choose the algorithm: md5 or sha256."_s;
        // Naming an algorithm does not override digests of another kind; the run refuses instead.
        QTest::newRow("chosen algorithm the digests are not")
            << u"list.txt"_s << readme << QStringList{u"--algorithm"_s, u"sha512"_s}
            << u"The checksum list holds SHA-256 digests, not SHA-512."_s;
        QTest::newRow("record and list")
            << u"list.sha256"_s << readme << QStringList{u"--record"_s, u"list.sha256"_s}
            << u"Give either --record FILE or --checksums FILE."_s;
        QTest::newRow("unknown algorithm")
            << u"list.sha256"_s << readme << QStringList{u"--algorithm"_s, u"crc32"_s}
            << u"Unknown --algorithm 'crc32'; use md5, sha1, sha256 or sha512."_s;
    }

    // A list that cannot be used stops the run before any file is read: exit 2, the reason with its
    // line, the same in the JSON error document, and no report written.
    void refused_lists() {
        QFETCH(QString, list_name);
        QFETCH(QByteArray, list);
        QFETCH(QStringList, extra_arguments);
        QFETCH(QString, expected_error);
        m_tree->write_file(list_name, list);
        const CliRun run = run_cli(QStringList{u"verify"_s, u"pkg"_s, u"--checksums"_s, list_name,
                                               u"--json"_s, u"--csv"_s, u"v.csv"_s} +
                                   extra_arguments);
        QCOMPARE(run.exit_code, 2);
        QVERIFY2(run.err.startsWith(u"norvale-cli verify: "_s) && run.err.contains(expected_error),
                 qPrintable(run.err));
        const QJsonObject document = parse_json(run.out);
        QCOMPARE(document.value(u"outcome"_s).toString(), u"ERROR"_s);
        QVERIFY(document.value(u"error"_s).toString().contains(expected_error));
        // The CSV destination stays absent, so the refusal came before any report was written.
        QVERIFY(!m_tree->exists(u"v.csv"_s));
    }

    // The ambiguity is settled by naming the algorithm the digests are.
    void algorithm_settles_an_ambiguous_list() {
        // A sha256sum list saved under a .md5 name, the same conflict as the refused 'name and
        // digests disagree' row.
        if (!write_list({u"sha256sum"_s}, u"sums.md5"_s)) {
            QSKIP("sha256sum is not installed");
        }
        // Without --algorithm the run is refused with exit 2; the second call settles it.
        QCOMPARE(run_cli({u"verify"_s, u"pkg"_s, u"--checksums"_s, u"sums.md5"_s}).exit_code, 2);
        const CliRun run =
            run_cli({u"verify"_s, u"pkg"_s, u"--checksums"_s, u"sums.md5"_s, u"--algorithm"_s, u"sha256"_s});
        QVERIFY2(run.exit_code == 0, qPrintable(run.err));
        // Plain text output, not --json, is checked here, so the printed result line must show no
        // change.
        QVERIFY(run.out.contains(u"Result: No changes found"_s));
    }
};

QTEST_GUILESS_MAIN(TestCliChecksumLists)
#include "test_cli_checksum_lists.moc"
