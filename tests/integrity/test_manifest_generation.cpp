/*
 * Tests build_manifest, which turns a scanned folder inventory into a SHA-256 record holding one
 * entry per regular file, reports progress at a set interval, checks a cancel callback as it goes,
 * and refuses the whole record when a file changed after the scan or the inventory holds paths a
 * record cannot hold. Most cases write a real tree with TempTree and scan it with scan_folder.
 * Cases that must fail before any read use InventoryBuilder, whose paths never exist on disk. The
 * helpers set an exact modification time and find a scanned record by path, so a test can alter
 * the file or what the scan saw before building. The predicted JSON size of a record and the
 * refusal of records too large to read back are checked too.
 */
#include "core/directory_listing.h"
#include "core/scanner.h"
#include "fixtures/error_message.h"
#include "fixtures/inventory_builder.h"
#include "fixtures/temp_tree.h"
#include "fixtures/unprivileged_run.h"
#include "integrity/manifest_format.h"
#include "integrity/manifest_generation.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using norvale::test::error_of;
using norvale::test::InventoryBuilder;
using norvale::test::TempTree;

namespace norvale {
namespace {

// Lowercase hex digest, the form the expected entries and the record are compared in.
QString sha256_of(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Sets a file's modification time to the microsecond.
void set_mtime(const QString& path, UtcMicros micros) {
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    // times[0] is the access time, left as is by UTIME_OMIT; times[1] is the modification time
    // split from microseconds, e.g. 5000001 gives tv_sec 5 and tv_nsec 1000.
    times[1].tv_sec = static_cast<time_t>(micros / 1000000);
    times[1].tv_nsec = static_cast<long>((micros % 1000000) * 1000);
    // QVERIFY records the failure but returns only from this helper, so the calling test goes on.
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
}

// Returns a mutable reference so a test can overwrite what the scan recorded. The search is linear
// on the exact relative path, and a missing path ends the whole test run through qFatal, since
// there is no record to return.
FileRecord& file_in(ScanInventory& inventory, const QString& relative_path) {
    for (FileRecord& file : inventory.files) {
        if (file.relative_path == relative_path) {
            return file;
        }
    }
    qFatal("no such file in the inventory");
}

} // namespace

class ManifestGenerationTest : public QObject {
    Q_OBJECT

private slots:
    // The symbolic link to b.txt is left out of the entries, so three files are counted; the empty
    // file gets the digest of empty input.
    void hashes_every_regular_file() {
        TempTree tree;
        tree.write_file(u"Delivery/b.txt"_s, "bee");
        tree.write_file(u"Delivery/A/x.bin"_s, QByteArray(3000, 'x'));
        tree.write_file(u"Delivery/empty"_s);
        QVERIFY(QFile::link(tree.path(u"Delivery/b.txt"_s), tree.path(u"Delivery/link.txt"_s)));
        const ScanInventory inventory = scan_folder(tree.path(u"Delivery"_s));

        HashingPathStats stats;
        // Empty package name, no cancel check, default chunk size, no progress callback, an
        // interval of 32 and a stats out-parameter; an empty name falls back to the folder's own
        // name.
        const Sha256Manifest manifest =
            build_manifest(inventory, {}, {}, DEFAULT_HASH_CHUNK_SIZE, {}, 32, &stats);
        QCOMPARE(manifest.package_name, u"Delivery"_s);
        QCOMPARE(manifest.total_files, qint64(3));
        QCOMPARE(manifest.files, (std::vector<ManifestEntry>{
                                     {u"A/x.bin"_s, 3000, sha256_of(QByteArray(3000, 'x'))},
                                     {u"b.txt"_s, 3, sha256_of("bee")},
                                     {u"empty"_s, 0, sha256_of({})},
                                 }));
        // With no cancel check given, all three files are counted under fast_path_no_cancel_count.
        QCOMPARE(stats.fast_path_no_cancel_count, qint64(3));
        // What is built is what the reader accepts.
        QCOMPARE(manifest_from_json_text(manifest_to_json_text(manifest)), manifest);
        // A name passed in replaces the folder's name.
        QCOMPARE(build_manifest(inventory, u"Named"_s).package_name, u"Named"_s);
    }

    void package_name_of_a_drive_root() {
        // "/" has no last segment, and the record keeps "/" itself as the package name.
        QCOMPARE(build_manifest(InventoryBuilder(u"/"_s).build()).package_name, u"/"_s);
    }

