#pragma once

#include "ui/profiles/editor/rule_category_editor.h"

class QCheckBox;

namespace norvale {

class StringListEditor;

// "Extensions": the allowed, the forbidden and the required extensions, each a list with its own switch and
// case handling.
class ExtensionsEditor final : public RuleCategoryEditor {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExtensionsEditor)

public:
    explicit ExtensionsEditor(QWidget* parent = nullptr);
    ~ExtensionsEditor() override;

    void load(const ProfileRules& rules) override;
    void write_draft(ProfileRules& rules) const override;
    void write(ProfileRules& rules) const override;
    QString summary_text(const ProfileRules& rules) const override;

private:
    struct ExtensionControls {
        QCheckBox* enabled = nullptr;
        QCheckBox* case_sensitive = nullptr;
        StringListEditor* list = nullptr;
    };

    ExtensionControls m_allowed;
    ExtensionControls m_forbidden;
    ExtensionControls m_required;
};

} // namespace norvale
