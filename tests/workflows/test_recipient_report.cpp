/*
 * Checks the text of the verification report for recipients and its export to a file.
 * build_verification_recipient_report turns a ManifestVerificationResult, two references, an
 * optional coverage ledger and a generation time into a report value, and
 * render_verification_recipient_report turns that into lines. build_verification_summary_message
 * gives the same rendered text. The tests compare either the whole text or single sections cut out
 * with section, and check the report's result line, coverage warning, sorting, wording, UTC time
 * and the export rules.
 */
#include "fixtures/scoped_env.h"
#include "fixtures/temp_tree.h"
#include "workflows/post_copy_verify.h"
#include "workflows/recipient_report.h"
#include "workflows/verification_coverage.h"
#include "workflows/workflow_errors.h"

#include <QTest>
#include <QTimeZone>

#include <ctime>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// A fixed generation time keeps the expected report text stable.
const QDateTime kGenerated(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);

// A result in which all files matched and were hashed, with one folder found and no issues.
ManifestVerificationResult exact_match(qint64 files) {
    ManifestVerificationResult result;
    result.status = VerificationStatus::EXACT_MATCH;
    result.expected_file_count = result.actual_file_count = result.matched_count = files;
    result.hashed_file_count = files;
    result.actual_directory_count = 1;
    return result;
}

// A scan issue for a folder that could not be listed because access was denied; its message names
// the path.
ScanIssue unreadable_folder(const QString& path) {
    ScanIssue issue;
    issue.relative_path = path;
    issue.message = u"Unable to access directory: "_s + path;
    issue.reason = ScanIssueReason::DIRECTORY_ENUMERATION_FAILED;
    issue.subcode = ScanIssueSubcode::ACCESS_DENIED;
    return issue;
}

QStringList lines_of(const QString& text) {
    return text.split(u'\n');
}

// The lines after `heading` up to the next empty line.
QStringList section(const QString& text, const QString& heading) {
    const QStringList lines = lines_of(text);
    const qsizetype start = lines.indexOf(heading);
    if (start < 0) {
        return {u"<no section "_s + heading + u">"_s};
    }
    QStringList body;
    for (qsizetype i = start + 1; i < lines.size() && !lines[i].isEmpty(); ++i) {
        body << lines[i];
    }
    return body;
}

} // namespace

class TestRecipientReport : public QObject {
    Q_OBJECT

private slots:
    // The ledger comes from the same result, so the coverage counts match the result's counts.
    void exact_match_report_text() {
        const ManifestVerificationResult result = exact_match(3);
        const QString text = build_verification_summary_message(
            result, u"Delivery"_s, u"delivery.json"_s, ledger_from_verification_result(result), kGenerated);
        const QString expected =
            QStringList{
                u"Verification Result"_s,
                u"Result: No changes found"_s,
                u""_s,
                u"Folder / Saved Record Reference"_s,
                u"Folder reference: Delivery"_s,
                u"Saved record reference: delivery.json"_s,
                u"Algorithm: SHA-256"_s,
                u""_s,
                u"Date/Time"_s,
                u"Generated (UTC): 2026-03-04T05:06:07+00:00"_s,
                u"Verification time: Not recorded in this result. Report generation time is not verification time."_s,
                u"Source-record fingerprint: Not recorded in this result; the path identifies the selected "
                u"record, "
                u"not its later contents."_s,
                u""_s,
                u"Overall Result"_s,
                u"Result: No changes found"_s,
                u""_s,
                u"Summary Counts"_s,
                u"Expected files: 3"_s,
                u"Actual files: 3"_s,
                u"Matched files: 3"_s,
                u"Missing files: 0"_s,
                u"Unexpected files: 0"_s,
                u"Modified files: 0"_s,
                u"Scan issues: 0"_s,
                u""_s,
                u"What Matched"_s,
                u"3 file(s) matched between the saved record and scanned folder."_s,
                u""_s,
                u"Missing Files"_s,
                u"- None."_s,
                u""_s,
                u"Unexpected Files"_s,
                u"- None."_s,
                u""_s,
                u"Modified Files"_s,
                u"- None."_s,
                u""_s,
                u"Unresolved or Incomplete Scan Information"_s,
                u"- None."_s,
                u""_s,
                u"Coverage Evidence"_s,
                u"Coverage summary: Files discovered: 3 | Folders discovered: 1 | Files successfully hashed: "
                u"3 | "
                u"Folders inventoried: Unknown"_s,
                u"Coverage exceptions: Excluded: Not available | Skipped: 0 | Could not read: 0 | "
                u"Unavailable: 0 | "
                u"Errors: 0"_s,
                u"Coverage exception counts represent recorded evidence entries, not unique-file counts or a "
                u"partition of all files."_s,
                u"Coverage evidence source: verification output from this run (saved record + scanned "
                u"destination "
                u"folder)."_s,
                u""_s,
                u"Coverage Exception Details"_s,
                u"- No authoritative exclusion evidence is available in this verify workflow."_s,
                u""_s,
                u"Scope / Exclusions"_s,
                u"- This result covers only files and checks included in the selected saved record and "
                u"scanned "
                u"folder."_s,
                u"- If scan issues are listed, some files or folders could not be examined."_s,
                u""_s,
                u"What this result means"_s,
                u"- Checked files matched the saved record for path identity, file size, and recorded "
                u"SHA-256 "
                u"values."_s,
                u""_s,
                u"What this result does not prove"_s,
                u"- It does not confirm legal, regulatory, engineering, or professional correctness."_s,
                u"- It does not confirm authorship, ownership, or source origin."_s,
                u"- It does not evaluate hidden context outside checked files and configured rules."_s,
            }
                .join(u'\n');
        // Comparing line lists makes any difference show up as a single line; the text has no
        // final newline.
        QCOMPARE(lines_of(text), lines_of(expected));
        QVERIFY(!text.endsWith(u'\n'));
    }

