/*
 * Turns the Verify page's panel states and finished verification results into the titles, badges,
 * colours, counts and short texts the page shows. verify_state_view gives each state's
 * presentation, and verify_result_state picks the state for a finished result. verify_card_counts
 * supplies the six numbers that both the metric cards and verify_counts_line use. The other
 * functions shorten finding details and coverage warnings for display, or pick a text by matching
 * the badge strings that verify_state_view returns, so those strings and these comparisons must
 * change together.
 */
#include "ui/verify/verify_page_texts.h"

#include "ui/theme/theme.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace norvale {

// Each case fills VerifyStateView in field order: title, badge, badge colour, tone, message,
// progress visibility, badge visibility. Ready is the only state that hides the badge.
VerifyStateView verify_state_view(VerifyPanelState state) {
    switch (state) {
    case VerifyPanelState::Ready:
        return {u"Ready to verify"_s,
                u"-"_s,
                THEME.verify_ready_badge,
                u"neutral"_s,
                u"Select a folder and Saved Record to begin."_s,
                false,
                false};
    case VerifyPanelState::Running:
        return {u"Verification in progress"_s,
                u"RUNNING"_s,
                THEME.verify_running_badge,
                u"running"_s,
                u"Checking folder files against the selected saved record."_s,
                true,
                true};
    // Cancelling gives no badge colour, so the badge keeps the colour of the run it interrupts.
    case VerifyPanelState::Cancelling:
        return {
            u"Cancelling verification"_s,
            u"CANCELLING"_s,
            std::nullopt,
            u"running"_s,
            u"Waiting for the current filesystem operation to finish. No completed result is available."_s,
            true,
            true};
    case VerifyPanelState::Cancelled:
        return {
            u"Verification cancelled"_s,
            u"CANCELLED"_s,
            THEME.failure_red,
            u"cancelled"_s,
            u"Verification was cancelled. No completed result or export is available. Run Verify again to "
            u"check the folder."_s,
            false,
            true};
    case VerifyPanelState::Failed:
        return {u"Verification failed"_s,
                u"FAILED"_s,
                THEME.failure_red,
                u"error"_s,
                u"The selected folder could not be verified."_s,
                false,
                true};
    case VerifyPanelState::Rejected:
        return {u"Verification not completed"_s,
                u"REJECTED"_s,
                THEME.warning_amber,
                u"rejected"_s,
                u"Verification did not start because the selected inputs are invalid."_s,
                false,
                true};
    case VerifyPanelState::Incomplete:
        return {
            u"Verification Incomplete"_s,
            u"INCOMPLETE"_s,
            THEME.warning_amber,
            u"incomplete"_s,
            u"Some files or folders could not be checked, now or when the saved record was made. Review the "
            u"items below before relying on this result."_s,
            true,
            true};
    case VerifyPanelState::ExactMatch:
        return {u"Verification Successful"_s,
                u"NO CHANGES FOUND"_s,
                THEME.success_green,
                u"pass"_s,
                u"Every file in the folder matches the saved record."_s,
                true,
                true};
    case VerifyPanelState::Mismatch:
        return {u"Verification Found Differences"_s,
                u"CHANGES FOUND"_s,
                THEME.verify_mismatch_badge,
                u"mismatch"_s,
                u"The folder differs from the saved record."_s,
                true,
                true};
    }
    // Reached only for a value outside the enumerators; the result has empty texts, a hidden
    // progress panel and a visible badge.
    return {};
}

// Scan issues and record gaps win over the status. An EXACT_MATCH result with one scan issue is
// shown as Incomplete rather than with a success badge.
VerifyPanelState verify_result_state(const ManifestVerificationResult& verification) {
    if (!verification.scan_issues.empty() || !verification.record_gaps.empty()) {
        return VerifyPanelState::Incomplete;
    }
    return verification.status == VerificationStatus::EXACT_MATCH ? VerifyPanelState::ExactMatch
                                                                  : VerifyPanelState::Mismatch;
}

// This order is the card order. verify_card_value_color relies on it through its indices (2
// matched, 3 missing, 4 unexpected, 5 modified), and so does verify_counts_line through counts[0]
// to counts[5].
std::vector<qint64> verify_card_counts(const ManifestVerificationResult& verification) {
    return {verification.expected_file_count,
            verification.actual_file_count,
            verification.matched_count,
            static_cast<qint64>(verification.missing_files.size()),
            static_cast<qint64>(verification.unexpected_files.size()),
            static_cast<qint64>(verification.modified_files.size())};
}

