/*
 * Decides, from a status text, guidance mode and a page index, whether guidance-related texts show
 * in the window.
 */
#include "workflows/guidance_rules.h"

using namespace Qt::StringLiterals;

namespace norvale {

bool verify_result_message_visible(const QString& status, bool guidance_on) {
    const QString normalized = status.trimmed().toUpper();
    if (normalized == u"CHANGES FOUND"_s) {
        return false;
    }
    return guidance_on || (normalized != u"-"_s && normalized != u"NO CHANGES FOUND"_s);
}

bool top_status_visible(bool guidance_on, int page_index) {
    // A negative index also counts as outside the first four pages.
    return guidance_on && (page_index < 0 || page_index > 3);
}

} // namespace norvale
