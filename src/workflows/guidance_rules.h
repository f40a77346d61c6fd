#pragma once

#include <QString>

namespace norvale {

// Whether the Verify page shows its result message: never for "CHANGES FOUND" (trimmed, any case);
// otherwise with guidance on, or for any status other than "-" and "NO CHANGES FOUND".
bool verify_result_message_visible(const QString& status, bool guidance_on);

// Whether the window's top status line shows: with guidance on, on any page but Home, Check, Verify and
// Compare (indexes 0 to 3).
bool top_status_visible(bool guidance_on, int page_index);

} // namespace norvale
