/*
 * Tests the PDF receipt end to end by building receipt data from made-up findings, rendering it to
 * bytes, and reading the pages back as text, fonts and document info. The helpers `finding` and
 * `receipt` build consistent inputs: the summary counts are taken from the findings, and the
 * timestamp is fixed so the text can be compared exactly. Checks cover the order of sections,
 * banners, truncation of findings, page breaks, embedded fonts, literal text, export path rules
 * and refusals, and the worker's signals when it runs on its own thread or runs twice.
 */
#include "fixtures/temp_tree.h"
#include "poppler_tools.h"
#include "reports/pdf_receipt.h"
#include "reports/pdf_receipt_fonts.h"
#include "reports/pdf_receipt_worker.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>
#include <QTimeZone>
#include <QtTest>

using namespace Qt::StringLiterals;
using norvale::test::pdf_flat_text;
using norvale::test::TempTree;

namespace norvale {
namespace {

// Every finding shares one issue code and rule id, and its explanation is made from its title, so
// a test can look for "Explanation of <title>." without setting anything more.
AuditIssue finding(Severity severity, const QString& title, const QString& path = u"a.txt"_s) {
    AuditIssue issue;
    issue.issue_code = IssueCode::FILE_TOO_LARGE;
    issue.severity = severity;
    issue.relative_path = path;
    issue.title = title;
    issue.explanation = u"Explanation of "_s + title + u'.';
    issue.rule_id = u"max_file_size"_s;
    return issue;
}

// The INFO, WARN and FAIL counts and the overall result are computed from `issues`, so the summary
// always passes validation. `adjust` runs after the defaults and before the build, so a test can
// change or add any input field.
PdfReceiptData receipt(std::vector<AuditIssue> issues,
                       const std::function<void(PdfReceiptInput&)>& adjust = {}) {
    PdfReceiptInput input;
    input.package_root = u"/deliveries/Spring"_s;
    input.summary.total_files_scanned = 12;
    input.summary.total_folders_scanned = 4;
    // A bool added to an int counts as 0 or 1, so each issue raises exactly the count for its own
    // severity.
    for (const AuditIssue& issue : issues) {
        input.summary.info_issue_count += issue.severity == Severity::INFO;
        input.summary.warn_issue_count += issue.severity == Severity::WARN;
        input.summary.fail_issue_count += issue.severity == Severity::FAIL;
    }
    input.summary.total_issue_count = static_cast<int>(issues.size());
    input.summary.overall_result = overall_result_of(issues);
    input.issues = share_audit_issues(std::move(issues));
    input.profile_name = u"Print delivery"_s;
    // The fixed UTC time is what makes the receipt timestamp read 2025-03-01T12:00:00+00:00 in
    // every test.
    input.generated_utc = QDateTime(QDate(2025, 3, 1), QTime(12, 0, 0), QTimeZone::utc());
    if (adjust) {
        adjust(input);
    }
    return build_pdf_receipt_data(input);
}

// True when every fragment occurs in `text`, each after the previous one.
bool in_order(const QString& text, const QStringList& fragments, QString* missing = nullptr) {
    // `from` moves past the end of each match, so fragments cannot overlap. For example, in "a b
    // a" the fragments {"a", "a"} match at 0 and then at 4, but {"a", "a", "a"} fail.
    qsizetype from = 0;
    for (const QString& fragment : fragments) {
        const qsizetype at = text.indexOf(fragment, from);
        if (at < 0) {
            if (missing) {
                *missing = fragment;
            }
            return false;
        }
        from = at + fragment.size();
    }
    return true;
}

// The do/while(false) wrapper makes the macro one statement. On failure QVERIFY2 returns from the
// test function and reports the first fragment that was not found in order.
#define VERIFY_IN_ORDER(text, fragments)                                                                     \
    do {                                                                                                     \
        QString missing_;                                                                                    \
        QVERIFY2(in_order((text), (fragments), &missing_),                                                   \
                 qPrintable(u"missing or out of order: "_s + missing_));                                     \
    } while (false)

// Hidden files are listed too, so a temporary file left behind by an export would make the
// comparisons fail.
QStringList leftover_files(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class PdfReceiptTest : public QObject {
    Q_OBJECT

private slots:
    // Two findings are given with INFO first, and the receipt must list the FAIL one first. Each
    // fragment is the flattened text of one section, so this also checks section order, the "-"
    // shown for a missing actual value, and the rule labels written with their ids in parentheses.
    void receipt_tells_the_whole_story_in_order() {
        AuditIssue missing = finding(Severity::FAIL, u"Missing required file"_s, u"docs/readme.txt"_s);
        missing.issue_code = IssueCode::MISSING_REQUIRED_FILE;
        missing.rule_id = u"required_files"_s;
        missing.expected = u"present"_s;
        const PdfReceiptData data =
            receipt({finding(Severity::INFO, u"Note"_s), missing}, [](PdfReceiptInput& in) {
                in.profile_id = u"print-1"_s;
                in.package_root_path = u"/deliveries/Spring"_s;
                in.audit_completed_at = u"2025-03-01T11:59:58.250000+00:00"_s;
                in.manifest_reference = u"spring_manifest.json"_s;
                in.checks_performed = {u"Required files"_s, u"Maximum file size"_s};
            });
        const QString text = pdf_flat_text(build_pdf_receipt_bytes(data));
        VERIFY_IN_ORDER(
            text,
            (QStringList{
                u"Norvale Package Readiness Receipt Generated (UTC): 2025-03-01T12:00:00+00:00"_s,
                u"[FAIL] One or more enabled package requirements were not met."_s,
                u"Package Identity Package Spring Audited path /deliveries/Spring Profile Print delivery "
                u"Profile ID print-1 Audit timestamp 2025-03-01T11:59:58.250000+00:00 Receipt timestamp "
                u"(UTC) "
                u"2025-03-01T12:00:00+00:00 Norvale Version 1.1.1 Saved record reference spring_manifest.json"_s,
                u"Audit Summary Files scanned Folders scanned Total issues Fail Warn Info 12 4 2 1 0 1"_s,
                u"Checks Performed - Required files - Maximum file size"_s,
                u"Findings Summary What happened 1. [FAIL] Missing required file Affected path "
                u"docs/readme.txt "
                u"Why / rule context Explanation of Missing required file. Expected vs actual Expected: "
                u"present | "
                u"Actual: - Technical details Issue code: MISSING_REQUIRED_FILE | Rule: Required files "
                u"(required_files)"_s,
                u"What happened 2. [INFO] Note Affected path a.txt"_s,
                u"Expected vs actual - Technical details Issue code: FILE_TOO_LARGE | Rule: Maximum "
                u"file-size "
                u"requirement (max_file_size)"_s,
                u"Verification Evidence - Receipt generated by Norvale 1.1.1 - Audit timestamp: "
                u"2025-03-01T11:59:58.250000+00:00 - Package identity: Spring - Profile used: Print delivery "
                u"(print-1) - Deterministic counts: files 12, folders 4, issues 2 - Saved record reference "
                u"captured: "
                u"spring_manifest.json"_s,
                u"What this receipt confirms Norvale evaluated the selected folder against the enabled "
                u"checks in the "
                u"named profile and recorded the result shown in this receipt."_s,
                u"What this receipt does not confirm - It does not judge subjective content quality. - It "
                u"does not "
                u"confirm requirements that were not enabled in the selected profile. - It does not certify "
                u"legal, "
                u"regulatory, engineering, medical, financial, or creative correctness. - It does not prove "
                u"later "
                u"file integrity unless a saved record is also made and verified."_s,
                u"Read-Only Trust Statement Norvale audits are designed to inspect the selected package "
                u"without "
                u"silently moving, renaming, or deleting its files."_s,
                u"SHA-256 values prove byte identity for recorded files but are not a digital signature and "
                u"do not "
                u"prove authorship."_s,
            }));
    }

    // With no findings and none of the optional fields set, each absent value prints as "-". The
    // receipt must say that check metadata was unavailable and that no issues were found.
    void empty_check_and_absent_values() {
        const QString text = pdf_flat_text(build_pdf_receipt_bytes(receipt({})));
        VERIFY_IN_ORDER(
            text, (QStringList{
                      u"[PASS] This package met all enabled checks in the selected profile."_s,
                      u"Audited path - Profile Print delivery Profile ID - Audit timestamp - Receipt"_s,
                      u"Total issues Fail Warn Info 12 4 0 0 0 0"_s,
                      u"Checks Performed Enabled check metadata was unavailable for this receipt."_s,
                      u"Findings Summary No configured package issues were detected."_s,
                      u"- Audit timestamp: - - Package identity: Spring - Profile used: Print delivery -"_s,
                  }));
        // Without a manifest reference, the saved-record line and the SHA-256 sentence must both
        // be left out, not shown blank.
        QVERIFY(!text.contains(u"Saved record reference"_s));
        QVERIFY(!text.contains(u"SHA-256 values"_s));
        QVERIFY(!text.contains(u"What happened"_s));
    }

    // Severity is stored as an int because it is a plain test column type. Each row's single
    // finding decides the overall result and so the banner.
    void banner_follows_the_outcome_data() {
        QTest::addColumn<int>("severity");
        QTest::addColumn<QString>("banner");
        QTest::newRow("info only")
            << int(Severity::INFO)
            << u"[PASS] This package met all enabled checks in the selected profile."_s;
        QTest::newRow("warnings")
            << int(Severity::WARN)
            << u"[WARN] No configured failure blocked this package, but one or more items "
               u"deserve review."_s;
        QTest::newRow("failure") << int(Severity::FAIL)
                                 << u"[FAIL] One or more enabled package requirements were not met."_s;
    }

    void banner_follows_the_outcome() {
        QFETCH(int, severity);
        QFETCH(QString, banner);
        const QString text =
            pdf_flat_text(build_pdf_receipt_bytes(receipt({finding(Severity(severity), u"X"_s)})));
        // On failure, only the start of the text is printed, since that is where the banner sits.
        QVERIFY2(text.contains(banner), qPrintable(text.left(300)));
    }

    // An empty string in a row means the field stays unset. If neither value is set, the whole
    // section is a single "-". If only one is set, the other shows as "-".
    void expected_and_actual_data() {
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("shown");
        QTest::newRow("neither") << QString() << QString() << u"Expected vs actual - Technical details"_s;
        QTest::newRow("only actual") << QString() << u"3"_s
                                     << u"Expected vs actual Expected: - | Actual: 3 Technical"_s;
        QTest::newRow("both") << u"<= 10 MB"_s << u"12 MB"_s
                              << u"Expected vs actual Expected: <= 10 MB | Actual: 12 MB Technical"_s;
    }

    void expected_and_actual() {
        QFETCH(QString, expected);
        QFETCH(QString, actual);
        QFETCH(QString, shown);
        AuditIssue issue = finding(Severity::WARN, u"Large"_s);
        if (!expected.isEmpty()) {
            issue.expected = expected;
        }
        if (!actual.isEmpty()) {
            issue.actual = actual;
        }
        QVERIFY(pdf_flat_text(build_pdf_receipt_bytes(receipt({issue}))).contains(shown));
    }

    // There are 25 FAIL findings (even i, 00 to 48) and 25 WARN findings (odd i, 01 to 49), plus
    // one INFO finding inserted at the front. Sorting by severity keeps input order within each
    // severity, so FAIL 00..48 take places 1 to 25 and WARN 01..49 take places 26 to 50. The INFO
    // finding is the 51st, so it is left out of the detail and the note says "50 of 51".
    void at_most_fifty_findings_in_detail() {
        std::vector<AuditIssue> issues;
        issues.reserve(51);
        for (int i = 0; i < 50; ++i) {
            issues.push_back(
                finding(i % 2 ? Severity::WARN : Severity::FAIL, u"Finding %1"_s.arg(i, 2, 10, QChar(u'0'))));
        }
        // Given first, but last in severity order: the one left out.
        issues.insert(issues.begin(), finding(Severity::INFO, u"Least severe"_s));
        const QByteArray pdf = build_pdf_receipt_bytes(receipt(issues));
        const QString text = pdf_flat_text(pdf);
        VERIFY_IN_ORDER(text,
                        (QStringList{
                            u"Findings Summary Showing the first 50 of 51 findings. Full details remain "
                            u"available in Norvale and CSV export. What happened 1. [FAIL] Finding 00"_s,
                            u"25. [FAIL] Finding 48"_s,
                            u"26. [WARN] Finding 01"_s,
                            u"50. [WARN] Finding 49"_s,
                            u"Verification Evidence"_s,
                        }));
        QVERIFY(!text.contains(u"Least severe"_s));
        QVERIFY(!text.contains(u"51. ["_s));
        // Exactly 50 detailed blocks must appear, and they must need more than two pages.
        QCOMPARE(text.count(u"What happened"_s), 50);
        QVERIFY(test::pdf_page_count(pdf) > 2);
    }

    // Each block starts with "What happened" and ends with "Technical details". If a block were
    // split, some page would show one phrase without the other, and its two counts would differ.
    void finding_blocks_are_never_divided_between_pages() {
        std::vector<AuditIssue> issues;
        issues.reserve(30);
        for (int i = 0; i < 30; ++i) {
            issues.push_back(finding(Severity::FAIL, u"Finding %1"_s.arg(i, 2, 10, QChar(u'0'))));
        }
        const QByteArray pdf = build_pdf_receipt_bytes(receipt(issues));
        const int pages = test::pdf_page_count(pdf);
        QVERIFY(pages > 2);
        for (int page = 1; page <= pages; ++page) {
            const QString text = pdf_flat_text(pdf, page);
            QCOMPARE(text.count(u"What happened"_s), text.count(u"Technical details"_s));
        }
    }

    // Characters outside code page 1252 in the title, path and profile name must still come back
    // as text. This needs the fallback faces, and every font must be embedded.
    void fonts_are_embedded_and_cjk_names_show() {
        const PdfReceiptData data = receipt({finding(Severity::FAIL, u"\u4E2D\u6587\u6587\u4EF6\u540D"_s,
                                                     u"\u8CC7\u6599/\u30C6\u30B9\u30C8.txt"_s)},
                                            [](PdfReceiptInput& in) {
                                                in.profile_name =
                                                    u"\u4EA4\u4ED8 Caf\u00E9 \u20AC \uD55C\uAD6D\uC5B4"_s;
                                            });
        const QByteArray pdf = build_pdf_receipt_bytes(data);
        const QString text = pdf_flat_text(pdf);
        QVERIFY2(text.contains(u"Profile \u4EA4\u4ED8 Caf\u00E9 \u20AC \uD55C\uAD6D\uC5B4 "_s),
                 qPrintable(text));
        QVERIFY(text.contains(u"[FAIL] \u4E2D\u6587\u6587\u4EF6\u540D"_s));
        QVERIFY(text.contains(u"\u8CC7\u6599/\u30C6\u30B9\u30C8.txt"_s));
        QStringList names;
        for (const test::PdfFont& font : test::pdf_fonts(pdf)) {
            QVERIFY2(font.embedded, qPrintable(font.name));
            names.append(font.name);
        }
        names.sort();
        // Four faces in sorted order: regular and bold for the main font, and regular and bold for
        // the fallback.
        QCOMPARE(names, (QStringList{u"NimbusSans-Bold"_s, u"NimbusSans-Regular"_s, u"NotoSansCJKsc-Bold"_s,
                                     u"NotoSansCJKsc-Regular"_s}));
    }

    // Accents, the euro sign, typographic quotes, the en dash and Š are all in code page 1252, so
    // only the two main faces should be used.
    void latin_receipts_need_no_fallback_font() {
        const PdfReceiptData data = receipt({}, [](PdfReceiptInput& in) {
            in.profile_name = u"Caf\u00E9 \u20AC \u201CEdition\u201D \u2013 \u0160"_s;
        });
        const QByteArray pdf = build_pdf_receipt_bytes(data);
        QVERIFY(pdf_flat_text(pdf).contains(
            u"Profile Caf\u00E9 \u20AC \u201CEdition\u201D \u2013 \u0160 Profile ID"_s));
        QStringList names;
        for (const test::PdfFont& font : test::pdf_fonts(pdf)) {
            names.append(font.name);
        }
        names.sort();
        QCOMPARE(names, (QStringList{u"NimbusSans-Bold"_s, u"NimbusSans-Regular"_s}));
    }

    // Markup, ampersands and angle brackets must appear as written. CR LF and a lone CR must each
    // become a line break, and the NUL character must be dropped, which gives "third line".
    void variable_texts_are_shown_literally() {
        AuditIssue issue = finding(Severity::FAIL, u"<b>Bold</b> & more"_s, u"a&b/<c>.txt"_s);
        issue.explanation = u"First line\r\nsecond line\rthird\u0000 line"_s;
        const PdfReceiptData data = receipt({issue}, [](PdfReceiptInput& in) {
            // The first extra line repeats a built-in statement with different case, and the
            // second is blank. Both must be dropped, so only the third is added.
            in.extra_does_not_confirm = {u"It does not judge SUBJECTIVE content quality."_s, u"   "_s,
                                         u"It does not check <colour> & fonts."_s};
        });
        const QByteArray pdf = build_pdf_receipt_bytes(data);
        // `pdf_text` keeps line breaks, so the regular expression can check them before
        // `simplified()` joins everything into one line.
        const QString lines = test::pdf_text(pdf);
        QVERIFY2(lines.contains(QRegularExpression(u"First line *\n *second line *\n *third line\n"_s)),
                 qPrintable(lines));
        const QString text = lines.simplified();
        QVERIFY(text.contains(u"1. [FAIL] <b>Bold</b> & more Affected path a&b/<c>.txt"_s));
        QCOMPARE(text.count(u"subjective content quality"_s, Qt::CaseInsensitive), 1);
        // The added statement must come after the built-in list and before the trust statement.
        QVERIFY(text.contains(u"also made and verified. - It does not check <colour> & fonts. Read-Only"_s));
    }

    void document_information_and_page_size() {
        const QMap<QString, QString> info = test::pdf_info(build_pdf_receipt_bytes(receipt({})));
        QCOMPARE(info.value(u"Title"_s), u"Package Readiness Receipt"_s);
        QCOMPARE(info.value(u"Author"_s), u"Norvale"_s);
        // 612 x 792 points is US Letter at 72 points per inch. `startsWith` allows for any extra
        // text the tool adds after the size.
        QVERIFY2(info.value(u"Page size"_s).startsWith(u"612 x 792 pts"_s),
                 qPrintable(info.value(u"Page size"_s)));
    }

    void missing_fallback_font_is_a_render_error() {
        ReceiptFontFiles files = find_receipt_font_files(receipt_font_folders());
        // The test needs real font files first, so that only the swapped fallback path can cause
        // the failure.
        QVERIFY2(!files.regular.isEmpty() && !files.bold.isEmpty() && !files.fallback.isEmpty(),
                 "scripts/setup installs fonts-urw-base35 and fonts-noto-cjk");
        files.fallback = QDir::temp().filePath(u"no-such-font.ttc"_s);
        try {
            load_receipt_fonts(files);
            QFAIL("a missing fallback font was accepted");
        } catch (const PdfReceiptRenderError& error) {
            QVERIFY2(error.message().startsWith(
                         u"Unable to initialize PDF Unicode fallback font 'Noto Sans CJK SC': "_s),
                     qPrintable(error.message()));
        }
    }

    // The destination goes through a symlink and a ".." step. The returned path must be the
    // canonical real path in native separators.
    void export_writes_the_pdf_and_returns_the_resolved_path() {
        TempTree tree;
        tree.make_dir(u"pkg"_s);
        tree.make_dir(u"real/out"_s);
        QVERIFY(QFile::link(tree.path(u"real"_s), tree.path(u"link"_s)));
        const QString written = export_pdf_receipt(receipt({}), tree.path(u"link/out/../out/receipt.pdf"_s),
                                                   false, tree.path(u"pkg"_s));
        QCOMPARE(written, QDir::toNativeSeparators(
                              QFileInfo(tree.path(u"real/out/receipt.pdf"_s)).canonicalFilePath()));
        const QByteArray bytes = tree.read_file(u"real/out/receipt.pdf"_s);
        QVERIFY(bytes.startsWith("%PDF-"));
        QVERIFY(pdf_flat_text(bytes).contains(u"[PASS]"_s));
        // Only the receipt may remain in the folder, so no temporary file from the write is left
        // behind.
        QCOMPARE(leftover_files(tree.path(u"real/out"_s)), QStringList{u"receipt.pdf"_s});

        // A second export with overwrite enabled must replace the file in place, and still leave
        // no extra file.
        export_pdf_receipt(receipt({finding(Severity::FAIL, u"Now failing"_s)}),
                           tree.path(u"real/out/receipt.pdf"_s), true, tree.path(u"pkg"_s));
        QVERIFY(pdf_flat_text(tree.read_file(u"real/out/receipt.pdf"_s)).contains(u"Now failing"_s));
        QCOMPARE(leftover_files(tree.path(u"real/out"_s)), QStringList{u"receipt.pdf"_s});
    }

    // Each row is refused with a `PdfReceiptIOError`. "the checked folder" and "a folder" pass
    // overwrite=true, to show that overwrite does not lift those refusals.
    void export_refusals_data() {
        QTest::addColumn<QString>("destination"); // relative to the tree; "<blank>" for blanks
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<QString>("message"); // {path}: the destination as given
        QTest::newRow("blank") << u"<blank>"_s << false
                               << u"PDF destination path must be a non-blank path."_s;
        QTest::newRow("the checked folder")
            << u"pkg"_s << true << u"PDF destination cannot be the audited root path."_s;
        QTest::newRow("inside it") << u"pkg/sub/receipt.pdf"_s << false
                                   << u"PDF destination cannot be inside the audited root path."_s;
        QTest::newRow("a folder") << u"out"_s << true << u"PDF destination '{path}' is a directory."_s;
        QTest::newRow("existing file")
            << u"out/old.pdf"_s << false
            << u"PDF destination '{path}' already exists and overwrite is disabled."_s;
        // This message ends with the system's error text for a missing parent folder.
        QTest::newRow("missing folder")
            << u"absent/receipt.pdf"_s << false
            << u"Unable to export PDF receipt '{path}': No such file or directory"_s;
    }

    void export_refusals() {
        QFETCH(QString, destination);
        QFETCH(bool, overwrite);
        QFETCH(QString, message);
        TempTree tree;
        tree.write_file(u"pkg/sub/data.txt"_s, "data");
        tree.write_file(u"out/old.pdf"_s, "old");
        // The blank case passes two spaces rather than an empty string, so a path that is only
        // whitespace counts as blank.
        const QString target = destination == u"<blank>"_s ? u"  "_s : tree.path(destination);
        try {
            export_pdf_receipt(receipt({}), target, overwrite, tree.path(u"pkg"_s));
            QFAIL("the export was not refused");
        } catch (const PdfReceiptIOError& error) {
            QCOMPARE(error.message(), QString(message).replace(u"{path}"_s, target));
        }
        // After any refusal, the existing PDF, the output folder and the package contents must all
        // be unchanged.
        QCOMPARE(tree.read_file(u"out/old.pdf"_s), "old"_ba);
        QCOMPARE(leftover_files(tree.path(u"out"_s)), QStringList{u"old.pdf"_s});
        QCOMPARE(leftover_files(tree.path(u"pkg/sub"_s)), QStringList{u"data.txt"_s});
    }

    // The worker is moved to its own thread, and `run` starts through the thread's `started`
    // signal. The lambdas use `this` as context, so they run on the test thread through queued
    // calls.
    void worker_reports_completion_from_its_thread() {
        TempTree tree;
        tree.make_dir(u"pkg"_s);
        QThread thread;
        auto* worker =
            new PdfReceiptExportWorker(receipt({}), tree.path(u"receipt.pdf"_s), false, tree.path(u"pkg"_s));
        worker->moveToThread(&thread);
        QStringList events;
        QString destination;
        connect(worker, &PdfReceiptExportWorker::started, this, [&] { events << u"started"_s; });
        connect(worker, &PdfReceiptExportWorker::stage_changed, this,
                [&](const QString& stage) { events << stage; });
        connect(worker, &PdfReceiptExportWorker::completed, this, [&](const PdfReceiptExportResult& result) {
            events << u"completed"_s;
            destination = result.destination;
        });
        connect(worker, &PdfReceiptExportWorker::failed, this,
                [&](const QString& message) { events << message; });
        connect(&thread, &QThread::started, worker, &PdfReceiptExportWorker::run);
        connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
        QSignalSpy completed(worker, &PdfReceiptExportWorker::completed);
        thread.start();
        // The spy's connection is direct, so `wait` can return before the queued lambdas have run.
        QVERIFY(completed.wait(60000));
        thread.quit();
        QVERIFY(thread.wait(60000));
        // This delivers the queued lambda calls still pending, so `events` and `destination` are
        // complete before they are compared.
        QCoreApplication::processEvents();
        QCOMPARE(events, (QStringList{u"started"_s, u"Rendering PDF receipt..."_s, u"completed"_s}));
        QCOMPARE(destination,
                 QDir::toNativeSeparators(QFileInfo(tree.path(u"receipt.pdf"_s)).canonicalFilePath()));
        QVERIFY(tree.read_file(u"receipt.pdf"_s).startsWith("%PDF-"));
    }

    // The worker is built without overwrite, and the destination already exists, so `run` fails.
    // Calling `run` a second time must not emit a second signal of either kind.
    void worker_reports_failure_once() {
        TempTree tree;
        tree.write_file(u"receipt.pdf"_s, "keep");
        PdfReceiptExportWorker worker(receipt({}), tree.path(u"receipt.pdf"_s));
        QSignalSpy completed(&worker, &PdfReceiptExportWorker::completed);
        QSignalSpy failed(&worker, &PdfReceiptExportWorker::failed);
        worker.run();
        worker.run();
        QCOMPARE(completed.count(), 0);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(),
                 u"PDF destination '%1' already exists and overwrite is disabled."_s.arg(
                     tree.path(u"receipt.pdf"_s)));
        // The failed export must leave the existing file's contents as they were.
        QCOMPARE(tree.read_file(u"receipt.pdf"_s), "keep"_ba);
    }
};

} // namespace norvale

QTEST_MAIN(norvale::PdfReceiptTest)
#include "test_pdf_receipt.moc"
