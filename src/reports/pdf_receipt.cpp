/*
 * Turns audit results into a PDF "package readiness receipt". build_pdf_receipt_data copies a
 * PdfReceiptInput into PdfReceiptData, fills defaults and validates it; build_pdf_receipt_bytes
 * and export_pdf_receipt validate again and then call render_validated_receipt. That function has
 * StoryBuilder append the flowables in a fixed section order: title, result banner, identity
 * table, summary table, checks, findings, evidence and fixed statements. It then hands the story
 * to pdf::render_pdf on a Letter page with 0.6 inch margins. Layout failures become
 * PdfReceiptRenderError, and export write failures become PdfReceiptIOError.
 */
#include "reports/pdf_receipt.h"

#include "diagnostics/version.h"
#include "integrity/export_write.h"
#include "profiles/rule_kinds.h"
#include "reports/pdf_layout.h"
#include "reports/pdf_receipt_fonts.h"
#include "reports/report_text.h"
#include "support/path_resolution.h"
#include "support/text.h"
#include "support/utc_time.h"

#include <QColor>
#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

using pdf::FlowablePtr;
using pdf::Paragraph;
using pdf::ParagraphStyle;
using pdf::TableCell;
using pdf::TableStyle;

// Widths below are inch multiples. The frame is 8.5 − 2 × 0.6 = 7.3 in wide (525.6 pt), and the
// banner and two-column tables use 7.25 in (522 pt) of it.
constexpr qreal INCH = pdf::POINTS_PER_INCH;
// Shared by the two-column tables and the audit summary table, so their grids match.
const QColor GRID_COLOR(0xBC, 0xC7, 0xD1);

// Always listed first under "does not confirm"; the data's extra statements are appended and the
// combined list goes through deduplicate_folded.
const QStringList FIXED_DOES_NOT_CONFIRM = {
    u"It does not judge subjective content quality."_s,
    u"It does not confirm requirements that were not enabled in the selected profile."_s,
    u"It does not certify legal, regulatory, engineering, medical, financial, or creative correctness."_s,
    u"It does not prove later file integrity unless a saved record is also made and verified."_s,
};

// The first `limit` findings in finding order, as a stable sort would give them. Only those are drawn,
// so they are picked in one pass (ties broken by position) rather than ordering every finding.
std::vector<AuditIssue> first_in_finding_order(const std::vector<AuditIssue>& issues, std::size_t limit) {
    // Orders two indices by compare_in_finding_order and breaks ties by position. This gives a
    // strict total order, so the result matches a stable sort.
    const auto before = [&issues](std::size_t a, std::size_t b) {
        const int comparison = compare_in_finding_order(issues[a], issues[b]);
        return comparison != 0 ? comparison < 0 : a < b;
    };
    // Indices kept sorted by `before`. The reserve is limit + 1 because an insert happens before
    // the overflow pop.
    std::vector<std::size_t> best; // in order, at most `limit`
    best.reserve(limit + 1);
    // A limit of 0 never enters the loop and returns an empty vector. The work is at most n
    // inserts, each shifting up to `limit` indices.
    for (std::size_t i = 0; i < issues.size() && limit > 0; ++i) {
        // When the list is full, an issue that does not come before the current last one cannot be
        // among the first `limit`, so it is skipped without an insert.
        if (best.size() == limit && !before(i, best.back())) {
            continue;
        }
        // upper_bound places an index after every equal one. Trace with limit 2 and keys [3, 1,
        // 2]: [0], then [1, 0], then 2 goes before 0 to give [1, 2, 0], and the pop leaves [1, 2].
        best.insert(std::upper_bound(best.begin(), best.end(), i, before), i);
        if (best.size() > limit) {
            best.pop_back();
        }
    }
    std::vector<AuditIssue> first;
    first.reserve(best.size());
    for (const std::size_t index : best) {
        first.push_back(issues[index]);
    }
    return first;
}

// Receipt data may carry a null issues pointer. The function-local static empty vector lets
// callers take a reference in both cases.
const std::vector<AuditIssue>& issues_of(const PdfReceiptData& data) {
    static const std::vector<AuditIssue> none;
    return data.issues ? *data.issues : none;
}

