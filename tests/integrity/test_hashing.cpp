/*
 * Checks the file hashing functions against QCryptographicHash on files built in a temporary tree.
 * Each data row fixes a size, chunk size, cancel check and size hint, and the test asserts both
 * the digest and which of three reading paths ran, as counted in HashingPathStats. Other slots
 * cover the other checksum algorithms, the chunk-size argument check, and cancellation at chosen
 * points. They also cover operating-system errors as seen by an unprivileged process, and a FIFO.
 * A cancel check is a callable that returns true to stop, and the tests count its calls to learn
 * where the read loop consults it.
 */
#include "fixtures/temp_tree.h"
#include "fixtures/unprivileged_run.h"
#include "integrity/hashing.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using norvale::test::TempTree;

namespace norvale {
namespace {

// Deterministic bytes that do not repeat within a chunk.
QByteArray pattern_bytes(qint64 size) {
    // Qt::Uninitialized skips zero-filling, since the loop overwrites every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    // The xorshift state must start nonzero: shifting and XOR-ing zero keeps it zero, which would
    // give an all-zero file.
    quint32 state = 2463534242u;
    for (qint64 i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Only the low byte of each step is kept. The same size always yields the same bytes, so
        // the reference digest is computed from the very content written.
        bytes[i] = static_cast<char>(state & 0xff);
    }
    return bytes;
}

// An independent SHA-256 to check against.
QString reference_sha256(const QByteArray& bytes) {
    // Lowercase hex as Latin-1 text, the form in which the hashing functions return digests in
    // these comparisons.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Names the HashingPathStats counter a data row expects to rise. It is stored in the table as int.
enum class Path { NoCancel, SmallWithCancel, Chunked };

} // namespace

class HashingTest : public QObject {
    Q_OBJECT

private slots:
    // The rows pin down the expected path rule. Without a cancel check, the no-cancel path runs at
    // any size. With a check, a hint up to 1 MiB takes the small path, and a larger or missing
    // hint takes the chunked one. The chunk size plays no part in that choice, as the
    // 16-byte-chunk row shows.
    void digest_and_reading_path_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("chunk_size");
        QTest::addColumn<bool>("with_cancel_test");
        QTest::addColumn<qint64>("size_hint"); // -1: none
        QTest::addColumn<int>("path");
        const qint64 mib = 1048576;
        QTest::newRow("empty, no cancel test")
            << qint64(0) << mib << false << qint64(-1) << int(Path::NoCancel);
        QTest::newRow("large, no cancel test")
            << 3 * mib + 5 << mib << false << qint64(-1) << int(Path::NoCancel);
        QTest::newRow("small hint") << qint64(1000) << mib << true << qint64(1000)
                                    << int(Path::SmallWithCancel);
        QTest::newRow("hint at the threshold") << mib << mib << true << mib << int(Path::SmallWithCancel);
        QTest::newRow("threshold ignores the chunk size")
            << qint64(5000) << qint64(16) << true << qint64(5000) << int(Path::SmallWithCancel);
        QTest::newRow("hint above the threshold") << mib + 1 << mib << true << mib + 1 << int(Path::Chunked);
        QTest::newRow("no hint") << qint64(10) << mib << true << qint64(-1) << int(Path::Chunked);
        // The 2 MiB hint forces the chunked path. 3*4096+7 bytes in 4096-byte chunks makes four
        // chunks, the last one 7 bytes long, so 1 + 4 + 1 = 6 cancel tests are expected.
        QTest::newRow("chunks with a remainder")
            << qint64(3 * 4096 + 7) << qint64(4096) << true << 2 * mib << int(Path::Chunked);
        // An exact multiple gives three chunks plus the final read that finds the end: five tests.
        QTest::newRow("whole chunks")
            << qint64(3 * 4096) << qint64(4096) << true << 2 * mib << int(Path::Chunked);
        QTest::newRow("chunk above the read buffer")
            << 5 * mib + 3 << 3 * mib << true << qint64(-1) << int(Path::Chunked);
        // 100 one-byte chunks: 1 + 100 + 1 = 102 cancel tests.
        QTest::newRow("one-byte chunks")
            << qint64(100) << qint64(1) << true << qint64(-1) << int(Path::Chunked);
    }

