/*
 * Edits two profile rules: the duplicate-content check with its read chunk size, and the
 * empty-file check. load copies the rules into two checkboxes and a spin box. write_draft rebuilds
 * both rules from the controls, and write adds nothing to that. summary_text describes the rules
 * it is given, not the current controls.
 */
#include "ui/profiles/editor/duplicates_editor.h"

#include "support/text.h"
#include "ui/profiles/editor/rule_category_controls.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Upper bound of the chunk-size spin box; stored sizes above it are clamped on load.
constexpr int MAX_CHUNK_SIZE = 67108864;

} // namespace

DuplicatesEditor::DuplicatesEditor(QWidget* parent)
    : RuleCategoryEditor(u"duplicateContentPage"_s, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_enabled = new QCheckBox(u"Report identical files"_s, this);
    m_enabled->setObjectName(u"duplicatesEnabledToggle"_s);
    layout->addWidget(m_enabled);
    layout->addWidget(make_guidance_label(
        u"Find files containing exactly the same data, even when their names differ. No file list is needed. "
        u"Run Check Folder or Test this Profile to see findings.\nThis does not find visually similar files "
        u"and does not remove any files."_s));
    auto* advanced = new QWidget(this);
    auto* advanced_form = new QFormLayout(advanced);
    advanced_form->setContentsMargins(0, 0, 0, 0);
    // The lower bound of 1 keeps a chunk size of zero from being entered.
    m_chunk_size = make_spin(u"duplicateChunkSizeSpin"_s, 1, MAX_CHUNK_SIZE, nullptr);
    // Each arrow step changes the size by 1024 bytes.
    m_chunk_size->setSingleStep(1024);
    advanced_form->addRow(make_field_label(u"Read chunk size (bytes, advanced)"_s, nullptr), m_chunk_size);
    advanced_form->addRow(make_help_label(
        u"Files are read in chunks for hashing. Most users should leave the 1 MiB default unchanged."_s,
        false, nullptr));
    layout->addWidget(make_refitting_disclosure(u"Advanced duplicate-check settings"_s,
                                                u"duplicateAdvancedToggle"_s, advanced));
    m_empty_file_enabled = new QCheckBox(u"Enable empty-file detection"_s, this);
    m_empty_file_enabled->setObjectName(u"emptyFileEnabledToggle"_s);
    layout->addWidget(m_empty_file_enabled);
    layout->addWidget(make_guidance_label(u"Empty-file detection flags files of 0 bytes."_s));
    connect_change_signals();
}

DuplicatesEditor::~DuplicatesEditor() = default;

void DuplicatesEditor::load(const ProfileRules& rules) {
    m_enabled->setChecked(rules.duplicate_content && rules.duplicate_content->enabled);
    // An absent rule still shows the default size, so turning the check on later starts from it.
    set_spin_clamped(m_chunk_size, rules.duplicate_content ? rules.duplicate_content->chunk_size
                                                           : DEFAULT_DUPLICATE_CHUNK_SIZE);
    m_empty_file_enabled->setChecked(rules.empty_file && rules.empty_file->enabled);
}

void DuplicatesEditor::write_draft(ProfileRules& rules) const {
    // Both rules are always written, even when switched off, so the chunk size is kept while the
    // check is off.
    rules.duplicate_content = DuplicateContentProfileRule{m_enabled->isChecked(), m_chunk_size->value()};
    rules.empty_file = EmptyFileProfileRule{m_empty_file_enabled->isChecked()};
}

void DuplicatesEditor::write(ProfileRules& rules) const {
    // No further checks are needed: the spin box already holds the size within 1 to
    // MAX_CHUNK_SIZE.
    write_draft(rules);
}

QString DuplicatesEditor::summary_text(const ProfileRules& rules) const {
    QStringList parts;
    if (rules.duplicate_content && rules.duplicate_content->enabled) {
        // The chunk size is mentioned only while the duplicate check is on. With both checks off
        // the list is empty and join_or_off reports that.
        parts << u"Reads in %1-byte chunks"_s.arg(format_thousands(rules.duplicate_content->chunk_size));
    }
    if (rules.empty_file && rules.empty_file->enabled) {
        parts << u"empty-file detection"_s;
    }
    return join_or_off(parts);
}

} // namespace norvale