// Not blank: some character that trimming would keep, found without making the trimmed copy.
bool has_visible_text(const QString& text) {
    // Tests each UTF-16 unit with QChar::isSpace and stops at the first visible one.
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return !c.isSpace(); });
}

// An absent value and an empty string both count as no text; a string of blanks counts as text.
bool has_text(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

QString or_dash(const std::optional<QString>& text) {
    return has_text(text) ? *text : u"-"_s;
}

// NUL removed, every line end a line feed (shown as a line break), bidirectional controls shown as
// markers so that no name is drawn reordered.
QString clean_text(QString text) {
    // CRLF is replaced before lone CR. In the other order, "a\r\nb" would become "a\n\nb", an
    // extra blank line.
    text.remove(QChar(u'\0'));
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    return show_bidi_controls(text);
}

struct ReceiptStyles {
    ParagraphStyle title;
    ParagraphStyle section;
    ParagraphStyle body;
    ParagraphStyle small;
    ParagraphStyle cell;
    ParagraphStyle header_cell;
    ParagraphStyle bullet;
    ParagraphStyle finding_title;
};

// Every style uses the same font family. Only title, section and bullet set spacing, and only
// section is kept with the next flowable, so a heading does not end a page alone.
ReceiptStyles receipt_styles(const QString& family) {
    ReceiptStyles styles;
    const auto style = [&family](bool bold, qreal size, qreal leading, QColor color = Qt::black) {
        ParagraphStyle s;
        s.font_family = family;
        s.bold = bold;
        s.font_size = size;
        s.leading = leading;
        s.color = color;
        return s;
    };
    styles.title = style(true, 20.0, 24.0);
    styles.title.space_after = 6.0;
    styles.section = style(true, 12.0, 14.0, QColor(0x1D, 0x2B, 0x3A));
    styles.section.space_before = 8.0;
    styles.section.space_after = 6.0;
    styles.section.keep_with_next = true;
    styles.body = style(false, 9.5, 12.5);
    styles.small = style(false, 8.5, 11.0, QColor(0x3A, 0x46, 0x53));
    styles.cell = style(false, 8.2, 10.4);
    styles.header_cell = style(true, 8.2, 10.4);
    // A bullet is body text with a hanging indent. The first line starts at 12 − 8 = 4 pt, where
    // the "- " sits, and wrapped lines continue at 12 pt.
    styles.bullet = styles.body;
    styles.bullet.left_indent = 12.0;
    styles.bullet.first_line_indent = -8.0;
    styles.bullet.space_before = 1.0;
    styles.bullet.space_after = 1.0;
    styles.finding_title = style(true, 9.5, 12.5, QColor(0x13, 0x27, 0x39));
    return styles;
}

class StoryBuilder {
public:
    StoryBuilder(const PdfReceiptData& data, const ReceiptFonts& fonts)
        : m_data(data)
        , m_fonts(fonts)
        , m_styles(receipt_styles(fonts.family)) {}

    // Appends to m_story and moves it out at the end. That leaves the builder's story valid but
    // unspecified, so build is meant to be called once per builder.
    std::vector<FlowablePtr> build() {
        add(paragraph(u"Norvale"_s, m_styles.title));
        add(paragraph(u"Package Readiness Receipt"_s, m_styles.section));
        add(paragraph(u"Generated (UTC): "_s + m_data.generated_utc_iso, m_styles.small));
        space(8.0);
        // The banner and the 8 pt spacer after it form one KeepTogether, so they move to a new
        // page as one unit instead of being divided.
        add(std::make_shared<pdf::KeepTogether>(
            std::vector<FlowablePtr>{result_banner(), std::make_shared<pdf::Spacer>(8.0)}));
        identity();
        space(8.0);
        audit_summary();
        space(8.0);
        checks_performed();
        space(8.0);
        findings();
        space(8.0);
        evidence();
        space(8.0);
        add(paragraph(u"What this receipt confirms"_s, m_styles.section));
        add(paragraph(
            u"Norvale evaluated the selected folder against the enabled checks in the named profile "
            u"and recorded the result shown in this receipt."_s,
            m_styles.body));
        space(6.0);
        add(paragraph(u"What this receipt does not confirm"_s, m_styles.section));
        for (const QString& statement :
             deduplicate_folded(FIXED_DOES_NOT_CONFIRM + m_data.extra_does_not_confirm)) {
            add(paragraph(u"- "_s + statement, m_styles.bullet));
        }
        space(8.0);
        add(paragraph(u"Read-Only Trust Statement"_s, m_styles.section));
        add(paragraph(u"Norvale audits are designed to inspect the selected package without silently moving, "
                      u"renaming, or deleting its files."_s,
                      m_styles.body));
        // The SHA-256 note appears only when a saved record reference exists, matching the extra
        // identity row and evidence bullet.
        if (has_text(m_data.manifest_reference)) {
            space(6.0);
            add(paragraph(
                u"SHA-256 values prove byte identity for recorded files but are not a digital signature "
                u"and do not prove authorship."_s,
                m_styles.small));
        }
        return std::move(m_story);
    }

private:
    // Fallback font runs are computed on the cleaned text. Their UTF-16 offsets must refer to the
    // string the Paragraph holds, and cleaning changes lengths (CRLF becomes one unit, bidi
    // controls become markers).
    Paragraph para(const QString& text, const ParagraphStyle& style) const {
        const QString cleaned = clean_text(text);
        return Paragraph(cleaned, style, fallback_font_runs(cleaned, m_fonts.fallback_family));
    }

    FlowablePtr paragraph(const QString& text, const ParagraphStyle& style) const {
        return std::make_shared<Paragraph>(para(text, style));
    }

    void add(FlowablePtr flowable) { m_story.push_back(std::move(flowable)); }
    void space(qreal height) { add(std::make_shared<pdf::Spacer>(height)); }

    // A one-cell table whose text and background colour follow the overall result. The label is
    // prefixed to the message with two spaces.
    FlowablePtr result_banner() const {
        QString label;
        QString message;
        QColor background;
        switch (m_data.overall_result) {
        case OverallResult::PASS:
            label = u"[PASS]"_s;
            message = u"This package met all enabled checks in the selected profile."_s;
            background = QColor(0xDD, 0xEE, 0xDC);
            break;
        case OverallResult::PASS_WITH_WARNINGS:
            label = u"[WARN]"_s;
            message = u"No configured failure blocked this package, but one or more items deserve review."_s;
            background = QColor(0xFB, 0xEC, 0xCB);
            break;
        case OverallResult::FAIL:
            label = u"[FAIL]"_s;
            message = u"One or more enabled package requirements were not met."_s;
            background = QColor(0xF6, 0xD5, 0xD9);
            break;
        }
        TableStyle style;
        // A single column of 7.25 in = 522 pt. The table's default horizontal position centres it
        // in the 525.6 pt frame.
        style.column_widths = {7.25 * INCH};
        style.grid_width = 0.8;
        style.grid_color = QColor(0x22, 0x35, 0x4A);
        style.padding_left = 8.0;
        style.padding_right = 8.0;
        style.padding_top = 6.0;
        style.padding_bottom = 6.0;
        return std::make_shared<pdf::Table>(
            style, std::vector<std::vector<TableCell>>{
                       {TableCell{{para(label + u"  "_s + message, m_styles.body)}, background}}});
    }

    static TableStyle two_column_style() {
        TableStyle style;
        // 1.9 + 5.35 = 7.25 in, the same total as the banner, so the banner, identity and finding
        // tables share edges.
        style.column_widths = {1.9 * INCH, 5.35 * INCH};
        style.grid_width = 0.5;
        style.grid_color = GRID_COLOR;
        style.padding_left = 6.0;
        style.padding_right = 6.0;
        style.padding_top = 4.0;
        style.padding_bottom = 4.0;
        style.vertical_alignment = Qt::AlignTop;
        return style;
    }

    // The label uses the bold header style and the value uses the caller's style. Each cell holds
    // one cleaned paragraph.
    std::vector<TableCell> two_column_row(const QString& label, const QString& value,
                                          const ParagraphStyle& value_style) const {
        return {TableCell{{para(label, m_styles.header_cell)}}, TableCell{{para(value, value_style)}}};
    }

    void identity() {
        add(paragraph(u"Package Identity"_s, m_styles.section));
        // Optional fields render as "-" when absent or empty; display name, profile name and
        // version are shown as stored.
        std::vector<std::vector<TableCell>> rows = {
            two_column_row(u"Package"_s, m_data.package_display_name, m_styles.body),
            two_column_row(u"Audited path"_s, or_dash(m_data.package_root_path), m_styles.body),
            two_column_row(u"Profile"_s, m_data.profile_name, m_styles.body),
            two_column_row(u"Profile ID"_s, or_dash(m_data.profile_id), m_styles.body),
            two_column_row(u"Audit timestamp"_s, or_dash(m_data.audit_completed_at), m_styles.body),
            two_column_row(u"Receipt timestamp (UTC)"_s, m_data.generated_utc_iso, m_styles.body),
            two_column_row(u"Norvale Version"_s, m_data.tolvern_version, m_styles.body),
        };
        // Appended last, so the saved record reference row appears only when a non-empty reference
        // exists.
        if (has_text(m_data.manifest_reference)) {
            rows.push_back(
                two_column_row(u"Saved record reference"_s, *m_data.manifest_reference, m_styles.body));
        }
        add(std::make_shared<pdf::Table>(two_column_style(), std::move(rows)));
    }

    void audit_summary() {
        add(paragraph(u"Audit Summary"_s, m_styles.section));
        TableStyle style;
        // Six equal columns of 1.18 in, 7.08 in (509.76 pt) in all, slightly narrower than the
        // other tables and centred.
        style.column_widths = std::vector<qreal>(6, 1.18 * INCH);
        style.grid_width = 0.5;
        style.grid_color = GRID_COLOR;
        style.padding_top = 5.0;
        style.padding_bottom = 5.0;
        style.vertical_alignment = Qt::AlignVCenter;
        ParagraphStyle header = m_styles.header_cell;
        header.alignment = Qt::AlignHCenter;
        ParagraphStyle value = m_styles.body;
        value.alignment = Qt::AlignHCenter;
        const QColor header_background(0xEB, 0xF0, 0xF4);
        std::vector<TableCell> labels;
        // The label order must match the number order in the values loop below: column i pairs
        // label i with number i.
        for (const QString& label :
             {u"Files scanned"_s, u"Folders scanned"_s, u"Total issues"_s, u"Fail"_s, u"Warn"_s, u"Info"_s}) {
            labels.push_back(TableCell{{para(label, header)}, header_background});
        }
        std::vector<TableCell> values;
        for (const int number : {m_data.total_files, m_data.total_folders, m_data.total_issue_count,
                                 m_data.fail_count, m_data.warn_count, m_data.info_count}) {
            values.push_back(TableCell{{para(QString::number(number), value)}});
        }
        add(std::make_shared<pdf::Table>(style, std::vector<std::vector<TableCell>>{labels, values}));
    }

    void checks_performed() {
        add(paragraph(u"Checks Performed"_s, m_styles.section));
        // The note and the bullet loop are mutually exclusive: the loop adds nothing when the list
        // is empty.
        if (m_data.checks_performed.isEmpty()) {
            add(paragraph(u"Enabled check metadata was unavailable for this receipt."_s, m_styles.body));
        }
        for (const QString& label : m_data.checks_performed) {
            add(paragraph(u"- "_s + label, m_styles.bullet));
        }
    }

    void findings() {
        add(paragraph(u"Findings Summary"_s, m_styles.section));
        const std::vector<AuditIssue>& issues = issues_of(m_data);
        if (issues.empty()) {
            add(paragraph(u"No configured package issues were detected."_s, m_styles.body));
            return;
        }
        // ordered holds min(issue count, limit) issues, so indexing it up to `shown` stays in
        // range.
        const std::vector<AuditIssue> ordered =
            first_in_finding_order(issues, static_cast<std::size_t>(PDF_RECEIPT_MAX_DETAILED_FINDINGS));
        const auto count = static_cast<qsizetype>(issues.size());
        // The truncation note appears only when findings are dropped, e.g. with a limit of 3 and 5
        // findings: "Showing the first 3 of 5 findings."
        if (count > PDF_RECEIPT_MAX_DETAILED_FINDINGS) {
            add(paragraph(
                u"Showing the first %1 of %2 findings. Full details remain available in Norvale and CSV "
                u"export."_s.arg(PDF_RECEIPT_MAX_DETAILED_FINDINGS)
                    .arg(count),
                m_styles.small));
            space(4.0);
        }
        const qsizetype shown = std::min<qsizetype>(count, PDF_RECEIPT_MAX_DETAILED_FINDINGS);
        for (qsizetype i = 0; i < shown; ++i) {
            // Findings are numbered from 1 in the order produced by first_in_finding_order.
            add(finding_block(static_cast<int>(i + 1), ordered[static_cast<std::size_t>(i)]));
        }
    }

    // A finding's rows stay on one page whenever they fit on one.
    FlowablePtr finding_block(int number, const AuditIssue& issue) const {
        // The row reads "-" only when both values are missing. Otherwise a missing side shows as
        // "-", e.g. expected "PDF" with no actual gives "Expected: PDF | Actual: -".
        const QString expected_actual =
            has_text(issue.expected) || has_text(issue.actual)
                ? u"Expected: %1 | Actual: %2"_s.arg(or_dash(issue.expected), or_dash(issue.actual))
                : u"-"_s;
        // The readable label is followed by the raw id in parentheses, e.g. "Package scanning
        // (scanner)".
        const QString rule = pdf_receipt_rule_label(issue.rule_id) + u" ("_s + issue.rule_id + u')';
        std::vector<std::vector<TableCell>> rows = {
            two_column_row(u"What happened"_s,
                           u"%1. [%2] %3"_s.arg(number).arg(to_string(issue.severity), issue.title),
                           m_styles.finding_title),
            two_column_row(u"Affected path"_s, or_dash(issue.relative_path), m_styles.body),
            two_column_row(u"Why / rule context"_s, issue.explanation, m_styles.body),
            two_column_row(u"Expected vs actual"_s, expected_actual, m_styles.body),
            two_column_row(u"Technical details"_s,
                           u"Issue code: "_s + to_string(issue.issue_code) + u" | Rule: "_s + rule,
                           m_styles.cell),
        };
        // The table, a 5 pt spacer and an empty small-style paragraph form one KeepTogether, so
        // the trailing space moves with its finding.
        return std::make_shared<pdf::KeepTogether>(std::vector<FlowablePtr>{
            std::make_shared<pdf::Table>(two_column_style(), std::move(rows)),
            std::make_shared<pdf::Spacer>(5.0), paragraph(QString(), m_styles.small)});
    }

    void evidence() {
        add(paragraph(u"Verification Evidence"_s, m_styles.section));
        // The profile id is appended in parentheses only when present; there is no "-" placeholder
        // as in the identity table.
        QString profile = u"- Profile used: "_s + m_data.profile_name;
        if (has_text(m_data.profile_id)) {
            profile += u" ("_s + *m_data.profile_id + u')';
        }
        QStringList bullets = {
            u"- Receipt generated by Norvale "_s + m_data.tolvern_version,
            u"- Audit timestamp: "_s + or_dash(m_data.audit_completed_at),
            u"- Package identity: "_s + m_data.package_display_name,
            profile,
            u"- Deterministic counts: files %1, folders %2, issues %3"_s.arg(m_data.total_files)
                .arg(m_data.total_folders)
                .arg(m_data.total_issue_count),
        };
        if (has_text(m_data.manifest_reference)) {
            bullets.append(u"- Saved record reference captured: "_s + *m_data.manifest_reference);
        }
        for (const QString& bullet : bullets) {
            add(paragraph(bullet, m_styles.bullet));
        }
    }

    // Held by reference: the PdfReceiptData must outlive the builder. render_validated_receipt
    // uses a temporary builder within one statement.
    const PdfReceiptData& m_data;
    ReceiptFonts m_fonts;
    ReceiptStyles m_styles;
    std::vector<FlowablePtr> m_story;
};

// Every validation failure goes through here as a PdfReceiptValidationError carrying the given
// message.
void require(bool condition, const QString& message) {
    if (!condition) {
        throw PdfReceiptValidationError(message);
    }
}

} // namespace

