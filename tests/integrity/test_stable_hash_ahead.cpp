/*
 * Tests StableHashAhead, which hashes the regular files of a scan ahead of the caller with a given
 * number of helpers while take(i) hands the caller the digest of file i. A Package of 150 small
 * files and one large file is built in a temporary tree, and regular_files gives the list by which
 * both the hasher and the tests index files. The tests check digests and the counts of each
 * reading path for 0, 1 and 3 helpers. A failing file must raise the same error as hashing it
 * directly, and only at its own take. Through verify_manifest and build_manifest they also check
 * the first-failure message, record order, progress counts and cancellation.
 */
#include "core/scanner.h"
#include "fixtures/error_message.h"
#include "fixtures/temp_tree.h"
#include "integrity/manifest_generation.h"
#include "integrity/manifest_verification.h"
#include "integrity/stable_hash_ahead.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;
using norvale::test::error_of;
using norvale::test::TempTree;

namespace norvale {
namespace {

// toHex gives lower-case hex, the form the records hold.
QString sha256_of(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

constexpr int kSmallFiles = 150;

QString small_name(int i) {
    // Three-digit zero padding turns 7 into f007.txt; the tests expect index i of the file list to
    // be fi and zz_large.bin to be last, at index 150.
    return u"f%1.txt"_s.arg(i, 3, 10, QChar(u'0'));
}

QByteArray small_content(int i) {
    return "file " + QByteArray::number(i);
}

// Enough small files for helpers to start, and one file too large to be shared, listed last.
struct Package {
    TempTree tree;
    QString root;
    QByteArray large = QByteArray(2 * 1048576 + 7, 'L');

    Package() {
        root = tree.make_dir(u"pkg"_s);
        for (int i = 0; i < kSmallFiles; ++i) {
            tree.write_file(u"pkg/"_s + small_name(i), small_content(i));
        }
        tree.write_file(u"pkg/zz_large.bin"_s, large);
    }

    void remove(int i) const { QVERIFY(QFile::remove(tree.path(u"pkg/"_s + small_name(i)))); }
};

// The pointers point into inventory.files, so the inventory must outlive the list and stay
// unchanged while it is used.
std::vector<const FileRecord*> regular_files(const ScanInventory& inventory) {
    std::vector<const FileRecord*> files;
    for (const FileRecord& file : inventory.files) {
        if (file.is_regular_file) {
            files.push_back(&file);
        }
    }
    return files;
}

} // namespace

class StableHashAheadTest : public QObject {
    Q_OBJECT

private slots:
    void digests_and_reading_paths_data() {
        QTest::addColumn<int>("helpers");
        QTest::addColumn<bool>("with_cancel_test");
        // Each helper count is run both with and without a cancel check.
        for (const int helpers : {0, 1, 3}) {
            QTest::addRow("%d helpers, no cancel test", helpers) << helpers << false;
            QTest::addRow("%d helpers, cancel test", helpers) << helpers << true;
        }
    }

