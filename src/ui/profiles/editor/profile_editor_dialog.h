#pragma once

#include "profiles/profile_model.h"
#include "ui/widgets/string_list_editor.h"

#include <QDialog>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace norvale {

class DialogResponder;
class RuleCategoryEditor;

// The seven rule categories: list entry, section header and help text, in display order. Each has its page,
// a RuleCategoryEditor, in the same order.
struct RuleCategory {
    const char16_t* name;
    const char16_t* section_header;
    const char16_t* help_text;
};
extern const std::array<RuleCategory, 8> CATEGORY_HELP_TEXT;

// The ID "Generate ID" makes from a name; empty when nothing usable remains.
QString slugify_profile_name(const QString& name);

// What the caller hands to a new editor; every member is optional.
struct ProfileEditorOptions {
    std::optional<PackageProfile> profile; // absent: a new profile
    QString source_path;                   // the file the profile came from; empty for a new one
    QString save_start_dir;                // where the save dialog starts when there is no source path
    std::optional<int> dialog_number;      // named in log events
    QString origin_label;                  // badge text of a new profile
};

// The visual editor of one profile: every rule of the profile format, validated twice, saved only through
// the profile writer after the user confirmed the exact destination. The rules are edited on one page per
// category (RuleCategoryEditor); the dialog is the shell around them: name, ID and purpose, the category
// list, fitting, testing, saving and closing.
class ProfileEditorDialog : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProfileEditorDialog)

public:
    explicit ProfileEditorDialog(ProfileEditorOptions options = {}, QWidget* parent = nullptr);
    ~ProfileEditorDialog() override;

    bool is_dirty() const { return m_dirty; }
    QString source_path() const { return m_source_path; }

    // Fills every control from the profile; a non-empty source path replaces the current one.
    void load_profile(const PackageProfile& profile, const QString& source_path = {});
    // Reads the file with the profile reader and loads it with that path; reader errors reach the caller.
    void load_profile_from_path(const QString& path);

    // The two save actions; each reports whether a file was written.
    bool save_current();
    bool save_as_current();

    void set_show_guidance(bool enabled);
    void set_origin_label(const QString& label);
    // The caller ran the test it was asked for; `completed` tells whether it finished.
    void record_profile_test_result(bool completed);

    // Non-owning; null restores the real dialogs. The responder must outlive the editor.
    void set_dialog_responder(DialogResponder* responder);
    // The text input of the list editors (tests answer it in advance); empty restores the real one.
    void set_text_prompt(StringListEditor::TextPrompt prompt);

    bool show_guidance() const { return m_show_guidance; }
    std::optional<int> dialog_number() const { return m_dialog_number; }

