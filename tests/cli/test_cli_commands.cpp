/*
 * Drives the built command-line tool as a child process through each command: help and version,
 * usage errors, check, record, verify, compare, profile and templates. Each test starts from a
 * fresh temporary tree with a two-file package pkg, a one-rule profile and a profile whose JSON
 * repeats a key. run_cli runs the tool from the tree root and returns its exit code and both
 * output streams. The tests pin the exit codes (0 good, 1 a problem found, 2 an error or refusal),
 * the JSON documents and exact error lines. They also check that refused or interrupted runs leave
 * the folders as they were.
 */
#include "fixtures/process_run.h"
#include "fixtures/temp_tree.h"

#include "diagnostics/version.h"
#include "integrity/manifest_format.h"
#include "profiles/profile_format.h"
#include "profiles/profile_labels.h"
#include "profiles/starter_templates.h"
#include "reports/issues_csv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;
using norvale::test::TempTree;

namespace {

using CliRun = norvale::test::ProcessRun;

// Requires readme.txt, which init puts into pkg, so a check passes until a test removes that file.
const QByteArray kProfile = R"({
  "created_utc": null,
  "description": "Needs a readme.",
  "modified_utc": null,
  "name": "Delivery",
  "profile_id": "delivery",
  "rules": {
    "required_files": {
      "case_sensitive": false,
      "enabled": true,
      "paths": ["readme.txt"]
    }
  },
  "schema_version": 1
}
)";

// Returns an empty object after a warning on a parse error or a non-object document, so later
// field checks fail visibly.
QJsonObject parse_json(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning().noquote() << "not a JSON object:" << text;
        return {};
    }
    return document.object();
}

