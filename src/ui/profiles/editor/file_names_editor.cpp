/*
 * Builds the filename-rule page of the profile editor and moves values between its widgets and the
 * optional filename_validation rule of ProfileRules. The constructor lays out an enable toggle, a
 * form of basic fields and a disclosure holding the two regex fields and the case toggle, then
 * calls connect_change_signals so edits are reported. load copies a rule into the widgets,
 * substituting a default rule when none is stored, and write_draft builds a fresh rule from the
 * widgets and always stores it; write just calls write_draft. summary_text describes a stored
 * rule, and refresh_enabled_states greys out fields whose controlling checkbox is clear.
 */
#include "ui/profiles/editor/file_names_editor.h"

#include "support/text.h"
#include "ui/profiles/editor/rule_category_controls.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace norvale {

// The page and each control get an object name, so each can be found by name with findChild and
// styled by name.
FileNamesEditor::FileNamesEditor(QWidget* parent)
    : RuleCategoryEditor(u"filenameRulesPage"_s, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    m_enabled = new QCheckBox(u"Enable filename validation"_s, this);
    m_enabled->setObjectName(u"filenameEnabledToggle"_s);
    layout->addWidget(m_enabled);
    layout->addWidget(make_help_label(u"Prefix and suffix match the filename before its extension. For "
                                      u"example, INV-42-FINAL.pdf has prefix INV- and suffix -FINAL."_s,
                                      false, nullptr));

    auto* form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    // Each edit is parented to the editor; the form's rows become part of the page when the form
    // is added to the page layout below.
    const auto line_edit = [this](const QString& object_name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(object_name);
        return edit;
    };
    // Labels are made without a parent; addRow places them in the form, which takes them over.
    const auto field_label = [](const QString& text) {
        return make_field_label(text, nullptr);
    };
    const auto help_label = [](const QString& text) {
        return make_help_label(text, false, nullptr);
    };
    m_prefix = line_edit(u"filenamePrefixEdit"_s);
    form->addRow(field_label(u"Required prefix (before extension)"_s), m_prefix);
    form->addRow(help_label(u"Example: INV-"_s));
    m_suffix = line_edit(u"filenameSuffixEdit"_s);
    form->addRow(field_label(u"Required suffix (before extension)"_s), m_suffix);
    form->addRow(help_label(u"Example: -FINAL (before extension)"_s));
    m_require_version = new QCheckBox(u"Require version indicator"_s, this);
    m_require_version->setObjectName(u"requireVersionToggle"_s);
    form->addRow(m_require_version);
    m_version_prefix = line_edit(u"versionPrefixEdit"_s);
    form->addRow(field_label(u"Version prefix"_s), m_version_prefix);
    form->addRow(help_label(u"Example prefix: v"_s));
    // The minimum digit count runs from 1 to 128, so zero cannot be entered; load passes stored
    // values through set_spin_clamped rather than setValue.
    m_version_digits = make_spin(u"versionMinDigitsSpin"_s, 1, 128, nullptr);
    form->addRow(field_label(u"Minimum version digits"_s), m_version_digits);
    form->addRow(help_label(u"A version prefix followed by the minimum number of digits matches examples "
                            u"such as v03. The version regex is an advanced alternative."_s));
    m_date_format = line_edit(u"dateFormatEdit"_s);
    // The placeholder is only a hint: an empty field yields no date rule, because write_draft
    // passes the text through trimmed_or_absent.
    m_date_format->setPlaceholderText(u"%Y-%m-%d"_s);
    m_date_format->setAccessibleDescription(u"Date format within the filename before its extension. "
                                            u"Supported directives: %Y, %y, %m, and %d."_s);
    form->addRow(field_label(u"Required date format (filename stem)"_s), m_date_format);
    form->addRow(help_label(u"Example: %Y-%m-%d matches a valid date such as 2026-10-17. Only %Y, %y, "
                            u"%m, and %d directives are supported; separators are literal."_s));
    // The list gets fold_case as a callback; unlike prefix and suffix, its entries are described
    // as matching the complete name including the extension.
    m_prohibited =
        make_list(u"prohibitedTextList"_s, u"Text found in filename"_s, u"Prohibited Filename Text"_s,
                  u"Enter text to flag if it appears anywhere in the complete filename, including its "
                  u"extension."_s,
                  &fold_case, nullptr);
    form->addRow(field_label(u"Prohibited filename text"_s), m_prohibited);
    // The length limit is optional in the rule, so it has its own toggle: load ticks it exactly
    // when a limit is stored, and write_draft stores the spin value only while it is ticked.
    m_max_length_enabled = new QCheckBox(u"Enable max filename length"_s, this);
    m_max_length_enabled->setObjectName(u"maxFilenameLengthToggle"_s);
    form->addRow(m_max_length_enabled);
    // Zero is in range; with no stored limit load fills the spin with value_or(0), so the spin
    // shows 0 while the toggle is clear.
    m_max_length = make_spin(u"maxFilenameLengthSpin"_s, 0, 32767, nullptr);
    m_max_length->setAccessibleDescription(
        u"Maximum length of the complete filename, including its extension, "
        u"when this check is enabled."_s);
    form->addRow(field_label(u"Maximum filename length (including extension)"_s), m_max_length);
    layout->addLayout(form);

    // The advanced fields sit on their own widget so make_refitting_disclosure can show or hide
    // them as one block under the page layout.
    auto* advanced = new QWidget(this);
    auto* advanced_form = new QFormLayout(advanced);
    advanced_form->setContentsMargins(0, 0, 0, 0);
    m_version_regex = line_edit(u"versionRegexEdit"_s);
    m_version_regex->setPlaceholderText(u"e.g. V\\d{2}"_s);
    m_version_regex->setAccessibleDescription(
        u"Advanced regular expression searched within the filename before its extension."_s);
    advanced_form->addRow(field_label(u"Version pattern (regex, advanced)"_s), m_version_regex);
    advanced_form->addRow(help_label(u"Searched within the filename before its extension."_s));
    m_name_regex = line_edit(u"nameRegexEdit"_s);
    m_name_regex->setPlaceholderText(u"e.g. ^INV-.*\\.pdf$"_s);
    m_name_regex->setAccessibleDescription(
        u"Advanced regular expression matched against the complete filename, including its extension."_s);
    advanced_form->addRow(field_label(u"Name pattern (regex, advanced)"_s), m_name_regex);
    advanced_form->addRow(help_label(u"Must match the complete filename, including its extension."_s));
    // Parented to the advanced widget, so the case toggle is shown and hidden with the disclosure.
    m_case_sensitive = new QCheckBox(u"Case-sensitive validation"_s, advanced);
    m_case_sensitive->setObjectName(u"filenameCaseToggle"_s);
    advanced_form->addRow(m_case_sensitive);
    layout->addWidget(make_refitting_disclosure(u"Advanced regex and case handling"_s,
                                                u"filenameAdvancedToggle"_s, advanced));
    // Must come after every control exists, so every one of them can be connected.
    connect_change_signals();
}