    void digest_and_reading_path() {
        QFETCH(qint64, size);
        QFETCH(qint64, chunk_size);
        QFETCH(bool, with_cancel_test);
        QFETCH(qint64, size_hint);
        QFETCH(int, path);
        TempTree tree;
        const QByteArray content = pattern_bytes(size);
        const QString file = tree.write_file(u"data.bin"_s, content);

        HashingPathStats stats;
        int cancel_tests = 0;
        // Counts its calls and never cancels, so the digest is always computed in full.
        const CancelCheck cancel = [&cancel_tests] {
            ++cancel_tests;
            return false;
        };
        // Without a cancel test an empty CancelCheck is passed, and a negative hint in the table
        // becomes std::nullopt.
        const QString digest =
            hash_file_sha256(file, chunk_size, with_cancel_test ? cancel : CancelCheck(),
                             size_hint >= 0 ? std::optional(size_hint) : std::nullopt, &stats);
        QCOMPARE(digest, reference_sha256(content));
        // Each counter is compared with 0 or 1, so the expected path runs exactly once and the
        // other two never.
        QCOMPARE(stats.fast_path_no_cancel_count, qint64(path == int(Path::NoCancel)));
        QCOMPARE(stats.fast_path_small_with_cancel_count, qint64(path == int(Path::SmallWithCancel)));
        QCOMPARE(stats.chunked_cancellable_count, qint64(path == int(Path::Chunked)));
        // The chunk count rounds up: the no-hint row reads 10 bytes in 1 MiB chunks as one chunk,
        // so it expects 1 + 1 + 1 = 3 tests.
        if (path == int(Path::Chunked)) {
            // One test before opening, one before every chunk, one before the read that finds the end.
            QCOMPARE(cancel_tests, 1 + int((size + chunk_size - 1) / chunk_size) + 1);
        } else if (with_cancel_test) {
            // The small and no-cancel paths consult the check once, before the file is opened.
            QCOMPARE(cancel_tests, 1);
        }
    }

    // Every algorithm goes through the same read loop on each reading path, chunked reads included.
    void every_algorithm_on_every_path() {
        TempTree tree;
        const qint64 mib = 1048576;
        // 2 MiB is exactly 512 chunks of 4096 bytes, so the extra 11 bytes leave a short last
        // chunk in the chunked call.
        const QByteArray content = pattern_bytes(2 * mib + 11);
        const QString file = tree.write_file(u"data.bin"_s, content);
        const struct {
            ChecksumAlgorithm algorithm;
            QCryptographicHash::Algorithm reference;
        } algorithms[] = {{ChecksumAlgorithm::Md5, QCryptographicHash::Md5},
                          {ChecksumAlgorithm::Sha1, QCryptographicHash::Sha1},
                          {ChecksumAlgorithm::Sha256, QCryptographicHash::Sha256},
                          {ChecksumAlgorithm::Sha512, QCryptographicHash::Sha512}};
        for (const auto& [algorithm, reference] : algorithms) {
            const QString expected =
                QString::fromLatin1(QCryptographicHash::hash(content, reference).toHex());
            // Default arguments pass no cancel check, which selects the no-cancel path.
            QCOMPARE(hash_file(file, algorithm), expected);
            // A cancel check with a 2 MiB hint, above the 1 MiB threshold, selects the chunked
            // path according to the rules in digest_and_reading_path_data.
            QCOMPARE(hash_file(
                         file, algorithm, qint64(4096), [] { return false; }, 2 * mib),
                     expected);
        }
    }

    void known_digest_without_stats() {
        TempTree tree;
        const QString file = tree.write_file(u"abc.txt"_s, "abc");
        // Compared with a fixed hex literal rather than QCryptographicHash, with the chunk size,
        // cancel check and stats pointer all left at their defaults.
        QCOMPARE(hash_file_sha256(file),
                 u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s);
    }

    void chunk_size_must_be_positive_data() {
        QTest::addColumn<qint64>("chunk_size");
        QTest::newRow("zero") << qint64(0);
        QTest::newRow("negative") << qint64(-4096);
    }

    void chunk_size_must_be_positive() {
        QFETCH(qint64, chunk_size);
        // Checked before anything else: the file does not even exist.
        QVERIFY_THROWS_EXCEPTION(HashingValueError, hash_file_sha256(u"/nonexistent/x"_s, chunk_size));
        // Repeated only to read the message; the throw itself is already asserted above.
        try {
            hash_file_sha256(u"/nonexistent/x"_s, chunk_size);
        } catch (const HashingValueError& error) {
            QCOMPARE(error.message(), u"chunk_size must be > 0"_s);
        }
    }

