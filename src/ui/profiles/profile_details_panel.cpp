/*
 * Turns a profile file into display text and shows it in a profile card. read_profile_details()
 * loads the file into a ProfileDetailsView of ready-made strings, switching to "unavailable" texts
 * when loading throws. ProfileDetailsPanel lays those strings out as labels, action buttons and a
 * collapsible metadata section. Every button click is re-emitted as a panel signal. show_profile()
 * and show_nothing() set every label. show_check_profile() changes only the name and, for a loaded
 * entry, the purpose, so it has to follow them to take effect.
 */
#include "ui/profiles/profile_details_panel.h"

#include "profiles/profile_format.h"
#include "profiles/profile_labels.h"
#include "support/error.h"
#include "ui/profiles/profile_library.h"
#include "ui/profiles/profile_page_controls.h"
#include "ui/theme/theme.h"
#include "ui/widgets/expandable_details.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/wrapping_layout.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

const QString NO_SELECTION_NAME = u"No profile selected"_s;
const QString NO_SELECTION_PURPOSE = u"Select a profile to view its purpose."_s;
const QString NO_SELECTION_CHECKS = u"Select a profile to view details."_s;
const QString NO_METADATA = u"Profile ID, timestamps, and location are not available."_s;

} // namespace

// view.valid is set only when loading succeeds; on failure it keeps its default.
ProfileDetailsView read_profile_details(const QString& path) {
    ProfileDetailsView view;
    view.path = path;
    try {
        const PackageProfile profile = load_profile(path);
        view.checks = u"Enabled checks:\n"_s + profile_rules_summary(profile.rules);
        const QString description = profile.description.value_or(QString());
        view.purpose = description.trimmed().isEmpty() ? NO_DESCRIPTION_PROVIDED : description;
        view.name = profile.name;
        view.valid = true;
        // The multi-argument arg() fills %1 to %3 in one pass, so a "%" inside the profile ID is
        // not substituted again. Missing timestamps read "Not recorded".
        view.metadata = u"Profile ID: %1\nCreated: %2\nLast updated: %3"_s.arg(
            profile.profile_id, profile.created_utc.value_or(u"Not recorded"_s),
            profile.modified_utc.value_or(u"Not recorded"_s));
    } catch (const Error&) {
        view.checks = u"Configured rules are unavailable for this profile."_s;
        view.purpose =
            u"This profile could not be loaded. Choose a valid profile or import a valid profile file."_s;
        // On failure the name comes from the file name without its last suffix; for example
        // "team.rules.json" gives "team.rules".
        view.name = QFileInfo(path).completeBaseName();
        view.metadata = u"Profile metadata is unavailable."_s;
    }
    // The origin is filled in for both loaded and failed profiles.
    view.origin = profile_origin(path);
    return view;
}