    void unreadable_folder_makes_the_result_incomplete() {
        ManifestVerificationResult result = exact_match(2);
        // Any scan issue makes the result "Verification incomplete", even though every count shows
        // a match.
        result.status = VerificationStatus::MISMATCH;
        result.scan_issues = {unreadable_folder(u"locked"_s)};
        const VerificationRecipientReport report = build_verification_recipient_report(
            result, u"Delivery"_s, u"r.json"_s, ledger_from_verification_result(result), kGenerated);
        QCOMPARE(report.result_line, u"Verification incomplete"_s);
        QVERIFY(report.coverage_warning);

        const QString text = render_verification_recipient_report(report);
        const QStringList lines = lines_of(text);
        // The coverage caveat sits under Overall Result and just before the blank line that starts
        // Summary Counts.
        const qsizetype caveat = lines.indexOf(u"Coverage caveat near result: "_s + *report.coverage_warning);
        QVERIFY(caveat > lines.indexOf(u"Overall Result"_s));
        QCOMPARE(lines.value(caveat + 1), QString());
        QCOMPARE(lines.value(caveat + 2), u"Summary Counts"_s);
        QCOMPARE(section(text, u"Unresolved or Incomplete Scan Information"_s),
                 QStringList{u"- locked: Unable to access directory: locked"_s});
        // An access-denied folder listing is worded as "Could not read" in plain language, and the
        // raw message follows as technical evidence.
        QCOMPARE(
            section(text, u"Coverage Exception Details"_s),
            (QStringList{u"- Could not read | locked | Folder contents could not be listed because access "
                         u"was denied."_s,
                         u"  Technical evidence: Unable to access directory: locked"_s}));
        QCOMPARE(section(text, u"What this result means"_s),
                 QStringList{u"- Verification is incomplete because at least one file or folder could not be "
                             u"examined."_s});
    }

    void missing_files_carry_the_coverage_caveat() {
        ManifestVerificationResult result = exact_match(1);
        result.status = VerificationStatus::MISMATCH;
        // With three files expected and only one found, the result is "Changes found" and the
        // missing-file list carries the coverage caveat.
        result.expected_file_count = 3;
        result.missing_files = {u"b.txt"_s, u"A.txt"_s};
        const VerificationRecipientReport report = build_verification_recipient_report(
            result, u"x"_s, u"y"_s, ledger_from_verification_result(result), kGenerated);
        QCOMPARE(report.result_line, u"Changes found"_s);
        QVERIFY(report.coverage_warning);
        const QString text = render_verification_recipient_report(report);
        // Missing files are sorted, so A.txt comes before b.txt whatever the input order.
        QCOMPARE(section(text, u"Missing Files"_s),
                 (QStringList{u"- A.txt"_s, u"- b.txt"_s,
                              u"- Coverage caveat for missing-file interpretation: "_s +
                                  *report.coverage_warning}));
        QCOMPARE(
            section(text, u"What this result means"_s),
            QStringList{u"- Differences were found between the saved record and scanned folder for at least "
                        u"one checked file."_s});
    }

