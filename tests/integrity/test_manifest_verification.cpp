/*
 * Tests verify_manifest and verify_checksum_list, which rescan a folder and compare it with a
 * record from build_manifest or with a checksum list, reporting missing, unexpected and modified
 * files, counters and an overall status. Most cases start from Package, a three-file tree with its
 * record, and change the tree before verifying. Progress and cancellation cases count snapshots
 * and cancel checks to pin down when each is made: before scanning, during the scan and while a
 * large file is hashed. Other cases check what is refused before any file is read: a record that
 * contradicts itself, a zero chunk size, and checksum list lines that leave the folder or hold a
 * digest of the wrong length.
 */
#include "core/scanner.h"
#include "fixtures/error_message.h"
#include "fixtures/temp_tree.h"
#include "integrity/manifest_generation.h"
#include "integrity/manifest_verification.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using norvale::test::error_of;
using norvale::test::TempTree;

namespace norvale {
namespace {

// Lowercase hex SHA-256, the form digests take in ModifiedFile.
QString sha256_of(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A package of three files and its record.
struct Package {
    // tree is declared before manifest, so it is built first and root() is usable in the
    // constructor.
    TempTree tree;
    Sha256Manifest manifest;

    Package() {
        tree.write_file(u"pkg/docs/a.txt"_s, "alpha");
        tree.write_file(u"pkg/b.bin"_s, QByteArray(100, 'b'));
        tree.write_file(u"pkg/C.txt"_s, "gamma");
        // The record is taken right after the files are written, so it matches the tree until a
        // test changes it.
        manifest = build_manifest(scan_folder(root()));
    }

    QString root() const { return tree.path(u"pkg"_s); }
};

} // namespace

class ManifestVerificationTest : public QObject {
    Q_OBJECT

private slots:
    void identical_folder_is_an_exact_match() {
        Package package;
        const ManifestVerificationResult result = verify_manifest(package.root(), package.manifest);
        QCOMPARE(result.status, VerificationStatus::EXACT_MATCH);
        QCOMPARE(result.expected_file_count, qint64(3));
        QCOMPARE(result.actual_file_count, qint64(3));
        QCOMPARE(result.matched_count, qint64(3));
        QCOMPARE(result.hashed_file_count, qint64(3));
        // 110 bytes is 5 for a.txt, 100 for b.bin and 5 for C.txt.
        QCOMPARE(result.hashed_total_bytes, qint64(110));
        QCOMPARE(result.actual_total_bytes, qint64(110));
        QCOMPARE(result.actual_directory_count, qint64(2));
        QCOMPARE(result.hashed_fast_path_count, qint64(3));
        QVERIFY(result.missing_files.empty() && result.unexpected_files.empty() &&
                result.modified_files.empty());
    }

    void empty_record_and_empty_folder() {
        TempTree tree;
        const ManifestVerificationResult result =
            verify_manifest(tree.root(), build_manifest(scan_folder(tree.root())));
        QCOMPARE(result.status, VerificationStatus::EXACT_MATCH);
        QCOMPARE(result.expected_file_count + result.actual_file_count + result.matched_count, qint64(0));
    }

    void differences() {
        // A.txt differs from the removed docs/a.txt in case and folder; b.bin shrinks by one byte;
        // C.txt keeps its size but not its content.
        Package package;
        package.tree.write_file(u"pkg/extra/z.txt"_s, "new");
        package.tree.write_file(u"pkg/A.txt"_s, "new");
        QVERIFY(QFile::remove(package.tree.path(u"pkg/docs/a.txt"_s)));
        package.tree.write_file(u"pkg/b.bin"_s, QByteArray(99, 'b'));
        package.tree.write_file(u"pkg/C.txt"_s, "GAMMA");

        const ManifestVerificationResult result = verify_manifest(package.root(), package.manifest);
        QCOMPARE(result.status, VerificationStatus::MISMATCH);
        QCOMPARE(result.missing_files, std::vector<QString>{u"docs/a.txt"_s});
        // The unexpected paths come in this order: A.txt before extra/z.txt.
        QCOMPARE(result.unexpected_files, (std::vector<QString>{u"A.txt"_s, u"extra/z.txt"_s}));
        QCOMPARE(result.modified_files,
                 (std::vector<ModifiedFile>{
                     {u"b.bin"_s, ModifiedKind::SIZE_MISMATCH, 100, 99, sha256_of(QByteArray(100, 'b')),
                      std::nullopt},
                     {u"C.txt"_s, ModifiedKind::HASH_MISMATCH, 5, 5, sha256_of("gamma"), sha256_of("GAMMA")},
                 }));
        QCOMPARE(result.matched_count, qint64(0));
        // The file with another size is never read.
        QCOMPARE(result.hashed_file_count, qint64(1));
        // Only C.txt, 5 bytes, was hashed.
        QCOMPARE(result.hashed_total_bytes, qint64(5));
        // A.txt, extra/z.txt, b.bin and C.txt are the four files found.
        QCOMPARE(result.actual_file_count, qint64(4));
    }

