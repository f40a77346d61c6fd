/*
 * Tests how CoverageLedger::build turns a CoverageLedgerInput into a ledger. It refuses a negative
 * total and names the first offending field. It replaces blank texts with defaults and trims the
 * rest. It merges entries whose keys match, keeping the first one. It orders entries by a sort key
 * whatever the input order, and it derives the per-category counts from the merged entries.
 * Results are flattened to '|'-joined strings so that one QCOMPARE checks values and order
 * together.
 */
#include "core/coverage_ledger.h"

#include <QTest>

#include <algorithm>
#include <random>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Contexts default to check and scanner and the item type to ITEM, so tests vary only category,
// path, reason, explanation or type.
CoverageEntry entry(CoverageCategory category, const QString& path, const QString& reason,
                    const QString& explanation = u"because"_s,
                    CoverageItemType type = CoverageItemType::ITEM) {
    return CoverageEntry{
        .category = category,
        .relative_path = path,
        .reason_code = reason,
        .explanation = explanation,
        .workflow_context = u"check"_s,
        .source_context = u"scanner"_s,
        .item_type = type,
    };
}

// Flattens each ledger entry, in ledger order, into its seven fields joined by '|'.
QStringList describe(const CoverageLedger& ledger) {
    QStringList lines;
    for (const CoverageEntry& e : ledger.entries()) {
        lines << QStringList{to_string(e.category), e.relative_path,  e.reason_code,         e.explanation,
                             e.workflow_context,    e.source_context, to_string(e.item_type)}
                     .join(u'|');
    }
    return lines;
}

} // namespace

class TestCoverageLedger : public QObject {
    Q_OBJECT

private slots:
    void negative_total_is_refused_data();
    void negative_total_is_refused();
    void blank_texts_get_defaults();
    void merging_keeps_the_first_of_equal_keys();
    void order_is_by_sort_key_whatever_the_input_order();
    void counts_follow_entries_after_merging();
};

// One row per total: its index in the totals array of negative_total_is_refused, and the field
// name the error message must use.
void TestCoverageLedger::negative_total_is_refused_data() {
    QTest::addColumn<int>("negative");
    QTest::addColumn<QString>("named");
    const QStringList names = {u"discovered_items_total"_s,       u"discovered_files_total"_s,
                               u"discovered_directories_total"_s, u"examined_items_total"_s,
                               u"examined_files_total"_s,         u"examined_directories_total"_s};
    for (int i = 0; i < names.size(); ++i) {
        QTest::newRow(qPrintable(names[i])) << i << names[i];
    }
}

void TestCoverageLedger::negative_total_is_refused() {
    QFETCH(int, negative);
    QFETCH(QString, named);
    CoverageLedgerInput input{.workflow_context = u"check"_s, .source_context = u"scanner"_s};
    // Pointers into input let one loop set the six totals by index; their order must match the
    // names in the data function.
    std::optional<qint64>* totals[] = {
        &input.discovered_items_total, &input.discovered_files_total, &input.discovered_directories_total,
        &input.examined_items_total,   &input.examined_files_total,   &input.examined_directories_total};
    for (int i = 0; i < 6; ++i) {
        *totals[i] = i == negative ? -1 : 0;
    }
    // A later total that is also negative must not be the one named.
    if (negative < 5) {
        *totals[5] = -7;
    }
    // build reports the problem by throwing CoverageLedgerValueError, so QFAIL runs only if no
    // exception is thrown.
    try {
        CoverageLedger::build(input);
        QFAIL("a negative total was accepted");
    } catch (const CoverageLedgerValueError& error) {
        QCOMPARE(error.message(), named + u" must be absent or a non-negative integer."_s);
    }

    // Zero and absent are both fine.
    *totals[negative] = std::nullopt;
    *totals[5] = 0;
    // With the tested total absent and the others zero, build succeeds and keeps a zero total as
    // present with value 0. When the tested index is 5, that total ends as 0 rather than absent.
    QCOMPARE(CoverageLedger::build(input).totals().examined_directories_total, std::optional<qint64>(0));
}

