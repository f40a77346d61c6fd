/*
 * Makes the Profiles page buttons: each gets its object name and a role property of primary or
 * secondary, primary ones also a cyan accent property, and all take the theme's button height.
 */
#include "ui/profiles/profile_page_controls.h"

#include "ui/theme/theme.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace norvale {

QPushButton* make_profile_button(const QString& text, const QString& object_name, bool primary,
                                 QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(object_name);
    button->setProperty("role", primary ? u"primary"_s : u"secondary"_s);
    if (primary) {
        button->setProperty("accent", u"cyan"_s);
    }
    button->setMinimumHeight(THEME.button_height);
    return button;
}

} // namespace norvale
