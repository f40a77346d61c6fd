#pragma once

#include "ui/check/check_page_state.h"

#include <QFrame>

#include <functional>
#include <vector>

class QAction;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace norvale {

class ElidingButton;

// The Check page's three steps: the folder, the profile (selector, profile actions, the saved location
// behind "Profile details") and the action step with "Run Check", "Cancel" and the progress panel. It only
// shows and asks; the page decides what a request does.
class CheckInputsPanel final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CheckInputsPanel)

public:
    // `make_progress_panel` builds the progress panel under the parent it is given.
    explicit CheckInputsPanel(const std::function<QFrame*(QWidget*)>& make_progress_panel,
                              QWidget* parent = nullptr);

    QLineEdit* folder_field() const { return m_folder_edit; }
    QLineEdit* profile_field() const { return m_profile_edit; }
    QPushButton* run_button() const { return m_run_button; }
    QPushButton* cancel_button() const { return m_cancel_button; }
    QPushButton* profile_details_button() const { return m_profile_details_button; }
    QAction* profile_details_action() const { return m_menu_profile_details; }
    // The controls locked while anything runs, fields and buttons first, then the menu's actions.
    std::vector<QWidget*> input_controls() const;
    std::vector<QAction*> input_actions() const;

    // Shows the profile of the field (`path`, trimmed): the selector's texts, the field's, and whether its
    // details can be shown (`details_note` says why or why not).
    void show_profile(const QString& path, const CheckProfileSelection& profile, const QString& details_note,
                      bool busy);
    // Shows the profile name in the selector, which cuts it only when its row is out of room.
    void fit_profile_name();
    // The profile menu follows the buttons it stands for in the compact layout.
    void sync_profile_menu();
    void set_progress_shown(bool shown);
    // A line under the profile row about what just happened to the profile ("Profile "X" created."); empty
    // hides it.
    void show_profile_notice(const QString& text);
    QLabel* profile_notice() const { return m_profile_notice; }
    // Compact: the steps one above the other, "Run Check" beside the profile and the profile actions in
    // one menu.
    void set_compact(bool compact);

signals:
    void folder_edited();
    void profile_edited();
    void browse_requested();
    void choose_profile_requested();
    void manage_profiles_requested();
    void new_profile_requested();
    void run_requested();

private:
    void build_folder_step();
    void build_profile_step();
    void build_action_step(const std::function<QFrame*(QWidget*)>& make_progress_panel);

    QString m_profile_name;
    QGridLayout* m_steps_layout = nullptr;
    QWidget* m_folder_step = nullptr;
    QWidget* m_profile_step = nullptr;
    QWidget* m_action_step = nullptr;
    QVBoxLayout* m_profile_step_layout = nullptr;
    QHBoxLayout* m_profile_row = nullptr;
    QHBoxLayout* m_action_row = nullptr;
    QVBoxLayout* m_action_step_layout = nullptr;
    QLineEdit* m_folder_edit = nullptr;
    QPushButton* m_browse_button = nullptr;
    ElidingButton* m_profile_selector = nullptr;
    QPushButton* m_manage_profiles_button = nullptr;
    QPushButton* m_new_profile_button = nullptr;
    QPushButton* m_profile_details_button = nullptr;
    QPushButton* m_profile_menu_button = nullptr;
    QAction* m_menu_new_profile = nullptr;
    QAction* m_menu_manage_profiles = nullptr;
    QAction* m_menu_profile_details = nullptr;
    QWidget* m_profile_details_area = nullptr;
    QLabel* m_profile_notice = nullptr;
    QLineEdit* m_profile_edit = nullptr;
    QPushButton* m_run_button = nullptr;
    QPushButton* m_cancel_button = nullptr;
    QFrame* m_progress_panel = nullptr;
};

} // namespace norvale
