/*
 * Builds the "Required Content" page: two groups of the same shape, one for required files and one
 * for required folders, each an enable check box, a case-sensitivity check box and a path list.
 * `load` fills them from optional rules, `write_draft` copies them back as entered, and `write`
 * then checks both path lists and throws on the first bad entry. The list widgets and the checks
 * in `write` are given the same duplicate key, and `summary_text` describes whatever rules it is
 * handed.
 */
#include "ui/profiles/editor/required_paths_editor.h"

#include "profiles/profile_errors.h"
#include "rules/path_helpers.h"
#include "support/text.h"
#include "ui/profiles/editor/rule_category_controls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

QString path_duplicate_key(const QString& path) {
    QString slashed = path.trimmed();
    slashed.replace(u'\\', u'/');
    return fold_case(slashed);
}

// Editor checks of a required-path list: blank entries, invalid paths, duplicates (always case-blind).
QStringList checked_paths(const QStringList& entries, const QString& list_name, const QString& item_name) {
    // `keys` runs parallel to `paths` and is used only for the duplicate lookup, which is a linear
    // search over the keys so far.
    QStringList paths;
    QStringList keys;
    for (const QString& entry : entries) {
        const QString trimmed = entry.trimmed();
        // Blank entries are caught before path validation so they get their own message; the first
        // failing entry throws and nothing partial is returned.
        if (trimmed.isEmpty()) {
            throw ProfileValidationError(u"%1 cannot contain blank entries."_s.arg(capitalised(list_name)));
        }
        if (const std::optional<QString> reason = validate_root_relative_path(trimmed)) {
            // The message quotes the entry as typed, untrimmed.
            throw ProfileValidationError(u"Invalid %1 '%2': %3"_s.arg(item_name, entry, *reason));
        }
        const QString key = path_duplicate_key(trimmed);
        // The first occurrence is kept and the second throws, e.g. "a/b" then "A\b" fails on the
        // second.
        if (keys.contains(key)) {
            throw ProfileValidationError(u"Duplicate entries found in %1."_s.arg(list_name));
        }
        keys << key;
        // Only trimmed paths are returned, so `write` stores them trimmed.
        paths << trimmed;
    }
    return paths;
}

} // namespace

