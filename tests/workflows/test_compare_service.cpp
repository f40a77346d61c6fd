/*
 * Tests the compare service's text output and request check against hand-built comparison results.
 * A shared sample result holds one change of each kind, plus a rename that also appears in the
 * added and removed lists, with totals that match its lists. The tests cover which saved record is
 * blamed when a request is refused and how table rows are worded and ordered. They also check the
 * counts in the outcome summary and how the full summary appends coverage evidence lines, with or
 * without a ledger.
 */
#include "fixtures/temp_tree.h"
#include "workflows/compare_service.h"
#include "workflows/comparison_coverage.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Builds a 64-character string of one repeated character, so each letter gives a distinct digest
// and equal letters mark matching content.
QString digest(char c) {
    return QString(64, QChar::fromLatin1(c));
}

ComparedFile file(const QString& path, qint64 size, char c) {
    return ComparedFile{path, size, digest(c)};
}

// Flattens each row to label, old path, new path and details joined by " | ", so a whole table
// compares as one list.
QStringList describe(const ComparisonRows& table) {
    QStringList lines;
    for (const ComparisonRow& row : table.rows) {
        lines << QStringList{row.change_label, row.old_path, row.new_path, row.details}.join(u" | "_s);
    }
    return lines;
}

// A rename of a.txt to docs/a.txt plus one change of each other kind.
ManifestComparisonResult mixed_changes() {
    ManifestComparisonResult result;
    result.status = ComparisonStatus::CHANGED;
    // The totals agree with the lists: four old paths (a.txt, grown.bin, Edited.txt, same.txt) and
    // five new ones.
    result.old_total_files = 4;
    result.new_total_files = 5;
    result.added_files = {file(u"docs/a.txt"_s, 3, 'a'), file(u"new.txt"_s, 1, 'n')};
    result.removed_files = {file(u"a.txt"_s, 3, 'a')};
    result.modified_files = {
        ModifiedComparisonFile{u"grown.bin"_s, 100, 120, digest('1'), digest('2')},
        ModifiedComparisonFile{u"Edited.txt"_s, 7, 7, digest('3'), digest('4')},
    };
    result.unchanged_files = {file(u"same.txt"_s, 2, 's')};
    // The rename pair also sits in added and removed, and the table keeps all three rows rather
    // than folding them together.
    result.likely_renamed_files = {LikelyRenamedFile{u"a.txt"_s, u"docs/a.txt"_s, 3, digest('a')}};
    return result;
}

} // namespace

class TestCompareService : public QObject {
    Q_OBJECT

private slots:
    void request_validation_data() {
        QTest::addColumn<QString>("old_record");
        QTest::addColumn<QString>("new_record");
        QTest::addColumn<QString>("expected");
        const QString earlier = u"Selected earlier saved record is invalid or missing."_s;
        const QString newer = u"Selected newer saved record is invalid or missing."_s;
        // An empty expected string means the request is accepted.
        QTest::newRow("both usable") << u"old.json"_s << u"new.json"_s << QString();
        // With both records missing the earlier one is named, so it is checked first.
        QTest::newRow("both missing: earlier first") << u"x.json"_s << u"y.json"_s << earlier;
        QTest::newRow("earlier is a folder") << u"folder"_s << u"new.json"_s << earlier;
        QTest::newRow("newer missing") << u"old.json"_s << u"y.json"_s << newer;
        QTest::newRow("newer is a folder") << u"old.json"_s << u"folder"_s << newer;
    }

    void request_validation() {
        QFETCH(QString, old_record);
        QFETCH(QString, new_record);
        QFETCH(QString, expected);
        // Each row builds its own tree holding two JSON files and a folder.
        test::TempTree tree;
        tree.write_file(u"old.json"_s, "{}");
        tree.write_file(u"new.json"_s, "{}");
        tree.make_dir(u"folder"_s);
        // value_or turns an accepted request, which carries no message, into an empty string to
        // match the row.
        QCOMPARE(validate_compare_request(tree.path(old_record), tree.path(new_record)).value_or(QString()),
                 expected);
    }

