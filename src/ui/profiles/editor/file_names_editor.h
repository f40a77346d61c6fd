/*
 * Declares the filename-rule page as a RuleCategoryEditor subclass that overrides the load, write,
 * summary and enable-state hooks; its private members are the widgets those hooks read and write,
 * all null until the constructor creates them.
 */
#pragma once

#include "ui/profiles/editor/rule_category_editor.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace norvale {

class StringListEditor;

// "Filename Rules": prefix, suffix, version, date, prohibited text, length and the advanced patterns of the
// filename rule.
class FileNamesEditor final : public RuleCategoryEditor {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileNamesEditor)

public:
    explicit FileNamesEditor(QWidget* parent = nullptr);
    ~FileNamesEditor() override;

    void load(const ProfileRules& rules) override;
    void write_draft(ProfileRules& rules) const override;
    void write(ProfileRules& rules) const override;
    QString summary_text(const ProfileRules& rules) const override;
    void refresh_enabled_states() override;

private:
    QCheckBox* m_enabled = nullptr;
    QLineEdit* m_prefix = nullptr;
    QLineEdit* m_suffix = nullptr;
    QCheckBox* m_require_version = nullptr;
    QLineEdit* m_version_prefix = nullptr;
    QSpinBox* m_version_digits = nullptr;
    QLineEdit* m_date_format = nullptr;
    StringListEditor* m_prohibited = nullptr;
    // Decides whether m_max_length is written at all; when it is clear, no length limit is stored.
    QCheckBox* m_max_length_enabled = nullptr;
    QSpinBox* m_max_length = nullptr;
    QLineEdit* m_version_regex = nullptr;
    QLineEdit* m_name_regex = nullptr;
    QCheckBox* m_case_sensitive = nullptr;
};

} // namespace norvale