SharedAuditIssues share_audit_issues(std::vector<AuditIssue> issues) {
    return std::make_shared<const std::vector<AuditIssue>>(std::move(issues));
}

// Tries three sources in order: the registered rule kind's pdf_label, the fixed "scanner" label,
// then a title-cased form of the id. For example, "file_name_length" gives "File Name Length".
QString pdf_receipt_rule_label(const QString& rule_id) {
    if (const RuleKind* kind = find_rule_kind(rule_id)) {
        return kind->pdf_label;
    }
    if (rule_id == u"scanner"_s) {
        return u"Package scanning"_s;
    }
    // Empty pieces from repeated underscores are skipped by the loop but kept by the join, so
    // "a__b" becomes "A  B".
    QStringList words = QString(rule_id).replace(u'_', u' ').split(u' ');
    for (QString& word : words) {
        if (!word.isEmpty()) {
            word = word.left(1).toUpper() + word.mid(1).toLower();
        }
    }
    return words.join(u' ');
}

void validate_pdf_receipt_data(const PdfReceiptData& data) {
    require(!data.package_display_name.trimmed().isEmpty(),
            u"package_display_name must be a non-blank string."_s);
    require(!data.profile_name.trimmed().isEmpty(), u"profile_name must be a non-blank string."_s);
    // The names are UTF-16 literals, so each message names the field that failed.
    const std::pair<const char16_t*, int> counts[] = {
        {u"total_files", data.total_files}, {u"total_folders", data.total_folders},
        {u"info_count", data.info_count},   {u"warn_count", data.warn_count},
        {u"fail_count", data.fail_count},   {u"total_issue_count", data.total_issue_count},
    };
    for (const auto& [name, value] : counts) {
        require(value >= 0, QString::fromUtf16(name) + u" must be an integer >= 0."_s);
    }
    const std::vector<AuditIssue>& issues = issues_of(data);
    // The count was already required to be >= 0 above, so a negative value has thrown before this
    // cast to size_t.
    require(static_cast<std::size_t>(data.total_issue_count) == issues.size(),
            u"total_issue_count must match number of issues."_s);
    // The sum is widened to qint64 so three large int counts cannot overflow before the
    // comparison.
    require(qint64(data.info_count) + data.warn_count + data.fail_count == data.total_issue_count,
            u"info/warn/fail counts must sum to total_issue_count."_s);
    int info = 0;
    int warn = 0;
    int fail = 0;
    // Tallies severities from the issues themselves; the check below then requires the tallies to
    // equal the stored counts.
    for (const AuditIssue& issue : issues) {
        switch (issue.severity) {
        case Severity::INFO:
            ++info;
            break;
        case Severity::WARN:
            ++warn;
            break;
        case Severity::FAIL:
            ++fail;
            break;
        }
    }
    require(info == data.info_count && warn == data.warn_count && fail == data.fail_count,
            u"Issue severities must match info_count/warn_count/fail_count."_s);
    // The required result follows from the tallies: any FAIL means FAIL; otherwise any WARN means
    // PASS_WITH_WARNINGS; otherwise PASS. For example, 0 fail, 2 warn and 5 info require
    // PASS_WITH_WARNINGS.
    if (fail > 0) {
        require(data.overall_result == OverallResult::FAIL,
                u"overall_result must be FAIL when any FAIL issues are present."_s);
    } else if (warn > 0) {
        require(
            data.overall_result == OverallResult::PASS_WITH_WARNINGS,
            u"overall_result must be PASS_WITH_WARNINGS when WARN issues exist and FAIL issues do not."_s);
    } else {
        require(data.overall_result == OverallResult::PASS,
                u"overall_result must be PASS when only INFO issues (or none) are present."_s);
    }
    // Findings share a handful of codes: each is looked at once.
    std::optional<IssueCode> last_code;
    // A code is checked only when it differs from the previous issue's code, so a run of equal
    // codes is checked once per run. The explanation is checked for every issue.
    for (const AuditIssue& issue : issues) {
        if (issue.issue_code != last_code) {
            require(has_visible_text(to_string(issue.issue_code)), u"issue_code must not be blank."_s);
            last_code = issue.issue_code;
        }
        require(has_visible_text(issue.explanation), u"issue explanation must not be blank."_s);
    }
}

