#pragma once

#include "ui/profiles/editor/rule_category_editor.h"

#include <QList>

class QCheckBox;
class QSpinBox;

namespace norvale {

// "Portable Names": names that will not survive the trip to other systems, the systems the
// package travels to, the composed-form option and the path-length limit.
class PortableNamesEditor final : public RuleCategoryEditor {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PortableNamesEditor)

public:
    explicit PortableNamesEditor(QWidget* parent = nullptr);
    ~PortableNamesEditor() override;

    void load(const ProfileRules& rules) override;
    void write_draft(ProfileRules& rules) const override;
    void write(ProfileRules& rules) const override;
    QString summary_text(const ProfileRules& rules) const override;
    void refresh_enabled_states() override;

private:
    QCheckBox* m_enabled = nullptr;
    QList<QCheckBox*> m_targets; // in portable_targets() order
    QCheckBox* m_require_nfc = nullptr;
    QSpinBox* m_max_path_length = nullptr;
};

} // namespace norvale
