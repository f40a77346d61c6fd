/*
 * Builds the Check page's three input steps in a grid: folder and profile side by side in row 0,
 * and the action step across row 1. Edits, clicks and menu actions are passed on as signals, and
 * the panel acts on none of them itself. show_profile updates the selector, the field and the
 * details button, then calls fit_profile_name and sync_profile_menu, so the compact menu mirrors
 * the buttons. set_compact moves the same widgets between layouts rather than building new ones,
 * so the pointers handed out by the accessors stay valid in both layouts. Apart from the widgets,
 * the only state kept is m_profile_name.
 */
#include "ui/check/check_inputs_panel.h"

#include "ui/check/check_button.h"
#include "ui/theme/theme.h"
#include "ui/widgets/eliding_button.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/path_input_row.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace norvale {

// The name starts as that of a default CheckProfileSelection, until show_profile supplies a real
// one.
CheckInputsPanel::CheckInputsPanel(const std::function<QFrame*(QWidget*)>& make_progress_panel,
                                   QWidget* parent)
    : QFrame(parent)
    , m_profile_name(CheckProfileSelection{}.name) {
    setObjectName(u"checkInputsPanel"_s);
    m_steps_layout = new QGridLayout(this);
    m_steps_layout->setContentsMargins(0, 0, 0, 0);
    m_steps_layout->setSpacing(12);
    // Each builder creates its step widget, and the grid places those widgets only afterwards, in
    // the default (wide) layout.
    build_folder_step();
    build_profile_step();
    build_action_step(make_progress_panel);
    m_steps_layout->addWidget(m_folder_step, 0, 0);
    m_steps_layout->addWidget(m_profile_step, 0, 1);
    m_steps_layout->addWidget(m_action_step, 1, 0, 1, 2);
}

void CheckInputsPanel::build_folder_step() {
    m_folder_step = new QWidget(this);
    m_folder_step->setObjectName(u"checkFolderStep"_s);
    auto* folder_layout = new QVBoxLayout(m_folder_step);
    folder_layout->setContentsMargins(0, 0, 0, 0);
    folder_layout->addWidget(
        make_label(u"Folder to check"_s, u"sectionTitle"_s, m_folder_step, LabelOption::KeepIntrinsicWidth));
    m_folder_edit = new QLineEdit(m_folder_step);
    m_folder_edit->setObjectName(u"pathInput"_s);
    m_folder_edit->setAccessibleName(u"Folder to check"_s);
    m_folder_edit->setPlaceholderText(u"Folder path to check"_s);
    m_browse_button = make_check_button(u"Browse"_s, u"checkBrowseFolderButton"_s, m_folder_step);
    auto* folder_row = new PathInputRow(m_folder_edit, m_browse_button, m_folder_step);
    // The folder row is always given the compact Browse button, whichever layout the page uses.
    folder_row->set_compact_browse(true);
    folder_layout->addWidget(folder_row);
    folder_layout->addStretch(1);
    // textChanged carries the new text, but the signal drops it. Receivers read folder_field()
    // instead.
    connect(m_folder_edit, &QLineEdit::textChanged, this, &CheckInputsPanel::folder_edited);
    connect(m_browse_button, &QPushButton::clicked, this, &CheckInputsPanel::browse_requested);
}

