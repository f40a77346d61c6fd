#include "core/scanner.h"
#include "fixtures/error_message.h"
#include "fixtures/temp_tree.h"
#include "integrity/duplicates.h"
#include "integrity/manifest_generation.h"
#include "integrity/manifest_verification.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using norvale::test::error_of;
using norvale::test::TempTree;

namespace norvale {
namespace {

constexpr qint64 kMiB = 1048576;

// Gives `path` the modification time of `model`, as a careful attacker would.
void copy_mtime(const QString& model, const QString& path) {
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(model).constData(), &st) == 0);
    const timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
}

void must(bool ok, const char* what) {
    if (!ok) {
        qFatal("test set-up failed: %s (%s)", what, strerror(errno));
    }
}

// The outcome of a verification as one line: the status, or the error that stopped it.
QString verify_outcome(const QString& root, const Sha256Manifest& record,
                       const std::function<void()>& before_hashing,
                       const std::function<void()>& during_first_large_read = {}) {
    bool before_done = false;
    int cancel_tests = 0;
    const CancelCheck cancel_check = [&] {
        // Once hashing began, the caller tests before every entry, before opening, then before every
        // chunk: the fourth test comes after the first chunk was read.
        if (before_done && during_first_large_read && ++cancel_tests == 4) {
            during_first_large_read();
        }
        return false;
    };
    try {
        const ManifestVerificationResult result = verify_manifest(
            root, record, cancel_check, DEFAULT_HASH_CHUNK_SIZE, [&](const VerificationProgressSnapshot&) {
                // The first report comes after the scan and before any file is read.
                if (!before_done) {
                    before_done = true;
                    if (before_hashing) {
                        before_hashing();
                    }
                }
            });
        return to_string(result.status);
    } catch (const ManifestError& error) {
        return error.message();
    }
}

} // namespace

class ScannedFileReadingTest : public QObject {
    Q_OBJECT

private slots:
    // Whatever stands at a scanned path after the scan, only the scanned file itself is read, and
    // only while the path still names it.
    void swaps_after_the_scan_are_never_read_data() {
        QTest::addColumn<QString>("swap");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("file renamed over while read")
            << u"rename during"_s << u"File 'docs/big.bin' changed during verification."_s;
        QTest::newRow("file swapped for a link to an outside copy")
            << u"file link"_s
            << u"Unable to access 'docs/big.bin' during verification: a symbolic link now stands at "
               u"this path"_s;
        QTest::newRow("folder swapped for a link to an outside copy")
            << u"folder link"_s
            << u"Unable to access 'docs/big.bin' during verification: a folder on the path has been "
               u"replaced by a link or a file"_s;
        QTest::newRow("file replaced by an identical copy")
            << u"copy"_s << u"File 'docs/big.bin' changed after scan; verification aborted."_s;
        QTest::newRow("nothing moved") << u"none"_s << u"EXACT_MATCH"_s;
    }

    void swaps_after_the_scan_are_never_read() {
        QFETCH(QString, swap);
        QFETCH(QString, outcome);
        TempTree tree;
        const QByteArray content(3 * kMiB, 'r');
        const QString big = tree.write_file(u"pkg/docs/big.bin"_s, content);
        const QString root = tree.path(u"pkg"_s);
        const Sha256Manifest record = build_manifest(scan_folder(root));
        // Outside the package: the same bytes and time, and a different file of the same size.
        const QString twin = tree.write_file(u"outside/docs/big.bin"_s, content);
        copy_mtime(big, twin);
        const QString other = tree.write_file(u"outside/other.bin"_s, QByteArray(3 * kMiB, 'x'));
        copy_mtime(big, other);

        std::function<void()> before;
        std::function<void()> during;
        if (swap == u"rename during") {
            during = [&] {
                must(::rename(QFile::encodeName(other), QFile::encodeName(big)) == 0, "rename");
            };
        } else if (swap == u"file link") {
            before = [&] {
                must(QFile::remove(big), "remove");
                must(QFile::link(twin, big), "link");
            };
        } else if (swap == u"folder link") {
            before = [&] {
                must(QDir(tree.path(u"pkg/docs"_s)).removeRecursively(), "remove folder");
                must(QFile::link(tree.path(u"outside/docs"_s), tree.path(u"pkg/docs"_s)), "link");
            };
        } else if (swap == u"copy") {
            before = [&] {
                must(::rename(QFile::encodeName(twin), QFile::encodeName(big)) == 0, "rename");
            };
        }
        QCOMPARE(verify_outcome(root, record, before, during), outcome);
    }

    // An edit after the scan is found even when the modification time was put back.
    void edit_with_its_time_put_back() {
        TempTree tree;
        const QString file = tree.write_file(u"pkg/a.txt"_s, "original");
        const QString saved_time = tree.write_file(u"time-model"_s);
        copy_mtime(file, saved_time);
        const ScanInventory inventory = scan_folder(tree.path(u"pkg"_s));
        QFile edit(file);
        QVERIFY(edit.open(QIODevice::ReadWrite));
        edit.write("replaced");
        edit.close();
        copy_mtime(saved_time, file);
        QCOMPARE(error_of<ManifestGenerationError>([&] { build_manifest(inventory); }),
                 u"File 'a.txt' changed after scan; saved record creation aborted."_s);
    }