    void progress_reports_data() {
        QTest::addColumn<int>("files");
        QTest::addColumn<qint64>("every");
        QTest::addColumn<QList<qint64>>("reported");
        // With interval 32 over 100 files there is a report at 0 before hashing, then at 32, 64
        // and 96, then 100 twice at the end; with no files only the two reports at 0 remain.
        QTest::newRow("100 files") << 100 << qint64(32) << QList<qint64>{0, 32, 64, 96, 100, 100};
        QTest::newRow("no files") << 0 << qint64(32) << QList<qint64>{0, 0};
        QTest::newRow("interval 0 counts as 1") << 3 << qint64(0) << QList<qint64>{0, 1, 2, 3, 3};
    }

    void progress_reports() {
        QFETCH(int, files);
        QFETCH(qint64, every);
        QFETCH(QList<qint64>, reported);
        TempTree tree;
        for (int i = 0; i < files; ++i) {
            // Names are padded to three digits (f000 to f099), so name order matches number order.
            tree.write_file(u"pkg/f%1"_s.arg(i, 3, 10, QChar(u'0')), QByteArray::number(i));
        }
        // Makes pkg exist even when no file was written, for the no-files row.
        tree.make_dir(u"pkg"_s);
        QList<qint64> counts;
        build_manifest(
            scan_folder(tree.path(u"pkg"_s)), {}, {}, DEFAULT_HASH_CHUNK_SIZE,
            [&](const ManifestProgressSnapshot& snapshot) {
                // Every snapshot carries the same phase and the full file count; only hashed_files
                // moves.
                QCOMPARE(snapshot.phase, u"hashing_manifest"_s);
                QCOMPARE(snapshot.total_files, qint64(files));
                counts.append(snapshot.hashed_files);
            },
            every);
        QCOMPARE(counts, reported);
    }

    void cancellation() {
        TempTree tree;
        tree.write_file(u"pkg/a.txt"_s, "a");
        tree.write_file(u"pkg/big.bin"_s, QByteArray(3 * 1048576, 'b'));
        const ScanInventory inventory = scan_folder(tree.path(u"pkg"_s));
        // Each pass uses a fresh counter, so stop_at names the exact call that cancels.
        for (const int stop_at : {1, 3, 6}) { // before the first file, before the second, between chunks
            int tests = 0;
            QCOMPARE(error_of<ManifestCancelledError>(
                         [&] { build_manifest(inventory, {}, [&] { return ++tests == stop_at; }); }),
                     u"Saved record creation cancelled."_s);
            // The cancel check is not called again once it returned true.
            QCOMPARE(tests, stop_at);
        }
    }

    // Each row pairs a change to b.txt made between scan and build with the exact error the build
    // must raise.
    void changes_since_the_scan_fail_the_whole_record_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        // Within the rounding tolerance of the modification time, but the touch moved the change time.
        QTest::newRow("time moved by one microsecond")
            << u"time+1"_s << u"File 'b.txt' changed after scan; saved record creation aborted."_s;
        QTest::newRow("time moved by two microseconds")
            << u"time+2"_s << u"File 'b.txt' changed after scan; saved record creation aborted."_s;
        QTest::newRow("size changed, time kept")
            << u"size"_s << u"File 'b.txt' size changed after scan; saved record creation aborted."_s;
        // A removed file fails when its metadata is read (ENOENT); a folder in its place passes
        // that but fails when opened for reading (EISDIR).
        QTest::newRow("removed") << u"removed"_s
                                 << u"Unable to access 'b.txt' during saved record creation: %1"_s.arg(
                                        os_error_text(ENOENT));
        QTest::newRow("replaced by a folder")
            << u"folder"_s
            << u"Unable to read 'b.txt' during saved record creation: %1"_s.arg(os_error_text(EISDIR));
        QTest::newRow("moved while hashed")
            << u"during"_s << u"File 'b.txt' changed during saved record creation."_s;
    }

