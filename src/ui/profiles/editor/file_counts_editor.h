#pragma once

#include "ui/profiles/editor/rule_category_editor.h"

class QCheckBox;
class QSpinBox;

namespace norvale {

// "File Counts": the minimum and the maximum total number of files, each with its own switch.
class FileCountsEditor final : public RuleCategoryEditor {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileCountsEditor)

public:
    explicit FileCountsEditor(QWidget* parent = nullptr);
    ~FileCountsEditor() override;

    void load(const ProfileRules& rules) override;
    void write_draft(ProfileRules& rules) const override;
    void write(ProfileRules& rules) const override;
    QString summary_text(const ProfileRules& rules) const override;
    void refresh_enabled_states() override;

private:
    QCheckBox* m_min_enabled = nullptr;
    QSpinBox* m_min = nullptr;
    QCheckBox* m_max_enabled = nullptr;
    QSpinBox* m_max = nullptr;
};

} // namespace norvale
