/*
 * Edits the "portable names" rule: a main switch, one check box per target system, an NFC
 * requirement and a Windows path-length limit. Each target box sits at the same index in m_targets
 * as its target in portable_targets(), and load and write_draft map boxes to target IDs by that
 * index. write_draft turns a rule that was never switched on back into "no rule". write adds the
 * one check the model needs from this page: at least one target when the rule is enabled.
 */
#include "ui/profiles/editor/portable_names_editor.h"

#include "profiles/profile_errors.h"
#include "rules/portable_names_rule.h"
#include "ui/profiles/editor/rule_category_controls.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace norvale {

// The sub-controls are greyed out while the main box is off, and refresh_enabled_states keeps them
// in step with it.
PortableNamesEditor::PortableNamesEditor(QWidget* parent)
    : RuleCategoryEditor(u"portableNamesPage"_s, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_enabled = new QCheckBox(u"Report names other systems refuse"_s, this);
    m_enabled->setObjectName(u"portableNamesEnabledToggle"_s);
    layout->addWidget(m_enabled);
    layout->addWidget(make_guidance_label(
        u"Finds names that differ only by letter case or by how accents are written, characters and device "
        u"names Windows refuses, names ending in a dot or a blank, and names or paths too long for the "
        u"systems below. Nothing is renamed."_s));
    layout->addWidget(make_field_label(u"Where will the package go?"_s, this));
    // One box per target, created in portable_targets() order. The object name holds the target
    // ID, so each box can be found by ID.
    for (const PortableTarget target : portable_targets()) {
        // Names keep their own capitals ("macOS"); only the start of a plain phrase is raised.
        QString label = portable_target_label(target);
        // Only the removable-media label is a plain phrase, so only its first letter is raised.
        // Other labels stay as portable_target_label returns them.
        if (target == PortableTarget::RemovableMedia) {
            label[0] = label[0].toUpper();
        }
        auto* box = new QCheckBox(label, this);
        box->setObjectName(u"portableTarget_"_s + portable_target_id(target));
        layout->addWidget(box);
        m_targets << box;
    }
    auto* form_host = new QWidget(this);
    auto* form = new QFormLayout(form_host);
    form->setContentsMargins(0, 4, 0, 0);
    // The limit ranges from 1 to 32767 characters.
    m_max_path_length = make_spin(u"portableMaxPathLengthSpin"_s, 1, 32767, nullptr);
    form->addRow(make_field_label(u"Longest Windows path"_s, nullptr), m_max_path_length);
    layout->addWidget(form_host);
    m_require_nfc = new QCheckBox(u"Require composed accents (NFC)"_s, this);
    m_require_nfc->setObjectName(u"portableRequireNfcToggle"_s);
    layout->addWidget(m_require_nfc);
    // Toggling the main box immediately enables or disables the target boxes, the NFC option and
    // the path-length field.
    connect(m_enabled, &QCheckBox::toggled, this, &PortableNamesEditor::refresh_enabled_states);
    connect_change_signals();
}

PortableNamesEditor::~PortableNamesEditor() = default;

// A profile without the rule loads the default rule's values into the controls, with the main box
// cleared.
void PortableNamesEditor::load(const ProfileRules& rules) {
    const PortableNamesProfileRule rule = rules.portable_names.value_or(PortableNamesProfileRule{});
    m_enabled->setChecked(rules.portable_names && rule.enabled);
    // Box i is ticked when the rule's target list contains the ID of portable_targets()[i]. IDs
    // that match no listed target are ignored.
    for (qsizetype i = 0; i < m_targets.size(); ++i) {
        m_targets[i]->setChecked(rule.targets.contains(portable_target_id(portable_targets()[i])));
    }
    m_require_nfc->setChecked(rule.require_nfc);
    set_spin_clamped(m_max_path_length, rule.max_path_length);
    // Called explicitly because setChecked emits toggled only when the state actually changes, and
    // the sub-controls must follow the loaded state either way.
    refresh_enabled_states();
}

void PortableNamesEditor::write_draft(ProfileRules& rules) const {
    PortableNamesProfileRule rule;
    rule.enabled = m_enabled->isChecked();
    // The target list starts empty so that only ticked boxes end up in it, whatever the default
    // rule holds.
    rule.targets.clear();
    for (qsizetype i = 0; i < m_targets.size(); ++i) {
        if (m_targets[i]->isChecked()) {
            rule.targets << portable_target_id(portable_targets()[i]);
        }
    }
    rule.require_nfc = m_require_nfc->isChecked();
    rule.max_path_length = m_max_path_length->value();
    // A rule never switched on stays out of the profile, which is then written as before.
    if (!rule.enabled && rule == PortableNamesProfileRule{false}) {
        rules.portable_names.reset();
        return;
    }
    rules.portable_names = rule;
}

// Unlike write_draft, rejects an enabled rule with no target. Draft-based summaries therefore
// still work while no target is ticked.
void PortableNamesEditor::write(ProfileRules& rules) const {
    write_draft(rules);
    if (rules.portable_names && rules.portable_names->enabled && rules.portable_names->targets.isEmpty()) {
        throw ProfileValidationError(u"Choose at least one system the package will go to, or turn off the "
                                     u"portable-names check."_s);
    }
}

QString PortableNamesEditor::summary_text(const ProfileRules& rules) const {
    if (!rules.portable_names || !rules.portable_names->enabled) {
        return u"Off"_s;
    }
    QStringList labels;
    for (const QString& id : rules.portable_names->targets) {
        // Target IDs that parse_portable_target does not recognise are left out of the summary.
        if (const auto target = parse_portable_target(id)) {
            labels << portable_target_label(*target);
        }
    }
    return u"For "_s + labels.join(u", "_s);
}

// Covers every sub-control. The main box itself stays enabled so the rule can always be switched
// back on.
void PortableNamesEditor::refresh_enabled_states() {
    const bool on = m_enabled->isChecked();
    for (QCheckBox* box : m_targets) {
        box->setEnabled(on);
    }
    m_require_nfc->setEnabled(on);
    m_max_path_length->setEnabled(on);
}

} // namespace norvale
