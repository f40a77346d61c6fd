#pragma once

#include "profiles/starter_templates.h"
#include "ui/profiles/editor/profile_editor_dialog.h"
#include "ui/profiles/editor/profile_test_dialog.h"
#include "ui/profiles/profile_library.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTableWidget;

namespace norvale {

class ContextHelpPanel;
class ExpandableDetails;
class PageContext;
struct ProfileEditorOptions;

// Where a guided creation dialog starts: the starter template chosen before opening (empty for none), the
// step.
struct GuidedStart {
    QString template_id;
    int step = 0;
};

// The profile library page: saved profiles with search, details and actions (use for Check, edit, copy,
// export, import, new), the starter templates, and the lifecycle of every profile editor the window opens.
class ProfilesPage final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProfilesPage)

public:
    inline static const QString PROFILE_FILE_FILTER =
        QStringLiteral("Norvale Profile (*.json);;JSON Files (*.json);;All Files (*)");

    explicit ProfilesPage(PageContext& context, QWidget* parent = nullptr);
    ~ProfilesPage() override;

    // Operations the window and other pages use.
    void refresh_library();
    void refresh_starter_templates();
    QStringList library_paths() const { return m_paths; }
    const std::vector<ProfileLibraryEntry>& library_entries() const { return m_entries; }
    const std::vector<StarterProfileTemplate>& starter_templates() const { return m_templates; }
    // The Check page's profile field: listed first, and the fallback of Edit and Export.
    void set_check_profile_path(const QString& path);
    void fit_page();

    // The actions.
    void open_new_profile();
    // The Edit flow: `path` when given, else the library selection, the Check page's profile, a file dialog.
    void edit_profile(const QString& path = {});
    void create_copy();
    // The one-time test of `path`, else of the library selection; true when the dialog ended with a
    // completed result.
    bool test_profile(const QString& path = {});
    void use_selected_for_check();
    void choose_profile_file();
    void copy_location();
    void export_profile();
    void import_profile();
    void use_template_for_check();
    void preview_template();
    void customize_template();
    void browse_starter_templates();

    // The selected library path (looked up by row), or empty.
    QString selected_path() const;
    bool selection_valid() const { return m_selection_valid; }
    // Selects the entry whose file is `path` (same resolved file); false when it is not listed.
    bool select_path(const QString& path);
    ProfileEditorDialog* active_editor() const { return m_active_editor.data(); }
    std::optional<int> active_editor_number() const;
    bool is_narrow() const { return m_narrow; }

signals:
    // An editor has been opened (it is already shown); tests drive it from here.
    void editor_opened(norvale::ProfileEditorDialog* editor);
    // A profile test dialog is about to run modally; tests drive it from a queued call.
    void test_dialog_opened(norvale::ProfileTestDialog* dialog);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class EditorMode { Edit, Copy, GuidedCreation, GuidedCustomize };

    void build_ui();
    QWidget* build_library_tab();
    QWidget* build_templates_tab();

    void apply_search();
    void apply_library_search(const QString& query);
    void apply_template_search(const QString& query);
    void on_library_selection_changed();
    void apply_selection_display();
    void apply_action_states();
    void show_template_details();
    void show_templates_unavailable(const QString& hint, const QString& name, const QString& summary);
    const StarterProfileTemplate* selected_template() const;
    void remeasure_items();
    void schedule_remeasure();
    void on_tab_changed();

    // Opening and disposing editors.
    ProfileEditorDialog* open_editor(EditorMode mode, ProfileEditorOptions options,
                                     const QString& name_override, const GuidedStart& guided = {});
    ProfileEditorDialog* construct_editor(EditorMode mode, ProfileEditorOptions options,
                                          const GuidedStart& guided);
    void dispose_editor(ProfileEditorDialog* dialog, int number);
    void flush_deferred_deletes();
    void on_profile_saved(const QString& path);
    // Profile tests: refused while busy (nothing when refused), else the dialog's outcome.
    std::optional<bool> run_profile_test(const PackageProfile& profile, const QString& start_folder,
                                         QWidget* parent);
    void on_editor_test_requested(ProfileEditorDialog* editor, const PackageProfile& profile);
    QString save_start_dir(const QString& profile_path) const;
    // Shows the message and rebuilds the library when `path` is no longer a file; true when it is gone.
    bool report_missing(const QString& path);
    bool busy() const;
    void announce_library_change();

    PageContext& m_context;
    QString m_check_profile_path;

    QStringList m_paths;
    std::vector<ProfileLibraryEntry> m_entries;
    std::vector<StarterProfileTemplate> m_templates;
    QStringList m_template_search_texts;
    bool m_templates_available = false;
    bool m_template_search_had_no_results = false;

    // Editor bookkeeping.
    int m_editor_counter = 0;
    QPointer<ProfileEditorDialog> m_active_editor;
    std::optional<int> m_active_editor_number;
    bool m_edit_in_progress = false;
    bool m_refresh_in_progress = false;
    bool m_announcing_change = false;
    bool m_selection_handler_active = false;
    int m_selection_event_number = 0;
    bool m_selection_valid = false;

    // Fitting.
    bool m_narrow = false;
    bool m_fitted_once = false;
    bool m_remeasure_pending = false;
    int m_measured_width = -1;
    QString m_measured_font;

    QScrollArea* m_scroll = nullptr;
    ContextHelpPanel* m_help = nullptr;
    QPushButton* m_new_button = nullptr;
    QPushButton* m_import_button = nullptr;
    QPushButton* m_export_button = nullptr;
    QLineEdit* m_search = nullptr;
    QTabWidget* m_tabs = nullptr;

    // My Profiles.
    QLabel* m_library_status = nullptr;
    QWidget* m_empty_state = nullptr;
    QPushButton* m_starting_point_button = nullptr;
    QSplitter* m_splitter = nullptr;
    QWidget* m_list_panel = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_no_match = nullptr;
    QWidget* m_details_card = nullptr;
    QLabel* m_selected_name = nullptr;
    QLabel* m_origin = nullptr;
    QLabel* m_purpose = nullptr;
    QLabel* m_checks = nullptr;
    QPushButton* m_use_button = nullptr;
    QPushButton* m_edit_button = nullptr;
    QPushButton* m_copy_button = nullptr;
    QPushButton* m_test_button = nullptr;
    QPushButton* m_choose_file_button = nullptr;
    QPushButton* m_browse_templates_button = nullptr;
    ExpandableDetails* m_metadata = nullptr;
    QLabel* m_metadata_text = nullptr;
    QLabel* m_location = nullptr;
    QPushButton* m_copy_location_button = nullptr;

    // Starter Templates.
    QLabel* m_template_hint = nullptr;
    QSplitter* m_template_splitter = nullptr;
    QStackedWidget* m_template_stack = nullptr;
    QTableWidget* m_template_table = nullptr;
    QLabel* m_template_no_match = nullptr;
    QLabel* m_template_name = nullptr;
    QLabel* m_template_purpose = nullptr;
    QLabel* m_template_checks = nullptr;
    QPushButton* m_template_use_button = nullptr;
    QPushButton* m_template_preview_button = nullptr;
    QPushButton* m_template_customize_button = nullptr;
    ExpandableDetails* m_template_details = nullptr;
    QLabel* m_template_details_text = nullptr;
};

} // namespace norvale
