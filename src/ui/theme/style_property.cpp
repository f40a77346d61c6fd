/*
 * Sets a widget's dynamic style property and re-polishes it, because Qt style sheets don't
 * re-evaluate property selectors by themselves.
 */
#include "ui/theme/style_property.h"

#include <QStyle>
#include <QWidget>

namespace norvale {

void set_style_property(QWidget* widget, const char* name, const QVariant& value) {
    if (widget == nullptr || widget->property(name) == value) {
        return;
    }
    widget->setProperty(name, value);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace norvale
