#pragma once

#include <QString>

class QFrame;
class QLineEdit;
class QPushButton;
class QWidget;

namespace norvale {

// A Compare page button named by its text; a `role` ("primary") gives it the purple accent.
QPushButton* make_compare_button(const QString& text, const QString& object_name, QWidget* parent,
                                 const QString& role = {});

// A path field with a placeholder and a clear button.
QLineEdit* make_compare_path_field(const QString& placeholder, const QString& object_name, QWidget* parent);

// A titled input card: its label above the field and its button.
QFrame* make_compare_input_card(const QString& title, QLineEdit* field, QPushButton* button, QWidget* parent);

} // namespace norvale