// Every entry, hidden ones included, sorted by name: before-and-after listings compare equal only
// when nothing was added or left behind.
QStringList entries_of(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestCliCommands : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempTree> m_tree;

    QString path(const QString& relative) const { return m_tree->path(relative); }

    // The tool's path comes from the build as NORVALE_CLI_PATH; it runs from the tree root, so
    // relative arguments resolve there.
    CliRun run_cli(const QStringList& arguments) const {
        return norvale::test::run_process(QStringLiteral(NORVALE_CLI_PATH), arguments, m_tree->root());
    }

    // A saved record of the fixture package, made by the tool itself.
    QString make_record(const QString& folder, const QString& name) {
        // A failed record run only warns; the path is returned either way, so a later check on the
        // record shows the failure.
        const CliRun run = run_cli({u"record"_s, folder, u"--output"_s, name});
        if (run.exit_code != 0) {
            qWarning().noquote() << run.err;
        }
        return path(name);
    }

private slots:
    void init() {
        m_tree = std::make_unique<TempTree>();
        m_tree->write_file(u"pkg/readme.txt"_s, "read me\n");
        m_tree->write_file(u"pkg/docs/guide.txt"_s, "guide\n");
        m_tree->write_file(u"profile.json"_s, kProfile);
        // A profile whose JSON repeats a key; the check row expects 'Audit failed' for it and
        // validate reports INVALID.
        m_tree->write_file(u"broken_profile.json"_s, R"({"name": "x", "name": "y"})");
    }

    void cleanup() { m_tree.reset(); }

    void help_and_version_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected_start");
        QTest::newRow("tool") << QStringList{u"--help"_s} << u"Usage: norvale-cli COMMAND"_s;
        QTest::newRow("check") << QStringList{u"check"_s, u"--help"_s}
                               << u"Usage: norvale-cli check FOLDER"_s;
        QTest::newRow("record") << QStringList{u"record"_s, u"-h"_s} << u"Usage: norvale-cli record FOLDER"_s;
        QTest::newRow("verify") << QStringList{u"verify"_s, u"--help"_s}
                                << u"Usage: norvale-cli verify FOLDER"_s;
        QTest::newRow("compare") << QStringList{u"compare"_s, u"--help"_s}
                                 << u"Usage: norvale-cli compare A B"_s;
        QTest::newRow("profile") << QStringList{u"profile"_s, u"--help"_s} << u"Usage: norvale-cli profile"_s;
        QTest::newRow("profile show")
            << QStringList{u"profile"_s, u"show"_s, u"--help"_s} << u"Usage: norvale-cli profile show FILE"_s;
        QTest::newRow("templates") << QStringList{u"templates"_s, u"--help"_s}
                                   << u"Usage: norvale-cli templates"_s;
        // The whole version line must match, so the tool reports the same version as the linked
        // diagnostics code.
        QTest::newRow("version") << QStringList{u"--version"_s}
                                 << u"norvale-cli (Norvale) "_s + norvale::application_version() + u"\n"_s;
    }

    void help_and_version() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected_start);
        const CliRun run = run_cli(arguments);
        // Help and version go to standard output with exit 0 and nothing on standard error.
        QCOMPARE(run.exit_code, 0);
        QVERIFY2(run.out.startsWith(expected_start), qPrintable(run.out));
        QCOMPARE(run.err, QString());
    }

    void usage_errors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected_error");
        // Without a command the usage text goes to standard error with exit 2, not to standard
        // output as with --help.
        QTest::newRow("no command") << QStringList{} << u"Usage: norvale-cli COMMAND"_s;
        QTest::newRow("unknown command")
            << QStringList{u"scan"_s} << u"norvale-cli: Unknown command 'scan'."_s;
        // The unknown option is named without its leading dashes.
        QTest::newRow("unknown option")
            << QStringList{u"check"_s, u"pkg"_s, u"--template"_s, u"basic-hygiene"_s, u"--bogus"_s}
            << u"norvale-cli check: Unknown option 'bogus'."_s;
        QTest::newRow("profile and template")
            << QStringList{u"check"_s,        u"pkg"_s,        u"--profile"_s,
                           u"profile.json"_s, u"--template"_s, u"basic-hygiene"_s}
            << u"norvale-cli check: Give either --profile FILE or --template ID."_s;
        QTest::newRow("no profile") << QStringList{u"check"_s, u"pkg"_s}
                                    << u"norvale-cli check: Give either --profile FILE or --template ID."_s;
        // A blank output path is a usage error, not taken as a file name.
        QTest::newRow("blank output")
            << QStringList{u"check"_s, u"pkg"_s, u"--profile"_s, u"profile.json"_s, u"--csv"_s, u" "_s}
            << u"norvale-cli check: --csv needs a non-blank value."_s;
        // verify needs one source: a saved record or a checksum list.
        QTest::newRow("verify without record")
            << QStringList{u"verify"_s, u"pkg"_s} << u"norvale-cli verify: Give either --record FILE or --checksums FILE."_s;
        QTest::newRow("extra argument")
            << QStringList{u"record"_s, u"pkg"_s, u"more"_s, u"--output"_s, u"r.json"_s}
            << u"norvale-cli record: Unexpected argument 'more'."_s;
        // A folder paired with a saved record is refused; compare takes two folders or two
        // records.
        QTest::newRow("folder and record") << QStringList{u"compare"_s, u"pkg"_s, u"profile.json"_s}
                                           << u"norvale-cli compare: A and B must both be saved records"_s;
        // The profile command refuses a subcommand it does not know, such as edit.
        QTest::newRow("profile subcommand") << QStringList{u"profile"_s, u"edit"_s, u"profile.json"_s}
                                            << u"norvale-cli profile: Unknown profile command 'edit'"_s;
    }

    void usage_errors() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected_error);
        const CliRun run = run_cli(arguments);
        // Usage errors exit 2 and print nothing on standard output; only the start of standard
        // error is checked, so more text may follow.
        QCOMPARE(run.exit_code, 2);
        QVERIFY2(run.err.startsWith(expected_error), qPrintable(run.err));
        QCOMPARE(run.out, QString());
    }

    void check_outcome_data() {
        QTest::addColumn<bool>("remove_readme");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("expected_out");
        QTest::newRow("pass") << false << QStringList{} << 0 << u"Result: PASS\n"_s;
        // --strict leaves a passing check passing.
        QTest::newRow("pass, strict") << false << QStringList{u"--strict"_s} << 0 << u"Result: PASS\n"_s;
        // The fail row removes the one file the profile requires.
        QTest::newRow("fail") << true << QStringList{} << 1 << u"Result: FAIL\n"_s;
        QTest::newRow("starter template")
            << false << QStringList{u"--template"_s, u"basic-hygiene"_s} << 0 << u"Result: PASS\n"_s;
    }

    void check_outcome() {
        QFETCH(bool, remove_readme);
        QFETCH(QStringList, extra);
        QFETCH(int, exit_code);
        QFETCH(QString, expected_out);
        if (remove_readme) {
            QVERIFY(QFile::remove(path(u"pkg/readme.txt"_s)));
        }
        QStringList arguments{u"check"_s, u"pkg"_s};
        // A starter template replaces the profile, because the tool refuses both together.
        if (!extra.contains(u"--template"_s)) {
            arguments << u"--profile"_s << u"profile.json"_s;
        }
        const CliRun run = run_cli(arguments + extra);
        QCOMPARE(run.exit_code, exit_code);
        QVERIFY2(run.out.startsWith(expected_out), qPrintable(run.out));
        QCOMPARE(run.err, QString());
    }

    void check_json_document() {
        // With readme.txt gone the profile's single rule fails.
        QVERIFY(QFile::remove(path(u"pkg/readme.txt"_s)));
        const CliRun run = run_cli({u"check"_s, u"pkg"_s, u"--profile"_s, u"profile.json"_s, u"--json"_s});
        QCOMPARE(run.exit_code, 1);
        const QJsonObject document = parse_json(run.out);
        QCOMPARE(document.value(u"outcome"_s).toString(), u"FAIL"_s);
        QCOMPARE(document.value(u"exit_code"_s).toInt(), 1);
        // The profile's id, not its display name, is reported.
        QCOMPARE(document.value(u"profile"_s).toObject().value(u"id"_s).toString(), u"delivery"_s);
        const QJsonObject counts = document.value(u"counts"_s).toObject();
        QCOMPARE(counts.value(u"fail"_s).toInt(), 1);
        // With readme.txt removed only docs/guide.txt is left, so one file is scanned and the
        // coverage totals find one too.
        QCOMPARE(counts.value(u"files_scanned"_s).toInt(), 1);
        const QJsonArray findings = document.value(u"findings"_s).toArray();
        QCOMPARE(findings.size(), 1);
        QCOMPARE(findings.at(0).toObject().value(u"issue_code"_s).toString(), u"MISSING_REQUIRED_FILE"_s);
        QCOMPARE(findings.at(0).toObject().value(u"severity"_s).toString(), u"FAIL"_s);
        const QJsonObject coverage = document.value(u"coverage"_s).toObject();
        QCOMPARE(coverage.value(u"totals"_s).toObject().value(u"discovered_files"_s).toInt(), 1);
        QVERIFY(coverage.value(u"summary"_s).toString().startsWith(u"Coverage summary: "_s));
    }

    void failure_is_reported_in_json_too_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected_error");
        QTest::newRow("missing folder")
            << QStringList{u"check"_s, u"nowhere"_s, u"--profile"_s, u"profile.json"_s}
            << u"Selected folder is invalid or missing."_s;
        // Only the prefix 'Audit failed: ' is fixed; the detail of the failure follows it.
        QTest::newRow("invalid profile")
            << QStringList{u"check"_s, u"pkg"_s, u"--profile"_s, u"broken_profile.json"_s}
            << u"Audit failed: "_s;
        QTest::newRow("unknown template") << QStringList{u"check"_s, u"pkg"_s, u"--template"_s, u"nope"_s}
                                          << u"Unknown starter template ID 'nope'."_s;
        // A profile JSON given as a record; the expected error is empty, so only the 'norvale-cli
        // verify: ' prefix is checked.
        QTest::newRow("unreadable record")
            << QStringList{u"verify"_s, u"pkg"_s, u"--record"_s, u"profile.json"_s} << QString();
    }

    void failure_is_reported_in_json_too() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected_error);
        const QString command = arguments.constFirst();
        const CliRun plain = run_cli(arguments);
        // Failures found after parsing also exit 2 and print nothing on standard output when
        // --json is absent.
        QCOMPARE(plain.exit_code, 2);
        QVERIFY2(plain.err.startsWith(u"norvale-cli "_s + command + u": "_s + expected_error),
                 qPrintable(plain.err));
        QCOMPARE(plain.out, QString());

        // The same arguments with --json still exit 2, and a JSON document naming the command
        // carries the error on standard output.
        const CliRun json = run_cli(arguments + QStringList{u"--json"_s});
        QCOMPARE(json.exit_code, 2);
        const QJsonObject document = parse_json(json.out);
        QCOMPARE(document.value(u"outcome"_s).toString(), u"ERROR"_s);
        QCOMPARE(document.value(u"command"_s).toString(), command);
        // The JSON error text must appear inside the plain run's error line, so both modes report
        // the same message.
        QVERIFY(plain.err.contains(document.value(u"error"_s).toString()));
    }

    void check_writes_every_output() {
        m_tree->make_dir(u"out"_s);
        // All four outputs go into out, which is made beforehand.
        const CliRun run = run_cli({u"check"_s, u"pkg"_s, u"--profile"_s, u"profile.json"_s, u"--csv"_s,
                                    u"out/issues.csv"_s, u"--html"_s, u"out/report.html"_s, u"--pdf"_s,
                                    u"out/receipt.pdf"_s, u"--record"_s, u"out/record.json"_s});
        QCOMPARE(run.exit_code, 0);
        QCOMPARE(run.err, QString());
        const QByteArray csv = m_tree->read_file(u"out/issues.csv"_s);
        // The CSV's first line must be exactly the column list the report code exports.
        QCOMPARE(csv.left(csv.indexOf('\n')).trimmed(), norvale::CSV_COLUMNS.join(u',').toUtf8());
        QVERIFY(m_tree->read_file(u"out/report.html"_s).contains("Delivery"));
        // %PDF is the standard opening of a PDF file.
        QVERIFY(m_tree->read_file(u"out/receipt.pdf"_s).startsWith("%PDF"));
        // The record is read back with the tool's own loader: two files, named after the folder
        // when no --name is given.
        const norvale::Sha256Manifest record = norvale::load_manifest(path(u"out/record.json"_s));
        QCOMPARE(record.total_files, 2);
        QCOMPARE(record.package_name, u"pkg"_s);
        // Standard output lists each written file by its canonical path.
        for (const QString& name : {u"issues.csv"_s, u"report.html"_s, u"receipt.pdf"_s, u"record.json"_s}) {
            QVERIFY2(run.out.contains(QFileInfo(path(u"out/"_s + name)).canonicalFilePath()),
                     qPrintable(name));
        }
        // Exactly the four outputs: no temporary or partial files are left beside them.
        QCOMPARE(entries_of(path(u"out"_s)),
                 (QStringList{u"issues.csv"_s, u"receipt.pdf"_s, u"record.json"_s, u"report.html"_s}));
    }

    void refused_destination_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("expected_error");
        // Each row gives the arguments, the path that must not be created, and the whole expected
        // error line.
        QTest::newRow("check csv inside the folder")
            << QStringList{u"check"_s,        u"pkg"_s,   u"--profile"_s,
                           u"profile.json"_s, u"--csv"_s, u"pkg/docs/r.csv"_s}
            << u"pkg/docs/r.csv"_s
            << u"norvale-cli check: CSV destination cannot be inside the audited root path.\n"_s;
        QTest::newRow("check html is the folder")
            << QStringList{u"check"_s, u"pkg"_s, u"--profile"_s, u"profile.json"_s, u"--html"_s, u"pkg"_s}
            << u"pkg"_s
            << u"norvale-cli check: HTML report destination cannot be the checked folder root path.\n"_s;
        // A record may not be written into the folder it records.
        QTest::newRow("record inside the folder")
            << QStringList{u"record"_s, u"pkg"_s, u"--output"_s, u"pkg/record.json"_s} << u"pkg/record.json"_s
            << u"norvale-cli record: Saved record destination cannot be inside the audited root path.\n"_s;
        QTest::newRow("verify report inside the folder")
            << QStringList{u"verify"_s, u"pkg"_s, u"--record"_s, u"rec.json"_s, u"--text"_s, u"pkg/v.txt"_s}
            << u"pkg/v.txt"_s
            << u"norvale-cli verify: Verification report destination cannot be inside the verified folder root path.\n"_s;
        // Destinations inside either compared folder are refused, here inside copy.
        QTest::newRow("compare csv inside a folder")
            << QStringList{u"compare"_s, u"pkg"_s, u"copy"_s, u"--csv"_s, u"copy/c.csv"_s} << u"copy/c.csv"_s
            << u"norvale-cli compare: Comparison CSV destination cannot be inside a compared folder root path.\n"_s;
        // Even with --overwrite, a report may not replace the record the run reads.
        QTest::newRow("verify csv over its own record")
            << QStringList{u"verify"_s, u"pkg"_s,      u"--record"_s,   u"rec.json"_s,
                           u"--csv"_s,  u"rec.json"_s, u"--overwrite"_s}
            << u"rec.json"_s << u"norvale-cli verify: --csv would replace the input file 'rec.json'.\n"_s;
        // The test replaces {root} with the tree's canonical root before comparing, since the
        // message shows the resolved folder.
        QTest::newRow("missing output folder")
            << QStringList{u"record"_s, u"pkg"_s, u"--output"_s, u"nowhere/rec.json"_s}
            << u"nowhere/rec.json"_s
            << u"norvale-cli record: The folder for --output does not exist: '{root}/nowhere'.\n"_s;
        // Two outputs naming the same file are refused before either is written.
        QTest::newRow("two outputs, one file")
            << QStringList{u"record"_s, u"pkg"_s, u"--output"_s, u"same"_s, u"--sha256-list"_s, u"same"_s}
            << u"same"_s << u"norvale-cli record: --output and --sha256-list name the same file 'same'.\n"_s;
    }

    void refused_destination() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, refused);
        QFETCH(QString, expected_error);
        // The record and the copy folder exist for every row, so the verify and compare rows are
        // refused only for their destination.
        const QString record = make_record(u"pkg"_s, u"rec.json"_s);
        const QByteArray record_bytes = m_tree->read_file(u"rec.json"_s);
        m_tree->write_file(u"copy/readme.txt"_s, "read me\n");
        // Listings taken before the run; afterwards the package, its docs, the copy, the root and
        // the record's bytes must all be unchanged.
        const QStringList package_before = entries_of(path(u"pkg"_s));
        const QStringList root_before = entries_of(m_tree->root());

        const CliRun run = run_cli(arguments);
        QCOMPARE(run.exit_code, 2);
        // The whole standard error must match, so nothing else, not even a progress line, is
        // printed.
        QCOMPARE(run.err, expected_error.replace(u"{root}"_s, QFileInfo(m_tree->root()).canonicalFilePath()));
        QCOMPARE(run.out, QString());
        QCOMPARE(entries_of(path(u"pkg"_s)), package_before);
        QCOMPARE(entries_of(path(u"pkg/docs"_s)), QStringList{u"guide.txt"_s});
        QCOMPARE(entries_of(path(u"copy"_s)), QStringList{u"readme.txt"_s});
        QCOMPARE(entries_of(m_tree->root()), root_before);
        QCOMPARE(m_tree->read_file(u"rec.json"_s), record_bytes);
        // The refused path must not exist afterwards, except pkg and rec.json, which existed
        // before the run.
        QVERIFY(refused == u"pkg"_s || refused == u"rec.json"_s || !QFileInfo::exists(path(refused)));
    }

    void existing_output_needs_overwrite() {
        m_tree->write_file(u"issues.csv"_s, "old\n");
        const QStringList arguments{u"check"_s,        u"pkg"_s,   u"--profile"_s,
                                    u"profile.json"_s, u"--csv"_s, u"issues.csv"_s};
        // Without --overwrite an existing destination is refused and keeps its old bytes; with it
        // the file is replaced by a CSV.
        const CliRun refused = run_cli(arguments);
        QCOMPARE(refused.exit_code, 2);
        QCOMPARE(
            refused.err,
            u"norvale-cli check: CSV destination 'issues.csv' already exists and overwrite is disabled.\n"_s);
        QCOMPARE(m_tree->read_file(u"issues.csv"_s), QByteArray("old\n"));

        const CliRun replaced = run_cli(arguments + QStringList{u"--overwrite"_s});
        QCOMPARE(replaced.exit_code, 0);
        // The replaced file starts with the first CSV column name, not the old content.
        QVERIFY(m_tree->read_file(u"issues.csv"_s).startsWith(norvale::CSV_COLUMNS.constFirst().toUtf8()));
    }

    void record_then_verify_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("changed_list");
        QTest::newRow("unchanged") << QString() << 0 << u"EXACT_MATCH"_s << QString();
        // Each change lands in exactly one of the three lists, checked below.
        QTest::newRow("same size, new content") << u"modify"_s << 1 << u"MISMATCH"_s << u"modified_files"_s;
        QTest::newRow("file removed") << u"remove"_s << 1 << u"MISMATCH"_s << u"missing_files"_s;
        QTest::newRow("file added") << u"add"_s << 1 << u"MISMATCH"_s << u"unexpected_files"_s;
    }

    void record_then_verify() {
        QFETCH(QString, change);
        QFETCH(int, exit_code);
        QFETCH(QString, outcome);
        QFETCH(QString, changed_list);
        // --name sets the record's package name and --sha256-list writes a second output, a list
        // in the standard tools' form.
        const CliRun recorded = run_cli({u"record"_s, u"pkg"_s, u"--output"_s, u"rec.json"_s, u"--name"_s,
                                         u"Delivery 7"_s, u"--sha256-list"_s, u"sums.txt"_s});
        QCOMPARE(recorded.exit_code, 0);
        // Standard error is no terminal here, so not even a progress line may appear.
        QCOMPARE(recorded.err, QString());
        QCOMPARE(norvale::load_manifest(path(u"rec.json"_s)).package_name, u"Delivery 7"_s);
        // A space and an asterisk before the name is the binary-mode marker of the sha256sum line
        // format.
        QVERIFY(m_tree->read_file(u"sums.txt"_s).contains(" *docs/guide.txt\n"));

        if (change == u"modify"_s) {
            // Same eight bytes as before, so only the content digest can show the change.
            m_tree->write_file(u"pkg/readme.txt"_s, "READ ME\n");
        } else if (change == u"remove"_s) {
            QVERIFY(QFile::remove(path(u"pkg/docs/guide.txt"_s)));
        } else if (change == u"add"_s) {
            m_tree->write_file(u"pkg/extra.txt"_s, "extra");
        }
        const CliRun verified =
            run_cli({u"verify"_s, u"pkg"_s, u"--record"_s, u"rec.json"_s, u"--json"_s, u"--csv"_s, u"v.csv"_s,
                     u"--text"_s, u"v.txt"_s, u"--html"_s, u"v.html"_s});
        // Unchanged gives exit 0, any change exit 1.
        QCOMPARE(verified.exit_code, exit_code);
        const QJsonObject document = parse_json(verified.out);
        QCOMPARE(document.value(u"outcome"_s).toString(), outcome);
        // Three outputs: the CSV, text and HTML reports; the JSON on standard output is not among
        // them.
        QCOMPARE(document.value(u"outputs"_s).toArray().size(), 3);
        for (const QString& list : {u"modified_files"_s, u"missing_files"_s, u"unexpected_files"_s}) {
            QCOMPARE(document.value(list).toArray().size(), list == changed_list ? 1 : 0);
        }
        // The expected count comes from the record, so it stays 2 when a file is removed or added.
        QCOMPARE(document.value(u"counts"_s).toObject().value(u"expected_files"_s).toInt(), 2);
        const QString text = QString::fromUtf8(m_tree->read_file(u"v.txt"_s));
        QVERIFY(text.startsWith(u"Verification Result\n"_s));
        // The text report's result line follows the exit code.
        QVERIFY(text.contains(exit_code == 0 ? u"Result: No changes found"_s : u"Result: Changes found"_s));
        QVERIFY(m_tree->read_file(u"v.html"_s).contains("<html"));
        QVERIFY(m_tree->read_file(u"v.csv"_s).startsWith("status,relative_path,"));
    }

    // A folder the scan cannot fully examine still gets its record, but not a good exit status; nor
    // can a live comparison of it show that nothing changed.
    void incomplete_scan_is_not_good() {
        m_tree->write_file(u"copy/readme.txt"_s, "read me\n");
        m_tree->write_file(u"copy/docs/guide.txt"_s, "guide\n");
        // A link inside each folder pointing back at the tree root, which holds the folder itself;
        // the scan reports it at relative path outside and counts only the two regular files.
        QVERIFY(QFile::link(m_tree->root(), path(u"pkg/outside"_s)));
        QVERIFY(QFile::link(m_tree->root(), path(u"copy/outside"_s)));

        const CliRun recorded = run_cli({u"record"_s, u"pkg"_s, u"--output"_s, u"rec.json"_s, u"--json"_s});
        // Exit 1 with outcome INCOMPLETE, yet the record is saved with the two regular files.
        QCOMPARE(recorded.exit_code, 1);
        const QJsonObject document = parse_json(recorded.out);
        QCOMPARE(document.value(u"outcome"_s).toString(), u"INCOMPLETE"_s);
        QCOMPARE(
            document.value(u"scan_issues"_s).toArray().at(0).toObject().value(u"relative_path"_s).toString(),
            u"outside"_s);
        QCOMPARE(norvale::load_manifest(path(u"rec.json"_s)).total_files, 2);

        const CliRun compared = run_cli({u"compare"_s, u"pkg"_s, u"copy"_s, u"--json"_s});
        QCOMPARE(compared.exit_code, 1);
        // Nothing differs in what could be read, but a part of each folder could not be: not identical.
        QCOMPARE(parse_json(compared.out).value(u"outcome"_s).toString(), u"INCOMPLETE"_s);
    }

    void compare_data() {
        QTest::addColumn<bool>("records");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("exit_code");
        QTest::newRow("records, same") << true << false << 0;
        QTest::newRow("records, changed") << true << true << 1;
        QTest::newRow("folders, same") << false << false << 0;
        QTest::newRow("folders, changed") << false << true << 1;
    }

    void compare() {
        QFETCH(bool, records);
        QFETCH(bool, changed);
        QFETCH(int, exit_code);
        m_tree->write_file(u"copy/readme.txt"_s, "read me\n");
        // The changed copy gets a longer guide and an extra notes.txt, so one file is added, one
        // modified and readme.txt unchanged.
        m_tree->write_file(u"copy/docs/guide.txt"_s, changed ? "guide, second edition\n" : "guide\n");
        if (changed) {
            m_tree->write_file(u"copy/notes.txt"_s, "new");
        }
        QStringList inputs{u"pkg"_s, u"copy"_s};
        if (records) {
            // In records mode both folders are recorded first and the saved records are compared.
            inputs = QStringList{make_record(u"pkg"_s, u"old.json"_s), make_record(u"copy"_s, u"new.json"_s)};
        }
        const CliRun run =
            run_cli(QStringList{u"compare"_s} + inputs + QStringList{u"--json"_s, u"--csv"_s, u"c.csv"_s});
        QCOMPARE(run.exit_code, exit_code);
        const QJsonObject document = parse_json(run.out);
        // The mode follows the inputs: two records give saved_records, two folders give folders.
        QCOMPARE(document.value(u"mode"_s).toString(), records ? u"saved_records"_s : u"folders"_s);
        QCOMPARE(document.value(u"outcome"_s).toString(), changed ? u"CHANGED"_s : u"IDENTICAL"_s);
        const QJsonObject counts = document.value(u"counts"_s).toObject();
        QCOMPARE(counts.value(u"added"_s).toInt(), changed ? 1 : 0);
        QCOMPARE(counts.value(u"modified"_s).toInt(), changed ? 1 : 0);
        QCOMPARE(counts.value(u"unchanged"_s).toInt(), changed ? 1 : 2);
        if (changed) {
            QCOMPARE(document.value(u"added_files"_s)
                         .toArray()
                         .at(0)
                         .toObject()
                         .value(u"relative_path"_s)
                         .toString(),
                     u"notes.txt"_s);
        }
        // The comparison CSV has its own header, starting with change_type and old_path.
        QVERIFY(m_tree->read_file(u"c.csv"_s).startsWith("change_type,old_path,"));
    }

    // The content-type and portable-names rules reach every surface of the command line: the
    // profile's checklist, a check's findings and coverage, and its CSV, HTML and PDF outputs.
    void content_types_reach_every_output() {
        // Bytes written under a .pdf name that the content check must not accept as a PDF; the
        // expected mismatch line below names what it finds.
        m_tree->write_file(u"typed/scan.pdf"_s,
                           QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000010000000100806000000"));
        // An extension with no media types set, reported as CONTENT_TYPE_NOT_LISTED in the HTML.
        m_tree->write_file(u"typed/model.xyz"_s, "solid cube\n");
        // A profile with only the content-type and portable-names rules enabled.
        m_tree->write_file(u"typed_profile.json"_s,
                           R"({"schema_version": 1, "profile_id": "typed", "name": "Typed", "rules": {)"
                           R"("content_type": {"enabled": true}, "portable_names": {"enabled": true}}})");
        m_tree->make_dir(u"out"_s);

        // profile show must describe both enabled rules as checklist lines.
        const CliRun shown = run_cli({u"profile"_s, u"show"_s, u"typed_profile.json"_s});
        QCOMPARE(shown.exit_code, 0);
        for (
            const QString& line :
            {u"\n- File and folder names must work on Windows, macOS, Linux and removable media (FAT32, exFAT): "_s,
             u"\n- Each file's content must agree with its extension, for the common document, "_s}) {
            QVERIFY2(shown.out.contains(line), qPrintable(shown.out));
        }

        const CliRun checked =
            run_cli({u"check"_s, u"typed"_s, u"--profile"_s, u"typed_profile.json"_s, u"--csv"_s,
                     u"out/typed.csv"_s, u"--html"_s, u"out/typed.html"_s, u"--pdf"_s, u"out/typed.pdf"_s});
        // The mismatch fails the check, exit 1.
        QCOMPARE(checked.exit_code, 1);
        const QString mismatch =
            u"The name ends in .pdf (PDF document: application/pdf), but the content is a PNG image (image/png)."_s;
        QVERIFY2(checked.out.contains(mismatch), qPrintable(checked.out));
        QVERIFY2(checked.out.contains(u"Excluded: 1 |"_s), qPrintable(checked.out));
        // The message contains commas, so the CSV quotes it; the expected and detected media types
        // follow it.
        QVERIFY(
            QString::fromUtf8(m_tree->read_file(u"out/typed.csv"_s))
                .contains(u"CONTENT_TYPE_MISMATCH,FAIL,scan.pdf,content_type,Content does not match the "_s
                          u"extension,\""_s +
                          mismatch + u"\",application/pdf,image/png"_s));
        const QString html = QString::fromUtf8(m_tree->read_file(u"out/typed.html"_s));
        // The HTML escapes the apostrophes around .xyz as &#x27;.
        for (const QString& part :
             {mismatch, u"Portable names, Content types"_s, u"CONTENT_TYPE_NOT_LISTED"_s,
              u"No media types are set for &#x27;.xyz&#x27; files"_s}) {
            QVERIFY2(html.contains(part), qPrintable(part));
        }

        // Reading the PDF needs pdftotext; without it the test is skipped after the CSV and HTML
        // checks have passed.
        const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
        if (pdftotext.isEmpty()) {
            QSKIP("poppler-utils is not installed (scripts/setup installs it)");
        }
        // pdftotext writes the PDF's text to standard output, which '-' names.
        const CliRun text =
            norvale::test::run_process(pdftotext, {u"out/typed.pdf"_s, u"-"_s}, m_tree->root());
        QCOMPARE(text.exit_code, 0);
        for (const QString& part : {u"- Content types"_s, u"Content does not match the extension"_s,
                                    u"Issue code: CONTENT_TYPE_MISMATCH"_s}) {
            QVERIFY2(text.out.contains(part), qPrintable(text.out));
        }
    }

    void profile_commands() {
        // Loaded in-process so the printed summary can be compared with the library's own
        // rendering of the rules.
        const norvale::PackageProfile profile = norvale::load_profile(path(u"profile.json"_s));
        const CliRun valid = run_cli({u"profile"_s, u"validate"_s, u"profile.json"_s});
        QCOMPARE(valid.exit_code, 0);
        // A valid profile prints one line: its name, then its id in parentheses.
        QCOMPARE(valid.out, u"Valid profile: Delivery (delivery)\n"_s);

        const CliRun invalid = run_cli({u"profile"_s, u"validate"_s, u"broken_profile.json"_s, u"--json"_s});
        // An unusable profile is a result, exit 1 and INVALID; a missing file is an error, exit 2.
        QCOMPARE(invalid.exit_code, 1);
        const QJsonObject document = parse_json(invalid.out);
        QCOMPARE(document.value(u"outcome"_s).toString(), u"INVALID"_s);
        QVERIFY(!document.value(u"error"_s).toString().isEmpty());

        const CliRun missing = run_cli({u"profile"_s, u"validate"_s, u"absent.json"_s});
        QCOMPARE(missing.exit_code, 2);
        // A missing file is reported under the subcommand's own prefix.
        QVERIFY2(missing.err.startsWith(u"norvale-cli profile validate: "_s), qPrintable(missing.err));

        const CliRun shown = run_cli({u"profile"_s, u"show"_s, u"profile.json"_s});
        QCOMPARE(shown.exit_code, 0);
        QVERIFY(shown.out.startsWith(u"Profile: Delivery\nProfile ID: delivery\n"_s));
        QVERIFY(shown.out.contains(norvale::profile_rules_summary(profile.rules)));

        const CliRun templates = run_cli({u"templates"_s, u"--json"_s});
        QCOMPARE(templates.exit_code, 0);
        QStringList listed;
        // Collects each listed entry's template_id in the printed order.
        for (const QJsonValue& entry : parse_json(templates.out).value(u"templates"_s).toArray()) {
            listed << entry.toObject().value(u"template_id"_s).toString();
        }
        QStringList shipped;
        for (const norvale::StarterProfileTemplate& entry : norvale::load_starter_templates()) {
            shipped << entry.template_id;
        }
        // The listing must hold the shipped templates' IDs in the same order.
        QCOMPARE(listed, shipped);
    }

    // Ctrl+C while a huge file is being hashed: the run stops, exits 2 and leaves no file behind.
    void interrupt_while_hashing_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected_error");
        // Each row reads the huge file through a different command, with its outputs going into
        // out.
        QTest::newRow("record") << QStringList{u"record"_s,       u"big"_s,           u"--output"_s,
                                               u"out/rec.json"_s, u"--sha256-list"_s, u"out/sums.txt"_s}
                                << u"norvale-cli record: Saved record creation cancelled.\n"_s;
        QTest::newRow("check with record")
            << QStringList{u"check"_s,         u"big"_s,         u"--template"_s,
                           u"basic-hygiene"_s, u"--csv"_s,       u"out/issues.csv"_s,
                           u"--record"_s,      u"out/rec.json"_s}
            << u"norvale-cli check: Saved record creation cancelled.\n"_s;
        QTest::newRow("verify") << QStringList{u"verify"_s,   u"big"_s,   u"--record"_s,
                                               u"big.json"_s, u"--csv"_s, u"out/v.csv"_s}
                                << u"norvale-cli verify: Folder verification cancelled.\n"_s;
        QTest::newRow("compare folders")
            << QStringList{u"compare"_s, u"big"_s, u"pkg"_s, u"--csv"_s, u"out/c.csv"_s}
            << u"norvale-cli compare: Live folder comparison cancelled.\n"_s;
    }

    void interrupt_while_hashing() {
#ifdef Q_OS_WIN
        QSKIP("Console control events are not sent to a child process in the same way.");
#else
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected_error);
        // 1 << 40 bytes, one tebibyte, far too large to finish hashing before the interrupt
        // arrives.
        constexpr qint64 kHuge = qint64(1) << 40; // sparse: no disk space is used
        const QString huge = path(u"big/huge.bin"_s);
        {
            QFile file(m_tree->write_file(u"big/huge.bin"_s));
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.resize(kHuge));
        }
        // A record whose one entry has the huge file's size, so verification must hash it.
        norvale::Sha256Manifest manifest;
        manifest.package_name = u"big"_s;
        manifest.total_files = 1;
        manifest.files.push_back({u"huge.bin"_s, kHuge, QString(64, u'0')});
        norvale::save_manifest(manifest, path(u"big.json"_s));
        m_tree->make_dir(u"out"_s);

        // A plain QProcess, because the test needs the process id while the tool is still running.
        QProcess process;
        process.setWorkingDirectory(m_tree->root());
        process.start(QStringLiteral(NORVALE_CLI_PATH), arguments);
        QVERIFY(process.waitForStarted());
        // Hashing has begun once the process holds the huge file open.
        const QString fd_folder = u"/proc/%1/fd"_s.arg(process.processId());
        const QString target = QFileInfo(huge).canonicalFilePath();
        // Polled for up to 120 seconds before the test gives up.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const QFileInfo& fd : QDir(fd_folder).entryInfoList(QDir::Files | QDir::System)) {
                    if (fd.symLinkTarget() == target) {
                        return true;
                    }
                }
                return false;
            }(),
            120000);
        // SIGINT is what Ctrl+C sends from a terminal.
        QCOMPARE(::kill(static_cast<pid_t>(process.processId()), SIGINT), 0);
        // Waits up to 120 seconds for the tool to stop after the signal.
        QVERIFY(process.waitForFinished(120000));
        // A normal exit with code 2 shows the tool handled the signal and ended itself instead of
        // being killed by it.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 2);
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()), expected_error);
        // The out folder stays empty: no report, list or record from the interrupted run is left
        // behind.
        QCOMPARE(entries_of(path(u"out"_s)), QStringList{});
#endif
    }
};

QTEST_GUILESS_MAIN(TestCliCommands)
#include "test_cli_commands.moc"
