/*
 * Shared plumbing of the editor's category pages: object name and styled background, fixed input
 * widths, the guidance labels a page registers, disclosures that ask for a refit, and one
 * `changed` signal fed by every control type the page holds. `connect_change_signals` and
 * `fix_input_widths` act on whatever children exist when they are called.
 */
#include "ui/profiles/editor/rule_category_editor.h"

#include "ui/profiles/editor/rule_category_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace norvale {

RuleCategoryEditor::RuleCategoryEditor(const QString& object_name, QWidget* parent)
    : QWidget(parent) {
    setObjectName(object_name);
    // Style sheet backgrounds as on a plain QWidget, which the pages were before they had classes.
    setAttribute(Qt::WA_StyledBackground, true);
}

RuleCategoryEditor::~RuleCategoryEditor() = default;

// `findChildren` searches all descendants, so spin boxes inside groups and disclosures are
// included.
void RuleCategoryEditor::fix_input_widths() {
    for (QSpinBox* spin : findChildren<QSpinBox*>()) {
        fix_spin_width(spin);
    }
}

// Only labels made through `make_guidance_label` are affected.
void RuleCategoryEditor::set_show_guidance(bool enabled) {
    for (QLabel* label : std::as_const(m_guidance_labels)) {
        label->setVisible(enabled);
    }
}

QString RuleCategoryEditor::join_or_off(const QStringList& parts) {
    return parts.isEmpty() ? u"Off"_s : parts.join(u"; "_s);
}

// The label has no parent here; the page's layout adopts it. Its pointer is kept for
// `set_show_guidance`.
QLabel* RuleCategoryEditor::make_guidance_label(const QString& text) {
    QLabel* label = make_help_label(text, true, nullptr);
    m_guidance_labels << label;
    return label;
}

QWidget* RuleCategoryEditor::make_refitting_disclosure(const QString& text, const QString& object_name,
                                                       QWidget* body) {
    const DisclosureSection made = make_disclosure_section(text, object_name, body);
    connect(made.toggle, &QToolButton::toggled, this, &RuleCategoryEditor::refit_requested);
    return made.section;
}

void RuleCategoryEditor::connect_change_signals() {
    for (QCheckBox* box : findChildren<QCheckBox*>()) {
        connect(box, &QCheckBox::toggled, this, &RuleCategoryEditor::changed);
    }
    for (QSpinBox* spin : findChildren<QSpinBox*>()) {
        connect(spin, &QSpinBox::valueChanged, this, &RuleCategoryEditor::changed);
    }
    for (QComboBox* combo : findChildren<QComboBox*>()) {
        connect(combo, &QComboBox::currentIndexChanged, this, &RuleCategoryEditor::changed);
    }
    // A spin box holds its own line edit; skipping those stops a spin change from emitting
    // `changed` twice, since `valueChanged` is already connected.
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        if (qobject_cast<QSpinBox*>(edit->parentWidget()) == nullptr) {
            connect(edit, &QLineEdit::textChanged, this, &RuleCategoryEditor::changed);
        }
    }
    // List edits also change the page's height, so they request a refit as well.
    for (StringListEditor* list : findChildren<StringListEditor*>()) {
        connect(list, &StringListEditor::changed, this, &RuleCategoryEditor::changed);
        connect(list, &StringListEditor::changed, this, &RuleCategoryEditor::refit_requested);
    }
}

} // namespace norvale