ProfileDetailsPanel::ProfileDetailsPanel(QWidget* parent)
    : QFrame(parent) {
    setObjectName(u"profileDetailsCard"_s);
    setFrameShape(QFrame::StyledPanel);
    auto* card_layout = new QVBoxLayout(this);
    card_layout->setContentsMargins(THEME.spacing_lg, THEME.spacing_md, THEME.spacing_lg, THEME.spacing_md);
    card_layout->setSpacing(THEME.spacing_sm);
    m_name = make_label(NO_SELECTION_NAME, u"profileSelectedName"_s, this, LabelOption::WordWrap);
    m_origin = make_label(u"Origin: none selected"_s, u"helperText"_s, this, LabelOption::WordWrap);
    m_purpose = make_label(NO_SELECTION_PURPOSE, u"profilePurpose"_s, this, LabelOption::WordWrap);
    m_checks = make_label(NO_SELECTION_CHECKS, u"profileChecksSummary"_s, this, LabelOption::WordWrap);
    // The checks summary can be selected with the mouse or keyboard for copying.
    m_checks->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    card_layout->addWidget(m_name);
    card_layout->addWidget(m_origin);
    card_layout->addWidget(m_purpose);
    card_layout->addWidget(m_checks);

    auto* actions = new QWidget(this);
    auto* actions_layout = new WrappingLayout(actions, 8);
    actions_layout->setContentsMargins(0, 0, 0, 0);
    m_use_button = make_profile_button(u"Use for Check"_s, u"profileUseForCheckButton"_s, true, actions);
    m_edit_button = make_profile_button(u"Edit Profile"_s, u"profileEditButton"_s, false, actions);
    m_copy_button = make_profile_button(u"Create a Copy"_s, u"profileCopyButton"_s, false, actions);
    m_test_button = make_profile_button(u"Test this Profile"_s, u"profileTestButton"_s, false, actions);
    // profile_actions() fixes both the layout order here and the set of buttons that
    // set_profile_actions() changes, so a button added to it gets both.
    for (QPushButton* button : profile_actions()) {
        actions_layout->addWidget(button);
    }
    card_layout->addWidget(actions);

    auto* more = new QWidget(this);
    auto* more_layout = new WrappingLayout(more, 8);
    more_layout->setContentsMargins(0, 0, 0, 0);
    m_choose_file_button =
        make_profile_button(u"Choose Profile File"_s, u"profileChooseFileButton"_s, false, more);
    m_browse_templates_button =
        make_profile_button(u"Browse Starter Templates"_s, u"profileBrowseTemplatesButton"_s, false, more);
    more_layout->addWidget(m_choose_file_button);
    more_layout->addWidget(m_browse_templates_button);
    card_layout->addWidget(more);

    m_metadata_text = make_label(NO_METADATA, u"helperText"_s, this, LabelOption::WordWrap);
    m_metadata_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_location = make_label(u"Saved location: none selected"_s, u"profileSavedLocation"_s, this,
                            LabelOption::WordWrap);
    m_location->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_copy_location_button =
        make_profile_button(u"Copy Location"_s, u"profileCopyLocationButton"_s, false, this);
    // The metadata text, location and "Copy Location" button sit in a collapsible section whose
    // toggle show_profile() enables and show_nothing() disables.
    m_metadata = build_expandable_details(u"Profile metadata and saved location"_s,
                                          {m_metadata_text, m_location, m_copy_location_button}, this);
    m_metadata->toggle()->setObjectName(u"profileMetadataToggle"_s);
    m_metadata->body_layout()->setAlignment(m_copy_location_button, Qt::AlignLeft);
    card_layout->addWidget(m_metadata);
    card_layout->addStretch(1);

    // Each button only forwards its click to a panel signal; the panel itself acts on none of
    // them.
    connect(m_use_button, &QPushButton::clicked, this, &ProfileDetailsPanel::use_requested);
    connect(m_edit_button, &QPushButton::clicked, this, &ProfileDetailsPanel::edit_requested);
    connect(m_copy_button, &QPushButton::clicked, this, &ProfileDetailsPanel::copy_requested);
    connect(m_test_button, &QPushButton::clicked, this, &ProfileDetailsPanel::test_requested);
    connect(m_choose_file_button, &QPushButton::clicked, this, &ProfileDetailsPanel::choose_file_requested);
    connect(m_browse_templates_button, &QPushButton::clicked, this,
            &ProfileDetailsPanel::browse_templates_requested);
    connect(m_copy_location_button, &QPushButton::clicked, this,
            &ProfileDetailsPanel::copy_location_requested);
}

QList<QPushButton*> ProfileDetailsPanel::profile_actions() const {
    return {m_use_button, m_edit_button, m_copy_button, m_test_button};
}

// Fills every label and enables the metadata toggle and "Copy Location". The four action buttons
// are left as they are; set_profile_actions() controls them.
void ProfileDetailsPanel::show_profile(const ProfileDetailsView& view) {
    m_checks->setText(view.checks);
    m_purpose->setText(view.purpose);
    m_origin->setText(u"Origin: "_s + view.origin);
    m_location->setText(u"Saved location: "_s + view.path);
    m_location->setToolTip(view.path);
    m_name->setText(u"Selected profile: "_s + view.name);
    m_name->setToolTip(view.name);
    m_metadata_text->setText(view.metadata);
    m_metadata->toggle()->setEnabled(true);
    m_copy_location_button->setEnabled(true);
}

// The metadata section is collapsed before its toggle is disabled, so it cannot stay open while
// disabled. library_empty selects which metadata text is shown.
void ProfileDetailsPanel::show_nothing(bool library_empty) {
    m_checks->setText(NO_SELECTION_CHECKS);
    m_purpose->setText(NO_SELECTION_PURPOSE);
    m_origin->setText(u"Origin: none selected"_s);
    m_location->setText(u"Saved location: none selected"_s);
    m_location->setToolTip(QString());
    m_name->setText(NO_SELECTION_NAME);
    m_name->setToolTip(QString());
    m_metadata->toggle()->setChecked(false);
    m_metadata_text->setText(library_empty ? NO_METADATA : u"Profile metadata is unavailable."_s);
    m_metadata->toggle()->setEnabled(false);
    m_copy_location_button->setEnabled(false);
}

// With a null entry, only the name line changes. Otherwise the name gets the "Current profile"
// prefix, and the purpose is replaced only for a loaded entry. The other labels keep whatever was
// shown before.
void ProfileDetailsPanel::show_check_profile(const ProfileLibraryEntry* entry) {
    if (entry == nullptr) {
        m_name->setText(u"Current profile: none selected"_s);
        return;
    }
    m_name->setText(u"Current profile: "_s + entry->name);
    if (entry->loaded()) {
        m_purpose->setText(entry->name + u" - "_s + entry->description);
    }
}

// All four action buttons get the same enabled state and tooltip; an empty string clears the
// tooltips.
void ProfileDetailsPanel::set_profile_actions(bool enabled, const QString& tool_tip) {
    for (QPushButton* button : profile_actions()) {
        button->setEnabled(enabled);
        button->setToolTip(tool_tip);
    }
}

void ProfileDetailsPanel::set_browse_templates_enabled(bool enabled) {
    m_browse_templates_button->setEnabled(enabled);
}

} // namespace norvale
