/*
 * Creates a button owned by `parent`, with its object name set. When `role` is not empty, it also
 * gets a dynamic "role" property that style sheets can match.
 */
#include "ui/check/check_button.h"

#include <QPushButton>

namespace norvale {

QPushButton* make_check_button(const QString& text, const QString& object_name, QWidget* parent,
                               const QString& role) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(object_name);
    if (!role.isEmpty()) {
        button->setProperty("role", role);
    }
    return button;
}

} // namespace norvale
