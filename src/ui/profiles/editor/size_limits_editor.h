#pragma once

#include "ui/profiles/editor/rule_category_editor.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace norvale {

// A size in the largest unit that divides it exactly ("B" for 0 and for negative sizes, shown as 0 B).
std::pair<qint64, QString> size_in_display_unit(qint64 size_bytes);

// "File Size": the minimum and the maximum size of each file in a unit of choice.
class SizeLimitsEditor final : public RuleCategoryEditor {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SizeLimitsEditor)

public:
    explicit SizeLimitsEditor(QWidget* parent = nullptr);
    ~SizeLimitsEditor() override;

    void load(const ProfileRules& rules) override;
    void write_draft(ProfileRules& rules) const override;
    void write(ProfileRules& rules) const override;
    // Sizes in the largest unit that divides them exactly, as a loaded profile shows them.
    QString summary_text(const ProfileRules& rules) const override;
    void fix_input_widths() override;

private:
    struct SizeControls {
        QCheckBox* toggle = nullptr;
        QSpinBox* value = nullptr;
        QComboBox* unit = nullptr;
    };

    // The size in bytes; nothing when the unit is not one of SIZE_UNITS.
    static std::optional<qint64> size_bytes(const SizeControls& controls);
    static void set_size_controls(const SizeControls& controls, qint64 size_bytes);

    SizeControls m_min;
    SizeControls m_max;
};

} // namespace norvale
