#include "support/sha256.h"

#include <QTest>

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
        for (qsizetype piece = 0; offset < data.size(); piece = (piece * 7 + 3) % 9973) {
            const qsizetype size = std::min(piece, data.size() - offset);
            hash.update(data.constData() + offset, static_cast<std::size_t>(size));
            offset += size;
        }
        QCOMPARE(hash.finish_hex(), digest);
    }

    void finish_resets_for_the_next_digest() {
        Sha256 hash;
        hash.update(QByteArray("something else"));
        hash.finish_hex();
        hash.update(QByteArray("abc"));
        QCOMPARE(hash.finish_hex(), u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s);
        QCOMPARE(hash.finish_hex(), u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"_s);
    }
};

} // namespace norvale

QTEST_GUILESS_MAIN(norvale::TestSha256)
#include "test_sha256.moc"