void CheckInputsPanel::build_profile_step() {
    m_profile_step = new QWidget(this);
    m_profile_step->setObjectName(u"checkProfileStep"_s);
    m_profile_step_layout = new QVBoxLayout(m_profile_step);
    m_profile_step_layout->setContentsMargins(0, 0, 0, 0);
    m_profile_step_layout->addWidget(
        make_label(u"Profile"_s, u"sectionTitle"_s, m_profile_step, LabelOption::KeepIntrinsicWidth));
    m_profile_row = new QHBoxLayout();
    m_profile_row->setSpacing(8);
    // The selector takes the room its row has and cuts the name only when the row is out of room.
    m_profile_selector = new ElidingButton(m_profile_step);
    m_profile_selector->setObjectName(u"checkProfileSelector"_s);
    // The selector grows across its row but never shrinks below 120 pixels, and its height stays
    // fixed.
    m_profile_selector->setMinimumWidth(120);
    m_profile_selector->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_profile_selector->setStyleSheet(u"text-align: left;"_s);
    m_manage_profiles_button =
        make_check_button(u"Manage Profiles"_s, u"checkManageProfilesButton"_s, m_profile_step);
    m_new_profile_button = make_check_button(u"New Profile"_s, u"checkNewProfileButton"_s, m_profile_step);
    m_profile_details_button =
        make_check_button(u"Profile details"_s, u"checkProfileDetailsButton"_s, m_profile_step);
    // Checkable, so that its toggled state shows or hides the saved location area.
    m_profile_details_button->setCheckable(true);
    // The menu button stands in for the three profile buttons in the compact layout. It stays
    // hidden until set_compact(true).
    m_profile_menu_button = make_check_button(u"Profile"_s, u"checkProfileMenuButton"_s, m_profile_step);
    m_profile_menu_button->setAccessibleName(u"Profile actions"_s);
    m_profile_menu_button->setToolTip(u"Create a new profile, manage profiles, or show profile details."_s);
    auto* profile_menu = new QMenu(m_profile_menu_button);
    profile_menu->setAccessibleName(u"Profile actions"_s);
    m_menu_new_profile = profile_menu->addAction(u"New Profile"_s);
    m_menu_manage_profiles = profile_menu->addAction(u"Manage Profiles"_s);
    profile_menu->addSeparator();
    m_menu_profile_details = profile_menu->addAction(u"Profile details"_s);
    // Checkable, so that the menu mirrors the checked state of the Profile details button.
    m_menu_profile_details->setCheckable(true);
    m_profile_menu_button->setMenu(profile_menu);
    m_profile_menu_button->hide();
    m_profile_row->addWidget(m_profile_selector, 1);
    m_profile_row->addWidget(m_manage_profiles_button);
    m_profile_row->addWidget(m_new_profile_button);
    m_profile_row->addWidget(m_profile_details_button);
    m_profile_row->addWidget(m_profile_menu_button);
    m_profile_step_layout->addLayout(m_profile_row);
    // PlainText keeps a profile name quoted in the notice from being read as rich text.
    m_profile_notice = make_label(QString(), u"checkProfileNotice"_s, m_profile_step,
                                  LabelOption::WordWrap | LabelOption::PlainText);
    m_profile_notice->setStyleSheet(themed_sheet(u"color: @success_green@; font-weight: 600;"_s));
    m_profile_notice->hide();
    m_profile_step_layout->addWidget(m_profile_notice);

    m_profile_details_area = new QWidget(m_profile_step);
    m_profile_details_area->setObjectName(u"checkProfileDetailsArea"_s);
    auto* details_layout = new QVBoxLayout(m_profile_details_area);
    details_layout->setContentsMargins(0, 4, 0, 0);
    details_layout->addWidget(make_label(u"Saved profile location"_s, u"helperText"_s, m_profile_details_area,
                                         LabelOption::WordWrap));
    m_profile_edit = new QLineEdit(m_profile_details_area);
    m_profile_edit->setObjectName(u"pathInput"_s);
    m_profile_edit->setPlaceholderText(u"Norvale profile path"_s);
    m_profile_edit->setAccessibleName(u"Saved profile location"_s);
    m_profile_edit->setToolTip(u"Full saved profile path. Select or copy this path, or edit it directly."_s);
    details_layout->addWidget(m_profile_edit);
    m_profile_details_area->hide();
    m_profile_step_layout->addWidget(m_profile_details_area);
    m_profile_step_layout->addStretch(1);

    connect(m_profile_edit, &QLineEdit::textChanged, this, &CheckInputsPanel::profile_edited);
    connect(m_profile_selector, &QPushButton::clicked, this, &CheckInputsPanel::choose_profile_requested);
    connect(m_manage_profiles_button, &QPushButton::clicked, this,
            &CheckInputsPanel::manage_profiles_requested);
    connect(m_menu_manage_profiles, &QAction::triggered, this, &CheckInputsPanel::manage_profiles_requested);
    connect(m_new_profile_button, &QPushButton::clicked, this, &CheckInputsPanel::new_profile_requested);
    connect(m_menu_new_profile, &QAction::triggered, this, &CheckInputsPanel::new_profile_requested);
    // Whether the change comes from the button or from the menu, the area follows it and the menu
    // is re-synced.
    connect(m_profile_details_button, &QPushButton::toggled, this, [this](bool shown) {
        m_profile_details_area->setVisible(shown);
        sync_profile_menu();
    });
    // Routed through the button, so that its toggled handler does the showing. If the state is
    // unchanged, setChecked emits nothing.
    connect(m_menu_profile_details, &QAction::triggered, this,
            [this](bool checked) { m_profile_details_button->setChecked(checked); });
}

