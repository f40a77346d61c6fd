#pragma once

#include "integrity/manifest_verification.h"
#include "workflows/coverage_display.h"

#include <QString>

#include <optional>
#include <vector>

namespace norvale {

// The states of the Verify page's result panel.
enum class VerifyPanelState {
    Ready,
    Running,
    Cancelling,
    Cancelled,
    Failed,
    Rejected,
    Incomplete,
    ExactMatch,
    Mismatch,
};

// How the result panel presents one state. Cancelling keeps the badge colour, the counts and the cards.
struct VerifyStateView {
    QString title;
    QString badge;
    std::optional<QString> badge_color; // absent: keep the current colour
    QString tone;
    QString message;
    bool progress_visible = false;
    bool badge_visible = true;
};

VerifyStateView verify_state_view(VerifyPanelState state);

// A finished verification's state: scan issues first (Incomplete), then by its status.
VerifyPanelState verify_result_state(const ManifestVerificationResult& verification);

inline const QString VERIFY_COUNTS_NOT_CALCULATED = QStringLiteral("Counts not yet calculated");
inline const QString VERIFY_UNKNOWN_COUNTS_LINE =
    QStringLiteral("Expected: Unknown | Actual: Unknown | Matched: Unknown | Missing: Unknown | "
                   "Unexpected: Unknown | Modified: Unknown | Scan Issues: Unknown");
inline const QString VERIFY_INITIAL_COVERAGE_SUMMARY =
    QStringLiteral("Coverage summary: Files discovered: Unknown | Folders discovered: Unknown | "
                   "Files successfully hashed: Unknown | Folders inventoried: Unknown");
inline const QString VERIFY_INITIAL_COVERAGE_EXCEPTIONS = QStringLiteral(
    "Coverage exceptions: Excluded: Not available | Skipped: Unknown | Could not read: Unknown | "
    "Unavailable: Unknown | Errors: Unknown");

QString verify_counts_line(const ManifestVerificationResult& verification);

// The six card values in card order: expected, actual, matched, missing, unexpected, modified.
std::vector<qint64> verify_card_counts(const ManifestVerificationResult& verification);

// The value colour of a metric card (index in card order) for the value it shows.
QString verify_card_value_color(int card_index, const QString& value);

// The shorter Details text the findings table shows for a row of the given status.
QString verify_finding_shown_detail(const QString& status, const QString& full_detail);

// The short visible text of a coverage warning (its full text goes to the tool tip).
QString verify_coverage_warning_shown_text(const QString& full_warning);

// The text shown instead of an empty findings table.
QString verify_findings_empty_text(const QString& badge);

} // namespace norvale