    void a_scan_issue_alone_makes_a_mismatch() {
        Package package;
        package.tree.make_dir(u"elsewhere"_s);
        // A link to a folder is a scan issue, and it makes the status MISMATCH even though all
        // three files match.
        QVERIFY(QFile::link(package.tree.path(u"elsewhere"_s), package.tree.path(u"pkg/linked"_s)));
        const ManifestVerificationResult result = verify_manifest(package.root(), package.manifest);
        QCOMPARE(result.matched_count, qint64(3));
        QCOMPARE(result.scan_issues.size(), std::size_t(1));
        QCOMPARE(result.status, VerificationStatus::MISMATCH);
    }

    void missing_folder() {
        Package package;
        // A folder that does not exist lists every entry as missing and gives exactly one issue,
        // ROOT_UNAVAILABLE.
        const ManifestVerificationResult result =
            verify_manifest(package.tree.path(u"gone"_s), package.manifest);
        QCOMPARE(result.status, VerificationStatus::MISMATCH);
        QCOMPARE(result.missing_files.size(), std::size_t(3));
        QCOMPARE(result.actual_file_count, qint64(0));
        QCOMPARE(result.scan_issues.size(), std::size_t(1));
        QCOMPARE(result.scan_issues.front().reason, std::optional(ScanIssueReason::ROOT_UNAVAILABLE));
    }

    void progress_reports() {
        TempTree tree;
        for (int i = 0; i < 70; ++i) {
            tree.write_file(u"f%1"_s.arg(i, 2, 10, QChar(u'0')), "x");
        }
        const Sha256Manifest manifest = build_manifest(scan_folder(tree.root()));
        // With f69 removed, 69 of the 70 entries are hashed.
        QVERIFY(QFile::remove(tree.path(u"f69"_s))); // the last entry is missing: no hash target
        QList<qint64> hashed;
        QList<qint64> checked;
        verify_manifest(
            tree.root(), manifest, {}, DEFAULT_HASH_CHUNK_SIZE,
            [&](const VerificationProgressSnapshot& snapshot) {
                QCOMPARE(snapshot.phase, u"verify_manifest"_s);
                QCOMPARE(snapshot.total_manifest_entries, qint64(70));
                QCOMPARE(snapshot.hash_target_total, qint64(69));
                QCOMPARE(snapshot.hash_target_processed, snapshot.hashed_file_count);
                // Each file is the single byte "x", so bytes hashed equal files hashed.
                QCOMPARE(snapshot.hashed_total_bytes, snapshot.hashed_file_count);
                QCOMPARE(snapshot.actual_file_count, qint64(69));
                hashed.append(snapshot.hashed_file_count);
                checked.append(snapshot.entries_checked);
            },
            32);
        // Hashing reports at 0, 32 and 64, then stops at 69, while entries checked reaches 70 once
        // the missing f69 entry is counted.
        QCOMPARE(hashed, (QList<qint64>{0, 32, 64, 69, 69, 69}));
        QCOMPARE(checked, (QList<qint64>{0, 32, 64, 69, 70, 70}));
    }

    void a_file_touched_after_the_scan_fails_verification() {
        Package package;
        const QString c = package.tree.path(u"pkg/C.txt"_s);
        // The report before hashing comes after the scan: move the file's time then.
        bool touched = false;
        const QString message = error_of<ManifestVerificationError>([&] {
            verify_manifest(
                package.root(), package.manifest, {}, DEFAULT_HASH_CHUNK_SIZE,
                [&](const VerificationProgressSnapshot&) {
                    if (!touched) {
                        touched = true;
                        // The access time is kept, and the modification time is set to a fixed
                        // value far from the time the file was written.
                        timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
                        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(c).constData(), times, 0) == 0);
                    }
                });
        });
        // The touch falls after the scan, so it is caught as a change since the scan.
        QCOMPARE(message, u"File 'C.txt' changed after scan; verification aborted."_s);
    }

    void cancellation_data() {
        QTest::addColumn<int>("stop_at");
        QTest::addColumn<QString>("message");
        QTest::newRow("before scanning") << 1 << u"Verification cancelled."_s;
        QTest::newRow("during the scan") << 2 << u"Verification cancelled during scanning."_s;
        // -3 places the cancel three checks before the end of an uncancelled run, inside the
        // hashing of big.bin.
        QTest::newRow("while hashing a large file") << -3 << u"Verification cancelled."_s;
    }

