/*
 * Edits three extension rules, allowed, forbidden and required, each with its own on switch, case
 * switch and list editor, all built by one lambda. load fills the controls. write_draft copies the
 * lists as entered, and write then normalises and checks them, throwing ProfileValidationError at
 * the first problem. summary_text reports each enabled rule with a verb and a count.
 */
#include "ui/profiles/editor/extensions_editor.h"

#include "profiles/profile_errors.h"
#include "rules/path_helpers.h"
#include "support/text.h"
#include "ui/profiles/editor/rule_category_controls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// Editor checks of an extension list; returns the normalised forms.
QStringList checked_extensions(const QStringList& entries, const QString& list_name, bool case_sensitive) {
    // keys holds the comparison form used to find duplicates, and extensions the normalised form
    // that is stored.
    QStringList extensions;
    QStringList keys;
    for (const QString& entry : entries) {
        const QString normalised = normalize_extension(entry);
        // Blank entries are reported with the list name capitalised, as in "Allowed extensions
        // cannot contain blank entries."
        if (normalised.isEmpty()) {
            throw ProfileValidationError(u"%1 cannot contain blank entries."_s.arg(capitalised(list_name)));
        }
        // Dot-only names and anything with a path separator are rejected, using the entry as typed
        // in the message.
        if (normalised == u"."_s || normalised == u".."_s || normalised.contains(u'/') ||
            normalised.contains(u'\\')) {
            throw ProfileValidationError(u"Invalid extension '%1' in %2."_s.arg(entry, list_name));
        }
        // In a case-insensitive list, entries whose fold_case forms match count as duplicates,
        // while the stored form keeps its case.
        const QString key = case_sensitive ? normalised : fold_case(normalised);
        if (keys.contains(key)) {
            throw ProfileValidationError(u"Duplicate entries found in %1."_s.arg(list_name));
        }
        // Reached only by entries that passed every check, so the result exists only when the
        // whole list is valid.
        keys << key;
        extensions << normalised;
    }
    return extensions;
}

} // namespace

ExtensionsEditor::ExtensionsEditor(QWidget* parent)
    : RuleCategoryEditor(u"extensionsPage"_s, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    // Builds one titled group and fills the controls struct passed by reference, leaving the three
    // lists with identical behaviour.
    const auto build_group = [&](const QString& title, const QString& enable_text,
                                 const QString& object_prefix, const QString& item_label, const QString& noun,
                                 const QString& hint, ExtensionControls& controls) {
        auto* group = new QGroupBox(title, this);
        group->setObjectName(object_prefix + u"Group"_s);
        auto* group_layout = new QVBoxLayout(group);
        group_layout->setSpacing(8);
        controls.enabled = new QCheckBox(enable_text, group);
        controls.enabled->setObjectName(object_prefix + u"EnabledToggle"_s);
        controls.case_sensitive = new QCheckBox(u"Case-sensitive extension matching"_s, group);
        controls.case_sensitive->setObjectName(object_prefix + u"CaseToggle"_s);
        // The copied pointer lets the list's function read the case toggle each time it is called,
        // so changing the toggle alters comparisons without rebuilding the list.
        QCheckBox* case_toggle = controls.case_sensitive;
        controls.list = make_list(
            object_prefix + u"List"_s, item_label, noun, hint,
            [case_toggle](const QString& entry) {
                const QString normalised = normalize_extension(entry);
                return case_toggle->isChecked() ? normalised : fold_case(normalised);
            },
            nullptr);
        group_layout->addWidget(controls.enabled);
        group_layout->addWidget(controls.case_sensitive);
        group_layout->addWidget(controls.list);
        layout->addWidget(group);
    };

    // The prefix yields names such as allowedExtensionsGroup, allowedExtensionsEnabledToggle,
    // allowedExtensionsCaseToggle and allowedExtensionsList.
    build_group(u"Allowed Extensions"_s, u"Enable allowed extensions"_s, u"allowedExtensions"_s,
                u"Allowed extension"_s, u"Allowed Extension"_s,
                u"Enter an extension such as .pdf or pdf. Other file types are reported as findings."_s,
                m_allowed);
    build_group(u"Forbidden Extensions"_s, u"Enable forbidden extensions"_s, u"forbiddenExtensions"_s,
                u"Forbidden extension"_s, u"Blocked Extension"_s,
                u"Enter an extension such as .tmp or tmp. Matching files are reported as findings."_s,
                m_forbidden);
    build_group(u"Required Extensions"_s, u"Enable required extensions"_s, u"requiredExtensions"_s,
                u"Required extension"_s, u"Required Extension"_s,
                u"Enter an extension such as .pdf or pdf. A finding appears if none is present."_s,
                m_required);
    connect_change_signals();
}

ExtensionsEditor::~ExtensionsEditor() = default;

void ExtensionsEditor::load(const ProfileRules& rules) {
    const auto load_extensions = [](const std::optional<ExtensionsProfileRule>& rule,
                                    const ExtensionControls& controls) {
        // An absent rule shows as off, case-insensitive and empty.
        controls.enabled->setChecked(rule && rule->enabled);
        controls.case_sensitive->setChecked(rule && rule->case_sensitive);
        controls.list->set_values(rule ? rule->extensions : QStringList());
    };
    load_extensions(rules.allowed_extensions, m_allowed);
    load_extensions(rules.forbidden_extensions, m_forbidden);
    load_extensions(rules.required_extensions, m_required);
}

void ExtensionsEditor::write_draft(ProfileRules& rules) const {
    const auto draft = [](const ExtensionControls& controls) {
        // Values go in unvalidated, so an incomplete draft can still be held.
        return ExtensionsProfileRule{controls.enabled->isChecked(), controls.list->values(),
                                     controls.case_sensitive->isChecked()};
    };
    rules.allowed_extensions = draft(m_allowed);
    rules.forbidden_extensions = draft(m_forbidden);
    rules.required_extensions = draft(m_required);
}

void ExtensionsEditor::write(ProfileRules& rules) const {
    write_draft(rules);
    // write_draft has just set all three optionals, so dereferencing them is valid. If a check
    // throws, the caller's rules already hold the draft values, with earlier lists normalised.
    const auto check = [](ExtensionsProfileRule& rule, const QString& name) {
        rule.extensions = checked_extensions(rule.extensions, name, rule.case_sensitive);
    };
    check(*rules.allowed_extensions, u"allowed extensions"_s);
    check(*rules.forbidden_extensions, u"forbidden extensions"_s);
    check(*rules.required_extensions, u"required extensions"_s);
}

QString ExtensionsEditor::summary_text(const ProfileRules& rules) const {
    QStringList parts;
    const auto add = [&parts](const std::optional<ExtensionsProfileRule>& rule, const QString& verb) {
        if (!rule || !rule->enabled) {
            return;
        }
        const qsizetype count = rule->extensions.size();
        // Three allowed entries give "allow 3", an enabled empty list gives "allow: On; none
        // configured", and a disabled rule adds nothing.
        parts << (count == 0 ? u"%1: On; none configured"_s.arg(verb) : u"%1 %2"_s.arg(verb).arg(count));
    };
    add(rules.allowed_extensions, u"allow"_s);
    add(rules.forbidden_extensions, u"block"_s);
    add(rules.required_extensions, u"require"_s);
    return join_or_off(parts);
}

} // namespace norvale