signals:
    void profile_saved(const QString& path);
    void profile_created(const QString& path);
    void profile_test_requested(const norvale::PackageProfile& profile);

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // The validated profile of the current values. Throws ProfileValidationError.
    virtual PackageProfile _build_validated_profile() const;
    QString _slugify(const QString& name) const { return slugify_profile_name(name); }
    virtual void _set_dirty(bool dirty);
    // Every change of a control, the name, ID, purpose or a list, outside of loading.
    virtual void _mark_dirty();
    virtual void _request_profile_test();
    void _show_error(const QString& message);
    // The line under the section header for a category; hidden when empty.
    virtual QString _category_help_text(int category) const;
    // Runs `change` with dirty tracking suspended (as while loading).
    void _run_untracked(const std::function<void()>& change);
    bool _is_populating() const { return m_populating; }
    void refresh_enabled_checks_summary();
    // Asks about unsaved changes; true when the dialog may close.
    virtual bool _confirm_close();
    // Switches the save dialog's fallback to "{id}.json" in the user profiles folder.
    void _set_creation_flow(bool creation_flow) { m_creation_flow = creation_flow; }
    DialogResponder& _dialogs() const;
    // Makes the category list exactly as wide as its longest name needs, so no name is cut; call again after
    // renaming the categories or changing the style sheet.
    void fit_category_list();

    // Pieces a derived dialog re-parents or re-labels.
    QVBoxLayout* m_root_layout = nullptr;
    QHBoxLayout* m_header_row = nullptr;
    QLabel* m_title_label = nullptr;
    QLabel* m_context_badge = nullptr;
    QLabel* m_save_status = nullptr;
    QHBoxLayout* m_name_row = nullptr;
    QLabel* m_name_label = nullptr;
    QLineEdit* m_name_edit = nullptr;
    QToolButton* m_details_toggle = nullptr;
    QWidget* m_details_panel = nullptr;
    QPlainTextEdit* m_purpose_edit = nullptr;
    QToolButton* m_advanced_toggle = nullptr;
    QWidget* m_id_row = nullptr;
    QLineEdit* m_id_edit = nullptr;
    QPushButton* m_generate_id_button = nullptr;
    QToolButton* m_enabled_checks_toggle = nullptr;
    QLabel* m_enabled_checks_summary = nullptr;
    QWidget* m_rules_shell = nullptr;
    QListWidget* m_category_list = nullptr;
    QScrollArea* m_rule_scroll = nullptr;
    QWidget* m_scroll_host = nullptr;
    QPushButton* m_section_header = nullptr;
    QLabel* m_section_summary = nullptr;
    QLabel* m_category_help = nullptr;
    QStackedWidget* m_page_stack = nullptr;
    QLabel* m_test_status = nullptr;
    QHBoxLayout* m_action_row = nullptr;
    QPushButton* m_test_button = nullptr;
    QPushButton* m_save_button = nullptr;
    QPushButton* m_save_as_button = nullptr;
    QPushButton* m_cancel_button = nullptr;
    bool m_creation_flow = false;

private:
    struct ConfirmedDestination {
        QString path;
        bool existed = false;
    };

    // Construction.
    void build_ui();
    // The category pages, in the order of CATEGORY_HELP_TEXT.
    std::vector<RuleCategoryEditor*> build_category_pages() const;
    // A disclosure of the dialog's own; toggling it refits the rule area.
    QToolButton* make_disclosure(const QString& text, const QString& object_name);
    void fix_input_widths();
    void connect_dirty_signals();
    void log_lifecycle(const QString& message, const QString& event) const;

    // The rules of every category: checked (throws ProfileValidationError) or as entered.
    ProfileRules rules_from_categories() const;
    ProfileRules draft_rules() const;

    // Refreshing.
    void refresh_enabled_states();
    void refresh_previews();
    void refresh_mode_texts();
    void refresh_section_summary();
    void select_category(int index);
    void schedule_refit();
    void refit_rule_area();
    void scroll_to_section();
    void apply_responsive_margins();

    // Saving.
    bool confirm_destination(const QString& path);
    bool write_confirmed(const QString& path);
    QString suggested_save_target() const;

    QString m_source_path;
    QString m_save_start_dir;
    std::optional<int> m_dialog_number;
    QString m_origin_label;
    std::optional<ConfirmedDestination> m_confirmed;
    bool m_verbose_build_log = true;
    std::optional<QString> m_created_utc;
    // The content-type settings of the loaded profile: no page edits them yet, so they are carried
    // through a save unchanged rather than dropped.
    std::optional<ContentTypeProfileRule> m_content_type;
    std::optional<QString> m_modified_utc;
    bool m_dirty = false;
    bool m_populating = false;
    bool m_navigation_ready = false;
    bool m_show_guidance = true;
    bool m_test_completed = false;
    std::vector<std::optional<int>> m_page_min_widths;
    std::vector<RuleCategoryEditor*> m_categories; // only the current one sits in the page stack
    int m_current_category = -1;
    DialogResponder* m_responder = nullptr;
    QTimer* m_refit_timer = nullptr;
    QTimer* m_scroll_timer = nullptr;
};

} // namespace norvale

Q_DECLARE_METATYPE(norvale::PackageProfile)