// Fills defaults and copies the summary, then validates, so an inconsistent summary throws
// PdfReceiptValidationError.
PdfReceiptData build_pdf_receipt_data(const PdfReceiptInput& input) {
    PdfReceiptData data;
    if (input.package_display_name && !input.package_display_name->isEmpty()) {
        data.package_display_name = *input.package_display_name;
    } else {
        // Without a display name, the last component of package_root is used; if that is empty,
        // the whole package_root string is used.
        const QString name = path_last_component(input.package_root);
        data.package_display_name = name.isEmpty() ? input.package_root : name;
    }
    if (input.package_root_path && !input.package_root_path->isEmpty()) {
        data.package_root_path = resolved_absolute_path(*input.package_root_path);
    }
    data.profile_name = input.profile_name;
    data.profile_id = input.profile_id;
    data.audit_completed_at = input.audit_completed_at;
    data.checks_performed = deduplicate_folded(input.checks_performed);
    data.total_files = input.summary.total_files_scanned;
    data.total_folders = input.summary.total_folders_scanned;
    data.overall_result = input.summary.overall_result;
    data.info_count = input.summary.info_issue_count;
    data.warn_count = input.summary.warn_issue_count;
    data.fail_count = input.summary.fail_issue_count;
    data.total_issue_count = input.summary.total_issue_count;
    // A null issue list becomes a shared empty vector, so the data always holds a list.
    data.issues = input.issues ? input.issues : share_audit_issues({});
    // The generation time defaults to the current UTC time and is stored only as the
    // seconds-precision ISO string.
    const QDateTime generated = input.generated_utc.value_or(QDateTime::currentDateTimeUtc());
    data.generated_utc_iso = format_utc_iso_seconds(from_qdatetime(generated));
    data.tolvern_version = application_version();
    data.manifest_reference = input.manifest_reference;
    data.extra_does_not_confirm = deduplicate_folded(input.extra_does_not_confirm);
    validate_pdf_receipt_data(data);
    return data;
}