    void rows_are_worded_and_ordered() {
        // Rows group by kind in the order Added, Modified, possible rename, Removed, Unchanged.
        // Edited.txt comes before grown.bin though given second, so rows within a kind are sorted
        // by path. A size change is worded by its sizes, and a same-size edit by its fingerprint.
        QCOMPARE(
            describe(build_comparison_rows(mixed_changes())),
            (QStringList{
                u"Added | - | docs/a.txt | New file added"_s,
                u"Added | - | new.txt | New file added"_s,
                u"Modified | Edited.txt | Edited.txt | File contents changed. Digital fingerprint changed."_s,
                u"Modified | grown.bin | grown.bin | Size changed 100 -> 120"_s,
                u"Possible rename/move | a.txt | docs/a.txt | Possible rename or move - matching recorded "
                u"content."_s,
                u"Removed | a.txt | - | File removed"_s,
                u"Unchanged | same.txt | same.txt | No changes"_s,
            }));
    }

    void outcome_summary_counts_every_list() {
        // Each count comes from the length of its list, while the old and new totals come from the
        // set fields.
        QCOMPARE(build_comparison_outcome_summary_message(mixed_changes()),
                 u"Result: Changes found\n\nOld files: 4\nNew files: 5\n\nAdded files: 2\nRemoved files: 1\n"
                 u"Modified files: 2\nPossible rename/move candidates: 1\nUnchanged files: 1"_s);
        ManifestComparisonResult identical;
        identical.status = ComparisonStatus::IDENTICAL;
        // Only the heading is checked for a default result marked identical.
        QVERIFY(
            build_comparison_outcome_summary_message(identical).startsWith(u"Result: No changes found\n"_s));
    }

    void saved_record_summary_adds_coverage_evidence_data() {
        QTest::addColumn<bool>("with_ledger");
        QTest::addColumn<QStringList>("coverage");
        const QString counts_note = u"Coverage exception counts represent recorded evidence entries, not "
                                    u"unique-file counts or a partition of all files."_s;
        const QString source =
            u"Coverage evidence source: saved-record comparison only (no live folder scan in "
            u"this workflow)."_s;
        // From a ledger the exception counts read 0 but Excluded reads Not available, while
        // current discovery stays Unknown because no folder is scanned.
        QTest::newRow("adapter ledger")
            << true
            << QStringList{
                   u"Coverage Evidence"_s,
                   u"Coverage summary: Files discovered now: Unknown | Folders discovered now: Unknown | "
                   u"Files inventoried now: Unknown | Folders inventoried now: Unknown"_s,
                   u"Coverage exceptions: Excluded: Not available | Skipped: 0 | Could not read: 0 | "
                   u"Unavailable: 0 | Errors: 0"_s,
                   counts_note,
                   source,
                   u"Saved records cannot verify current folder presence or readability."_s,
                   u"Coverage Exception Details"_s,
                   u"- No scan-time coverage exception entries are available because this workflow "
                   u"compares saved records only."_s};
        // Without a ledger every count is Unknown and the details ask for a rerun.
        QTest::newRow("no ledger")
            << false
            << QStringList{
                   u"Coverage Evidence"_s,
                   u"Coverage summary: Files discovered now: Unknown | Folders discovered now: Unknown | "
                   u"Files inventoried now: Unknown | Folders inventoried now: Unknown"_s,
                   u"Coverage exceptions: Excluded: Not available | Skipped: Unknown | Could not read: "
                   u"Unknown | Unavailable: Unknown | Errors: Unknown"_s,
                   counts_note,
                   source,
                   u"Coverage evidence is unavailable for this saved-record comparison result."_s,
                   u"Coverage Exception Details"_s,
                   u"- Run Compare Versions again to capture coverage evidence metadata."_s};
    }

    void saved_record_summary_adds_coverage_evidence() {
        QFETCH(bool, with_ledger);
        QFETCH(QStringList, coverage);
        const ManifestComparisonResult result = mixed_changes();
        const std::optional<CoverageLedger> ledger =
            with_ledger ? std::optional(ledger_from_manifest_comparison(result)) : std::nullopt;
        const QString text = build_comparison_summary_message(result, ledger);
        // The full summary is the outcome summary, a blank line, then the coverage lines joined by
        // newlines.
        QCOMPARE(text, build_comparison_outcome_summary_message(result) + u"\n\n"_s + coverage.join(u'\n'));
    }
};

} // namespace norvale

QTEST_GUILESS_MAIN(norvale::TestCompareService)
#include "test_compare_service.moc"
