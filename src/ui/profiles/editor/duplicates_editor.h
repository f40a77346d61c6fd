#pragma once

#include "ui/profiles/editor/rule_category_editor.h"

class QCheckBox;
class QSpinBox;

namespace norvale {

// "Duplicate and Empty Files": the exact-duplicate check (behind a disclosure, its read-chunk size) and
// the empty-file check.
class DuplicatesEditor final : public RuleCategoryEditor {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DuplicatesEditor)

public:
    explicit DuplicatesEditor(QWidget* parent = nullptr);
    ~DuplicatesEditor() override;

    void load(const ProfileRules& rules) override;
    void write_draft(ProfileRules& rules) const override;
    void write(ProfileRules& rules) const override;
    QString summary_text(const ProfileRules& rules) const override;

private:
    QCheckBox* m_enabled = nullptr;
    QSpinBox* m_chunk_size = nullptr;
    QCheckBox* m_empty_file_enabled = nullptr;
};

} // namespace norvale
