#include "workflows/workflow_progress.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace norvale {

class TestWorkflowProgress : public QObject {
    Q_OBJECT

private slots:
    void filter_passes_only_changed_combinations();
    void filter_throttles_byte_only_moves();
    void fraction_follows_bytes_where_counted();
};

void TestWorkflowProgress::filter_passes_only_changed_combinations() {
    WorkflowProgressFilter filter;
    const auto admitted = [&filter](const QString& key, const QString& detail, bool determinate,
                                    qint64 current, qint64 total) -> QString {
        const auto payload =
            filter.admit(WorkflowProgress{key, key + u" label"_s, detail, determinate, current, total});
        if (!payload) {
            return u"-"_s;
        }
        return u"%1 %2 %3/%4 %5"_s.arg(payload->stage_key, payload->detail)
            .arg(payload->current)
            .arg(payload->total)
            .arg(payload->determinate ? u"determinate"_s : u"busy"_s);
    };
    QCOMPARE(admitted(u"discover_files"_s, u"a"_s, false, 0, 0), u"discover_files a 0/0 busy"_s);
    // Label and detail are not part of the combination.
    QCOMPARE(admitted(u"discover_files"_s, u"b"_s, false, 0, 0), u"-"_s);
    QCOMPARE(admitted(u"discover_files"_s, u"b"_s, true, 0, 0), u"discover_files b 0/0 determinate"_s);
    QCOMPARE(admitted(u"hash_duplicates"_s, u"c"_s, true, -4, -1), u"hash_duplicates c 0/0 determinate"_s);
    // Clamping happens before the comparison.
    QCOMPARE(admitted(u"hash_duplicates"_s, u"d"_s, true, 0, 0), u"-"_s);
    QCOMPARE(admitted(u"hash_duplicates"_s, u"e"_s, true, 1, 0), u"hash_duplicates e 1/0 determinate"_s);
    QCOMPARE(admitted(u"hash_duplicates"_s, u"e"_s, true, 1, 3), u"hash_duplicates e 1/3 determinate"_s);
    // Only the last payload counts: an earlier combination passes again.
    QCOMPARE(admitted(u"discover_files"_s, u"a"_s, false, 0, 0), u"discover_files a 0/0 busy"_s);
}

// A large file being read moves only the bytes: those payloads pass at most once per interval, but a
// new file, a new stage or the last byte always pass at once.
void TestWorkflowProgress::filter_throttles_byte_only_moves() {
    qint64 now = 0;
    WorkflowProgressFilter filter([&now] { return now; });
    const auto passes = [&filter](qint64 current, qint64 bytes, const QString& key = u"hash_record"_s) {
        return filter.admit(WorkflowProgress{key, {}, {}, true, current, 10, bytes, 1000}).has_value();
    };
    QVERIFY(passes(0, 0));
    now = 40;
    QVERIFY(!passes(0, 100)); // too soon
    now = 99;
    QVERIFY(!passes(0, 200));
    now = 100;
    QVERIFY(passes(0, 300));
    QVERIFY(!passes(0, 300)); // nothing moved
    now = 150;
    QVERIFY(passes(1, 310)); // a file done
    QVERIFY(passes(1, 310, u"write_record"_s));
    now = 160;
    QVERIFY(passes(1, 1000, u"write_record"_s)); // all bytes read
    now = 500;
    QVERIFY(!passes(1, 1000, u"write_record"_s));
}

void TestWorkflowProgress::fraction_follows_bytes_where_counted() {
    const auto fraction = [](bool determinate, qint64 current, qint64 total, qint64 bytes,
                             qint64 bytes_total) {
        return WorkflowProgress{{}, {}, {}, determinate, current, total, bytes, bytes_total}.fraction_done();
    };
    // One file of ten done, but it held most of the bytes: the bytes decide, both ways.
    QCOMPARE(fraction(true, 1, 10, 900, 1000), 0.9);
    QCOMPARE(fraction(true, 9, 10, 100, 1000), 0.1);
    // Without bytes the units decide; an indeterminate stage is nowhere; nothing to do is done.
    QCOMPARE(fraction(true, 3, 4, 0, 0), 0.75);
    QCOMPARE(fraction(false, 3, 4, 5, 10), 0.0);
    QCOMPARE(fraction(true, 0, 0, 0, 0), 1.0);
    QCOMPARE(fraction(true, 2, 2, 1500, 1000), 1.0);
}

} // namespace norvale

QTEST_APPLESS_MAIN(norvale::TestWorkflowProgress)
#include "test_workflow_progress.moc"
