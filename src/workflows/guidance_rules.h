#pragma once

#include <QString>

namespace norvale {

// Below this window width the Check result message is kept only for runs that did not finish normally.
inline constexpr int CHECK_RESULT_MESSAGE_MIN_WIDTH = 1050;

// Whether the Check page shows its result message: always for a result label of "ERROR", "FAILED",
// "CANCELLED" or "CANCELLING" (trimmed, any case); otherwise only on a window at least 1050 wide
// with guidance on.
bool check_result_message_visible(const QString& result_label, int window_width, bool guidance_on);

// Whether the Verify page shows its result message: never for "CHANGES FOUND" (trimmed, any case);
// otherwise with guidance on, or for any status other than "-" and "NO CHANGES FOUND".
bool verify_result_message_visible(const QString& status, bool guidance_on);

// Whether the window's top status line shows: with guidance on, on any page but Home, Check, Verify and
// Compare (indexes 0 to 3).
bool top_status_visible(bool guidance_on, int page_index);

} // namespace norvale
