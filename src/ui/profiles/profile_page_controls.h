#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace norvale {

// A Profiles page button: primary ones carry the cyan accent; all share the theme's button height.
QPushButton* make_profile_button(const QString& text, const QString& object_name, bool primary,
                                 QWidget* parent);

} // namespace norvale
