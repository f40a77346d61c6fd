#include "workflows/workflow_progress.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace norvale {

class TestWorkflowProgress : public QObject {
    Q_OBJECT

private slots:
    void filter_passes_only_changed_combinations();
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

} // namespace norvale

QTEST_APPLESS_MAIN(norvale::TestWorkflowProgress)
#include "test_workflow_progress.moc"