void CheckInputsPanel::show_profile_notice(const QString& text) {
    m_profile_notice->setText(text);
    // An empty text hides the notice, so the line takes no room.
    m_profile_notice->setVisible(!text.isEmpty());
}

void CheckInputsPanel::build_action_step(const std::function<QFrame*(QWidget*)>& make_progress_panel) {
    m_action_step = new QWidget(this);
    m_action_step->setObjectName(u"checkActionStep"_s);
    m_action_step_layout = new QVBoxLayout(m_action_step);
    m_action_step_layout->setContentsMargins(0, 0, 0, 0);
    m_action_row = new QHBoxLayout();
    m_run_button = make_check_button(u"Run Check"_s, u"runCheckButton"_s, m_action_step, u"primary"_s);
    m_run_button->setProperty("accent", u"blue"_s);
    m_cancel_button = make_check_button(u"Cancel"_s, u"cancelCheckButton"_s, m_action_step);
    m_action_row->addWidget(m_run_button);
    m_action_row->addWidget(m_cancel_button);
    m_action_row->addStretch(1);
    m_action_step_layout->addLayout(m_action_row);
    // The panel starts hidden and is shown only through set_progress_shown.
    m_progress_panel = make_progress_panel(m_action_step);
    m_progress_panel->hide();
    m_action_step_layout->addWidget(m_progress_panel);
    // Only Run Check becomes a signal here. The Cancel button is handed out through
    // cancel_button().
    connect(m_run_button, &QPushButton::clicked, this, &CheckInputsPanel::run_requested);
}

std::vector<QWidget*> CheckInputsPanel::input_controls() const {
    // The compact menu button is listed too, so the menu is locked as well while work runs.
    return {m_folder_edit,        m_browse_button,          m_profile_edit,       m_profile_selector,
            m_new_profile_button, m_manage_profiles_button, m_profile_menu_button};
}

std::vector<QAction*> CheckInputsPanel::input_actions() const {
    return {m_menu_new_profile, m_menu_manage_profiles};
}

// With no path, the selector and the field get generic texts. With a path, the profile's name and
// path go into the selector's accessible name, accessible description and tooltip. For example, a
// profile named "Photos" gives the accessible name "Photos. Activate to choose a profile."
void CheckInputsPanel::show_profile(const QString& path, const CheckProfileSelection& profile,
                                    const QString& details_note, bool busy) {
    m_profile_name = profile.name;
    if (path.isEmpty()) {
        m_profile_selector->setAccessibleName(u"Choose a profile"_s);
        m_profile_selector->setAccessibleDescription(
            u"No profile is selected. Activate to open the searchable profile chooser."_s);
        m_profile_selector->setToolTip(u"Activate to choose a saved profile or starter template."_s);
        m_profile_edit->setAccessibleName(u"Saved profile location"_s);
        m_profile_edit->setToolTip(
            u"Full saved profile path. Select or copy this path, or edit it directly."_s);
    } else {
        const QString& name = profile.name;
        m_profile_selector->setAccessibleName(u"%1. Activate to choose a profile."_s.arg(name));
        m_profile_selector->setAccessibleDescription(
            u"Profile name: %1\nProfile file location: %2"_s.arg(name, path));
        m_profile_selector->setToolTip(
            u"%1\nSaved profile location: %2\nActivate to open the searchable profile chooser."_s.arg(name,
                                                                                                      path));
        m_profile_edit->setAccessibleName(u"Full profile file location"_s);
        m_profile_edit->setToolTip(path);
    }
    m_profile_details_button->setToolTip(details_note);
    m_profile_details_button->setAccessibleDescription(details_note);
    // Details can be opened only for a valid profile, and only while nothing is running.
    m_profile_details_button->setEnabled(profile.valid && !busy);
    // Details are closed only when the profile is invalid and has no path. With a path, the area
    // keeps its state even while the button is disabled. Unchecking emits toggled, which also
    // hides the area.
    if (!profile.valid && path.isEmpty()) {
        m_profile_details_button->setChecked(false);
    }
    // These run last, so the menu reads the enabled and checked state just set on the details
    // button.
    fit_profile_name();
    sync_profile_menu();
}