    void changes_since_the_scan_fail_the_whole_record() {
        QFETCH(QString, change);
        QFETCH(QString, message);
        TempTree tree;
        tree.write_file(u"pkg/a.txt"_s, "a");
        // b.txt is 2 MiB, so its hashing goes through more than one chunk check, which the
        // "during" row needs.
        const QString b = tree.write_file(u"pkg/b.txt"_s, QByteArray(2 * 1048576, 'b'));
        ScanInventory inventory = scan_folder(tree.path(u"pkg"_s));
        // The scanned modification time is the base every change below is measured from.
        const UtcMicros scanned = file_in(inventory, u"b.txt"_s).modified_at_utc;
        CancelCheck cancel_check;
        if (change == u"time+1") {
            set_mtime(b, scanned + 1);
        } else if (change == u"time+2") {
            set_mtime(b, scanned + 2);
        } else if (change == u"size") {
            // Four bytes are appended and the scanned time is put back, so only the size differs
            // from the scan.
            QFile file(b);
            QVERIFY(file.open(QIODevice::Append));
            file.write("more");
            file.close();
            set_mtime(b, scanned);
        } else if (change == u"removed") {
            QVERIFY(QFile::remove(b));
        } else if (change == u"folder") {
            QVERIFY(QFile::remove(b));
            tree.make_dir(u"pkg/b.txt"_s);
            set_mtime(b, scanned);
            // A folder's own size differs from the file's; keep the size test from answering first.
            detail::OsError ignored;
            const qint64 folder_size = detail::read_path_metadata(b, true, ignored)->size_bytes;
            file_in(inventory, u"b.txt"_s).size_bytes = folder_size;
        } else if (change == u"during") {
            // The modification time is set to what it was; the touch still moves the change time.
            // Tests: before a.txt, a.txt's open, before b.txt, b.txt's open, then one per chunk.
            auto tests = std::make_shared<int>(0);
            // The counter sits in a shared_ptr because the lambda is copied into CancelCheck by
            // value; the fifth check is b.txt's first chunk, so the touch lands after b.txt was
            // opened. It never cancels.
            cancel_check = [tests, b, scanned] {
                if (++*tests == 5) {
                    set_mtime(b, scanned);
                }
                return false;
            };
        }
        // An empty message would mean the change is tolerated and both files are recorded.
        if (message.isEmpty()) {
            QCOMPARE(build_manifest(inventory).total_files, qint64(2));
        } else {
            // cancel_check is empty in every row but "during".
            QCOMPARE(error_of<ManifestGenerationError>([&] { build_manifest(inventory, {}, cancel_check); }),
                     message);
        }
    }

    // The file's mode is cleared and the build runs in an unprivileged child, so the permission
    // denial holds even when the tests run as root.
    void unreadable_file() {
        TempTree tree;
        const QString locked = tree.write_file(u"pkg/locked.txt"_s, "secret");
        test::open_tree_to_everyone(tree.root());
        test::set_mode(locked, 0);
        // The child returns the error text as UTF-8; outcome.ok is false only when the child run
        // itself failed, with outcome.failure saying why.
        const auto outcome = test::run_unprivileged([&] {
            return error_of<ManifestGenerationError>(
                       [&] { build_manifest(scan_folder(tree.path(u"pkg"_s))); })
                .toUtf8();
        });
        QVERIFY2(outcome.ok, qPrintable(outcome.failure));
        QCOMPARE(
            QString::fromUtf8(outcome.output),
            u"Unable to read 'locked.txt' during saved record creation: %1"_s.arg(os_error_text(EACCES)));
    }

    // None of these files exist: every one of these problems is found before anything is read.
    void inventory_problems_before_hashing_data() {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("message");
        // A reserved name in a nested segment fails, and the message quotes the whole path and the
        // segment.
        QTest::newRow("reserved name")
            << QStringList{u"a.txt"_s, u"docs/con.txt"_s}
            << u"Invalid scanned relative path 'docs/con.txt' for the saved record: "
               u"Path segment 'con.txt' is a Windows reserved name and is not allowed."_s;
        QTest::newRow("trailing dot") << QStringList{u"name."_s}
                                      << u"Invalid scanned relative path 'name.' for the saved record: Path "
                                         u"segments cannot end with a space or dot on Windows."_s;
        // Two paths a record would hold as one are refused, both named.
        QTest::newRow("same identity")
            << QStringList{u"a/b.txt"_s, u"a//b.txt"_s}
            << u"Scanned inventory contains ambiguous duplicate relative paths under current path policy: "
               u"'a//b.txt' and 'a/b.txt'."_s;
        // A trailing newline is trimmed, so the two paths share an identity and are refused.
        QTest::newRow("same identity once trimmed")
            << QStringList{u"a.txt"_s, u"a.txt\n"_s}
            << u"Scanned inventory contains ambiguous duplicate relative paths under current path policy: "
               u"'a.txt' and 'a.txt\n'."_s;
    }