    // Whoever hashed a file, the caller gets its digest and the counts of its own reading paths.
    void digests_and_reading_paths() {
        QFETCH(int, helpers);
        QFETCH(bool, with_cancel_test);
        Package package;
        const ScanInventory inventory = scan_folder(package.root);
        const std::vector<const FileRecord*> files = regular_files(inventory);
        QCOMPARE(files.size(), std::size_t(kSmallFiles + 1));

        int cancel_tests = 0;
        const CancelCheck cancel = [&] {
            ++cancel_tests;
            return false;
        };
        StableHashAhead hasher(inventory.root_path, files, DEFAULT_HASH_CHUNK_SIZE,
                               StableHashPurpose::ManifestVerification, helpers);
        hasher.start();
        HashingPathStats stats;
        for (std::size_t i = 0; i < files.size(); ++i) {
            // An empty CancelCheck stands for no cancel test; stats adds up, across all takes,
            // which reading path gave each digest.
            const QString digest = hasher.take(i, with_cancel_test ? cancel : CancelCheck(), &stats);
            const QByteArray expected = i < kSmallFiles ? small_content(static_cast<int>(i)) : package.large;
            QCOMPARE(digest, sha256_of(expected));
        }
        if (with_cancel_test) {
            // With a cancel check, the 150 small files count as fast reads with cancel and the
            // large one as a chunked cancellable read.
            QCOMPARE(stats.fast_path_small_with_cancel_count, qint64(kSmallFiles));
            QCOMPARE(stats.fast_path_no_cancel_count, qint64(0));
            QCOMPARE(stats.chunked_cancellable_count, qint64(1));
            QVERIFY(cancel_tests >= 3); // the large file's chunks are always read by the caller
        } else {
            // Without a cancel check, all 151 files, the large one included, are counted as fast
            // reads without cancel.
            QCOMPARE(stats.fast_path_no_cancel_count, qint64(kSmallFiles + 1));
            QCOMPARE(stats.fast_path_small_with_cancel_count + stats.chunked_cancellable_count, qint64(0));
        }
    }

    void a_failed_read_is_reported_where_taken_data() {
        QTest::addColumn<int>("helpers");
        for (const int helpers : {0, 1, 3}) {
            QTest::addRow("%d helpers", helpers) << helpers;
        }
    }

    // A file gone since the scan fails exactly as hashing it directly does, when its turn comes,
    // and only then.
    void a_failed_read_is_reported_where_taken() {
        QFETCH(int, helpers);
        Package package;
        const ScanInventory inventory = scan_folder(package.root);
        const std::vector<const FileRecord*> files = regular_files(inventory);
        package.remove(20);
        package.remove(90);
        const auto direct_error = [&](std::size_t i) {
            return error_of<ManifestGenerationError>([&] {
                // The direct route opens the file beneath its own pinned root, giving the message
                // that the hasher's error must equal.
                detail::BeneathOpener opener(std::make_shared<const detail::PinnedRoot>(inventory.root_path));
                hash_scanned_file_stably(opener, *files[i], DEFAULT_HASH_CHUNK_SIZE, {}, nullptr,
                                         StableHashPurpose::ManifestGeneration);
            });
        };
        // This first confirms that hashing f020 directly fails, before the hasher is compared
        // against it.
        QVERIFY(direct_error(20).startsWith(u"Unable to access 'f020.txt' during saved record creation: "_s));

        StableHashAhead hasher(inventory.root_path, files, DEFAULT_HASH_CHUNK_SIZE,
                               StableHashPurpose::ManifestGeneration, helpers);
        hasher.start();
        for (std::size_t i = 0; i < files.size(); ++i) {
            // The error must appear at take for exactly these indexes, and the later files must
            // still be handed out.
            if (i == 20 || i == 90) {
                QCOMPARE(error_of<ManifestGenerationError>([&] { hasher.take(i, {}, nullptr); }),
                         direct_error(i));
                continue;
            }
            const QByteArray expected = i < kSmallFiles ? small_content(static_cast<int>(i)) : package.large;
            // A failed take leaves the following files readable, each still giving its own digest.
            QCOMPARE(hasher.take(i, {}, nullptr), sha256_of(expected));
        }
    }

    // The first file that fails in record order decides the message, however the work was shared.
    void verification_fails_at_the_first_unreadable_entry() {
        Package package;
        const Sha256Manifest manifest = build_manifest(scan_folder(package.root));
        bool removed = false;
        const QString message = error_of<ManifestVerificationError>([&] {
            verify_manifest(package.root, manifest, {}, DEFAULT_HASH_CHUNK_SIZE,
                            [&](const VerificationProgressSnapshot&) {
                                if (!removed) { // after the scan, before any file is read
                                    removed = true;
                                    package.remove(120);
                                    package.remove(45);
                                }
                            });
        });
        // f120 was removed first and may be reached by helpers earlier, but f045 comes first in
        // record order and so must decide the message.
        QVERIFY2(message.startsWith(u"Unable to access 'f045.txt' during verification: "_s),
                 qPrintable(message));
    }

