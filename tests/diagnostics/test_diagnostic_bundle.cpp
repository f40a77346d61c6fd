// The diagnostic bundle, read back with the `unzip` program as a support engineer would.
#include "diagnostics/diagnostic_bundle.h"
#include "diagnostics/diagnostics_runtime.h"
#include "diagnostics/diagnostics_testing.h"
#include "diagnostics/log.h"
#include "fixtures/scoped_env.h"
#include "fixtures/unprivileged_run.h"
#include "support/fs_path.h"
#include "support/utc_time.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>

using namespace Qt::StringLiterals;
using namespace norvale;
using Json = nlohmann::ordered_json;

namespace {

// 2026-03-04 05:06:07 UTC.
const UtcMicros kBundleTime = from_qdatetime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC)) + 250000;

// Gives empty bytes when the file cannot be opened, which callers then compare or parse as empty
// content.
QByteArray read_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE only return from this helper, so the calling slot keeps running after a
// failure; the failure is still recorded against the test.
void write_bytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Runs the real `unzip`; the test fails loudly when it is not installed.
QByteArray unzip(const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable(u"unzip"_s);
    if (program.isEmpty()) {
        qFatal("the unzip program is required by this test (scripts/setup installs it)");
    }
    QProcess process;
    process.start(program, arguments);
    // Waits up to 60 seconds; a timeout, a crash or a non-zero exit code is logged and gives empty
    // output, so the caller's comparisons fail instead of the whole run stopping.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning("unzip %s failed: %s", qPrintable(arguments.join(u' ')),
                 process.readAllStandardError().constData());
        return {};
    }
    return process.readAllStandardOutput();
}

QStringList entries(const QString& zip) {
    // -Z1 prints one entry name per line in archive order, so the list keeps the order in which
    // the bundle wrote its entries.
    return QString::fromUtf8(unzip({u"-Z1"_s, zip})).split(u'\n', Qt::SkipEmptyParts);
}

QByteArray entry(const QString& zip, const QString& name) {
    // -p sends the extracted bytes of one entry to standard output and creates no files.
    return unzip({u"-p"_s, zip, name});
}

Json manifest(const QString& zip) {
    const QByteArray bytes = entry(zip, u"diagnostic_manifest.json"_s);
    // The null callback and the false flag stop parse from throwing; bad or empty input gives a
    // discarded value, and the failure then shows up at the first at() call.
    return Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
}

QStringList json_texts(const Json& array) {
    QStringList texts;
    // get<std::string>() throws if any element is not a string.
    for (const auto& item : array) {
        texts.append(QString::fromStdString(item.get<std::string>()));
    }
    return texts;
}

} // namespace

class TestDiagnosticBundle : public QObject {
    Q_OBJECT

private:
    // Every path lives inside the per-test temporary directory; TOLVERN_DIAGNOSTICS_DIR points at
    // diag, and logs() appends the logs subfolder and an optional file name.
    QString base() const { return m_dir->filePath(u"diag"_s); }
    QString logs(const QString& name = QString()) const { return base() + u"/logs/"_s + name; }
    QString bundle_path() const {
        // Uses native separators because create_diagnostic_bundle returns its path in that form,
        // as the comparisons against this value show.
        return QDir::toNativeSeparators(logs(u"Norvale-Diagnostics-20260304-050607.zip"_s));
    }

    // Held by unique_ptr so init can build fresh ones for each test function and cleanup can
    // destroy them in a fixed order.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<test::ScopedEnv> m_env;

private slots:
    void init() {
        // Clears the global diagnostics state left by the previous test function before the
        // environment changes.
        reset_diagnostics_for_tests();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_env = std::make_unique<test::ScopedEnv>();
        // Set before any slot calls initialize_diagnostics, so logs go under the temporary
        // directory and the channel reads release; removing TOLVERN_ENABLE_FAULTHANDLER keeps a
        // host setting from affecting the run.
        m_env->set("TOLVERN_DIAGNOSTICS_DIR", base().toUtf8())
            .set("TOLVERN_BUILD_CHANNEL", "release")
            .unset("TOLVERN_ENABLE_FAULTHANDLER");
    }

    void cleanup() {
        // Diagnostics are reset first, while the environment and the directory still exist; then
        // the environment is restored and the directory removed.
        reset_diagnostics_for_tests();
        m_env.reset();
        m_dir.reset();
    }

    void file_name_follows_utc_time() {
        // The name uses the UTC second and drops the 250000 microsecond fraction; a time of 0
        // gives the Unix epoch.
        QCOMPARE(diagnostic_bundle_file_name(kBundleTime), u"Norvale-Diagnostics-20260304-050607.zip"_s);
        QCOMPARE(diagnostic_bundle_file_name(0), u"Norvale-Diagnostics-19700101-000000.zip"_s);
    }

