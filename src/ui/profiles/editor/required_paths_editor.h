#pragma once

#include "ui/profiles/editor/rule_category_editor.h"

class QCheckBox;

namespace norvale {

class BuildStepLog;
class StringListEditor;

// "Required Content": the required files and the required folders, each a list of literal relative paths.
class RequiredPathsEditor final : public RuleCategoryEditor {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RequiredPathsEditor)

public:
    explicit RequiredPathsEditor(const BuildStepLog& log_step, QWidget* parent = nullptr);
    ~RequiredPathsEditor() override;

    void load(const ProfileRules& rules) override;
    void write_draft(ProfileRules& rules) const override;
    void write(ProfileRules& rules) const override;
    QString summary_text(const ProfileRules& rules) const override;

private:
    struct PathControls {
        QCheckBox* enabled = nullptr;
        QCheckBox* case_sensitive = nullptr;
        StringListEditor* list = nullptr;
    };

    PathControls m_files;
    PathControls m_folders;
};

} // namespace norvale