namespace {

// receipt_fonts is called before the try, so its errors are not rewrapped as render errors.
QByteArray render_validated_receipt(const PdfReceiptData& data) {
    const ReceiptFonts fonts = receipt_fonts();
    try {
        const std::vector<pdf::FlowablePtr> story = StoryBuilder(data, fonts).build();
        pdf::PageSetup setup;
        setup.page_size = QPageSize(QPageSize::Letter);
        setup.margins = QMarginsF(0.6 * INCH, 0.6 * INCH, 0.6 * INCH, 0.6 * INCH);
        pdf::DocumentInfo info;
        info.title = u"Package Readiness Receipt"_s;
        info.author = application_name();
        info.creator = application_name();
        // The stored ISO string is parsed back. If parsing fails, creation_time stays absent and
        // render_pdf uses the current time.
        const QDateTime generated = QDateTime::fromString(data.generated_utc_iso, Qt::ISODate);
        if (generated.isValid()) {
            info.creation_time = generated;
        }
        return pdf::render_pdf(story, setup, info);
    } catch (const PdfReceiptError&) {
        throw;
    } catch (const Error& error) {
        throw PdfReceiptRenderError(u"Unable to render PDF receipt: "_s + error.message());
    } catch (const std::exception& error) {
        throw PdfReceiptRenderError(u"Unable to render PDF receipt: "_s +
                                    QString::fromLocal8Bit(error.what()));
    }
}

} // namespace

// Validates again because callers can build PdfReceiptData directly instead of through
// build_pdf_receipt_data.
QByteArray build_pdf_receipt_bytes(const PdfReceiptData& data) {
    validate_pdf_receipt_data(data);
    return render_validated_receipt(data);
}

// Validates before any write. The optional audit root becomes a protected path for write_export,
// and the PDF is rendered inside write_export's callback.
QString export_pdf_receipt(const PdfReceiptData& data, const QString& destination, bool overwrite,
                           const std::optional<QString>& audit_root) {
    validate_pdf_receipt_data(data);
    ExportRequest request;
    request.destination = destination;
    request.overwrite = overwrite;
    if (audit_root) {
        request.protected_paths = {*audit_root};
    }
    request.variant = export_write_variant(Exporter::PdfReceipt);
    request.messages = export_messages(Exporter::PdfReceipt);
    try {
        write_export(request, [&data] { return render_validated_receipt(data); });
    } catch (const ExportWriteError& error) {
        throw PdfReceiptIOError(error.message());
    }
    // Returns the destination as a resolved absolute path, not the string the caller passed.
    return resolved_absolute_path(destination);
}

} // namespace norvale
