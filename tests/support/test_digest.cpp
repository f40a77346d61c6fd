/*
 * Checks the Digest hasher and the digest_reads loop that feeds it. Known-answer rows cover MD5,
 * SHA-1, SHA-256 and SHA-512. Each digest is compared both for a one-shot hex_of and for a stream
 * of uneven update calls. Separate tests drive digest_reads with in-memory read lambdas to check
 * the buffer and chunk sizes, read failures, a throwing per-chunk check and progress reporting. A
 * Digest resets after finish_hex, so one object can hash several inputs in turn.
 */
#include "support/digest.h"

#include <QTest>

#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace norvale {

// All slots are private, so QTest discovers and runs each of them, with *_data slots supplying
// rows.
class TestDigest : public QObject {
    Q_OBJECT

private slots:
    // Published test vectors of every algorithm (FIPS 180 and RFC 1321).
    void known_digests_data() {
        // The algorithm is stored as an int, and known_digests casts it back.
        QTest::addColumn<int>("algorithm_value"); // a ChecksumAlgorithm
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("digest");
        QTest::newRow("MD5 empty") << static_cast<int>(ChecksumAlgorithm::Md5) << QByteArray()
                                   << u"d41d8cd98f00b204e9800998ecf8427e"_s;
        QTest::newRow("SHA-1 empty") << static_cast<int>(ChecksumAlgorithm::Sha1) << QByteArray()
                                     << u"da39a3ee5e6b4b0d3255bfef95601890afd80709"_s;
        QTest::newRow("SHA-256 empty")
            << static_cast<int>(ChecksumAlgorithm::Sha256) << QByteArray()
            << u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"_s;
        QTest::newRow("SHA-512 empty")
            << static_cast<int>(ChecksumAlgorithm::Sha512) << QByteArray()
            << u"cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"_s;
        QTest::newRow("MD5 abc") << static_cast<int>(ChecksumAlgorithm::Md5) << QByteArray("abc")
                                 << u"900150983cd24fb0d6963f7d28e17f72"_s;
        QTest::newRow("SHA-1 abc") << static_cast<int>(ChecksumAlgorithm::Sha1) << QByteArray("abc")
                                   << u"a9993e364706816aba3e25717850c26c9cd0d89d"_s;
        QTest::newRow("SHA-256 abc") << static_cast<int>(ChecksumAlgorithm::Sha256) << QByteArray("abc")
                                     << u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s;
        QTest::newRow("SHA-512 abc")
            << static_cast<int>(ChecksumAlgorithm::Sha512) << QByteArray("abc")
            << u"ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"_s;
        // This 56-byte input is long enough to need a second internal block.
        QTest::newRow("MD5 two blocks")
            << static_cast<int>(ChecksumAlgorithm::Md5)
            << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
            << u"8215ef0796a20bcaaae116d3876c664a"_s;
        QTest::newRow("SHA-1 two blocks")
            << static_cast<int>(ChecksumAlgorithm::Sha1)
            << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
            << u"84983e441c3bd26ebaae4aa1f95129e5e54670f1"_s;
        QTest::newRow("SHA-256 two blocks")
            << static_cast<int>(ChecksumAlgorithm::Sha256)
            << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
            << u"248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"_s;
        QTest::newRow("SHA-512 two blocks")
            << static_cast<int>(ChecksumAlgorithm::Sha512)
            << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
            << u"204a8fc6dda82f0a0ced7beb8e08a41657c16ef468b228a8279be331a703c33596fd15c13b1b07f9aa1d3bea57789ca031ad85c7a71dd70354ec631238ca3445"_s;
        // A million bytes exercises many blocks, and the piece loop in known_digests splits them
        // unevenly.
        QTest::newRow("MD5 million a") << static_cast<int>(ChecksumAlgorithm::Md5)
                                       << QByteArray(1'000'000, 'a') << u"7707d6ae4e027c70eea2a935c2296f21"_s;
        QTest::newRow("SHA-1 million a")
            << static_cast<int>(ChecksumAlgorithm::Sha1) << QByteArray(1'000'000, 'a')
            << u"34aa973cd4c4daa4f61eeb2bdbad27316534016f"_s;
        QTest::newRow("SHA-256 million a")
            << static_cast<int>(ChecksumAlgorithm::Sha256) << QByteArray(1'000'000, 'a')
            << u"cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"_s;
        QTest::newRow("SHA-512 million a")
            << static_cast<int>(ChecksumAlgorithm::Sha512) << QByteArray(1'000'000, 'a')
            << u"e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4eadb217ad8cc09b"_s;
    }
    void known_digests() {
        QFETCH(int, algorithm_value);
        QFETCH(QByteArray, data);
        QFETCH(QString, digest);
        const auto algorithm = static_cast<ChecksumAlgorithm>(algorithm_value);
        QCOMPARE(Digest::hex_of(data, algorithm), digest);

        // Uneven pieces, including empty ones, give the same digest.
        Digest hash(algorithm);
        QCOMPARE(hash.algorithm(), algorithm);
        qsizetype offset = 0;
        // Piece sizes follow 0, 3, 24, 171, 1200 and so on, modulo 9973. The first update is
        // therefore empty, and later pieces are uneven. Each size is capped at the bytes left, so
        // the last piece ends exactly at data.size().
        for (qsizetype piece = 0; offset < data.size(); piece = (piece * 7 + 3) % 9973) {
            const qsizetype size = std::min(piece, data.size() - offset);
            hash.update(data.constData() + offset, static_cast<std::size_t>(size));
            offset += size;
        }
        QCOMPARE(hash.finish_hex(), digest);
    }