void CheckInputsPanel::fit_profile_name() {
    // The name and the suffix are passed separately. The selector is refreshed from m_profile_name
    // each time this runs.
    m_profile_selector->set_full_text(m_profile_name, u"  \u25BE"_s);
}

void CheckInputsPanel::sync_profile_menu() {
    // Each action copies its button. In the compact layout the buttons are hidden but still hold
    // the state that the menu shows.
    m_menu_new_profile->setEnabled(m_new_profile_button->isEnabled());
    m_menu_manage_profiles->setEnabled(m_manage_profiles_button->isEnabled());
    m_menu_profile_details->setEnabled(m_profile_details_button->isEnabled());
    // QAction::setChecked emits toggled and not triggered, so this does not feed back into the
    // handler that sets the button.
    m_menu_profile_details->setChecked(m_profile_details_button->isChecked());
}

void CheckInputsPanel::set_progress_shown(bool shown) {
    m_progress_panel->setVisible(shown);
}

void CheckInputsPanel::set_compact(bool compact) {
    // All three steps are taken out first so that none is left in two cells when they are placed
    // again.
    m_steps_layout->removeWidget(m_folder_step);
    m_steps_layout->removeWidget(m_profile_step);
    m_steps_layout->removeWidget(m_action_step);
    if (compact) {
        m_steps_layout->addWidget(m_folder_step, 0, 0, 1, 2);
        m_steps_layout->addWidget(m_profile_step, 1, 0, 1, 2);
        // Appended after the menu button, so in the compact layout Run and Cancel sit at the end
        // of the profile row.
        m_profile_row->addWidget(m_run_button);
        m_profile_row->addWidget(m_cancel_button);
        // Inserted before the stretch added last in build_profile_step. Re-adding the panel to the
        // profile step's layout reparents it there, so hiding the emptied action step below does
        // not hide it.
        m_profile_step_layout->insertWidget(m_profile_step_layout->count() - 1, m_progress_panel);
        m_action_step->hide();
    } else {
        m_steps_layout->addWidget(m_folder_step, 0, 0);
        m_steps_layout->addWidget(m_profile_step, 0, 1);
        m_steps_layout->addWidget(m_action_step, 1, 0, 1, 2);
        // Indexes 0 and 1 put Run and Cancel back before the stretch added in build_action_step.
        m_action_row->insertWidget(0, m_run_button);
        m_action_row->insertWidget(1, m_cancel_button);
        // Appended after the action row, which returns the progress panel to its place under the
        // buttons.
        m_action_step_layout->addWidget(m_progress_panel);
        m_action_step->show();
    }
    for (QWidget* button :
         {static_cast<QWidget*>(m_manage_profiles_button), static_cast<QWidget*>(m_new_profile_button),
          static_cast<QWidget*>(m_profile_details_button)}) {
        // The three separate profile buttons are shown only in the wide layout. In the compact
        // layout the menu button replaces them.
        button->setVisible(!compact);
    }
    m_profile_menu_button->setVisible(compact);
    m_steps_layout->setSpacing(compact ? 8 : 12);
}

} // namespace norvale