    // Depth is not limited by the length of a path: files below PATH_MAX are recorded and verified.
    void files_deeper_than_a_path_can_name() {
        TempTree tree;
        const QString root = tree.make_dir(u"pkg"_s);
        const QByteArray segment(200, 'd');
        int folder = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(folder >= 0);
        QString relative;
        for (int depth = 0; depth < 25; ++depth) { // about 5,000 bytes of path
            QVERIFY(::mkdirat(folder, segment.constData(), 0755) == 0);
            const int child = ::openat(folder, segment.constData(), O_RDONLY | O_DIRECTORY);
            ::close(folder);
            folder = child;
            QVERIFY(folder >= 0);
            relative += QString::fromLatin1(segment) + u'/';
        }
        const int file = ::openat(folder, "deep.txt", O_WRONLY | O_CREAT, 0644);
        QVERIFY(file >= 0);
        QCOMPARE(::write(file, "deep", 4), ssize_t(4));
        ::close(file);
        ::close(folder);

        const Sha256Manifest record = build_manifest(scan_folder(root));
        QCOMPARE(record.total_files, qint64(1));
        QCOMPARE(record.files.front().relative_path, relative + u"deep.txt"_s);
        QCOMPARE(verify_outcome(root, record, {}), u"EXACT_MATCH"_s);
    }

    // Files whose system reports a size of 0 while they hold bytes (procfs): read to the end, the
    // difference is a change, never the digest of nothing.
    void sizes_the_file_system_under_reports() {
        const QString root = u"/proc/sys/kernel/random"_s;
        const ScanInventory inventory = scan_folder(root);
        const auto under_reported =
            std::find_if(inventory.files.begin(), inventory.files.end(),
                         [](const FileRecord& f) { return f.is_regular_file && f.size_bytes == 0; });
        if (!inventory.issues.empty() || under_reported == inventory.files.end()) {
            QSKIP("no procfs folder of readable zero-size files here");
        }
        QCOMPARE(error_of<ManifestGenerationError>([&] { build_manifest(inventory); }),
                 u"File '%1' size changed after scan; saved record creation aborted."_s.arg(
                     under_reported->relative_path));

        const DuplicateDetectionResult duplicates = detect_exact_duplicates(inventory);
        QVERIFY(duplicates.groups.empty());
        QVERIFY(!duplicates.issues.empty());
        for (const AuditIssue& issue : duplicates.issues) {
            QCOMPARE(issue.explanation,
                     u"File size changed after scan; duplicate result for this file is unreliable."_s);
        }
    }

    // A file renamed over while its content is compared is not taken for a duplicate of anything.
    void duplicate_detection_sees_a_rename_while_reading() {
        TempTree tree;
        const QByteArray content(3 * kMiB, 'd');
        const QString a = tree.write_file(u"pkg/a.bin"_s, content);
        tree.write_file(u"pkg/b.bin"_s, content);
        const QString other = tree.write_file(u"other.bin"_s, content);
        const ScanInventory inventory = scan_folder(tree.path(u"pkg"_s));
        int tests = 0;
        // Tests: before a.bin, before reading it, then one per chunk: the fourth follows its first chunk.
        const CancelCheck rename_during_first_read = [&] {
            if (++tests == 4) {
                must(::rename(QFile::encodeName(other), QFile::encodeName(a)) == 0, "rename");
            }
            return false;
        };
        const DuplicateDetectionResult result =
            detect_exact_duplicates(inventory, DEFAULT_HASH_CHUNK_SIZE, rename_during_first_read);
        QVERIFY(result.groups.empty());
        QCOMPARE(result.issues.size(), std::size_t(1));
        QCOMPARE(*result.issues.front().relative_path, u"a.bin"_s);
        QCOMPARE(result.issues.front().explanation,
                 u"File changed while it was hashed; duplicate result for this file is unreliable."_s);
    }

    // Duplicate detection reads through the same guarded opening.
    void duplicate_detection_never_follows_a_swapped_link() {
        TempTree tree;
        tree.write_file(u"pkg/a.txt"_s, "same");
        const QString b = tree.write_file(u"pkg/b.txt"_s, "same");
        const QString outside = tree.write_file(u"outside.txt"_s, "same");
        const ScanInventory inventory = scan_folder(tree.path(u"pkg"_s));
        QVERIFY(QFile::remove(b));
        QVERIFY(QFile::link(outside, b));
        const DuplicateDetectionResult result = detect_exact_duplicates(inventory);
        QVERIFY(result.groups.empty());
        QCOMPARE(result.issues.size(), std::size_t(1));
        QCOMPARE(*result.issues.front().relative_path, u"b.txt"_s);
        QCOMPARE(result.issues.front().explanation,
                 u"Unable to access file for hashing: a symbolic link now stands at this path"_s);
    }
};

} // namespace norvale

QTEST_GUILESS_MAIN(norvale::ScannedFileReadingTest)
#include "test_scanned_file_reading.moc"