QString verify_counts_line(const ManifestVerificationResult& verification) {
    const std::vector<qint64> counts = verify_card_counts(verification);
    // Scan issues have no card, so they are counted here directly. For example, counts {10, 9, 8,
    // 2, 1, 0} with 3 scan issues give "Expected: 10 | Actual: 9 | Matched: 8 | Missing: 2 |
    // Unexpected: 1 | Modified: 0 | Scan Issues: 3".
    return u"Expected: %1 | Actual: %2 | Matched: %3 | Missing: %4 | Unexpected: %5 | Modified: %6 | "
           u"Scan Issues: %7"_s.arg(counts[0])
               .arg(counts[1])
               .arg(counts[2])
               .arg(counts[3])
               .arg(counts[4])
               .arg(counts[5])
               .arg(static_cast<qint64>(verification.scan_issues.size()));
}

QString verify_card_value_color(int card_index, const QString& value) {
    // "Unknown" and "-" are muted on every card, whatever their case or surrounding spaces. Any
    // other value takes its colour from the card index.
    const QString shown = value.trimmed().toLower();
    if (shown == u"unknown"_s || shown == u"-"_s) {
        return THEME.muted_text;
    }
    switch (card_index) {
    // Missing (3) and modified (5) share the changed colour, unexpected (4) takes the warning
    // colour, and expected and actual fall to the default.
    case 2:
        return THEME.verify_matched_value;
    case 3:
    case 5:
        return THEME.verify_changed_value;
    case 4:
        return THEME.verify_warning_value;
    default:
        return THEME.metric_value_text;
    }
}

// Statuses are matched by exact text; any other status keeps its full detail unchanged.
QString verify_finding_shown_detail(const QString& status, const QString& full_detail) {
    if (status == u"Missing"_s) {
        return full_detail.contains(u"scan coverage was incomplete"_s)
                   ? u"Not found among examined files; scan coverage is incomplete."_s
                   : u"Expected in Saved Record; not found."_s;
    }
    if (status == u"Unexpected"_s) {
        return u"Not present in Saved Record."_s;
    }
    if (status == u"Modified"_s) {
        // A size-change detail is shown in full, because it starts with the sizes in parentheses;
        // other modified details collapse to one of two fixed sentences.
        if (full_detail.startsWith(u"File size changed ("_s)) {
            return full_detail;
        }
        return full_detail.contains(u"Digital fingerprint changed"_s) ? u"Content fingerprint changed."_s
                                                                      : u"File contents changed."_s;
    }
    return full_detail;
}

QString verify_coverage_warning_shown_text(const QString& full_warning) {
    // Only this exact sentence gets its own short form. Any change to its wording sends it to the
    // generic incomplete text at the end.
    if (full_warning == u"Expected saved-record paths were not found in the completed scan. This is a "
                        u"verification difference, not evidence that another file or folder could not be "
                        u"examined."_s) {
        return u"Missing Saved Record paths indicate differences, not missed scans."_s;
    }
    // This is a prefix match, so every unavailable-evidence warning, whatever detail follows,
    // becomes the same line.
    if (full_warning.startsWith(u"Coverage evidence is unavailable"_s)) {
        return u"Coverage evidence is unavailable. Full folder coverage cannot be confirmed."_s;
    }
    return u"Coverage is incomplete. Some items could not be examined; review details before relying on this "
           u"result."_s;
}

QString verify_findings_empty_text(const QString& badge) {
    // The comparison is on uppercase, so badge case does not matter. Mismatch's "CHANGES FOUND"
    // and Ready's "-" match none of the tests and get the final text.
    const QString upper = badge.toUpper();
    if (upper == u"NO CHANGES FOUND"_s) {
        return u"No differences were reported. Matched file counts remain above."_s;
    }
    if (upper == u"FAILED"_s || upper == u"REJECTED"_s || upper == u"CANCELLED"_s ||
        upper == u"INCOMPLETE"_s) {
        return u"No individual findings to show. Review the status and any coverage warning above."_s;
    }
    if (upper == u"RUNNING"_s || upper == u"CANCELLING"_s) {
        return u"Findings will appear when verification finishes."_s;
    }
    return u"Run Verify to see findings."_s;
}

} // namespace norvale
