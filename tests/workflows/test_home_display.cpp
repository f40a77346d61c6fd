/*
 * Checks the text helpers behind the home screen's recent-checks list. Friendly and unique names
 * come from folder and profile paths. Stored completion timestamps are parsed into a display line
 * and a details text. Stored outcome words are normalized, retained and colored. Recent entries
 * are filtered, and the setup and result details texts are assembled. The data tables pin exact
 * output strings, so any wording or format change in those helpers must be matched here.
 */
#include "workflows/home_display_names.h"
#include "workflows/home_recent_checks.h"
#include "workflows/recent_check_time.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace norvale;

namespace {

// Maps nullptr to nullopt, so a single C array below can mix absent and present outcomes.
std::optional<QString> text_or_absent(const char* text) {
    return text == nullptr ? std::nullopt : std::optional<QString>(QString::fromUtf8(text));
}

} // namespace

class TestHomeDisplay final : public QObject {
    Q_OBJECT

private slots:
    // Rows expect the last path component, with ".json" stripped whatever its case. A name that is
    // only ".json" and any other extension are kept whole, trailing or doubled separators are
    // ignored, and a root path is returned unchanged.
    void friendly_name_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("json profile") << u"C:\\Profiles\\Delivery.json"_s << u"Delivery"_s;
        QTest::newRow("upper-case extension") << u"/data/profiles/Audit.JSON"_s << u"Audit"_s;
        QTest::newRow("only an extension") << u"C:\\Profiles\\.json"_s << u".json"_s;
        QTest::newRow("other extension kept") << u"/data/list.txt"_s << u"list.txt"_s;
        QTest::newRow("trailing separator") << u"C:\\Data\\Report\\"_s << u"Report"_s;
        QTest::newRow("doubled separators") << u"/srv//deliveries//"_s << u"deliveries"_s;
        QTest::newRow("drive root") << u"C:\\"_s << u"C:\\"_s;
        QTest::newRow("posix root") << u"/"_s << u"/"_s;
        QTest::newRow("bare name") << u"Report"_s << u"Report"_s;
    }
    void friendly_name() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(home_friendly_name(path), expected);
    }

    // When names clash after case folding, each gets its parent folder in parentheses. If the
    // parents clash too, the full path is added as well, and a path with no parent folder uses
    // itself. Names that do not clash stay plain.
    void unique_names_data() {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("distinct names stay plain")
            << QStringList{u"C:\\A\\Report"_s, u"C:\\B\\Other"_s} << QStringList{u"Report"_s, u"Other"_s};
        QTest::newRow("parent folder separates") << QStringList{u"C:\\A\\Report"_s, u"C:\\B\\Report"_s}
                                                 << QStringList{u"Report (A)"_s, u"Report (B)"_s};
        QTest::newRow("same parent name adds the path")
            << QStringList{u"C:\\X\\A\\Report"_s, u"C:\\Y\\A\\Report"_s}
            << QStringList{u"Report (A) (C:\\X\\A\\Report)"_s, u"Report (A) (C:\\Y\\A\\Report)"_s};
        QTest::newRow("case folded comparison") << QStringList{u"/a/REPORT"_s, u"/b/report"_s, u"/c/other"_s}
                                                << QStringList{u"REPORT (a)"_s, u"report (b)"_s, u"other"_s};
        // "C:\\Report" has no parent folder name, so it falls back to its full path, while
        // "D:\\x\\Report" still uses its parent "x".
        QTest::newRow("no parent uses the path") << QStringList{u"C:\\Report"_s, u"D:\\x\\Report"_s}
                                                 << QStringList{u"Report (C:\\Report)"_s, u"Report (x)"_s};
        // The same path listed twice is one source, not a clash, so both copies stay plain.
        QTest::newRow("one path listed twice stays plain")
            << QStringList{u"/p/Delivery.json"_s, u"/p/Delivery.json"_s, u"/q/Audit.json"_s}
            << QStringList{u"Delivery"_s, u"Delivery"_s, u"Audit"_s};
        // A repeat of /a/Report clashes with /b/Report and gets the same label as its first
        // occurrence.
        QTest::newRow("a repeated path beside a namesake")
            << QStringList{u"/a/Report"_s, u"/b/Report"_s, u"/a/Report"_s}
            << QStringList{u"Report (a)"_s, u"Report (b)"_s, u"Report (a)"_s};
        // Profile names clash by their stems after ".json" is stripped and case is folded, so
        // "Delivery" and "delivery" need parent folders.
        QTest::newRow("profiles by stem") << QStringList{u"/p/one/Delivery.json"_s, u"/p/two/delivery.JSON"_s}
                                          << QStringList{u"Delivery (one)"_s, u"delivery (two)"_s};
    }
    void unique_names() {
        QFETCH(QStringList, paths);
        QFETCH(QStringList, expected);
        QCOMPARE(home_unique_names(paths), expected);
    }

    void check_time_data() {
        QTest::addColumn<QString>("stored"); // "<absent>" for no value
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("details");
        // Display text for every timestamp that is absent, blank or cannot be parsed.
        const QString unavailable = u"Date unavailable"_s;
        const QString malformed = u"\nThe timestamp is malformed or incomplete; timezone is unavailable."_s;
        const QString legacy =
            u"This legacy timestamp has no timezone or UTC offset, so its original timezone is unknown."_s;
        // An absent value and a whitespace-only value give the same "No completion timestamp was
        // retained" details.
        QTest::newRow("absent") << u"<absent>"_s << false << unavailable
                                << u"No completion timestamp was retained; timezone is unavailable."_s;
        QTest::newRow("blank") << u"   "_s << false << unavailable
                               << u"No completion timestamp was retained; timezone is unavailable."_s;
        // A value that cannot be parsed is echoed, trimmed, after "Stored timestamp:", followed by
        // the malformed line. A date with no time fails, and so does an impossible day such as Feb
        // 30, even with a Z suffix.
        QTest::newRow("date only") << u"2026-03-05"_s << false << unavailable
                                   << u"Stored timestamp: 2026-03-05"_s + malformed;
        QTest::newRow("garbage with a blank")
            << u" not a time "_s << false << unavailable << u"Stored timestamp: not a time"_s + malformed;
        QTest::newRow("impossible date") << u"2026-02-30T10:00:00Z"_s << false << unavailable
                                         << u"Stored timestamp: 2026-02-30T10:00:00Z"_s + malformed;
        // +01:00 is subtracted: 14:07:09 becomes 13:07 UTC in the display. The display drops
        // seconds, but the normalized instant keeps them.
        QTest::newRow("offset converted")
            << u"2026-03-05T14:07:09+01:00"_s << false << u"Mar 5, 2026 13:07 UTC"_s
            << u"Normalized instant: 2026-03-05T13:07:09+00:00\n"
               u"Completion time is shown in UTC."_s;
        QTest::newRow("zulu") << u"2026-03-05T14:07:09Z"_s << false << u"Mar 5, 2026 14:07 UTC"_s
                              << u"Normalized instant: 2026-03-05T14:07:09+00:00\n"
                                 u"Completion time is shown in UTC."_s;
        // The narrow form moves the time onto a second line.
        QTest::newRow("zulu narrow") << u"2026-03-05T14:07:09Z"_s << true << u"Mar 5, 2026\n14:07 UTC"_s
                                     << u"Normalized instant: 2026-03-05T14:07:09+00:00\n"
                                        u"Completion time is shown in UTC."_s;
        // A space separator and a trailing " UTC" are accepted. The fraction .25 is written with
        // six digits, .250000, in the normalized instant.
        QTest::newRow("trailing UTC and fraction")
            << u"2025-12-31 23:30:00.25 UTC"_s << false << u"Dec 31, 2025 23:30 UTC"_s
            << u"Normalized instant: 2025-12-31T23:30:00.250000+00:00\nCompletion time is shown in UTC."_s;
        // A -03:30 offset adds 3h30, so 22:15 on Dec 31 2025 becomes 01:45 on Jan 1 2026 in the
        // display and in the instant.
        QTest::newRow("negative offset crosses the year")
            << u"2025-12-31T22:15:00-03:30"_s << false << u"Jan 1, 2026 01:45 UTC"_s
            << u"Normalized instant: 2026-01-01T01:45:00+00:00\nCompletion time is shown in UTC."_s;
        // Without an offset the time is shown as stored, with "(timezone unknown)" and the legacy
        // explanation. Seconds are optional, as 08:05 shows.
        QTest::newRow("no offset") << u"2026-03-05 14:07:09"_s << false
                                   << u"Mar 5, 2026 14:07 (timezone unknown)"_s << legacy;
        QTest::newRow("no offset narrow")
            << u"2026-11-09T08:05"_s << true << u"Nov 9, 2026\n08:05 (timezone unknown)"_s << legacy;
    }
    void check_time() {
        QFETCH(QString, stored);
        QFETCH(bool, narrow);
        QFETCH(QString, display);
        QFETCH(QString, details);
        const std::optional<QString> value =
            stored == u"<absent>"_s ? std::nullopt : std::optional<QString>(stored);
        const RecentCheckTime time = recent_check_time(value, narrow);
        QCOMPARE(time.display, display);
        QCOMPARE(time.details, details);
    }

    // Normalizing trims, upper-cases and turns underscores into spaces. Retained outcomes are the
    // PASS, PASS WITH WARNINGS, WARN, WARNING and FAIL rows, and colors exist only for those. The
    // warning forms share one background.
    void outcome_vocabulary_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("normalized");
        QTest::addColumn<bool>("retained");
        QTest::addColumn<QString>("background");
        QTest::newRow("pass") << u"PASS"_s << u"PASS"_s << true << u"#144233"_s;
        QTest::newRow("lower case with underscores")
            << u" pass_with_warnings "_s << u"PASS WITH WARNINGS"_s << true << u"#4A3C1C"_s;
        QTest::newRow("warn") << u"warn"_s << u"WARN"_s << true << u"#4A3C1C"_s;
        QTest::newRow("warning") << u"Warning"_s << u"WARNING"_s << true << u"#4A3C1C"_s;
        QTest::newRow("fail") << u"fail"_s << u"FAIL"_s << true << u"#4A2028"_s;
        // CANCELLED survives normalization but is not retained and has no colors; an empty string
        // behaves the same.
        QTest::newRow("cancelled") << u"CANCELLED"_s << u"CANCELLED"_s << false << QString();
        QTest::newRow("empty") << QString() << QString() << false << QString();
    }
    void outcome_vocabulary() {
        QFETCH(QString, stored);
        QFETCH(QString, normalized);
        QFETCH(bool, retained);
        QFETCH(QString, background);
        QCOMPARE(normalized_recent_outcome(stored), normalized);
        QCOMPARE(is_retained_recent_outcome(stored), retained);
        const std::optional<OutcomeColors> colors = recent_outcome_colors(normalized);
        QCOMPARE(colors.has_value(), retained);
        QCOMPARE(colors ? colors->background : QString(), background);
    }

    void retained_checks_keep_the_first_five_in_order() {
        std::vector<RecentCheckEntry> entries;
        // Entries 1 and 5 have no outcome and drop out, leaving indexes 0, 2, 3, 4, 6 and 7. Only
        // the first five are kept, so 7 is cut. Index 3 is lower case with underscores and still
        // counts, so the retention check accepts stored outcomes in any case and with underscores.
        const char* outcomes[] = {"FAIL", nullptr, "PASS WITH WARNINGS", "pass_with_warnings",
                                  "FAIL", nullptr, "PASS WITH WARNINGS", "FAIL"};
        for (int i = 0; i < 8; ++i) {
            // Positional fields, as their later use shows: the folder path read back as
            // package_path, a profile path, checked_at (absent here) and the outcome.
            entries.push_back(
                {u"/f/"_s + QString::number(i), u"/p.json"_s, std::nullopt, text_or_absent(outcomes[i])});
        }
        const std::vector<RecentCheckEntry> kept = retained_recent_checks(entries);
        QStringList folders;
        for (const RecentCheckEntry& entry : kept) {
            folders << entry.package_path;
        }
        QCOMPARE(folders, (QStringList{u"/f/0"_s, u"/f/2"_s, u"/f/3"_s, u"/f/4"_s, u"/f/6"_s}));
        // An empty input gives an empty result.
        QVERIFY(retained_recent_checks({}).empty());
    }

    // Setup details with nothing recorded print "Not recorded" for both the timestamp and the
    // result, then the restore caveat. Result details take display names from the caller instead
    // of the paths, and print the stored outcome "fail" as stored, not normalized.
    void details_texts_name_every_part() {
        const RecentCheckEntry entry{u"C:\\A\\Report"_s, u"C:\\P\\Delivery.json"_s, std::nullopt,
                                     std::nullopt};
        const RecentCheckTime time = recent_check_time(entry.checked_at, false);
        QCOMPARE(recent_setup_details(entry, time.display, time.details),
                 u"Folder: C:\\A\\Report\nProfile: C:\\P\\Delivery.json\nLast check: Date unavailable\n"
                 u"Stored timestamp: Not recorded\n"
                 u"No completion timestamp was retained; timezone is unavailable.\n"
                 u"Previous result: Not recorded\n"
                 u"Restoring fills Folder and Profile only; run Check again to assess current contents."_s);

        const RecentCheckEntry failed{u"/a/Report"_s, u"/p/D.json"_s, u"2026-03-05T14:07:09Z"_s, u"fail"_s};
        const RecentCheckTime when = recent_check_time(failed.checked_at, false);
        QCOMPARE(recent_result_details(failed, u"Report (a)"_s, u"D"_s, when.display, when.details),
                 u"Action: Check Folder\nFolder: Report (a)\nProfile: D\nRecorded result: fail\n"
                 u"Stored timestamp: 2026-03-05T14:07:09Z\nDate & time: Mar 5, 2026 14:07 UTC\n"
                 u"Normalized instant: 2026-03-05T14:07:09+00:00\nCompletion time is shown in UTC.\n"
                 u"This is a retained historical outcome; it does not restore results or enable exports."_s);
    }
};

// Runs the slots without creating any application object; the moc include is required because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_APPLESS_MAIN(TestHomeDisplay)
#include "test_home_display.moc"