    void inventory_problems_before_hashing() {
        QFETCH(QStringList, paths);
        QFETCH(QString, message);
        // The root does not exist, so any attempt to read a file would fail with another message.
        InventoryBuilder builder(u"/nonexistent/pkg"_s);
        for (const QString& path : paths) {
            builder.file(path);
        }
        QCOMPARE(error_of<ManifestGenerationError>([&] { build_manifest(builder.build()); }), message);
    }

    // An empty inventory shows the chunk size is checked whether or not there are files.
    void chunk_size_must_be_positive() {
        QCOMPARE(
            error_of<ManifestGenerationError>([] { build_manifest(InventoryBuilder().build(), {}, {}, 0); }),
            u"chunk_size must be greater than zero."_s);
    }

    // What the scan could not read is named in the record, in the scan's order.
    void parts_the_scan_could_not_read_are_named() {
        TempTree tree;
        tree.write_file(u"pkg/a.txt"_s, "a");
        tree.write_file(u"elsewhere/b.txt"_s, "b");
        // A link to a folder outside pkg is not followed: it becomes a gap with its reason, and
        // only a.txt is counted.
        QVERIFY(QFile::link(tree.path(u"elsewhere"_s), tree.path(u"pkg/linked"_s)));
        const Sha256Manifest manifest = build_manifest(scan_folder(tree.path(u"pkg"_s)));
        QCOMPARE(manifest.total_files, qint64(1));
        QCOMPARE(manifest.not_recorded,
                 (std::vector<RecordGap>{{u"linked"_s, u"DIRECTORY_LINK_REPARSE_SKIPPED"_s}}));
    }

    // The size of a record's text is known exactly before anything is hashed.
    void record_size_is_known_before_hashing_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("with_gap");
        QTest::newRow("no files") << QStringList{} << false;
        QTest::newRow("one file") << QStringList{u"a.txt"_s} << false;
        // Quote, backslash, tab and control characters need escapes in the JSON text, and the
        // non-ASCII names take several UTF-8 bytes each, so the prediction must count bytes after
        // escaping.
        QTest::newRow("escapes, other scripts and a gap")
            << QStringList{u"q\"uote.txt"_s, u"back\\slash"_s, u"tab\there"_s, u"\u00e9t\u00e9/\u6587.txt"_s,
                           u"bell\u0001"_s,  u"large.bin"_s}
            << true;
    }
    void record_size_is_known_before_hashing() {
        QFETCH(QStringList, names);
        QFETCH(bool, with_gap);
        TempTree tree;
        tree.make_dir(u"pkg"_s);
        for (int i = 0; i < names.size(); ++i) {
            // File i is i * 4567 bytes, from 0 up to 22835 for large.bin, so the size fields have
            // different digit counts.
            tree.write_file(u"pkg/"_s + names.at(i), QByteArray(i * 4567, 'x'));
        }
        if (with_gap) {
            // A link back to the tree root adds a gap to the record.
            QVERIFY(QFile::link(tree.root(), tree.path(u"pkg/up"_s)));
        }
        const ScanInventory inventory = scan_folder(tree.path(u"pkg"_s));
        // The written size is the UTF-8 byte count of the serialized record, hashes included.
        const qint64 written = manifest_to_json_text(build_manifest(inventory)).toUtf8().size();
        QCOMPARE(expected_record_json_size(inventory), written);
        // Records this small raise no size problem.
        QCOMPARE(record_size_problem(inventory), std::nullopt);
    }

    // A record the reader would refuse is turned down, in the user's words, before any file is read.
    void a_record_too_large_to_read_back_is_refused_up_front() {
        InventoryBuilder builder;
        // Control characters take six bytes each in the record's text.
        const QString long_name(1000, QChar(u'\x01'));
        for (int i = 0; i < 11500; ++i) {
            // Each name holds 1000 control characters of six bytes each, about 6000 bytes per
            // entry, and 11500 entries push the text past the 64 MiB limit; the size 5 never
            // matters since nothing is read.
            builder.file(long_name + QString::number(i), 5);
        }
        const std::optional<QString> problem = record_size_problem(builder.build(), u"P"_s);
        QVERIFY(problem.has_value());
        // Only the start and end of the message are checked; the text between them is left open.
        QVERIFY2(problem->startsWith(u"A saved record of this folder would take 67.4 MiB"_s),
                 qPrintable(*problem));
        QVERIFY2(
            problem->endsWith(u" MiB, but a saved record can be at most 64 MiB: it could not be read back. "
                              u"Record parts of the folder separately."_s),
            qPrintable(*problem));
    }
};

} // namespace norvale

// Runs the slots without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(norvale::ManifestGenerationTest)
#include "test_manifest_generation.moc"