// Whitespace-only texts count as blank. The ledger workflow becomes unknown_workflow. In the first
// entry, the path becomes ".", the empty reason becomes UNSPECIFIED, and the tab explanation
// becomes the default sentence. The blank entry contexts become unknown_workflow and
// unknown_source rather than the ledger's live_compare. Non-blank texts are trimmed, and the "."
// entry sorts before a/b since '.' is below 'a'.
void TestCoverageLedger::blank_texts_get_defaults() {
    const CoverageLedger ledger = CoverageLedger::build({
        .workflow_context = u"  "_s,
        .source_context = u" live_compare "_s,
        .entries = {CoverageEntry{.category = CoverageCategory::SKIPPED,
                                  .relative_path = u"  "_s,
                                  .reason_code = u""_s,
                                  .explanation = u"\t"_s,
                                  .workflow_context = u""_s,
                                  .source_context = u" "_s,
                                  .item_type = CoverageItemType::DIRECTORY},
                    CoverageEntry{.category = CoverageCategory::ERROR,
                                  .relative_path = u" a/b "_s,
                                  .reason_code = u" X "_s,
                                  .explanation = u" why "_s,
                                  .workflow_context = u" verify "_s,
                                  .source_context = u" verification "_s,
                                  .item_type = CoverageItemType::FILE}},
    });
    QCOMPARE(ledger.workflow_context(), u"unknown_workflow"_s);
    QCOMPARE(ledger.source_context(), u"live_compare"_s);
    QCOMPARE(describe(ledger),
             (QStringList{u"SKIPPED|.|UNSPECIFIED|No additional explanation provided.|unknown_workflow|"
                          u"unknown_source|DIRECTORY"_s,
                          u"ERROR|a/b|X|why|verify|verification|FILE"_s}));
}

// The key compares the trimmed path with case but the reason code without case. The third entry
// trims to Docs and matches the first except for reason case, so it is dropped and the first
// entry's mixed-case reason survives. The second entry differs in path case and the fourth in
// explanation, so both stay, leaving three could-not-read entries.
void TestCoverageLedger::merging_keeps_the_first_of_equal_keys() {
    const CoverageLedger ledger = CoverageLedger::build({
        .workflow_context = u"check"_s,
        .source_context = u"scanner"_s,
        .entries =
            {
                entry(CoverageCategory::COULD_NOT_READ, u"Docs"_s, u"Directory_Enum_OS_Error"_s),
                entry(CoverageCategory::COULD_NOT_READ, u"docs"_s, u"DIRECTORY_ENUM_OS_ERROR"_s),
                // Same identity and explanation as the first apart from the reason code's case.
                entry(CoverageCategory::COULD_NOT_READ, u" Docs "_s, u"DIRECTORY_ENUM_OS_ERROR"_s),
                // Differs only in explanation.
                entry(CoverageCategory::COULD_NOT_READ, u"Docs"_s, u"DIRECTORY_ENUM_OS_ERROR"_s, u"other"_s),
            },
    });
    QCOMPARE(describe(ledger),
             (QStringList{u"COULD_NOT_READ|Docs|Directory_Enum_OS_Error|because|check|scanner|ITEM"_s,
                          u"COULD_NOT_READ|Docs|DIRECTORY_ENUM_OS_ERROR|other|check|scanner|ITEM"_s,
                          u"COULD_NOT_READ|docs|DIRECTORY_ENUM_OS_ERROR|because|check|scanner|ITEM"_s}));
    QCOMPARE(ledger.totals().could_not_read_count, 3);
}

