#include "workflows/guidance_rules.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace norvale {

bool check_result_message_visible(const QString& result_label, int window_width, bool guidance_on) {
    static const QStringList always_shown = {u"ERROR"_s, u"FAILED"_s, u"CANCELLED"_s, u"CANCELLING"_s};
    if (always_shown.contains(result_label.trimmed().toUpper())) {
        return true;
    }
    return window_width >= CHECK_RESULT_MESSAGE_MIN_WIDTH && guidance_on;
}

bool verify_result_message_visible(const QString& status, bool guidance_on) {
    const QString normalized = status.trimmed().toUpper();
    if (normalized == u"CHANGES FOUND"_s) {
        return false;
    }
    return guidance_on || (normalized != u"-"_s && normalized != u"NO CHANGES FOUND"_s);
}

bool top_status_visible(bool guidance_on, int page_index) {
    return guidance_on && (page_index < 0 || page_index > 3);
}

} // namespace norvale