    // Gives the number of the cancel test that returns true. With 5*4096 bytes in 4096-byte
    // chunks, test 1 runs before opening, test 2 before chunk 1 and test 4 before chunk 3. The
    // message tells whether the file had been opened.
    void cancellation_data() {
        QTest::addColumn<int>("stop_at_test");
        QTest::addColumn<QString>("message");
        QTest::newRow("before the file is opened") << 1 << u"Hashing cancelled before file read."_s;
        QTest::newRow("before the first chunk") << 2 << u"Hashing cancelled during file read."_s;
        QTest::newRow("between chunks") << 4 << u"Hashing cancelled during file read."_s;
    }

    void cancellation() {
        QFETCH(int, stop_at_test);
        QFETCH(QString, message);
        TempTree tree;
        const QString file = tree.write_file(u"big.bin"_s, pattern_bytes(5 * 4096));
        HashingPathStats stats;
        int tests = 0;
        try {
            // A hint of twice the threshold forces the chunked path, the only one that tests
            // between chunks.
            hash_file_sha256(
                file, 4096, [&] { return ++tests == stop_at_test; }, 2 * SMALL_FILE_HASH_THRESHOLD, &stats);
            QFAIL("not cancelled");
        } catch (const HashingCancelledError& error) {
            QCOMPARE(error.message(), message);
        }
        // Hashing stops at the test that returned true and calls the check no further.
        QCOMPARE(tests, stop_at_test);
        // The chunked counter is set only once the first test has passed, so cancelling before
        // opening leaves it at zero.
        QCOMPARE(stats.chunked_cancellable_count, qint64(stop_at_test > 1 ? 1 : 0));
    }

    void cancellation_before_read_wins_over_a_missing_file() {
        // The cancel check runs before the open, so a missing path yields HashingCancelledError
        // rather than FileSystemError.
        QVERIFY_THROWS_EXCEPTION(
            HashingCancelledError,
            hash_file_sha256(u"/nonexistent/x"_s, DEFAULT_HASH_CHUNK_SIZE, [] { return true; }));
    }

    void unreadable_files_raise_the_os_error_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("os_error");
        QTest::newRow("missing") << u"missing"_s << ENOENT;
        QTest::newRow("folder") << u"folder"_s << EISDIR;
        QTest::newRow("no permission") << u"no permission"_s << EACCES;
    }

    void unreadable_files_raise_the_os_error() {
        QFETCH(QString, kind);
        QFETCH(int, os_error);
        TempTree tree;
        // The 'missing' row keeps this path, which is never created.
        QString path = tree.path(u"missing.bin"_s);
        if (kind == u"folder") {
            path = tree.make_dir(u"folder"_s);
        } else if (kind == u"no permission") {
            path = tree.write_file(u"locked.bin"_s, "secret");
        }
        // Lets the unprivileged process reach the paths inside the tree.
        test::open_tree_to_everyone(tree.root());
        if (kind == u"no permission") {
            // Mode 0 is set after opening up the tree, so that this file alone is unreadable.
            test::set_mode(path, 0);
        }
        // Runs without privileges because a privileged process can read a mode-0 file, which would
        // hide EACCES. The result crosses back as bytes: the error number, a space, then the
        // message.
        const auto outcome = test::run_unprivileged([&path] {
            try {
                hash_file_sha256(path);
                return QByteArray("no error");
            } catch (const FileSystemError& error) {
                return QByteArray::number(error.os_error()) + ' ' + error.message().toUtf8();
            }
        });
        QVERIFY2(outcome.ok, qPrintable(outcome.failure));
        // Expected text: the number, the system's text for it, then the path in single quotes.
        const QString expected =
            QString::number(os_error) + u' ' + os_error_text(os_error) + u": '"_s + path + u"'"_s;
        QCOMPARE(QString::fromUtf8(outcome.output), expected);
    }

    void a_fifo_does_not_block() {
        TempTree tree;
        const QString path = tree.path(u"pipe"_s);
        // mkfifo must succeed. Nothing ever opens the pipe for writing.
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0644) == 0);
        // With no writer the pipe reads as empty instead of waiting for one.
        QCOMPARE(hash_file_sha256(path), reference_sha256({}));
    }
};

} // namespace norvale

// Runs the slots without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(norvale::HashingTest)
#include "test_hashing.moc"