    void lists_are_sorted_and_worded() {
        ManifestVerificationResult result = exact_match(0);
        result.status = VerificationStatus::MISMATCH;
        // The expected order puts Ä after z, so names are sorted by character code, not by
        // accent-aware rules.
        result.unexpected_files = {u"z.txt"_s, u"Ä.txt"_s, u"a.txt"_s};
        result.modified_files = {
            ModifiedFile{u"s.dat"_s, ModifiedKind::SIZE_MISMATCH, 10, 12, QString(64, u'a'), std::nullopt},
            ModifiedFile{u"H.dat"_s, ModifiedKind::HASH_MISMATCH, 4, 4, QString(64, u'a'), QString(64, u'c')},
        };
        ScanIssue rootless;
        rootless.message = u"b problem"_s;
        ScanIssue second = rootless;
        second.message = u"A problem"_s;
        result.scan_issues = {rootless, unreadable_folder(u"Docs"_s), second};

        const QString text =
            build_verification_summary_message(result, u"f"_s, u"r"_s, std::nullopt, kGenerated);
        QCOMPARE(section(text, u"What Matched"_s), QStringList{u"No files matched the saved record."_s});
        QCOMPARE(section(text, u"Unexpected Files"_s),
                 (QStringList{u"- a.txt"_s, u"- z.txt"_s, u"- Ä.txt"_s}));
        // A hash mismatch reads as a change of contents, and a size mismatch shows the old and new
        // sizes.
        QCOMPARE(section(text, u"Modified Files"_s),
                 (QStringList{u"- H.dat: File contents changed. Digital fingerprint changed."_s,
                              u"- s.dat: Size changed (10 -> 12)."_s}));
        QCOMPARE(section(text, u"Unresolved or Incomplete Scan Information"_s),
                 (QStringList{u"- -: A problem"_s, u"- -: b problem"_s,
                              u"- Docs: Unable to access directory: Docs"_s}));
    }

    void no_ledger_uses_the_unavailable_texts() {
        // Without references, a ledger or a time, the references show "-", the coverage counts are
        // Unknown, and the warning appears both near the result and at the end of Coverage
        // Evidence.
        const QString text = build_verification_summary_message(exact_match(1));
        const QString warning = u"Coverage evidence is unavailable for this verification result."_s;
        QVERIFY(lines_of(text).contains(u"Coverage caveat near result: "_s + warning));
        QCOMPARE(
            section(text, u"Folder / Saved Record Reference"_s),
            (QStringList{u"Folder reference: -"_s, u"Saved record reference: -"_s, u"Algorithm: SHA-256"_s}));
        const QStringList evidence = section(text, u"Coverage Evidence"_s);
        QCOMPARE(evidence.value(0),
                 u"Coverage summary: Files discovered: Unknown | Folders discovered: Unknown | "
                 u"Files successfully hashed: Unknown | Folders inventoried: Unknown"_s);
        QCOMPARE(evidence.last(), warning);
        QCOMPARE(section(text, u"Coverage Exception Details"_s),
                 QStringList{u"- Run Verify again to capture coverage evidence."_s});
    }

    void references_are_trimmed() {
        // References are trimmed, and a blank one becomes "-".
        const VerificationRecipientReport report = build_verification_recipient_report(
            exact_match(1), u"   "_s, u"  rec.json "_s, std::nullopt, kGenerated);
        QCOMPARE(report.folder_reference, u"-"_s);
        QCOMPARE(report.saved_record_reference, u"rec.json"_s);
    }

