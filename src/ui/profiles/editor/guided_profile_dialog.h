#pragma once

#include "profiles/starter_templates.h"
#include "ui/profiles/editor/advanced_draft_editor.h"
#include "ui/profiles/editor/profile_editor_dialog.h"

#include <QPointer>
#include <QString>

#include <array>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace norvale {

class GuidedStartingPoints;

// The friendly name and the question guided creation shows for each editor category, in category order.
struct GuidedCategory {
    const char16_t* friendly_name;
    const char16_t* question;
};
extern const std::array<GuidedCategory, 8> GUIDED_CATEGORIES;

// "{id}.json" in `profiles_dir`; "profile.json" when the trimmed ID is empty or holds a path separator.
QString proposed_profile_destination(const QString& profiles_dir, const QString& profile_id);

struct GuidedProfileOptions {
    std::vector<StarterProfileTemplate> templates; // in load order
    std::optional<PackageProfile> profile;         // absent: a new profile
    QString template_id;                           // the template chosen before opening, or empty
    QString origin_label;
    int initial_step = 0; // clamped to the four steps
    std::optional<int> dialog_number;
};

// Creating a profile in four steps (starting point, name, requirements, review) on an in-memory draft that
// is the editor's own controls; nothing is written before "Create Profile" saves through the editor.
class GuidedProfileDialog final : public ProfileEditorDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GuidedProfileDialog)

public:
    static constexpr int STEP_COUNT = 4;

    explicit GuidedProfileDialog(GuidedProfileOptions options, QWidget* parent = nullptr);
    ~GuidedProfileDialog() override;

    int current_step() const { return m_step; }
    // The review page's sample folder (trimmed); the test of this draft starts there.
    QString sample_folder() const;
    QString origin_label() const { return m_origin; }
    // The dialog's starter templates; entries already listed keep referring to them by ID.
    void set_starter_templates(std::vector<StarterProfileTemplate> templates);
    // The advanced editor while it is open.
    AdvancedDraftEditor* advanced_editor() const { return m_advanced_editor.data(); }

    // The footer actions.
    void go_next();
    void go_back();
    void open_advanced_editor();
    bool create_profile();

signals:
    // The advanced draft editor has been opened (it is already shown); tests drive it from here.
    void advanced_editor_opened(norvale::AdvancedDraftEditor* editor);

protected:
    void _set_dirty(bool dirty) override;
    void _mark_dirty() override;
    void _request_profile_test() override;
    bool _confirm_close() override;
    QString _category_help_text(int category) const override;

private:
    void rebuild_layout();
    QWidget* build_name_page();
    QWidget* build_requirements_page();
    QWidget* build_review_page();
    void build_footer();

    void show_step(int step);
    bool apply_starting_point();
    void load_starting_point(const StarterProfileTemplate* item);
    void generate_id_untracked();
    // Sets the id the name proposes, without taking it for an id the user typed.
    void propose_id();
    void clear_error();
    void show_validation_error(const QString& message);
    void focus_current_category();
    void recheck_name_error();
    void refresh_destination();
    void refresh_question();
    void mark_test_stale();
    void choose_sample_folder();
    void on_advanced_finished(int result);

    QString m_origin;
    std::optional<QString> m_applied_identity;
    bool m_test_opened = false;
    // The proposed id (and so the file name) follows the name until the user types an id of their own.
    bool m_id_follows_name = true;
    bool m_proposing_id = false;
    int m_step = 0;
    QString m_profiles_dir;
    QPointer<AdvancedDraftEditor> m_advanced_editor;

    QLabel* m_step_heading = nullptr;
    QLabel* m_error_line = nullptr;
    QStackedWidget* m_steps = nullptr;
    GuidedStartingPoints* m_starting_points = nullptr;
    QLabel* m_question = nullptr;
    QLabel* m_review_heading = nullptr;
    QLineEdit* m_sample_folder = nullptr;
    QPlainTextEdit* m_destination = nullptr;
    QPushButton* m_back_button = nullptr;
    QPushButton* m_footer_cancel = nullptr;
    QLabel* m_step_counter = nullptr;
    QPushButton* m_advanced_button = nullptr;
    QPushButton* m_create_button = nullptr;
    QPushButton* m_next_button = nullptr;
};

} // namespace norvale
