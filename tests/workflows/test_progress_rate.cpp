/*
 * Checks that ProgressRate turns successive byte-progress observations into a rate and an
 * estimated time left, and that the format helpers produce the expected English texts. Every rate
 * test injects a clock lambda that reads a local millisecond counter, so each test moves time by
 * assigning to that counter before calling observe. The rate comes only from observations of the
 * same stage key whose byte counts do not go down. byte_progress_text combines a WorkflowProgress
 * with the ProgressRate that has observed it.
 */
#include "workflows/progress_rate.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace norvale {

class TestProgressRate : public QObject {
    Q_OBJECT

private slots:
    void rate_and_time_left_follow_the_recent_pace();
    void a_new_stage_or_fewer_bytes_start_afresh();
    void texts_data();
    void texts();
    void byte_text_adds_rate_and_time_once_known();
};

namespace {

// Builds a byte-counted progress value for one stage: bytes done out of bytes_total (ten billion
// unless given), under a stage key that defaults to the hashing stage.
WorkflowProgress hashing(qint64 bytes, qint64 bytes_total = 10'000'000'000,
                         const QString& key = u"hash_record"_s) {
    return WorkflowProgress{key, u"Hashing files"_s, {}, true, 0, 10, bytes, bytes_total};
}

} // namespace

void TestProgressRate::rate_and_time_left_follow_the_recent_pace() {
    qint64 now = 0;
    // The clock returns whatever now holds at call time, in milliseconds, because the lambda
    // captures it by reference.
    ProgressRate rate([&now] { return now; });
    rate.observe(hashing(0));
    // A single sample has no span of time, so there is no rate yet.
    QVERIFY(!rate.bytes_per_second());
    now = 500;
    rate.observe(hashing(50'000'000));
    QVERIFY(!rate.bytes_per_second()); // half a second says nothing yet
    QVERIFY(!rate.seconds_left());
    now = 2'000;
    rate.observe(hashing(200'000'000));
    // From 0 bytes at 0 ms to 200,000,000 bytes at 2,000 ms gives 100,000,000 bytes per second.
    QCOMPARE(*rate.bytes_per_second(), 100'000'000.0);
    QCOMPARE(*rate.seconds_left(), qint64{98}); // 9,800 MB left at 100 MB/s
    // The pace doubles for long enough that the old samples leave the window.
    for (now = 3'000; now <= 14'000; now += 1'000) {
        // 200,000 bytes per millisecond is 200 MB/s, twice the earlier pace; at 14,000 ms the
        // count reaches 200,000,000 + 12,000 × 200,000 = 2,600,000,000 bytes.
        rate.observe(hashing(200'000'000 + (now - 2'000) * 200'000));
    }
    QCOMPARE(*rate.bytes_per_second(), 200'000'000.0);
    QCOMPARE(*rate.seconds_left(), qint64{37}); // 7,400 MB left at 200 MB/s
    // Stalled: no bytes move, so there is no time left to tell.
    ProgressRate stalled([&now] { return now; });
    now = 0;
    stalled.observe(hashing(10));
    now = 5'000;
    stalled.observe(hashing(10));
    // Two samples with the same count give a known rate of exactly zero, not an absent one.
    QCOMPARE(*stalled.bytes_per_second(), 0.0);
    QVERIFY(!stalled.seconds_left());
}

void TestProgressRate::a_new_stage_or_fewer_bytes_start_afresh() {
    qint64 now = 0;
    ProgressRate rate([&now] { return now; });
    rate.observe(hashing(0));
    now = 2'000;
    rate.observe(hashing(400'000'000));
    QVERIFY(rate.bytes_per_second());
    // Changing the stage key drops the earlier samples, so the rate is unknown again.
    rate.observe(hashing(0, 500, u"hash_folder_b"_s));
    QVERIFY(!rate.bytes_per_second());
    now = 4'000;
    rate.observe(hashing(100, 500, u"hash_folder_b"_s));
    // 100 bytes over the 2,000 ms since the new stage's first sample is 50 bytes per second.
    QCOMPARE(*rate.bytes_per_second(), 50.0);
    rate.observe(hashing(20, 500, u"hash_folder_b"_s)); // a new run of the same stage
    QVERIFY(!rate.bytes_per_second());
    // A progress value with no byte counts also clears the rate.
    rate.observe(indeterminate_progress(u"write_record"_s, u"Writing"_s, {}));
    QVERIFY(!rate.bytes_per_second());
}

void TestProgressRate::texts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Sizes use 1024-based units.
    const qint64 mb = 1024 * 1024;
    QTest::newRow("no bytes") << format_byte_count(0) << u"0 bytes"_s;
    QTest::newRow("one byte") << format_byte_count(1) << u"1 byte"_s;
    QTest::newRow("bytes") << format_byte_count(1023) << u"1023 bytes"_s;
    // From one unit up, values below ten keep one decimal and values of ten or more are rounded to
    // whole numbers; 1229 MB is 1.2 GB.
    QTest::newRow("kilobyte") << format_byte_count(1024) << u"1.0 KB"_s;
    QTest::newRow("megabytes") << format_byte_count(212 * mb) << u"212 MB"_s;
    QTest::newRow("gigabytes") << format_byte_count(1229 * mb) << u"1.2 GB"_s;
    // 10,239 bytes is 9.999 KB, which rounds to 10 and so is shown without a decimal.
    QTest::newRow("just under ten") << format_byte_count(10 * 1024 - 1) << u"10 KB"_s;
    QTest::newRow("rate") << format_byte_rate(212.4 * static_cast<double>(mb)) << u"212 MB/s"_s;
    QTest::newRow("seconds") << format_time_left(4) << u"a few seconds left"_s;
    // Times left are rounded up to coarser steps as they grow: 41 s becomes 45 s, 58 s becomes a
    // whole minute, and 100 s becomes 2 min.
    QTest::newRow("half a minute") << format_time_left(41) << u"about 45 s left"_s;
    QTest::newRow("nearly a minute") << format_time_left(58) << u"about 1 min left"_s;
    QTest::newRow("minutes") << format_time_left(100) << u"about 2 min left"_s;
    QTest::newRow("an hour") << format_time_left(3600) << u"about 1 h left"_s;
    // 4,800 s is one hour and twenty minutes, shown as both parts.
    QTest::newRow("hours") << format_time_left(4800) << u"about 1 h 20 min left"_s;
}

void TestProgressRate::texts() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

void TestProgressRate::byte_text_adds_rate_and_time_once_known() {
    qint64 now = 0;
    ProgressRate rate([&now] { return now; });
    const qint64 mb = 1024 * 1024;
    rate.observe(hashing(0, 4096 * mb));
    // With only one sample there is no rate, so the text gives only the counts.
    QCOMPARE(byte_progress_text(hashing(0, 4096 * mb), rate), u"0 bytes of 4.0 GB"_s);
    now = 2'000;
    const WorkflowProgress later = hashing(424 * mb, 4096 * mb);
    rate.observe(later);
    // 3,672 MB left at 212 MB/s: 17.3 s, up to 18, shown as about 20 s.
    QCOMPARE(byte_progress_text(later, rate), u"424 MB of 4.0 GB, 212 MB/s, about 20 s left"_s);
    // A progress value without byte counts gives an empty text.
    QVERIFY(byte_progress_text(indeterminate_progress(u"scan"_s, u"Scanning"_s, {}), rate).isEmpty());
}

} // namespace norvale

QTEST_APPLESS_MAIN(norvale::TestProgressRate)
#include "test_progress_rate.moc"
