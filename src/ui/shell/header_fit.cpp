/*
 * Picks the header's description sentence by window width and applies it to the header widgets.
 * The thresholds live in header_description_for_width. The fit function only shows, hides or
 * re-texts the label and divider, so calling it on every resize is cheap.
 */
#include "ui/shell/header_fit.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace norvale {

std::optional<QString> header_description_for_width(int window_width) {
    // Example: 699 gives nothing, 700 to 939 give the short form, and 940 or more gives the full
    // sentence.
    if (window_width < 700) {
        return std::nullopt;
    }
    // The product name says what it is on every platform; only Windows builds say "Windows".
#ifdef Q_OS_WIN
    return window_width >= 940 ? u"Windows desktop file checking and verification."_s
                               : u"Windows desktop file checking."_s;
#else
    return window_width >= 940 ? u"Desktop file checking and verification."_s : u"Desktop file checking."_s;
#endif
}

void fit_application_header_description(int window_width, QWidget* divider, QLabel* description) {
    if (divider == nullptr || description == nullptr) {
        return;
    }
    const std::optional<QString> text = header_description_for_width(window_width);
    divider->setVisible(text.has_value());
    description->setVisible(text.has_value());
    // The text is set only when it differs, so a resize within the same width band leaves the
    // label untouched.
    if (text && description->text() != *text) {
        description->setText(*text);
    }
}

} // namespace norvale
