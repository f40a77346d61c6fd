/*
 * Edits the minimum and maximum total file count rules, each a checkbox with a spin box in one
 * form. load and write_draft move values between rules and controls, and write adds nothing
 * further. summary_text names only the enabled limits. refresh_enabled_states greys out each spin
 * box while its switch is off, keeping the value.
 */
#include "ui/profiles/editor/file_counts_editor.h"

#include "ui/profiles/editor/rule_category_controls.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>

using namespace Qt::StringLiterals;

namespace norvale {

FileCountsEditor::FileCountsEditor(QWidget* parent)
    : RuleCategoryEditor(u"fileCountsPage"_s, parent) {
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    m_min_enabled = new QCheckBox(u"Enable minimum total file count"_s, this);
    m_min_enabled->setObjectName(u"minCountEnabledToggle"_s);
    // The range starts at 0, so a limit of zero files can be entered.
    m_min = make_spin(u"minFileCountSpin"_s, 0, SPIN_MAXIMUM, nullptr);
    m_min->setAccessibleDescription(u"The minimum number of files across the checked folder and nested "
                                    u"folders. The value is retained while the minimum check is off."_s);
    m_max_enabled = new QCheckBox(u"Enable maximum total file count"_s, this);
    m_max_enabled->setObjectName(u"maxCountEnabledToggle"_s);
    m_max = make_spin(u"maxFileCountSpin"_s, 0, SPIN_MAXIMUM, nullptr);
    m_max->setAccessibleDescription(u"The maximum number of files across the checked folder and nested "
                                    u"folders. The value is retained while the maximum check is off."_s);
    form->addRow(m_min_enabled);
    form->addRow(make_field_label(u"Minimum files"_s, nullptr), m_min);
    form->addRow(m_max_enabled);
    form->addRow(make_field_label(u"Maximum files"_s, nullptr), m_max);
    form->addRow(make_guidance_label(
        u"Counts are whole numbers of files, for example 10 files. Nested folders are included."_s));
    connect_change_signals();
}

FileCountsEditor::~FileCountsEditor() = default;

void FileCountsEditor::load(const ProfileRules& rules) {
    const auto load_count = [](const std::optional<CountProfileRule>& rule, QCheckBox* enabled,
                               QSpinBox* spin) {
        enabled->setChecked(rule && rule->enabled);
        // An absent rule shows 0 and off; stored values outside the spin range are clamped on
        // load.
        set_spin_clamped(spin, rule ? rule->value : 0);
    };
    load_count(rules.min_total_file_count, m_min_enabled, m_min);
    load_count(rules.max_total_file_count, m_max_enabled, m_max);
}

void FileCountsEditor::write_draft(ProfileRules& rules) const {
    // Values are written even when a limit is off, which keeps them, as the accessible
    // descriptions say.
    rules.min_total_file_count = CountProfileRule{m_min_enabled->isChecked(), m_min->value()};
    rules.max_total_file_count = CountProfileRule{m_max_enabled->isChecked(), m_max->value()};
}

void FileCountsEditor::write(ProfileRules& rules) const {
    // No other validation happens here; both values already lie within the spin range.
    write_draft(rules);
}

QString FileCountsEditor::summary_text(const ProfileRules& rules) const {
    QStringList parts;
    if (rules.min_total_file_count && rules.min_total_file_count->enabled) {
        // A minimum of 10 switched on with the maximum off gives the single part "minimum 10".
        parts << u"minimum %1"_s.arg(rules.min_total_file_count->value);
    }
    if (rules.max_total_file_count && rules.max_total_file_count->enabled) {
        parts << u"maximum %1"_s.arg(rules.max_total_file_count->value);
    }
    return join_or_off(parts);
}

void FileCountsEditor::refresh_enabled_states() {
    // Each spin box follows only its own switch, so the two limits can be enabled independently.
    m_min->setEnabled(m_min_enabled->isChecked());
    m_max->setEnabled(m_max_enabled->isChecked());
}

} // namespace norvale
