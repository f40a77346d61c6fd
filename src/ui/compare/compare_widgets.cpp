/*
 * Factory functions that build the Compare forms' buttons, path fields and titled input cards,
 * each created under the given parent so Qt's parent ownership deletes it with that parent. A card
 * takes a field and a button made elsewhere, puts a plain-text label above them and wraps both in
 * a PathInputRow with a compact browse button.
 */
#include "ui/compare/compare_widgets.h"

#include "ui/widgets/labels.h"
#include "ui/widgets/path_input_row.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace norvale {

QPushButton* make_compare_button(const QString& text, const QString& object_name, QWidget* parent,
                                 const QString& role) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(object_name);
    // The visible text doubles as the accessible name, so screen readers announce the label the
    // user sees.
    button->setAccessibleName(text);
    // Without a role neither property is set, so style rules keyed on role or accent leave the
    // button plain.
    if (!role.isEmpty()) {
        button->setProperty("role", role);
        button->setProperty("accent", u"purple"_s);
    }
    return button;
}

QLineEdit* make_compare_path_field(const QString& placeholder, const QString& object_name, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(object_name);
    field->setPlaceholderText(placeholder);
    field->setClearButtonEnabled(true);
    return field;
}

QFrame* make_compare_input_card(const QString& title, QLineEdit* field, QPushButton* button,
                                QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(u"compareInputCard"_s);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* label = make_label(title, u"compareInputLabel"_s, card, LabelOption::PlainText);
    // The buddy link makes the label's shortcut, when it has one, move focus to the field.
    label->setBuddy(field);
    layout->addWidget(label);
    // The row takes the existing field and button; the card becomes its parent.
    auto* row = new PathInputRow(field, button, card);
    row->set_compact_browse(true);
    layout->addWidget(row);
    return card;
}

} // namespace norvale