    void without_diagnostics_files_holds_summary_and_manifest() {
        initialize_diagnostics();
        // The log writers keep their files open; a second name keeps the log readable once the
        // diagnostics files are gone from the logs folder.
        const QString kept_log = m_dir->filePath(u"kept.log"_s);
        std::filesystem::create_hard_link(to_fs_path(logs(u"selvane.log"_s)), to_fs_path(kept_log));
        // With every diagnostics file removed there are no candidates, so the bundle holds only
        // the generated info text and the manifest.
        for (const QString& name : diagnostics_log_file_names()) {
            QFile::remove(logs(name));
        }
        QVERIFY(diagnostics_file_candidates().isEmpty());

        // A std::nullopt destination puts the archive in the logs folder, as bundle_path() shows.
        const QString path = create_diagnostic_bundle(std::nullopt, kBundleTime);
        QCOMPARE(path, bundle_path());
        QCOMPARE(entries(path), (QStringList{u"diagnostic_info.txt"_s, u"diagnostic_manifest.json"_s}));
        const Json written = manifest(path);
        // files_included names only the info file; the manifest does not list itself.
        QCOMPARE(json_texts(written.at("files_included")), QStringList{u"diagnostic_info.txt"_s});
        QVERIFY(written.at("partial_failures").empty());

        const QString log = QString::fromUtf8(read_bytes(kept_log));
        // The last non-empty line of the kept log is the bundle-created record; each key=value
        // pair must appear in it, including an empty error_code.
        const QString line = log.split(u'\n', Qt::SkipEmptyParts).constLast();
        QVERIFY2(line.contains(u"| INFO | selvane | Diagnostic bundle created | "_s), qPrintable(line));
        // file_count=2 counts the info text and the manifest.
        for (const QString& item :
             {u"bundle_name=Norvale-Diagnostics-20260304-050607.zip"_s, u"file_count=2"_s,
              u"partial_failure_count=0"_s, u"error_code= |"_s, u"event=diagnostics_bundle_created"_s}) {
            QVERIFY2(line.contains(item), qPrintable(item + u" missing in "_s + line));
        }
    }

    void entries_are_deflated_redacted_and_sorted() {
        initialize_diagnostics();
        // A logged message carrying a Windows user path and an email address, neither of which may
        // reach the bundle in plain form.
        log_info(u"Copied C:\\Users\\jane\\Deliveries\\report.pdf for jane.doe@example.com"_s,
                 u"copy_done"_s);
        // A backup with Windows line ends, an invalid byte, a credential and a label.
        write_bytes(logs(u"selvane.log.1"_s),
                    "first\r\npassword=hunter2 \xFF ok\r\nprofile_name=Acme | x\r\n");

        const QString path = create_diagnostic_bundle(std::nullopt, kBundleTime);
        // The data files come in name order between the info file and the manifest, with the
        // manifest last.
        QCOMPARE(entries(path),
                 (QStringList{u"diagnostic_info.txt"_s, u"recent_events.json"_s, u"selvane-crash.log"_s,
                              u"selvane.log"_s, u"selvane.log.1"_s, u"diagnostic_manifest.json"_s}));
        // CRLF becomes LF, the password value is replaced, the invalid byte is dropped and leaves
        // the two spaces that surrounded it, and the profile_name value up to the pipe becomes a
        // label marker.
        QCOMPARE(entry(path, u"selvane.log.1"_s), QByteArray("first\npassword=<REDACTED>  ok\n"
                                                             "profile_name=<REDACTED-LABEL>| x\n"));
        const QByteArray log = entry(path, u"selvane.log"_s);
        // The whole path, file name included, is replaced by a marker that keeps only a depth
        // count, and the user name appears nowhere in the log.
        QVERIFY(log.contains("Copied <REDACTED-PATH depth=4>"));
        QVERIFY(!log.contains("jane"));

        const QByteArray info = entry(path, u"diagnostic_info.txt"_s);
        // The info text starts with the product version and build channel lines, redacts the
        // support address as an email, and ends with exactly one newline.
        QVERIFY(info.startsWith("Norvale 1.1.1\nBuild: release\n"));
        QVERIFY(info.contains("\nSupport: <REDACTED-EMAIL>\n"));
        QVERIFY(info.endsWith("\n") && !info.endsWith("\n\n"));

        // Every entry is compressed with DEFLATE ("Defl:" in the verbose listing).
        const QStringList listing = QString::fromUtf8(unzip({u"-v"_s, path})).split(u'\n');
        // Counts the rows that name .txt, .json or .log entries; all six entries must be listed
        // with Defl.
        int deflated = 0;
        for (const QString& row : listing) {
            if (row.contains(u".txt"_s) || row.contains(u".json"_s) || row.contains(u".log"_s)) {
                QVERIFY2(row.contains(u"Defl:"_s), qPrintable(row));
                ++deflated;
            }
        }
        QCOMPARE(deflated, 6);
    }