FileNamesEditor::~FileNamesEditor() = default;

void FileNamesEditor::load(const ProfileRules& rules) {
    // A missing rule is replaced by a default one so every widget still gets a value; for rules
    // without filename_validation the enable box is cleared and the texts are emptied.
    const FilenameValidationProfileRule filename =
        rules.filename_validation.value_or(FilenameValidationProfileRule{});
    // Ticked only when a rule exists and its enabled flag is set; the default rule alone never
    // ticks it.
    m_enabled->setChecked(rules.filename_validation && filename.enabled);
    m_prefix->setText(filename.required_prefix.value_or(QString()));
    m_suffix->setText(filename.required_suffix_before_extension.value_or(QString()));
    m_require_version->setChecked(filename.require_version);
    m_version_prefix->setText(filename.version_prefix.value_or(QString()));
    set_spin_clamped(m_version_digits, filename.version_min_digits);
    m_date_format->setText(filename.required_date_format.value_or(QString()));
    m_prohibited->set_values(filename.prohibited_characters);
    // Toggle and spin are set from the same optional: a stored limit of 40 ticks the toggle and
    // shows 40, while no limit clears it and shows 0.
    m_max_length_enabled->setChecked(filename.max_filename_length.has_value());
    set_spin_clamped(m_max_length, filename.max_filename_length.value_or(0));
    m_version_regex->setText(filename.version_regex.value_or(QString()));
    m_name_regex->setText(filename.name_pattern_regex.value_or(QString()));
    m_case_sensitive->setChecked(filename.case_sensitive);
}

