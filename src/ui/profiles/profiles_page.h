#pragma once

#include "profiles/starter_templates.h"
#include "ui/profiles/editor/profile_editor_dialog.h"
#include "ui/profiles/editor/profile_test_dialog.h"
#include "ui/profiles/profile_library.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;

namespace norvale {

class ContextHelpPanel;
class PageContext;
class ProfileDetailsPanel;
class ProfileEditorSessions;
class ProfileLibraryPanel;
class StarterTemplatesPanel;

// The profile library page: saved profiles with search, details and actions (use for Check, edit, copy,
// export, import, new), the starter templates, and every profile editor the window opens. It wires its
// panels together and runs the actions they ask for; the editors' lifecycle is ProfileEditorSessions'.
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
    QStringList library_paths() const;
    const std::vector<ProfileLibraryEntry>& library_entries() const;
    const std::vector<StarterProfileTemplate>& starter_templates() const;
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
    ProfileEditorDialog* active_editor() const;
    std::optional<int> active_editor_number() const;
    bool is_narrow() const { return m_fit.narrow; }

signals:
    // An editor has been opened (it is already shown); tests drive it from here.
    void editor_opened(norvale::ProfileEditorDialog* editor);
    // A profile test dialog is about to run modally; tests drive it from a queued call.
    void test_dialog_opened(norvale::ProfileTestDialog* dialog);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The width class the page was last fitted for.
    struct Fit {
        bool narrow = false;
        bool fitted_once = false;
    };

    void build_ui();
    QWidget* build_toolbar(QWidget* parent);
    void connect_panels();
    void register_locks();

    void apply_search();
    void on_library_selection_changed();
    void apply_selection_display();
    void apply_action_states();
    void on_tab_changed();

    void on_profile_saved(const QString& path);
    // Runs `open` for another page's request; an editor it opens takes the user back to that page when it
    // closes.
    void open_returning(const std::function<void()>& open);
    QString save_start_dir(const QString& profile_path) const;
    // Shows the message and rebuilds the library when `path` is no longer a file; true when it is gone.
    bool report_missing(const QString& path);
    // Asks what to do with an imported profile whose id the library file `existing_path` already holds:
    // the key of "Replace" or "Import as Copy", nothing for Cancel.
    std::optional<QString> ask_import_conflict(const QString& existing_path);
    bool busy() const;
    void announce_library_change();

    PageContext& m_context;
    QString m_check_profile_path;
    std::unique_ptr<ProfileEditorSessions> m_editors;

    bool m_refresh_in_progress = false;
    bool m_announcing_change = false;
    bool m_selection_handler_active = false;
    int m_selection_event_number = 0;
    bool m_selection_valid = false;
    Fit m_fit;

    QScrollArea* m_scroll = nullptr;
    ContextHelpPanel* m_help = nullptr;
    QPushButton* m_new_button = nullptr;
    QPushButton* m_import_button = nullptr;
    QPushButton* m_export_button = nullptr;
    QLineEdit* m_search = nullptr;
    QTabWidget* m_tabs = nullptr;
    ProfileLibraryPanel* m_library = nullptr;
    ProfileDetailsPanel* m_details = nullptr;
    StarterTemplatesPanel* m_templates = nullptr;
};

} // namespace norvale