    void verification_results_and_progress_keep_record_order() {
        Package package;
        const Sha256Manifest manifest = build_manifest(scan_folder(package.root));
        QCOMPARE(manifest.files.size(), std::size_t(kSmallFiles + 1));
        // Manifest entry i must be fi, so the edits below fall at indexes 7 and 130.
        for (int i = 0; i < kSmallFiles; ++i) {
            QCOMPARE(manifest.files[static_cast<std::size_t>(i)].sha256, sha256_of(small_content(i)));
        }
        // Same sizes, other bytes.
        package.tree.write_file(u"pkg/f130.txt"_s, "FILE 130");
        package.tree.write_file(u"pkg/f007.txt"_s, "FILE 7");
        QList<qint64> hashed;
        const ManifestVerificationResult result = verify_manifest(
            package.root, manifest, [] { return false; }, DEFAULT_HASH_CHUNK_SIZE,
            [&](const VerificationProgressSnapshot& snapshot) { hashed.append(snapshot.hashed_file_count); },
            50);
        // With 50 as the last argument, reports come at 0 and at 50, 100 and 150 in record order,
        // then twice at 151 once the large file is done.
        QCOMPARE(hashed, (QList<qint64>{0, 50, 100, 150, 151, 151}));
        QCOMPARE(result.status, VerificationStatus::MISMATCH);
        // 151 files were hashed and the two edited ones mismatch, which leaves 149 matches.
        QCOMPARE(result.matched_count, qint64(kSmallFiles - 1));
        QCOMPARE(result.hashed_file_count, qint64(kSmallFiles + 1));
        QCOMPARE(result.hashed_fast_path_count, qint64(kSmallFiles));
        QCOMPARE(result.hashed_chunked_count, qint64(1));
        // The mismatches come in record order, f007 before f130. Sizes are unchanged, 6 and 8
        // bytes, so only the digests differ.
        QCOMPARE(result.modified_files, (std::vector<ModifiedFile>{
                                            {u"f007.txt"_s, ModifiedKind::HASH_MISMATCH, 6, 6,
                                             sha256_of("file 7"), sha256_of("FILE 7")},
                                            {u"f130.txt"_s, ModifiedKind::HASH_MISMATCH, 8, 8,
                                             sha256_of("file 130"), sha256_of("FILE 130")},
                                        }));
    }

    // Cancelling stops at the next entry, with the progress reported up to there and no more.
    void cancellation_during_shared_hashing() {
        Package package;
        const Sha256Manifest manifest = build_manifest(scan_folder(package.root));
        QList<qint64> hashed;
        bool stop = false;
        const QString message = error_of<ManifestCancelledError>([&] {
            verify_manifest(
                package.root, manifest, [&] { return stop; }, DEFAULT_HASH_CHUNK_SIZE,
                [&](const VerificationProgressSnapshot& snapshot) {
                    hashed.append(snapshot.hashed_file_count);
                    // With reports every 32 files, stop turns true at 64, so verification must end
                    // before any later report.
                    stop = snapshot.hashed_file_count >= 64;
                },
                32);
        });
        QCOMPARE(message, u"Verification cancelled."_s);
        // No report goes past 64, even if helpers had already hashed files beyond it.
        QCOMPARE(hashed, (QList<qint64>{0, 32, 64}));

        stop = false;
        const QString generation = error_of<ManifestCancelledError>([&] {
            build_manifest(
                scan_folder(package.root), {}, [&] { return stop; }, DEFAULT_HASH_CHUNK_SIZE,
                [&](const ManifestProgressSnapshot& snapshot) { stop = snapshot.hashed_files >= 64; }, 32);
        });
        QCOMPARE(generation, u"Saved record creation cancelled."_s);
    }
};

} // namespace norvale

QTEST_GUILESS_MAIN(norvale::StableHashAheadTest)
#include "test_stable_hash_ahead.moc"
