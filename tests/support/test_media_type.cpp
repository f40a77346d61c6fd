/*
 * Checks identify_media_type on a table of leading-byte prefixes, each mapped to one expected
 * media type string. It then calls the function from four threads at once, each thread repeating a
 * fixed prefix 200 times, to show that concurrent calls keep their own answers.
 */
#include "support/media_type.h"

#include <QTest>

#include <mutex>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

const QByteArray PNG_SIGNATURE =
    QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000100000001008060000001ff3ff61");

} // namespace

class TestMediaType : public QObject {
    Q_OBJECT

private slots:
    void identifies_leading_bytes_data() {
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<QString>("expected");
        // An empty prefix has a type of its own rather than an error.
        QTest::newRow("no bytes") << QByteArray() << u"application/x-empty"_s;
        QTest::newRow("PDF") << QByteArray("%PDF-1.7\n%\xe2\xe3\xcf\xd3\n1 0 obj\n") << u"application/pdf"_s;
        QTest::newRow("PNG") << PNG_SIGNATURE << u"image/png"_s;
        QTest::newRow("plain text") << QByteArray("Delivered on time.\n") << u"text/plain"_s;
        // Bytes that are neither text nor a known format fall back to the generic binary type.
        QTest::newRow("zeros") << QByteArray(512, '\0') << u"application/octet-stream"_s;
    }

    void identifies_leading_bytes() {
        QFETCH(QByteArray, prefix);
        QFETCH(QString, expected);
        const MediaTypeResult result = identify_media_type(prefix);
        // When no type comes back, the message in error is printed with the failure.
        QVERIFY2(result.media_type.has_value(), qPrintable(result.error));
        QCOMPARE(*result.media_type, expected);
    }

    // A libmagic handle must not be shared by threads: each thread gets answers of its own.
    void threads_identify_at_once() {
        std::mutex mutex;
        QString wrong_answer;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([t, &mutex, &wrong_answer] {
                // Even-numbered threads ask about PNG and odd ones about PDF, so two different
                // answers are in flight at the same time.
                const bool png = t % 2 == 0;
                const QByteArray prefix = png ? PNG_SIGNATURE : QByteArray("%PDF-1.4\n");
                const QString expected = png ? u"image/png"_s : u"application/pdf"_s;
                for (int i = 0; i < 200; ++i) {
                    const MediaTypeResult result = identify_media_type(prefix);
                    if (result.media_type != expected) {
                        // Only the last mismatch is kept; the lock stops two threads from writing
                        // the string together.
                        const std::scoped_lock lock(mutex);
                        wrong_answer = result.media_type.value_or(result.error);
                    }
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        QCOMPARE(wrong_answer, QString());
    }
};

} // namespace norvale

QTEST_GUILESS_MAIN(norvale::TestMediaType)
#include "test_media_type.moc"