    void cancellation() {
        QFETCH(int, stop_at);
        QFETCH(QString, message);
        TempTree tree;
        tree.write_file(u"big.bin"_s, QByteArray(3 * 1048576, 'b'));
        const Sha256Manifest manifest = build_manifest(scan_folder(tree.root()));
        // A negative number counts from the end of an uncancelled run's tests.
        int total = 0;
        // A first run that never cancels counts how many checks a full verification makes.
        const ManifestVerificationResult result = verify_manifest(tree.root(), manifest, [&] {
            ++total;
            return false;
        });
        // This confirms big.bin was hashed in chunks, so the late checks fall between its chunks.
        QCOMPARE(result.hashed_chunked_count, qint64(1));
        // A positive stop_at is used as is; otherwise it counts back, e.g. a total of 10 and -3
        // give target 7.
        const int target = stop_at > 0 ? stop_at : total + stop_at;
        int tests = 0;
        QCOMPARE(error_of<ManifestCancelledError>(
                     [&] { verify_manifest(tree.root(), manifest, [&] { return ++tests == target; }); }),
                 message);
    }

    void refusals_before_anything_is_read() {
        Package package;
        Sha256Manifest broken = package.manifest;
        // The record lists three entries but claims seven, so it is refused as invalid before the
        // folder is read.
        broken.total_files = 7;
        QCOMPARE(error_of<ManifestValidationError>([&] { verify_manifest(package.root(), broken); }),
                 u"total_files must match the number of file entries."_s);
        QCOMPARE(error_of<ManifestVerificationError>(
                     [&] { verify_manifest(package.root(), package.manifest, {}, 0); }),
                 u"chunk_size must be greater than zero."_s);
    }

    // A checksum list names paths; only the scanned files beneath the folder are opened. A listed
    // link to a file outside is not followed (it would match), and a list that was not read by
    // load_checksum_list is still refused when a path leaves the folder or a digest is of another size.
    void a_checksum_list_reads_only_inside_the_folder() {
        Package package;
        package.tree.write_file(u"secret.txt"_s, "secret");
        // link.txt inside pkg points at secret.txt outside it, whose MD5 the list holds.
        QVERIFY(QFile::link(package.tree.path(u"secret.txt"_s), package.tree.path(u"pkg/link.txt"_s)));
        const auto md5 = [](const QByteArray& bytes) {
            return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
        };
        ChecksumList list;
        list.algorithm = ChecksumAlgorithm::Md5;
        // Each entry holds a path, a hex digest and the list line it came from.
        list.entries = {{u"docs/a.txt"_s, md5("alpha"), 1}, {u"link.txt"_s, md5("secret"), 2}};
        const ManifestVerificationResult result = verify_checksum_list(package.root(), list);
        QCOMPARE(result.source, VerificationSource::ChecksumList);
        QCOMPARE(result.algorithm, ChecksumAlgorithm::Md5);
        QCOMPARE(result.status, VerificationStatus::MISMATCH);
        QCOMPARE(result.matched_count, qint64(1));
        // link.txt is not a regular file, so it is reported missing and non-regular rather than
        // hashed.
        QCOMPARE(result.missing_files, std::vector<QString>{u"link.txt"_s});
        QCOMPARE(result.non_regular_paths, std::vector<QString>{u"link.txt"_s});
        // b.bin and C.txt are in the folder but not in the list, so they are unexpected.
        QCOMPARE(result.unexpected_files, (std::vector<QString>{u"b.bin"_s, u"C.txt"_s}));

        // Each bad entry is added to its own copy of the list, so each refusal is tested alone;
        // the entry's line number appears in the message.
        for (
            const auto& [entry, message] :
            {std::pair{
                 ChecksumListEntry{u"../secret.txt"_s, md5("secret"), 4},
                 u"Line 4 of the checksum list names a path that is not inside the folder ('../secret.txt')."_s},
             std::pair{ChecksumListEntry{u"b.bin"_s, sha256_of(QByteArray(100, 'b')), 7},
                       u"Line 7 of the checksum list does not hold a MD5 digest."_s}}) {
            ChecksumList refused = list;
            refused.entries.push_back(entry);
            QCOMPARE(error_of<ChecksumListError>([&] { verify_checksum_list(package.root(), refused); }),
                     message);
        }
    }
};

} // namespace norvale

// Runs the slots without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(norvale::ManifestVerificationTest)
#include "test_manifest_verification.moc"
