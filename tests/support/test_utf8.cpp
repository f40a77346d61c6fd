/*
 * Checks that is_valid_utf8_strict accepts exactly the byte strings that decode_utf8_strict can
 * decode. The named cases come first, then a sweep of short sequences behind an ASCII prefix. The
 * sweep checks that the two functions agree, not that they give a fixed answer, so a change to
 * either one must keep them in step.
 */
#include "support/text.h"
#include "support/utf8.h"

#include <QtTest>

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace norvale {

class Utf8Test : public QObject {
    Q_OBJECT

private slots:
    void named_cases_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << QByteArray() << true;
        // Several rows place bytes before or after a run of eight ASCII bytes; the sweep below
        // also puts every sequence after such a run.
        QTest::newRow("ascii past eight bytes") << QByteArray("0123456789abcdefXYZ") << true;
        QTest::newRow("nul") << QByteArray("a\0b", 3) << true;
        QTest::newRow("bom") << QByteArray("\xEF\xBB\xBF{}") << true;
        // A noncharacter is still valid UTF-8, so strict validation must accept it.
        QTest::newRow("noncharacter") << QByteArray("\xEF\xBF\xBE") << true;
        QTest::newRow("last code point") << QByteArray("\xF4\x8F\xBF\xBF") << true;
        QTest::newRow("past the last code point") << QByteArray("\xF4\x90\x80\x80") << false;
        QTest::newRow("overlong two-byte") << QByteArray("\xC1\xBF") << false;
        QTest::newRow("overlong three-byte") << QByteArray("\xE0\x9F\xBF") << false;
        QTest::newRow("overlong four-byte") << QByteArray("\xF0\x8F\xBF\xBF") << false;
        QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << false;
        QTest::newRow("truncated at the end") << QByteArray("abcdefgh\xE2\x82") << false;
        // The literal is split so the hex escape does not take the following 'a' as another hex
        // digit.
        QTest::newRow("truncated before ascii") << QByteArray("\xF0\x9F\x98"
                                                              "abcdefgh")
                                                << false;
        QTest::newRow("invalid after eight ascii bytes") << QByteArray("abcdefgh\xFF") << false;
    }

    void named_cases() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QCOMPARE(is_valid_utf8_strict(bytes), valid);
        QCOMPARE(decode_utf8_strict(bytes).has_value(), valid);
    }

    // Every lead byte with every second byte, and the third and fourth bytes at the edges of the
    // continuation range and outside it, each also behind ASCII text: the same answers as decoding.
    void agrees_with_decoding() {
        // Eight ASCII bytes come first so that the sequence under test never starts the input.
        const auto agree = [](const QByteArray& sequence) {
            const QByteArray bytes = QByteArray("prefix!!") + sequence;
            return is_valid_utf8_strict(bytes) == decode_utf8_strict(bytes).has_value();
        };
        const unsigned char tails[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
        // 128 lead bytes times 256 second bytes are each tested alone, then with 11 third bytes,
        // each alone and with 3 fourth bytes: 128 × 256 × 45 = 1,474,560 checks.
        for (int lead = 0x80; lead <= 0xFF; ++lead) {
            for (int second = 0; second <= 0xFF; ++second) {
                const QByteArray two{char(lead), char(second)};
                // On failure the message is the hex of the sequence without the prefix.
                QVERIFY2(agree(two), qPrintable(QString::fromLatin1(two.toHex())));
                for (const unsigned char third : tails) {
                    const QByteArray three = two + char(third);
                    QVERIFY2(agree(three), qPrintable(QString::fromLatin1(three.toHex())));
                    for (const unsigned char fourth :
                         std::initializer_list<unsigned char>{0x41, 0x80, 0xBF}) {
                        const QByteArray four = three + char(fourth);
                        QVERIFY2(agree(four), qPrintable(QString::fromLatin1(four.toHex())));
                    }
                }
            }
        }
    }
};

} // namespace norvale

// QTEST_GUILESS_MAIN needs only a QCoreApplication for these byte checks.
QTEST_GUILESS_MAIN(norvale::Utf8Test)
#include "test_utf8.moc"
