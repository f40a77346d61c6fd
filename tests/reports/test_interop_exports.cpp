/*
 * Tests the two interop exports of a manifest: a CSV inventory and a checksum list in sha256sum
 * format. Manifests come either from record_of, built in memory, or from scan_folder and
 * build_manifest run over a real TempTree. The build_* functions give the expected text, and
 * run_export writes it to disk through either exporter, turning a ManifestInteropExportIOError
 * into its message. The checks cover entry order, escaping of awkward names, acceptance by GNU
 * sha256sum --check, the exact bytes written, and the messages for refused destinations.
 */
#include "core/scanner.h"
#include "fixtures/temp_tree.h"
#include "integrity/manifest_generation.h"
#include "reports/checksum_list.h"
#include "reports/inventory_csv.h"

#include <QProcess>
#include <QtTest>

using namespace Qt::StringLiterals;
using norvale::test::TempTree;

namespace norvale {
namespace {

// Sixty-four copies of one character, the length of a hex SHA-256 digest.
QString digest(char c) {
    return QString(64, QLatin1Char(c));
}

Sha256Manifest record_of(std::vector<ManifestEntry> entries) {
    Sha256Manifest manifest;
    manifest.package_name = u"pkg"_s;
    // The count is taken before the move, which leaves entries in an unspecified state.
    manifest.total_files = static_cast<qint64>(entries.size());
    manifest.files = std::move(entries);
    return manifest;
}

// Passed through QTest data columns as int, which is why run_export takes an int.
enum InteropKind { Inventory, Checksums };

// Returns the message of a ManifestInteropExportIOError, or nothing on success.
std::optional<QString> run_export(int kind, const Sha256Manifest& manifest, const QString& destination,
                                  bool overwrite, const std::optional<QString>& root) {
    // Only ManifestInteropExportIOError is caught; any other exception escapes and fails the test.
    try {
        if (kind == Inventory) {
            export_manifest_inventory_csv(manifest, destination, overwrite, root);
        } else {
            export_manifest_sha256(manifest, destination, overwrite, root);
        }
    } catch (const ManifestInteropExportIOError& error) {
        return error.message();
    }
    return std::nullopt;
}

} // namespace

class InteropExportsTest : public QObject {
    Q_OBJECT

private slots:
    // Output order is by code point, not by input order or ignoring case: '=' (0x3D) comes before
    // 'A' (0x41), which comes before 'b' and 'c', so '=sum.txt' is first and 'A.txt' precedes
    // 'b.txt'.
    void lists_entries_in_identity_order() {
        const Sha256Manifest manifest = record_of({
            {u"b.txt"_s, 22, digest('b')},
            {u"=sum.txt"_s, 5, digest('e')},
            {u"A.txt"_s, 1, digest('a')},
            {u"c/d.txt"_s, 333, digest('c')},
            {u"=x,y.txt"_s, 0, digest('f')},
        });
        // In the CSV a leading '=' gets a single quote mark as prefix, and a name with a comma is
        // then wrapped in double quotes, giving "'=x,y.txt"; sizes stay plain integers.
        QCOMPARE(build_manifest_inventory_csv_text(manifest),
                 u"relative_path,size_bytes,sha256\n"
                 "'=sum.txt,5,"_s +
                     digest('e') + u"\n\"'=x,y.txt\",0,"_s + digest('f') + u"\nA.txt,1,"_s + digest('a') +
                     u"\nb.txt,22,"_s + digest('b') + u"\nc/d.txt,333,"_s + digest('c') + u"\n"_s);
        // The checksum list writes names unchanged, with no prefix or quotes, each after the
        // digest and ' *'.
        QCOMPARE(build_manifest_sha256_text(manifest),
                 digest('e') + u" *=sum.txt\n"_s + digest('f') + u" *=x,y.txt\n"_s + digest('a') +
                     u" *A.txt\n"_s + digest('b') + u" *b.txt\n"_s + digest('c') + u" *c/d.txt\n"_s);
    }

    void empty_record() {
        const Sha256Manifest empty = record_of({});
        // With no entries the CSV is only its header line, and the checksum text is a single line
        // feed.
        QCOMPARE(build_manifest_inventory_csv_text(empty), u"relative_path,size_bytes,sha256\n"_s);
        QCOMPARE(build_manifest_sha256_text(empty), u"\n"_s);
    }