    void manifest_bytes() {
        initialize_diagnostics();
        const QString path = create_diagnostic_bundle(std::nullopt, kBundleTime);
        // The manifest is compared byte for byte: two-space indentation, keys in this order,
        // created_at to the second with +00:00, and no trailing newline.
        QByteArray expected = "{\n"
                              "  \"schema_version\": 1,\n"
                              "  \"created_at\": \"2026-03-04T05:06:07+00:00\",\n"
                              "  \"session_id\": \"" +
                              runtime_session_id().toUtf8() +
                              "\",\n"
                              "  \"app_version\": \"1.1.1\",\n"
                              "  \"build_channel\": \"release\",\n"
                              "  \"previous_abnormal_exit\": false,\n"
                              "  \"redaction_version\": 1,\n"
                              "  \"files_included\": [\n"
                              "    \"diagnostic_info.txt\",\n"
                              "    \"recent_events.json\",\n"
                              "    \"selvane-crash.log\",\n"
                              "    \"selvane.log\"\n"
                              "  ],\n"
                              "  \"partial_failures\": []\n"
                              "}";
#ifdef Q_OS_WIN
        // On Windows the manifest is written with CRLF line ends, so the expected bytes are
        // converted to match.
        expected.replace("\n", "\r\n");
#endif
        QCOMPARE(entry(path, u"diagnostic_manifest.json"_s), expected);
    }

    // The unreadable backup is left out of files_included, recorded in partial_failures, and also
    // written to a bundle_warnings.txt entry placed after the manifest.
    void unreadable_file_is_a_partial_failure() {
        initialize_diagnostics();
        write_bytes(logs(u"selvane.log.2"_s), "older\n");
        const QString destination = m_dir->filePath(u"out"_s);
        QVERIFY(QDir().mkpath(destination));
        // The tree and the destination are opened to every user while the backup gets mode 0, so
        // only that one file is unreadable to the unprivileged run.
        test::open_tree_to_everyone(m_dir->path());
        test::set_mode(destination, 0777);
        test::set_mode(logs(u"selvane.log.2"_s), 0);

        const auto outcome = test::run_unprivileged(
            [&] { return create_diagnostic_bundle(destination, kBundleTime).toUtf8(); });
        QVERIFY2(outcome.ok, qPrintable(outcome.failure));
        const QString path = QString::fromUtf8(outcome.output);
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(destination).absoluteFilePath());

        QCOMPARE(entries(path),
                 (QStringList{u"diagnostic_info.txt"_s, u"recent_events.json"_s, u"selvane-crash.log"_s,
                              u"selvane.log"_s, u"diagnostic_manifest.json"_s, u"bundle_warnings.txt"_s}));
        const Json written = manifest(path);
        QVERIFY(!json_texts(written.at("files_included")).contains(u"selvane.log.2"_s));
        // dump() with no indent gives compact JSON, which is checked byte for byte.
        QCOMPARE(written.at("partial_failures").dump(),
                 std::string(R"([{"file":"selvane.log.2","reason":"permission_denied"}])"));
        QByteArray warnings = "[\n"
                              "  {\n"
                              "    \"file\": \"selvane.log.2\",\n"
                              "    \"reason\": \"permission_denied\"\n"
                              "  }\n"
                              "]";
#ifdef Q_OS_WIN
        warnings.replace("\n", "\r\n");
#endif
        QCOMPARE(entry(path, u"bundle_warnings.txt"_s), warnings);
    }

    // Two bundles 500000 microseconds apart fall in the same UTC second and share a file name, so
    // the second replaces the first; the newly added backup appearing in it shows that the newer
    // content won.
    void same_second_replaces_the_earlier_bundle() {
        initialize_diagnostics();
        const QString destination = m_dir->filePath(u"nested/out"_s);
        // nested/out does not exist yet; the call creates the missing folders.
        const QString first = create_diagnostic_bundle(destination, kBundleTime);
        QVERIFY(!entries(first).contains(u"selvane.log.3"_s));

        write_bytes(logs(u"selvane.log.3"_s), "added between the two bundles\n");
        const QString second = create_diagnostic_bundle(destination, kBundleTime + 500000);
        QCOMPARE(second, first);
        QVERIFY(entries(second).contains(u"selvane.log.3"_s));
        // Nothing else is left in the folder: no second archive, no temporary file.
        QCOMPARE(QDir(destination).entryList(QDir::Files),
                 QStringList{u"Norvale-Diagnostics-20260304-050607.zip"_s});
    }

    // A destination below a regular file cannot be created, and a folder already standing at the
    // archive's name cannot be replaced; both cases throw DiagnosticBundleError instead of
    // returning a path.
    void unusable_destination_throws() {
        initialize_diagnostics();
        write_bytes(m_dir->filePath(u"plain-file"_s), "x");
        QVERIFY_THROWS_EXCEPTION(DiagnosticBundleError,
                                 create_diagnostic_bundle(m_dir->filePath(u"plain-file/out"_s), kBundleTime));
        // A folder standing where the archive goes cannot be replaced.
        QVERIFY(QDir().mkpath(m_dir->filePath(u"blocked/Norvale-Diagnostics-20260304-050607.zip"_s)));
        QVERIFY_THROWS_EXCEPTION(DiagnosticBundleError,
                                 create_diagnostic_bundle(m_dir->filePath(u"blocked"_s), kBundleTime));
    }
};

QTEST_GUILESS_MAIN(TestDiagnosticBundle)
#include "test_diagnostic_bundle.moc"