    void generation_time_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("expected");
        // Seconds fractions are dropped, and any offset is converted to UTC with a +00:00 suffix.
        QTest::newRow("offset zone, fraction dropped")
            << QDateTime(QDate(2026, 6, 1), QTime(10, 15, 30, 900), QTimeZone(7200))
            << u"2026-06-01T08:15:30+00:00"_s;
        // 01:00 at two hours ahead is 23:00 of the day before in UTC.
        QTest::newRow("crosses midnight") << QDateTime(QDate(2026, 6, 1), QTime(1, 0, 0), QTimeZone(7200))
                                          << u"2026-05-31T23:00:00+00:00"_s;
        QTest::newRow("local time") << QDateTime(QDate(2026, 6, 1), QTime(10, 15, 30, 900), Qt::LocalTime)
                                    << u"2026-06-01T08:15:30+00:00"_s;
    }

    void generation_time() {
        QFETCH(QDateTime, time);
        QFETCH(QString, expected);
        test::ScopedEnv env;
        env.set("TZ", "XXX-2"); // two hours ahead of UTC, no daylight saving
        // tzset makes the C library reread TZ, so a local-time value is read as two hours ahead.
        tzset();
        const VerificationRecipientReport report =
            build_verification_recipient_report(exact_match(1), u"f"_s, u"r"_s, std::nullopt, time);
        tzset();
        QCOMPARE(report.generated_at_utc, expected);
    }

    void post_copy_message_prefaces_the_report() {
        const ManifestVerificationResult result = exact_match(2);
        const QString text = build_post_copy_verification_message(
            result, u"/records/before copy.json"_s, u"/mnt/usb/Delivery/"_s, std::nullopt, kGenerated);
        const QString preface =
            u"Post-Copy Destination Verification\n"
            u"Saved Record: earlier known state\n"
            u"Destination Folder: folder after copy/transfer\n"
            u"Norvale verifies relative file paths and SHA-256 fingerprints against the Saved "
            u"Record.\n"
            u"This result does not certify the copy process itself or prove who performed it."
            u"\n\n"_s;
        // The preface is fixed text and names neither path; the normal summary follows it
        // unchanged.
        QCOMPARE(text, preface + build_verification_summary_message(
                                     result, u"Delivery"_s, u"before copy.json"_s, std::nullopt, kGenerated));
    }

    void export_writes_exact_bytes() {
        test::TempTree tree;
        tree.make_dir(u"package"_s);
        const QString text = u"Line one\nLine two — Ü"_s;
        const QString destination = tree.path(u"out/report.txt"_s);
        tree.make_dir(u"out"_s);
        // The report text is written as its UTF-8 bytes, with no newline added.
        export_verification_report_text(text, destination, false, tree.path(u"package"_s));
        QCOMPARE(tree.read_file(u"out/report.txt"_s), text.toUtf8());

        // An existing file is only replaced on request.
        try {
            export_verification_report_text(u"other"_s, destination);
            QFAIL("an existing destination was replaced without overwrite");
        } catch (const WorkflowValueError& error) {
            QCOMPARE(error.message(), u"Verification report destination '%1' already exists and overwrite is "
                                      u"disabled."_s.arg(destination));
        }
        // The refused write left the first file's bytes in place.
        QCOMPARE(tree.read_file(u"out/report.txt"_s), text.toUtf8());
        export_verification_report_text(u"other"_s, destination, true);
        QCOMPARE(tree.read_file(u"out/report.txt"_s), QByteArray("other"));
    }

    void export_refuses_the_verified_folder_data() {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("expected");
        // A destination inside the verified folder, or the folder itself, is refused even with
        // overwrite on, and nothing is written.
        QTest::newRow("inside")
            << u"package/sub/report.txt"_s
            << u"Verification report destination cannot be inside the verified folder root "
               u"path."_s;
        QTest::newRow("equal")
            << u"package"_s << u"Verification report destination cannot be the verified folder root path."_s;
    }

    void export_refuses_the_verified_folder() {
        QFETCH(QString, relative);
        QFETCH(QString, expected);
        test::TempTree tree;
        tree.make_dir(u"package/sub"_s);
        try {
            export_verification_report_text(u"x"_s, tree.path(relative), true, tree.path(u"package"_s));
            QFAIL("the verified folder was written to");
        } catch (const WorkflowValueError& error) {
            QCOMPARE(error.message(), expected);
        }
        QVERIFY(!tree.exists(u"package/sub/report.txt"_s));
    }
};

} // namespace norvale

QTEST_GUILESS_MAIN(norvale::TestRecipientReport)
#include "test_recipient_report.moc"
