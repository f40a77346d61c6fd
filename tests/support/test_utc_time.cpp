/*
 * Checks the formatting of UTC times held as signed microseconds since the Unix epoch, conversion
 * to and from QDateTime, and reading the current time. Each row gives one instant and its three
 * expected renderings: whole seconds with "+00:00", six fractional digits with "+00:00", and a log
 * form ending in "Z". The rows run from before 1900 to the last microsecond of year 9999.
 */
#include "support/utc_time.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace norvale {

class TestUtcTime : public QObject {
    Q_OBJECT

private slots:
    void formats_data() {
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<QString>("micro_text");
        QTest::addColumn<QString>("log_time");
        QTest::newRow("epoch") << qint64(0) << u"1970-01-01T00:00:00+00:00"_s
                               << u"1970-01-01T00:00:00.000000+00:00"_s << u"1970-01-01T00:00:00Z"_s;
        // Negative values floor to the earlier second: -1 microsecond is 23:59:59.999999 on the
        // day before, not midnight.
        QTest::newRow("one microsecond before the epoch")
            << qint64(-1) << u"1969-12-31T23:59:59+00:00"_s << u"1969-12-31T23:59:59.999999+00:00"_s
            << u"1969-12-31T23:59:59Z"_s;
        QTest::newRow("a day and a microsecond before")
            << qint64(-86'400'000'001) << u"1969-12-30T23:59:59+00:00"_s
            << u"1969-12-30T23:59:59.999999+00:00"_s << u"1969-12-30T23:59:59Z"_s;
        QTest::newRow("before 1900") << qint64(-2'208'988'800'000'001) << u"1899-12-31T23:59:59+00:00"_s
                                     << u"1899-12-31T23:59:59.999999+00:00"_s << u"1899-12-31T23:59:59Z"_s;
        // An instant 999999 microseconds past a second still prints as that second in the two
        // whole-second forms.
        QTest::newRow("fraction truncated, not rounded")
            << qint64(1'700'000'000'999'999) << u"2023-11-14T22:13:20+00:00"_s
            << u"2023-11-14T22:13:20.999999+00:00"_s << u"2023-11-14T22:13:20Z"_s;
        QTest::newRow("leap day") << qint64(1'709'208'000'000'001) << u"2024-02-29T12:00:00+00:00"_s
                                  << u"2024-02-29T12:00:00.000001+00:00"_s << u"2024-02-29T12:00:00Z"_s;
        QTest::newRow("last microsecond of 9999")
            << qint64(253'402'300'799'999'999) << u"9999-12-31T23:59:59+00:00"_s
            << u"9999-12-31T23:59:59.999999+00:00"_s << u"9999-12-31T23:59:59Z"_s;
    }
    void formats() {
        QFETCH(qint64, micros);
        QFETCH(QString, seconds);
        QFETCH(QString, micro_text);
        QFETCH(QString, log_time);
        QCOMPARE(format_utc_iso_seconds(micros), seconds);
        QCOMPARE(format_utc_iso_micros(micros), micro_text);
        QCOMPARE(format_utc_log_time(micros), log_time);
    }

    void qdatetime_conversion_floors_to_milliseconds() {
        // QDateTime holds milliseconds, so -1 microsecond floors to -1 ms, and converting back
        // gives -1000 rather than 0.
        const QDateTime before_epoch = to_qdatetime_utc(-1);
        QCOMPARE(before_epoch.timeSpec(), Qt::UTC);
        QCOMPARE(before_epoch.toMSecsSinceEpoch(), qint64(-1));
        QCOMPARE(from_qdatetime(before_epoch), qint64(-1000));
        // The 456 trailing microseconds are lost in the round trip through milliseconds.
        QCOMPARE(from_qdatetime(to_qdatetime_utc(1'700'000'000'123'456)), qint64(1'700'000'000'123'000));
        // QTimeZone(3600) is a fixed offset one hour ahead of UTC, so 14:07:09 there is 13:07:09
        // UTC.
        const QDateTime offset_time(QDate(2026, 3, 5), QTime(14, 7, 9), QTimeZone(3600));
        QCOMPARE(format_utc_iso_seconds(from_qdatetime(offset_time)), u"2026-03-05T13:07:09+00:00"_s);
    }

    void now_is_in_microseconds_since_the_epoch() {
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const UtcMicros now = now_utc_micros();
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(now >= before * 1000);
        // after is a whole number of milliseconds, so the current time may lie up to 999
        // microseconds past after*1000; the +1 allows for that.
        QVERIFY(now <= (after + 1) * 1000);
    }
};

} // namespace norvale

QTEST_GUILESS_MAIN(norvale::TestUtcTime)
#include "test_utc_time.moc"