// Each `log_build_step` call follows the widget step it names, so a verbose log shows how far
// construction got.
RequiredPathsEditor::RequiredPathsEditor(const BuildStepLog& log_build_step, QWidget* parent)
    : RuleCategoryEditor(u"requiredContentPage"_s, parent) {
    log_build_step(u"required_tab_build_started"_s);
    log_build_step(u"required_tab_root_widget_created"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    log_build_step(u"required_tab_layout_created"_s);

    // Builds one group: the check boxes are parented to the group, and the list is made without a
    // parent and adopted by the group's layout. It gets `path_duplicate_key`, the key
    // `checked_paths` uses.
    const auto build_group = [&](const QString& prefix, const QString& title, const QString& enable_text,
                                 const QString& object_prefix, const QString& item_label, const QString& noun,
                                 const QString& hint, PathControls& controls) {
        auto* group = new QGroupBox(title, this);
        group->setObjectName(object_prefix + u"Group"_s);
        log_build_step(prefix + u"group_created"_s);
        auto* group_layout = new QVBoxLayout(group);
        group_layout->setSpacing(8);
        log_build_step(prefix + u"layout_created"_s);
        controls.enabled = new QCheckBox(enable_text, group);
        controls.enabled->setObjectName(object_prefix + u"EnabledToggle"_s);
        log_build_step(prefix + u"enabled_created"_s);
        controls.case_sensitive = new QCheckBox(u"Case-sensitive matching"_s, group);
        controls.case_sensitive->setObjectName(object_prefix + u"CaseToggle"_s);
        log_build_step(prefix + u"case_created"_s);
        controls.list =
            make_list(object_prefix + u"List"_s, item_label, noun, hint, &path_duplicate_key, nullptr);
        log_build_step(prefix + u"list_created"_s);
        group_layout->addWidget(controls.enabled);
        log_build_step(prefix + u"enabled_attached"_s);
        group_layout->addWidget(controls.case_sensitive);
        log_build_step(prefix + u"case_attached"_s);
        group_layout->addWidget(controls.list);
        log_build_step(prefix + u"list_attached"_s);
        return group;
    };

    // Fills `m_files`; the folders call below fills `m_folders`.
    QGroupBox* files_group =
        build_group(u"required_tab_files_"_s, u"Required Files"_s, u"Enable required file checks"_s,
                    u"requiredFiles"_s, u"Required file inside the selected folder"_s, u"Required File"_s,
                    u"Enter a literal path relative to the folder root; patterns are not supported.\n"
                    u"Example: README.txt or Documents/README.txt"_s,
                    m_files);
    QGroupBox* folders_group = build_group(
        u"required_tab_folders_"_s, u"Required Folders"_s, u"Enable required folder checks"_s,
        u"requiredFolders"_s, u"Required folder inside the selected folder"_s, u"Required Folder"_s,
        u"Enter a literal path relative to the folder root; patterns are not supported.\n"
        u"Example: Documents or Documents/Final"_s,
        m_folders);
    layout->addWidget(files_group);
    log_build_step(u"required_tab_files_group_attached"_s);
    // Made through `make_guidance_label`, so `set_show_guidance` hides and shows this note.
    layout->addWidget(make_guidance_label(u"Listed requirements are checked only when this check is enabled. "
                                          u"Turning it off keeps your entries for later."_s));
    layout->addWidget(folders_group);
    log_build_step(u"required_tab_folders_group_attached"_s);
    log_build_step(u"required_tab_build_completed"_s);
    // Must come last: it connects only the controls that exist at this point.
    connect_change_signals();
}

RequiredPathsEditor::~RequiredPathsEditor() = default;

// An absent rule shows both boxes unchecked and an empty list.
void RequiredPathsEditor::load(const ProfileRules& rules) {
    const auto load_paths = [](const std::optional<RequiredPathsProfileRule>& rule,
                               const PathControls& controls) {
        controls.enabled->setChecked(rule && rule->enabled);
        controls.case_sensitive->setChecked(rule && rule->case_sensitive);
        controls.list->set_values(rule ? rule->paths : QStringList());
    };
    load_paths(rules.required_files, m_files);
    load_paths(rules.required_folders, m_folders);
}

// Both optionals are always set, even when a check is off, so disabled entries are kept.
void RequiredPathsEditor::write_draft(ProfileRules& rules) const {
    const auto draft = [](const PathControls& controls) {
        return RequiredPathsProfileRule{controls.enabled->isChecked(), controls.list->values(),
                                        controls.case_sensitive->isChecked()};
    };
    rules.required_files = draft(m_files);
    rules.required_folders = draft(m_folders);
}

// `write_draft` always sets both optionals, which the `->` below relies on. Files are checked
// before folders, so a files error is the one reported; if folders throw, the file paths have
// already been replaced by their checked form.
void RequiredPathsEditor::write(ProfileRules& rules) const {
    write_draft(rules);
    rules.required_files->paths =
        checked_paths(rules.required_files->paths, u"required files"_s, u"required file"_s);
    rules.required_folders->paths =
        checked_paths(rules.required_folders->paths, u"required folders"_s, u"required folder"_s);
}

// With files on and two paths and folders off: "Files: 2 required file(s); folders: Off". On with
// no paths gives "On; no files configured".
QString RequiredPathsEditor::summary_text(const ProfileRules& rules) const {
    const auto describe = [](const std::optional<RequiredPathsProfileRule>& rule, const QString& noun,
                             const QString& plural) {
        if (!rule || !rule->enabled) {
            return u"Off"_s;
        }
        const qsizetype count = rule->paths.size();
        if (count == 0) {
            return u"On; no %1 configured"_s.arg(plural);
        }
        return u"%1 %2(s)"_s.arg(count).arg(noun);
    };
    return u"Files: %1; folders: %2"_s.arg(
        describe(rules.required_files, u"required file"_s, u"files"_s),
        describe(rules.required_folders, u"required folder"_s, u"folders"_s));
}

} // namespace norvale
