/*
 * Checks Sha256 against known digests, fed both whole and in uneven pieces. It also checks
 * digest_reads, the loop that pulls bytes through a caller's read function into a Sha256. The loop
 * tests vary buffer size, chunk limit, read failures, a throwing check between chunks and progress
 * reporting, and compare each result with the one-shot digest of the same bytes. The last test
 * shows that finish_hex leaves the hash ready for a new message.
 */
#include "support/sha256.h"

#include <QTest>

#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace norvale {

class TestSha256 : public QObject {
    Q_OBJECT

private slots:
    void known_digests_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("digest");
        QTest::newRow("empty") << QByteArray()
                               << u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"_s;
        QTest::newRow("abc") << QByteArray("abc")
                             << u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s;
        // 56 bytes plus the padding byte and the 8-byte length no longer fit one 64-byte block, so
        // two blocks are processed.
        QTest::newRow("two blocks") << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
                                    << u"248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"_s;
        QTest::newRow("million a") << QByteArray(1'000'000, 'a')
                                   << u"cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"_s;
    }
    void known_digests() {
        QFETCH(QByteArray, data);
        QFETCH(QString, digest);
        QCOMPARE(Sha256::hex_of(data), digest);

        // Uneven pieces, including empty ones, give the same digest.
        Sha256 hash;
        qsizetype offset = 0;
        // Piece sizes run 0, 3, 24, 171, 1200, 8403, 8959 and so on, so the first update is empty
        // and later ones cross block boundaries at varied points.
        for (qsizetype piece = 0; offset < data.size(); piece = (piece * 7 + 3) % 9973) {
            // The last piece is cut to what remains; empty data skips the loop and must give the
            // empty digest.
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
            // Wrapping i*31 into a char gives bytes that vary across the input.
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
                // With fail_at 500 and a 64-byte buffer, reads succeed up to 512 bytes and the
                // ninth read fails; fail_at 0 fails the very first read.
                if (c.fail_at >= 0 && offset >= c.fail_at) {
                    return -1;
                }
                // A read never returns more than remains, so the loop sees 0 at the end of input.
                const qint64 count = std::min(max_size, qint64{data.size()} - offset);
                std::memcpy(out, data.constData() + offset, static_cast<std::size_t>(count));
                offset += count;
                return count;
            };
            std::vector<char> buffer(static_cast<std::size_t>(c.buffer));
            Sha256 digest;
            QCOMPARE(digest_reads(digest, buffer.data(), c.buffer, read, c.chunk, [] {}), c.expected);
            // Only a full read leaves a digest worth comparing.
            if (c.expected >= 0) {
                QCOMPARE(digest.finish_hex(), Sha256::hex_of(data));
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
        Sha256 digest;
        bool stopped = false;
        try {
            // The check runs before each 100-byte chunk, and reads stop at chunk ends even with a
            // 64-byte buffer (64 then 36). It therefore first sees offset 300 exactly, at the
            // fourth chunk's start.
            digest_reads(digest, buffer.data(), 64, read, 100, [&offset] {
                if (offset >= 300) {
                    throw std::runtime_error("stop");
                }
            });
        } catch (const std::runtime_error&) {
            stopped = true;
        }
        QVERIFY(stopped);
        // Nothing past the chunk where the check threw was read.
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
            // Each report waits for step more bytes than the last reported total. With buffer 100
            // and step 250, the first report is 300; the next needs 550 and comes at 600, then 850
            // comes at 900. 1150 is never reached, so the final 1000 goes unreported.
            progress.step = c.step;
            std::vector<char> buffer(static_cast<std::size_t>(c.buffer));
            Sha256 digest;
            // There is no chunk limit and the check is empty, so only progress is under test.
            QCOMPARE(digest_reads(digest, buffer.data(), c.buffer, read, std::numeric_limits<qint64>::max(),
                                  {}, progress),
                     qint64{1000});
            QCOMPARE(reported, c.expected);
            QCOMPARE(digest.finish_hex(), Sha256::hex_of(data));
        }
    }

    void finish_resets_for_the_next_digest() {
        Sha256 hash;
        hash.update(QByteArray("something else"));
        hash.finish_hex();
        // After finish_hex the state is fresh: feeding abc gives abc's digest, and finishing again
        // with nothing fed gives the empty digest.
        hash.update(QByteArray("abc"));
        QCOMPARE(hash.finish_hex(), u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s);
        QCOMPARE(hash.finish_hex(), u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"_s);
    }
};

} // namespace norvale

QTEST_GUILESS_MAIN(norvale::TestSha256)
#include "test_sha256.moc"