void FileNamesEditor::write_draft(ProfileRules& rules) const {
    // Starts from a default rule on every call, so any rule field not assigned below keeps its
    // default, and max_filename_length stays empty unless the toggle is ticked.
    FilenameValidationProfileRule filename;
    filename.enabled = m_enabled->isChecked();
    filename.required_prefix = trimmed_or_absent(m_prefix->text());
    filename.required_suffix_before_extension = trimmed_or_absent(m_suffix->text());
    filename.require_version = m_require_version->isChecked();
    filename.version_regex = trimmed_or_absent(m_version_regex->text());
    filename.version_prefix = trimmed_or_absent(m_version_prefix->text());
    // Version values are stored even when Require version indicator is clear;
    // refresh_enabled_states only greys the fields and does not blank them.
    filename.version_min_digits = m_version_digits->value();
    filename.required_date_format = trimmed_or_absent(m_date_format->text());
    filename.prohibited_characters = m_prohibited->values();
    if (m_max_length_enabled->isChecked()) {
        filename.max_filename_length = m_max_length->value();
    }
    filename.name_pattern_regex = trimmed_or_absent(m_name_regex->text());
    filename.case_sensitive = m_case_sensitive->isChecked();
    // Always assigned, so after a write the rule is present even with the enable box clear;
    // summary_text then reports Off from the enabled flag.
    rules.filename_validation = filename;
}

void FileNamesEditor::write(ProfileRules& rules) const {
    write_draft(rules); // the profile model checks the rule as a whole
}

// Returns Off when the rule is absent or disabled, otherwise On with the configured parts in a
// fixed order. With prefix INV- and Require version ticked the result is On; prefix, version. Text
// counts only when it is non-blank after trimming, so a prefix of spaces adds nothing. Prohibited
// text, length, version regex and case sensitivity never appear, so a rule with only those gives
// On; no fields configured.
QString FileNamesEditor::summary_text(const ProfileRules& rules) const {
    if (!rules.filename_validation || !rules.filename_validation->enabled) {
        return u"Off"_s;
    }
    const FilenameValidationProfileRule& filename = *rules.filename_validation;
    const auto has_text = [](const std::optional<QString>& text) {
        return text && !text->trimmed().isEmpty();
    };
    QStringList parts;
    if (has_text(filename.required_prefix)) {
        parts << u"prefix"_s;
    }
    if (has_text(filename.required_suffix_before_extension)) {
        parts << u"suffix"_s;
    }
    if (filename.require_version) {
        parts << u"version"_s;
    }
    if (has_text(filename.required_date_format)) {
        parts << u"date"_s;
    }
    if (has_text(filename.name_pattern_regex)) {
        parts << u"regex"_s;
    }
    return parts.isEmpty() ? u"On; no fields configured"_s : u"On; "_s + parts.join(u", "_s);
}

void FileNamesEditor::refresh_enabled_states() {
    // The version regex follows the version checkbox too, although it lives in the advanced
    // section; prefix, suffix, date and the other fields stay enabled whatever m_enabled shows.
    const bool version = m_require_version->isChecked();
    m_version_prefix->setEnabled(version);
    m_version_regex->setEnabled(version);
    m_version_digits->setEnabled(version);
    m_max_length->setEnabled(m_max_length_enabled->isChecked());
}

} // namespace norvale
