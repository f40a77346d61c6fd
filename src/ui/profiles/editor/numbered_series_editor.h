#pragma once

#include "ui/profiles/editor/rule_category_editor.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace norvale {

class BuildStepLog;

// The lines the numbered-series preview shows for these values.
QString sequence_preview_text(const SequenceValidationProfileRule& rule);

// "Numbered Sequence": a numbered series of file names (prefix, numbers, digits, suffix, an optional
// subfolder) with a preview of the names it expects.
class NumberedSeriesEditor final : public RuleCategoryEditor {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NumberedSeriesEditor)

public:
    explicit NumberedSeriesEditor(const BuildStepLog& log_build_step, QWidget* parent = nullptr);
    ~NumberedSeriesEditor() override;

    void load(const ProfileRules& rules) override;
    void write_draft(ProfileRules& rules) const override;
    void write(ProfileRules& rules) const override;
    QString summary_text(const ProfileRules& rules) const override;
    // The preview follows the fields it shows, also while the editor fills them.
    void refresh_previews() override;

private:
    SequenceValidationProfileRule rule_from_controls() const;

    QCheckBox* m_enabled = nullptr;
    QLineEdit* m_prefix = nullptr;
    QLineEdit* m_suffix = nullptr;
    QSpinBox* m_start = nullptr;
    QSpinBox* m_end = nullptr;
    QSpinBox* m_digits = nullptr;
    QLineEdit* m_scope = nullptr;
    QCheckBox* m_case_sensitive = nullptr;
    QLabel* m_preview = nullptr;
};

} // namespace norvale
