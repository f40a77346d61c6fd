#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace norvale {

// A Check page button with its object name and style role; an empty role leaves the plain button look.
QPushButton* make_check_button(const QString& text, const QString& object_name, QWidget* parent,
                               const QString& role = QStringLiteral("secondary"));

} // namespace norvale