    // The read loop every file digest goes through: each block fed once, in order, whatever the
    // buffer and chunk sizes; a failed read ends it with -1, a check that throws before a chunk ends
    // it at that chunk's start.
    void read_loop_feeds_every_block_once() {
        QByteArray data;
        for (int i = 0; i < 1000; ++i) {
            // The bytes are i * 31 truncated to a char, so the 1000 bytes are not all alike and a
            // dropped or repeated block would change the digest.
            data.append(static_cast<char>(i * 31));
        }
        constexpr qint64 kWhole = std::numeric_limits<qint64>::max();
        const struct {
            qint64 buffer;
            qint64 chunk;
            qint64 fail_at;
            qint64 expected;
        } cases[] = {
            {64, kWhole, -1, 1000}, {64, 100, -1, 1000},   {7, 3, -1, 1000},
            {1000, 1000, -1, 1000}, {64, kWhole, 500, -1}, {64, 100, 0, -1},
        };
        for (const auto& c : cases) {
            qint64 offset = 0;
            const auto read = [&](char* out, qint64 max_size) -> qint64 {
                // Once offset reaches fail_at, every read returns -1. With fail_at 0 the very
                // first read fails.
                if (c.fail_at >= 0 && offset >= c.fail_at) {
                    return -1;
                }
                const qint64 count = std::min(max_size, qint64{data.size()} - offset);
                std::memcpy(out, data.constData() + offset, static_cast<std::size_t>(count));
                offset += count;
                return count;
            };
            std::vector<char> buffer(static_cast<std::size_t>(c.buffer));
            Digest digest;
            // An empty check lambda never stops the loop.
            QCOMPARE(digest_reads(digest, buffer.data(), c.buffer, read, c.chunk, [] {}), c.expected);
            if (c.expected >= 0) {
                QCOMPARE(digest.finish_hex(), Digest::hex_of(data));
            }
        }

        qint64 offset = 0;
        const auto read = [&](char* out, qint64 max_size) -> qint64 {
            const qint64 count = std::min(max_size, qint64{data.size()} - offset);
            std::memcpy(out, data.constData() + offset, static_cast<std::size_t>(count));
            offset += count;
            return count;
        };
        std::vector<char> buffer(64);
        Digest digest;
        bool stopped = false;
        try {
            // The check runs before each chunk. With a 64-byte buffer and 100-byte chunks, offset
            // lands exactly on 300 when it throws, so reads stop at chunk boundaries (64 + 36
            // bytes) rather than running past them.
            digest_reads(digest, buffer.data(), 64, read, 100, [&offset] {
                if (offset >= 300) {
                    throw std::runtime_error("stop");
                }
            });
        } catch (const std::runtime_error&) {
            stopped = true;
        }
        QVERIFY(stopped);
        // Exactly three chunks were read before the check threw at the start of the fourth.
        QCOMPARE(offset, qint64{300});
    }

    // Progress comes from inside the read loop, so a single large file reports as it is read: once per
    // step, with the bytes digested by then, and never for what is left after the last full step.
    void read_loop_reports_bytes_within_a_file() {
        const QByteArray data(1000, 'z');
        const struct {
            qint64 buffer;
            qint64 step;
            std::vector<qint64> expected;
        } cases[] = {
            {64, 300, {320, 640, 960}}, // blocks of 64: the first total at or past each step
            {100, 250, {300, 600, 900}},
            {1000, 300, {1000}},
            {64, 5000, {}},
        };
        for (const auto& c : cases) {
            qint64 offset = 0;
            const auto read = [&](char* out, qint64 max_size) -> qint64 {
                const qint64 count = std::min(max_size, qint64{data.size()} - offset);
                std::memcpy(out, data.constData() + offset, static_cast<std::size_t>(count));
                offset += count;
                return count;
            };
            std::vector<qint64> reported;
            ReadProgress progress;
            progress.report = [&reported](qint64 bytes) {
                reported.push_back(bytes);
            };
            progress.step = c.step;
            std::vector<char> buffer(static_cast<std::size_t>(c.buffer));
            Digest digest;
            // The check argument is an empty std::function, so the loop has to accept no check at
            // all.
            QCOMPARE(digest_reads(digest, buffer.data(), c.buffer, read, std::numeric_limits<qint64>::max(),
                                  {}, progress),
                     qint64{1000});
            QCOMPARE(reported, c.expected);
            QCOMPARE(digest.finish_hex(), Digest::hex_of(data));
        }
    }

    void finish_resets_for_the_next_digest() {
        Digest hash;
        hash.update(QByteArray("something else"));
        // The discarded finish_hex clears the state, so the next digest covers only "abc".
        hash.finish_hex();
        hash.update(QByteArray("abc"));
        QCOMPARE(hash.finish_hex(), u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s);
        // A second finish_hex with no updates in between gives the digest of empty input.
        QCOMPARE(hash.finish_hex(), u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"_s);

        // The same reset must hold for a non-default algorithm.
        Digest md5(ChecksumAlgorithm::Md5);
        md5.update(QByteArray("something else"));
        md5.finish_hex();
        md5.update(QByteArray("abc"));
        QCOMPARE(md5.finish_hex(), u"900150983cd24fb0d6963f7d28e17f72"_s);
    }
};

} // namespace norvale

// Runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(norvale::TestDigest)
#include "test_digest.moc"