    void escapes_checksum_lines_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected"); // "D" stands for the digest
        // A name holding a backslash, line feed or carriage return gets a backslash at the start
        // of its line, and those characters become a backslash followed by a backslash, n or r; a
        // name that is exactly '-' becomes './-', while '-' inside a folder or with more
        // characters stays as it is.
        QTest::newRow("plain") << u"dir/a b.txt"_s << u"D *dir/a b.txt"_s;
        QTest::newRow("backslash") << u"a\\b.txt"_s << u"\\D *a\\\\b.txt"_s;
        QTest::newRow("line feed") << u"a\nb.txt"_s << u"\\D *a\\nb.txt"_s;
        QTest::newRow("carriage return") << u"a\rb.txt"_s << u"\\D *a\\rb.txt"_s;
        QTest::newRow("all three") << u"\\\n\r"_s << u"\\D *\\\\\\n\\r"_s;
        QTest::newRow("dash") << u"-"_s << u"D *./-"_s;
        QTest::newRow("dash in a folder") << u"sub/-"_s << u"D *sub/-"_s;
        QTest::newRow("dash with more") << u"-x"_s << u"D *-x"_s;
    }
    void escapes_checksum_lines() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // No path in the rows holds an uppercase D, so only the digest marker is replaced.
        expected.replace(u"D"_s, digest('d'));
        QCOMPARE(sha256_checksum_line(ManifestEntry{path, 1, digest('d')}), expected);
    }

    // The list must verify with GNU sha256sum even for names that would otherwise break a line or
    // stand for standard input.
    void checksum_list_verifies_with_sha256sum() {
        // Seven files whose names hold a backslash, a line feed, a carriage return, or both of the
        // first two, or are exactly '-', plus one plain name.
        TempTree tree;
        tree.write_file(u"pkg/back\\slash.txt"_s, "one");
        tree.write_file(u"pkg/line\nfeed.txt"_s, "two");
        tree.write_file(u"pkg/sub/both\\\nend"_s, "three");
        tree.write_file(u"pkg/sub/plain.txt"_s, "four");
        tree.write_file(u"pkg/trailing\r"_s, "five");
        tree.write_file(u"pkg/-"_s, "six");
        tree.write_file(u"pkg/sub/-"_s, "seven");
        const QString package = tree.path(u"pkg"_s);
        // The manifest is built from the disk, so the names are the ones scan_folder reports.
        const Sha256Manifest manifest = build_manifest(scan_folder(package));
        QCOMPARE(manifest.files.size(), std::size_t(7));

        const QString list = tree.path(u"SHA256SUMS"_s);
        // With the package as root, the list is written outside it, one level up in the tree.
        QCOMPARE(run_export(Checksums, manifest, list, false, package), std::nullopt);

        QProcess check;
        // The lines hold relative paths, so sha256sum runs inside the package folder.
        check.setWorkingDirectory(package);
        // If './-' were read back as '-', sha256sum would hash the empty null device instead of
        // the file holding "six", and would report a failure rather than wait on input.
        check.setStandardInputFile(QProcess::nullDevice()); // what "-" would read
        // --strict also turns any badly formatted line into a non-zero exit.
        check.start(u"sha256sum"_s, {u"--check"_s, u"--strict"_s, list});
        QVERIFY(check.waitForFinished(30000));
        const QString output = QString::fromUtf8(check.readAllStandardOutput());
        QVERIFY2(check.exitCode() == 0, qPrintable(output + QString::fromUtf8(check.readAllStandardError())));
        const QStringList lines = output.split(u'\n', Qt::SkipEmptyParts);
        // One 'name: OK' line per manifest entry, seven in all.
        QCOMPARE(lines.size(), qsizetype(manifest.files.size()));
        for (const QString& line : lines) {
            QVERIFY2(line.endsWith(u": OK"_s), qPrintable(line));
        }

        // And it really checks those files: a changed one fails.
        tree.write_file(u"pkg/line\nfeed.txt"_s, "changed");
        check.start(u"sha256sum"_s, {u"--check"_s, u"--strict"_s, list});
        QVERIFY(check.waitForFinished(30000));
        QVERIFY(check.exitCode() != 0);
        QVERIFY(QString::fromUtf8(check.readAllStandardOutput()).contains(u"line\\nfeed.txt: FAILED"_s));
    }

    void exports_write_exact_bytes_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("inventory") << int(Inventory);
        QTest::newRow("checksums") << int(Checksums);
    }
    // The written file must equal the UTF-8 bytes of the built text for a non-ASCII path; the root
    // is a separate pkg folder, so out.txt lies outside it.
    void exports_write_exact_bytes() {
        QFETCH(int, kind);
        TempTree tree;
        const Sha256Manifest manifest = record_of({{u"Größe/ä.txt"_s, 3, digest('a')}});
        const QString destination = tree.path(u"out.txt"_s);
        QCOMPARE(run_export(kind, manifest, destination, false, tree.make_dir(u"pkg"_s)), std::nullopt);
        const QString built = kind == Inventory ? build_manifest_inventory_csv_text(manifest)
                                                : build_manifest_sha256_text(manifest);
        QCOMPARE(tree.read_file(u"out.txt"_s), built.toUtf8());
    }

    // Five refusals per exporter: the destination is the root, lies inside it, is a directory,
    // already exists with overwrite off, or sits in a folder that does not exist.
    void exports_refuse_destinations_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("destination"); // relative to the tree
        QTest::addColumn<QString>("expected");    // "{path}" is the absolute destination
        const QList<std::pair<int, QString>> exporters = {{Inventory, u"Inventory CSV"_s},
                                                          {Checksums, u"SHA-256 export"_s}};
        for (const auto& [kind, label] : exporters) {
            const QByteArray name = label.toUtf8();
            QTest::newRow(name + " equal")
                << kind << u"pkg"_s << label + u" destination cannot be the audited root path."_s;
            QTest::newRow(name + " inside")
                << kind << u"pkg/sub/x.txt"_s
                << label + u" destination cannot be inside the audited root path."_s;
            QTest::newRow(name + " directory")
                << kind << u"other"_s << label + u" destination '{path}' is a directory."_s;
            QTest::newRow(name + " exists")
                << kind << u"existing.txt"_s
                << label + u" destination '{path}' already exists and overwrite is disabled."_s;
            // Only this prefix is fixed: the rest of the message after ': ' is not compared, but
            // something must follow it. The label is lowercased here, as in 'inventory csv'.
            QTest::newRow(name + " write fails")
                << kind << u"absent/x.txt"_s << u"Unable to export "_s + label.toLower() + u" '{path}': "_s;
        }
    }
    void exports_refuse_destinations() {
        QFETCH(int, kind);
        QFETCH(QString, destination);
        QFETCH(QString, expected);
        TempTree tree;
        // pkg/sub exists so the inside row points into a real folder, other serves the directory
        // row, and existing.txt holds bytes that must survive.
        tree.make_dir(u"pkg/sub"_s);
        tree.make_dir(u"other"_s);
        tree.write_file(u"existing.txt"_s, "keep");
        const QString target = tree.path(destination);
        const std::optional<QString> message =
            run_export(kind, record_of({{u"a.txt"_s, 1, digest('a')}}), target, false, tree.path(u"pkg"_s));
        QVERIFY(message.has_value());
        expected.replace(u"{path}"_s, target);
        if (expected.endsWith(u": "_s)) {
            QVERIFY2(message->startsWith(expected) && message->size() > expected.size(),
                     qPrintable(*message));
        } else {
            QCOMPARE(*message, expected);
        }
        // After any refusal the existing file keeps its bytes, no file named as the target plus
        // .tmp is left, and nothing is created inside the root.
        QCOMPARE(tree.read_file(u"existing.txt"_s), QByteArray("keep"));
        QVERIFY(!QFileInfo::exists(target + u".tmp"_s));
        QVERIFY(!tree.exists(u"pkg/sub/x.txt"_s));
    }
};

} // namespace norvale

QTEST_GUILESS_MAIN(norvale::InteropExportsTest)
#include "test_interop_exports.moc"
