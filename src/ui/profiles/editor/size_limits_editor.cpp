/*
 * Converts between byte counts and the value-plus-unit pairs shown in the "File Size" page, which
 * has a minimum and a maximum row, each made of an enable check box, a spin box and a unit combo
 * box. load() turns each stored byte count into the largest exactly dividing unit and fills the
 * controls. write_draft() and write() multiply the spin value by the factor of the chosen unit to
 * get the stored byte count. write() first rejects an unknown unit, and summary_text() prefers the
 * unit the user currently has selected.
 */
#include "ui/profiles/editor/size_limits_editor.h"

#include "profiles/profile_errors.h"
#include "ui/profiles/editor/rule_category_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

using namespace Qt::StringLiterals;

namespace norvale {

// Walks SIZE_UNITS from its end and takes the first unit that divides the size exactly. With the
// binary units the guidance label states, 5,242,880 bytes gives {5, "MB"}.
std::pair<qint64, QString> size_in_display_unit(qint64 size_bytes) {
    if (size_bytes <= 0) {
        return {0, u"B"_s};
    }
    for (auto it = SIZE_UNITS.rbegin(); it != SIZE_UNITS.rend(); ++it) {
        // A factor of 1 is skipped, so sizes that no larger unit divides drop through to the
        // explicit "B" return below.
        if (it->factor > 1 && it->factor <= size_bytes && size_bytes % it->factor == 0) {
            return {size_bytes / it->factor, QString::fromUtf16(it->name)};
        }
    }
    // For example, 1,536 bytes leaves 512 over 1,024, so the result is {1536, "B"}.
    return {size_bytes, u"B"_s};
}

SizeLimitsEditor::SizeLimitsEditor(QWidget* parent)
    : RuleCategoryEditor(u"fileSizePage"_s, parent) {
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);

    // Builds one size row, deriving object names from the prefix (for example "minFileSizeSpin"
    // and "minFileSizeUnit"). The spin box and combo box are created without a parent and become
    // children of the row widget when its layout adds them.
    const auto build_size = [&](SizeControls& controls, const QString& enable_text, const QString& label,
                                const QString& object_prefix) {
        controls.toggle = new QCheckBox(enable_text, this);
        controls.toggle->setObjectName(object_prefix + u"EnabledToggle"_s);
        controls.value = make_spin(object_prefix + u"Spin"_s, 0, SPIN_MAXIMUM, nullptr);
        controls.value->setAccessibleName(label);
        controls.unit = make_unit_selector(object_prefix + u"Unit"_s, nullptr);
        controls.unit->setAccessibleName(label + u" unit"_s);
        auto* row = new QWidget(this);
        auto* row_layout = new QHBoxLayout(row);
        row_layout->setContentsMargins(0, 0, 0, 0);
        row_layout->addWidget(controls.value);
        row_layout->addWidget(controls.unit);
        row_layout->addStretch(1);
        form->addRow(controls.toggle);
        form->addRow(make_field_label(label, nullptr), row);
    };
    build_size(m_min, u"Enable minimum file size"_s, u"Minimum size"_s, u"minFileSize"_s);
    build_size(m_max, u"Enable maximum file size"_s, u"Maximum size"_s, u"maxFileSize"_s);
    form->addRow(
        make_guidance_label(u"Sizes are per file, not a package total. Units are binary: 1 KB = 1,024 "
                            u"bytes, 1 MB = 1,024 KB, and 1 GB = 1,024 MB. Example: 5 MB."_s));
    // Runs last, once both rows' controls exist.
    connect_change_signals();
}

SizeLimitsEditor::~SizeLimitsEditor() = default;

void SizeLimitsEditor::fix_input_widths() {
    RuleCategoryEditor::fix_input_widths();
    // The unit combo boxes get their own width fix on top of the base class's.
    for (QComboBox* combo : {m_min.unit, m_max.unit}) {
        fix_unit_selector_width(combo);
    }
}

// The unit is set before the value, so the clamped spin value is read in the unit it belongs to. A
// size of 0 or less shows as 0 B.
void SizeLimitsEditor::set_size_controls(const SizeControls& controls, qint64 size_bytes) {
    const auto [value, unit] = size_in_display_unit(size_bytes);
    controls.unit->setCurrentText(unit);
    set_spin_clamped(controls.value, value);
}

void SizeLimitsEditor::load(const ProfileRules& rules) {
    // A missing rule loads as unchecked and 0 B. A present but disabled rule keeps its size in the
    // controls.
    const auto load_size = [](const std::optional<FileSizeProfileRule>& rule, const SizeControls& controls) {
        controls.toggle->setChecked(rule && rule->enabled);
        set_size_controls(controls, rule ? rule->size_bytes : 0);
    };
    load_size(rules.min_file_size, m_min);
    load_size(rules.max_file_size, m_max);
}

std::optional<qint64> SizeLimitsEditor::size_bytes(const SizeControls& controls) {
    const QString unit = controls.unit->currentText();
    for (const SizeUnit& candidate : SIZE_UNITS) {
        if (QString::fromUtf16(candidate.name) == unit) {
            // The spin value is widened to qint64 before the multiplication, so a large value
            // times the GB factor is not computed in int.
            return static_cast<qint64>(controls.value->value()) * candidate.factor;
        }
    }
    return std::nullopt;
}

// Both rules are always written, even when unchecked, so a disabled limit keeps its size. An
// unrecognised unit is stored as 0 bytes here instead of failing.
void SizeLimitsEditor::write_draft(ProfileRules& rules) const {
    rules.min_file_size = FileSizeProfileRule{m_min.toggle->isChecked(), size_bytes(m_min).value_or(0)};
    rules.max_file_size = FileSizeProfileRule{m_max.toggle->isChecked(), size_bytes(m_max).value_or(0)};
}

void SizeLimitsEditor::write(ProfileRules& rules) const {
    // Both rows are checked before anything is written, so a bad unit in either row leaves the
    // rules untouched.
    for (const SizeControls* controls : {&m_min, &m_max}) {
        if (!size_bytes(*controls)) {
            throw ProfileValidationError(u"Unsupported size unit '%1'."_s.arg(controls->unit->currentText()));
        }
    }
    write_draft(rules);
}

QString SizeLimitsEditor::summary_text(const ProfileRules& rules) const {
    QStringList parts;
    // The amount comes from the value; the unit is the one the user chose, where it divides the size.
    const auto add = [&parts](const std::optional<FileSizeProfileRule>& rule, const SizeControls& controls,
                              const QString& word) {
        if (!rule || !rule->enabled) {
            return;
        }
        // Starts from the largest exactly dividing unit. If the unit now selected in the row's
        // combo box divides the size exactly, that unit is used instead. For example, 2,097,152
        // bytes with KB selected reads "2048 KB", not "2 MB". Negative sizes keep the 0 B form.
        auto [value, unit] = size_in_display_unit(rule->size_bytes);
        for (const SizeUnit& chosen : SIZE_UNITS) {
            if (QString::fromUtf16(chosen.name) == controls.unit->currentText() && rule->size_bytes >= 0 &&
                rule->size_bytes % chosen.factor == 0) {
                value = rule->size_bytes / chosen.factor;
                unit = controls.unit->currentText();
            }
        }
        // For example, "minimum 5 MB".
        parts << u"%1 %2 %3"_s.arg(word).arg(value).arg(unit);
    };
    add(rules.min_file_size, m_min, u"minimum"_s);
    add(rules.max_file_size, m_max, u"maximum"_s);
    return join_or_off(parts);
}

} // namespace norvale
