/*
 * Edits one rule: a numbered series of file names. Its controls are prefix, suffix, first and last
 * number, digit count, an optional subfolder and case sensitivity, plus a text preview of the
 * names the series expects. load fills the controls from ProfileRules, and rule_from_controls
 * reads them back into a SequenceValidationProfileRule for write_draft, write and the preview.
 * Editing prefix, suffix or any of the three numbers rebuilds the preview and asks the dialog to
 * refit the rule area, because the label's height can change.
 */
#include "ui/profiles/editor/numbered_series_editor.h"

#include "profiles/rule_configs.h"
#include "rules/numbered_sequence_rule.h"
#include "ui/profiles/editor/rule_category_controls.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <vector>

using namespace Qt::StringLiterals;

namespace norvale {

// Builds the preview lines from the rule's prefix, numbers, digit count and suffix. A rule that
// fails validate_sequence_profile_rule shows that reason instead of names.
QString sequence_preview_text(const SequenceValidationProfileRule& rule) {
    if (const std::optional<QString> reason = validate_sequence_profile_rule(rule)) {
        return u"Preview unavailable: "_s + *reason;
    }
    // Counts both ends of the range: start 1 and end 3 gives 3 names.
    const qint64 count = rule.end - rule.start + 1;
    // Only reached after validation passes, and catches a last number below the first number.
    if (count <= 0) {
        return u"Preview unavailable."_s;
    }
    std::vector<qint64> numbers;
    // Up to six numbers are all listed. With start 1 and end 6 the preview shows six lines.
    if (count <= 6) {
        for (qint64 number = rule.start; number <= rule.end; ++number) {
            numbers.push_back(number);
        }
    } else {
        // Longer ranges show the first three numbers, an ellipsis and the last number. With start
        // 1 and end 10 the numbers are 1, 2, 3, the marker, and 10, which is five lines in all.
        numbers = {rule.start, rule.start + 1, rule.start + 2, -1, rule.end};
    }
    QStringList lines;
    for (const qint64 number : numbers) {
        // A negative entry is the ellipsis marker placed above, not a file number.
        if (number < 0) {
            lines << u"..."_s;
            continue;
        }
        // With prefix DOC-, 3 digits and suffix .pdf, number 2 renders through
        // format_sequence_number between prefix and suffix, as in the guidance example
        // DOC-002.pdf.
        lines << rule.prefix + format_sequence_number(number, rule.zero_padding_width) + rule.suffix;
    }
    return lines.join(u'\n');
}

// Each widget-building step is reported through log_build_step. The dialog constructs that log
// from its verbose-build-log flag and its dialog number.
NumberedSeriesEditor::NumberedSeriesEditor(const BuildStepLog& log_build_step, QWidget* parent)
    : RuleCategoryEditor(u"numberedSequencePage"_s, parent) {
    log_build_step(u"sequence_tab_build_started"_s);
    log_build_step(u"sequence_tab_root_widget_created"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    log_build_step(u"sequence_tab_layout_created"_s);
    m_enabled = make_wrapping_check_box(u"Check for missing numbers in a file series"_s, this);
    m_enabled->setObjectName(u"sequenceEnabledToggle"_s);
    log_build_step(u"sequence_tab_enabled_checkbox_created"_s);
    layout->addWidget(m_enabled);
    log_build_step(u"sequence_tab_enabled_checkbox_attached"_s);
    layout->addWidget(make_guidance_label(
        u"Finds gaps in a numbered series such as DOC-001.pdf, DOC-002.pdf, DOC-003.pdf.\n"
        u"That example uses prefix DOC-, suffix .pdf, first number 1, last number 3 and 3 digits.\n"
        u"Optional subfolder: a folder inside the checked folder, such as Documents/Final. Leave it empty to "
        u"look in the checked folder itself."_s));

    auto* form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    log_build_step(u"sequence_tab_form_layout_created"_s);
    m_prefix = new QLineEdit(this);
    m_prefix->setObjectName(u"sequencePrefixEdit"_s);
    log_build_step(u"sequence_tab_prefix_input_created"_s);
    m_suffix = new QLineEdit(this);
    m_suffix->setObjectName(u"sequenceSuffixEdit"_s);
    log_build_step(u"sequence_tab_suffix_input_created"_s);
    m_start = new QSpinBox(this);
    m_start->setObjectName(u"sequenceStartSpin"_s);
    m_start->setGroupSeparatorShown(true);
    log_build_step(u"sequence_tab_start_input_created"_s);
    // Both number fields accept 0 up to SPIN_MAXIMUM, so the numbers this editor produces are
    // never negative.
    m_start->setRange(0, SPIN_MAXIMUM);
    log_build_step(u"sequence_tab_start_range_set"_s);
    m_end = new QSpinBox(this);
    m_end->setObjectName(u"sequenceEndSpin"_s);
    m_end->setGroupSeparatorShown(true);
    log_build_step(u"sequence_tab_end_input_created"_s);
    m_end->setRange(0, SPIN_MAXIMUM);
    log_build_step(u"sequence_tab_end_range_set"_s);
    m_digits = new QSpinBox(this);
    m_digits->setObjectName(u"sequencePaddingSpin"_s);
    log_build_step(u"sequence_tab_padding_input_created"_s);
    // The digit count is limited to MAX_PADDING_WIDTH. A value of 0 means no fixed width.
    m_digits->setRange(0, static_cast<int>(MAX_PADDING_WIDTH));
    log_build_step(u"sequence_tab_padding_range_set"_s);
    m_scope = new QLineEdit(this);
    m_scope->setObjectName(u"sequenceScopeEdit"_s);
    m_scope->setAccessibleDescription(
        u"Enter a path relative to the checked folder root, such as Documents/Final."_s);
    log_build_step(u"sequence_tab_scope_input_created"_s);
    m_scope->setPlaceholderText(u"Folder within the checked folder"_s);
    log_build_step(u"sequence_tab_scope_placeholder_set"_s);
    m_case_sensitive = new QCheckBox(u"Case-sensitive sequence check"_s, this);
    m_case_sensitive->setObjectName(u"sequenceCaseToggle"_s);
    log_build_step(u"sequence_tab_case_checkbox_created"_s);
    form->addRow(make_field_label(u"Text before the number (prefix)"_s, nullptr), m_prefix);
    log_build_step(u"sequence_tab_prefix_row_attached"_s);
    form->addRow(make_field_label(u"Text after the number (suffix)"_s, nullptr), m_suffix);
    log_build_step(u"sequence_tab_suffix_row_attached"_s);
    form->addRow(make_field_label(u"First number"_s, nullptr), m_start);
    log_build_step(u"sequence_tab_start_row_attached"_s);
    form->addRow(make_field_label(u"Last number"_s, nullptr), m_end);
    log_build_step(u"sequence_tab_end_row_attached"_s);
    form->addRow(make_field_label(u"Number of digits"_s, nullptr), m_digits);
    log_build_step(u"sequence_tab_padding_row_attached"_s);
    // The scope label sits above its field: the placeholder explains the field better than a side label.
    form->addRow(make_field_label(u"Optional folder scope"_s, nullptr));
    // The field goes on a row of its own, below the label added just before it.
    form->addRow(m_scope);
    log_build_step(u"sequence_tab_scope_row_attached"_s);
    layout->addLayout(form);
    log_build_step(u"sequence_tab_form_attached"_s);

    // The label uses plain text, so prefixes and suffixes containing markup characters appear
    // literally.
    m_preview = new QLabel(this);
    m_preview->setObjectName(u"sequencePreview"_s);
    m_preview->setTextFormat(Qt::PlainText);
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    log_build_step(u"sequence_tab_preview_label_created"_s);
    m_preview->setWordWrap(true);
    log_build_step(u"sequence_tab_preview_label_wordwrap_set"_s);
    QLabel* preview_title =
        make_field_label(u"Expected names (preview only - not a scan of your folder)"_s, nullptr);
    preview_title->setWordWrap(true);
    log_build_step(u"sequence_tab_preview_title_label_created"_s);
    layout->addWidget(preview_title);
    log_build_step(u"sequence_tab_preview_title_label_attached"_s);
    layout->addWidget(m_preview);
    log_build_step(u"sequence_tab_preview_label_attached"_s);
    auto* advanced = new QWidget(this);
    auto* advanced_layout = new QVBoxLayout(advanced);
    advanced_layout->setContentsMargins(0, 0, 0, 0);
    advanced_layout->addWidget(m_case_sensitive);
    layout->addWidget(
        make_refitting_disclosure(u"Advanced case handling"_s, u"sequenceAdvancedToggle"_s, advanced));
    log_build_step(u"sequence_tab_case_row_attached"_s);
    log_build_step(u"sequence_tab_build_completed"_s);

    // The preview listens only to the fields it displays. Scope and case sensitivity do not appear
    // in it, so changing them does not rebuild it.
    connect_change_signals();
    for (QLineEdit* edit : {m_prefix, m_suffix}) {
        connect(edit, &QLineEdit::textChanged, this, &NumberedSeriesEditor::refresh_previews);
    }
    for (QSpinBox* spin : {m_start, m_end, m_digits}) {
        connect(spin, &QSpinBox::valueChanged, this, &NumberedSeriesEditor::refresh_previews);
    }
}

NumberedSeriesEditor::~NumberedSeriesEditor() = default;

// A profile without a sequence rule loads the default rule's values into the fields, with the
// enable box cleared.
void NumberedSeriesEditor::load(const ProfileRules& rules) {
    const SequenceValidationProfileRule sequence =
        rules.sequence_validation.value_or(SequenceValidationProfileRule{});
    // The box is ticked only when the rule exists and is enabled.
    m_enabled->setChecked(rules.sequence_validation && sequence.enabled);
    m_prefix->setText(sequence.prefix);
    m_suffix->setText(sequence.suffix);
    set_spin_clamped(m_start, sequence.start);
    set_spin_clamped(m_end, sequence.end);
    set_spin_clamped(m_digits, sequence.zero_padding_width);
    // An absent subfolder shows as an empty field. rule_from_controls turns an empty or blank
    // field back into an absent value.
    m_scope->setText(sequence.scope_relative_dir.value_or(QString()));
    m_case_sensitive->setChecked(sequence.case_sensitive);
}

// Reads every control into a fresh rule, whether or not the check is enabled, so a disabled rule
// keeps its entered values.
SequenceValidationProfileRule NumberedSeriesEditor::rule_from_controls() const {
    SequenceValidationProfileRule sequence;
    sequence.enabled = m_enabled->isChecked();
    sequence.prefix = m_prefix->text();
    sequence.suffix = m_suffix->text();
    sequence.start = m_start->value();
    sequence.end = m_end->value();
    sequence.zero_padding_width = m_digits->value();
    // trimmed_or_absent is applied to the subfolder, so a blank field means the checked folder
    // itself.
    sequence.scope_relative_dir = trimmed_or_absent(m_scope->text());
    sequence.case_sensitive = m_case_sensitive->isChecked();
    return sequence;
}

// Always stores a rule, even a disabled one, so its values survive in the profile.
void NumberedSeriesEditor::write_draft(ProfileRules& rules) const {
    rules.sequence_validation = rule_from_controls();
}

void NumberedSeriesEditor::write(ProfileRules& rules) const {
    write_draft(rules); // the profile model checks the rule as a whole
}

QString NumberedSeriesEditor::summary_text(const ProfileRules& rules) const {
    if (!rules.sequence_validation || !rules.sequence_validation->enabled) {
        return u"Off"_s;
    }
    const SequenceValidationProfileRule& sequence = *rules.sequence_validation;
    return u"On; %1%2-%3%4"_s.arg(sequence.prefix).arg(sequence.start).arg(sequence.end).arg(sequence.suffix);
}

// Also runs during loading (see the header), so the preview matches freshly loaded values.
void NumberedSeriesEditor::refresh_previews() {
    m_preview->setText(sequence_preview_text(rule_from_controls()));
    // The preview's line count can change the page height. The dialog answers refit_requested by
    // scheduling a refit of the rule area.
    emit refit_requested();
}

} // namespace norvale
