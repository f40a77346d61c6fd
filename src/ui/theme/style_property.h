#pragma once

#include <QVariant>

class QWidget;

namespace norvale {

// Sets a dynamic property that the style sheet reads and re-polishes the widget so the change shows at
// once. Does nothing when the value is unchanged.
void set_style_property(QWidget* widget, const char* name, const QVariant& value);

} // namespace norvale