// Entries sort first by folded path, so the a group, b, the strasse pair and the x pair follow one
// another regardless of category. Equal folded paths are broken by raw text: A before a, and
// STRASSE before Straße, since uppercase letters are below lowercase ones. Among the a entries,
// the expected list puts Q before R, FILE before ITEM, and ERROR before EXCLUDED.
void TestCoverageLedger::order_is_by_sort_key_whatever_the_input_order() {
    // U+1F600 is above U+FFFF and must sort after U+FFFD by code point (not by UTF-16 unit).
    std::vector<CoverageEntry> entries = {
        entry(CoverageCategory::SKIPPED, u"b"_s, u"R"_s),
        entry(CoverageCategory::ERROR, u"a"_s, u"R"_s),
        entry(CoverageCategory::EXCLUDED, u"a"_s, u"R"_s),
        entry(CoverageCategory::ERROR, u"A"_s, u"R"_s),
        entry(CoverageCategory::ERROR, u"a"_s, u"Q"_s),
        entry(CoverageCategory::ERROR, u"a"_s, u"Q"_s, u"because"_s, CoverageItemType::FILE),
        entry(CoverageCategory::ERROR, u"x\U0001F600"_s, u"R"_s),
        entry(CoverageCategory::ERROR, u"x\uFFFD"_s, u"R"_s),
        entry(CoverageCategory::ERROR, u"STRASSE"_s, u"R"_s),
        entry(CoverageCategory::ERROR, u"Straße"_s, u"R"_s),
    };
    const QStringList expected = {
        u"ERROR|A|R"_s,       u"ERROR|a|Q|FILE"_s,      u"ERROR|a|Q|ITEM"_s,  u"ERROR|a|R"_s,
        u"EXCLUDED|a|R"_s,    u"SKIPPED|b|R"_s,         u"ERROR|STRASSE|R"_s, u"ERROR|Straße|R"_s,
        u"ERROR|x\uFFFD|R"_s, u"ERROR|x\U0001F600|R"_s,
    };
    // The two a|Q entries differ only by item type, so only they print it.
    const auto short_form = [](const CoverageLedger& ledger) {
        QStringList lines;
        for (const CoverageEntry& e : ledger.entries()) {
            QString line = to_string(e.category) + u'|' + e.relative_path + u'|' + e.reason_code;
            if (e.relative_path == u"a"_s && e.reason_code == u"Q"_s) {
                line += u'|' + to_string(e.item_type);
            }
            lines << line;
        }
        return lines;
    };
    // A fixed seed makes the shuffles, and so any failure, reproducible. Round one uses the order
    // as written, and each later round uses a new permutation.
    std::mt19937 shuffler(7);
    for (int round = 0; round < 12; ++round) {
        const CoverageLedger ledger = CoverageLedger::build(
            {.workflow_context = u"check"_s, .source_context = u"scanner"_s, .entries = entries});
        QCOMPARE(short_form(ledger), expected);
        std::shuffle(entries.begin(), entries.end(), shuffler);
    }
}

// The two x entries differ in reason and both stay, while the s entries differ only in reason case
// and merge, so nine entries become eight. Counts come from the merged entries: excluded 2,
// skipped 1, could-not-read 1, unavailable 3, error 0. discovered_files_total passes through
// unchanged, and every other total must equal its value in expected.
void TestCoverageLedger::counts_follow_entries_after_merging() {
    const CoverageLedger ledger = CoverageLedger::build({
        .workflow_context = u"verify"_s,
        .source_context = u"verification"_s,
        .discovered_files_total = 4,
        .entries =
            {
                entry(CoverageCategory::EXAMINED, u"seen"_s, u"R"_s),
                entry(CoverageCategory::EXCLUDED, u"x"_s, u"R1"_s),
                entry(CoverageCategory::EXCLUDED, u"x"_s, u"R2"_s),
                entry(CoverageCategory::SKIPPED, u"s"_s, u"R"_s),
                entry(CoverageCategory::SKIPPED, u"s"_s, u"r"_s),
                entry(CoverageCategory::COULD_NOT_READ, u"c"_s, u"R"_s),
                entry(CoverageCategory::UNAVAILABLE, u"u"_s, u"R"_s),
                entry(CoverageCategory::UNAVAILABLE, u"v"_s, u"R"_s),
                entry(CoverageCategory::UNAVAILABLE, u"w"_s, u"R"_s),
            },
    });
    const CoverageTotals expected{
        .discovered_files_total = 4,
        .excluded_count = 2,
        .skipped_count = 1,
        .could_not_read_count = 1,
        .unavailable_count = 3,
        .error_count = 0,
    };
    QVERIFY(ledger.totals() == expected);
    QCOMPARE(ledger.entries().size(), std::size_t(8));
    // has_category reports whether any merged entry has the category, including EXAMINED, which
    // the compared counts do not cover.
    QVERIFY(ledger.has_category(CoverageCategory::EXAMINED));
    QVERIFY(!ledger.has_category(CoverageCategory::ERROR));
}

} // namespace norvale

QTEST_APPLESS_MAIN(norvale::TestCoverageLedger)
#include "test_coverage_ledger.moc"
