/*
 * Turns the profile editor dialog into a four-step creation wizard: choose a starting point, name
 * the profile, set requirements, then review and create. The base dialog builds its widgets first;
 * rebuild_layout then empties its layout, hides its buttons and re-parents the name row, details
 * panel, rules shell and checks summary onto pages of a stacked widget with a new footer. go_next
 * validates the current step by building a profile from the draft, and show_validation_error
 * steers each error to the field or category it concerns. The profile ID follows the name until
 * the user types in it, and the advanced editor works on a copy whose accepted result replaces the
 * draft.
 */
#include "ui/profiles/editor/guided_profile_dialog.h"

#include "diagnostics/customer_storage.h"
#include "profiles/profile_errors.h"
#include "support/error.h"
#include "support/text.h"
#include "ui/profiles/editor/advanced_draft_editor.h"
#include "ui/profiles/editor/guided_starting_points.h"
#include "ui/shell/dialog_responder.h"
#include "ui/theme/theme.h"
#include "ui/widgets/labels.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace norvale {

// Row order must match the base editor's category list and CATEGORY_KEYWORDS; the constructor
// indexes this by list row with at(), which throws if the list has more than eight rows.
const std::array<GuidedCategory, 8> GUIDED_CATEGORIES{{
    {u"Required content", u"Which files and folders must be present?"},
    {u"Number of files", u"How many files should the folder contain?"},
    {u"File types", u"Which file types are allowed, blocked, or required?"},
    {u"File sizes", u"How large may each file be?"},
    {u"File names", u"What should file names look like?"},
    {u"Numbered sets", u"Is this a numbered set?"},
    {u"Identical and empty files", u"Should identical or empty files be reported?"},
    {u"Names for other systems", u"Will the package go to Windows, a Mac or a USB drive?"},
}};

namespace {

// One title per step, looked up by show_step with at().
const std::array<const char16_t*, GuidedProfileDialog::STEP_COUNT> STEP_TITLES{
    u"Choose a starting point",
    u"Name and describe this checklist",
    u"Set requirements",
    u"Review and create",
};

// Searched in this order in a validation message; the first found names the category to show.
const std::array<const char16_t*, 8> CATEGORY_KEYWORDS{
    u"required", u"count", u"extension", u"size", u"filename", u"sequence", u"duplicate", u"portable",
};

// Indices into m_steps; step 0 is the starting-point page, added first in rebuild_layout.
constexpr int NAME_STEP = 1;
constexpr int REQUIREMENTS_STEP = 2;
constexpr int REVIEW_STEP = 3;

// Used as the ID of a blank profile and whenever the name yields an empty slug.
const QString FALLBACK_ID = u"new-profile"_s;
const QString STALE_TEST_TEXT =
    u"Draft or sample folder changed. Any earlier test result no longer applies."_s;

// The @name@ placeholders are filled in by themed_sheet before the sheet is appended to the
// dialog's own.
const QString GUIDED_SHEET = uR"(
QLabel#guidedProfileError { color: @error_text@; }
QLabel#guidedCategoryQuestion { color: @dialog_question_text@; font-size: 13px; }
QPlainTextEdit#guidedStartingPointDetails, QWidget#guidedNameContent, QWidget#guidedReviewContent {
    background: @dialog_content_background@; }
QScrollArea#guidedNameScroll, QScrollArea#guidedReviewScroll { background: @dialog_content_background@;
    border: 1px solid @dialog_content_border@; }
)"_s;

// Carries only profile, dialog number and origin label to the base dialog; templates and the
// initial step are handled by this dialog.
ProfileEditorOptions editor_options(const GuidedProfileOptions& options) {
    ProfileEditorOptions editor;
    editor.profile = options.profile;
    editor.dialog_number = options.dialog_number;
    editor.origin_label = options.origin_label;
    return editor;
}

QPushButton* footer_button(const QString& text, const QString& object_name, const QString& role,
                           QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(object_name);
    button->setProperty("role", role);
    // Auto-default is off so Enter does not press whichever button has focus; only Next is made
    // the default, in build_footer.
    button->setAutoDefault(false);
    return button;
}

// A scroll area whose content column is returned through `layout`.
QScrollArea* scroll_page(const QString& scroll_name, const QString& content_name, QVBoxLayout*& layout) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(scroll_name);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName(content_name);
    layout = new QVBoxLayout(content);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(10);
    scroll->setWidget(content);
    return scroll;
}

} // namespace

// A blank ID or one holding a slash or backslash becomes profile, so the result is always a single
// name.json directly in profiles_dir: " scans " gives scans.json, and "a/b" gives profile.json.
QString proposed_profile_destination(const QString& profiles_dir, const QString& profile_id) {
    QString id = profile_id.trimmed();
    if (id.isEmpty() || id.contains(u'/') || id.contains(u'\\')) {
        id = u"profile"_s;
    }
    return QDir(profiles_dir).filePath(id + u".json"_s);
}

GuidedProfileDialog::GuidedProfileDialog(GuidedProfileOptions options, QWidget* parent)
    : ProfileEditorDialog(editor_options(options), parent)
    , m_origin(options.origin_label.trimmed()) {
    _set_creation_flow(true);
    // An empty template ID leaves m_applied_identity unset, which stands for the blank starting
    // point.
    if (!options.template_id.isEmpty()) {
        m_applied_identity = options.template_id;
    }
    try {
        // If user_profiles_dir throws, the home folder is used instead; the folder only feeds the
        // proposed destination shown on the review page.
        m_profiles_dir = user_profiles_dir();
    } catch (const Error&) {
        m_profiles_dir = QDir::homePath();
    }
    m_starting_points = new GuidedStartingPoints(std::move(options.templates), this);
    m_starting_points->select_identity(m_applied_identity);

    // Relabels the base editor's category rows with the wizard's friendly names.
    for (int row = 0; row < m_category_list->count(); ++row) {
        const QString name =
            QString::fromUtf16(GUIDED_CATEGORIES.at(static_cast<std::size_t>(row)).friendly_name);
        m_category_list->item(row)->setText(name);
        m_category_list->item(row)->setToolTip(name);
    }
    // Category help is hidden for good; _category_help_text returns nothing and the question label
    // takes its place.
    m_category_help->clear();
    m_category_help->setVisible(false);

    // Must run before the copy naming below, because it creates m_destination and connects the
    // name and ID handlers.
    rebuild_layout();

    const StarterProfileTemplate* item =
        m_applied_identity ? m_starting_points->find_template(*m_applied_identity) : nullptr;
    // Starting past step 0 from a template renames the draft to its name plus (Copy), for example
    // Invoices (Copy), regenerates the ID and clears the dirty flag, so closing untouched does not
    // ask to discard.
    if (m_applied_identity && options.initial_step > 0) {
        // A customised template starts as a copy under its own name.
        const QString base = item != nullptr ? item->profile.name : m_name_edit->text().trimmed();
        _run_untracked([this, &base] { m_name_edit->setText(base + u" (Copy)"_s); });
        generate_id_untracked();
        _set_dirty(false);
    }
    // Both blocks can run for one dialog; here the ID is regenerated from the current name and the
    // checks summary refreshed before dirty is cleared.
    if (m_applied_identity && options.profile) {
        generate_id_untracked();
        refresh_enabled_checks_summary();
        _set_dirty(false);
    }
    // Out-of-range steps are clamped: -1 opens step 0 and a value past the end opens the last
    // step.
    show_step(std::clamp(options.initial_step, 0, STEP_COUNT - 1));
}

GuidedProfileDialog::~GuidedProfileDialog() = default;

// ---- Layout --------------------------------------------------------------------------------------------

void GuidedProfileDialog::rebuild_layout() {
    // The editor's parts are re-parented onto the pages below; its own column is emptied first.
    while (QLayoutItem* item = m_root_layout->takeAt(0)) {
        // Entries holding a sub-layout are not deleted because a layout is its own item and
        // layouts such as m_header_row are added again below.
        if (item->layout() == nullptr) {
            delete item; // a widget or spacer entry; the widget itself stays
        }
    }
    // The base dialog's save, cancel and toggle controls are hidden; creation goes through the
    // footer's Create Profile button instead.
    m_enabled_checks_toggle->hide();
    m_save_button->hide();
    m_save_button->setDefault(false);
    m_save_as_button->hide();
    m_cancel_button->hide();
    // The test button is detached before its row is deleted so it survives and can be placed in
    // the footer.
    m_action_row->removeWidget(m_test_button);
    delete m_action_row;
    m_action_row = nullptr;

    m_step_heading = new QLabel(this);
    m_step_heading->setObjectName(u"sectionTitle"_s);
    m_error_line = make_label(QString(), QString(), this, LabelOption::WordWrap | LabelOption::PlainText);
    m_error_line->setObjectName(u"guidedProfileError"_s);
    m_error_line->setVisible(false);
    // The order of addWidget fixes the step numbers used by show_step and the step constants.
    m_steps = new QStackedWidget(this);
    m_steps->setObjectName(u"guidedProfilePages"_s);
    m_steps->addWidget(m_starting_points);
    m_steps->addWidget(build_name_page());
    m_steps->addWidget(build_requirements_page());
    m_steps->addWidget(build_review_page());

    m_root_layout->addLayout(m_header_row);
    m_root_layout->addWidget(m_step_heading);
    m_root_layout->addWidget(m_error_line);
    m_root_layout->addWidget(m_steps, 1);
    build_footer();

    // A rename re-proposes the ID only while it still follows the name, then refreshes the
    // destination and clears a name error the rename has fixed.
    connect(m_name_edit, &QLineEdit::textChanged, this, [this] {
        if (m_id_follows_name) {
            propose_id();
        }
        refresh_destination();
        recheck_name_error();
    });
    connect(m_id_edit, &QLineEdit::textChanged, this, [this] {
        // Any ID change not made by propose_id stops the ID from following the name; typing inv
        // into the ID keeps it as inv through later renames.
        if (!m_proposing_id) {
            m_id_follows_name = false;
        }
        refresh_destination();
        recheck_name_error();
    });
    // "Generate ID" takes the id from the name again, and so does every later rename.
    if (auto* generate = findChild<QPushButton*>(u"generateIdButton"_s)) {
        connect(generate, &QPushButton::clicked, this, [this] { m_id_follows_name = true; });
    }
    // The question label tracks the selected category; the direct call fills it for the initial
    // row.
    connect(m_category_list, &QListWidget::currentRowChanged, this, &GuidedProfileDialog::refresh_question);
    refresh_question();
    setStyleSheet(styleSheet() + themed_sheet(GUIDED_SHEET));
    fit_category_list(); // the friendly names are longer than the editor's
}

QWidget* GuidedProfileDialog::build_name_page() {
    QVBoxLayout* layout = nullptr;
    QScrollArea* scroll = scroll_page(u"guidedNameScroll"_s, u"guidedNameContent"_s, layout);
    layout->addWidget(
        make_label(u"Choose a friendly name and a short purpose. Profile IDs are advanced metadata; "
                   u"the name is never used as an unchecked file path."_s,
                   QString(), scroll->widget(), LabelOption::WordWrap | LabelOption::PlainText));
    // Reuses the base dialog's name row and details panel; checking the toggle keeps the details
    // open on this page.
    layout->addLayout(m_name_row);
    layout->addWidget(m_details_panel);
    layout->addStretch(1);
    m_details_toggle->setText(u"Purpose and optional profile details"_s);
    m_details_toggle->setAccessibleName(u"Purpose and optional profile details"_s);
    m_details_toggle->setChecked(true);
    return scroll;
}

QWidget* GuidedProfileDialog::build_requirements_page() {
    auto* page = new QWidget;
    page->setObjectName(u"guidedRequirementsPage"_s);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(make_label(u"Choose a question on the left. Its settings are shown below; the checkbox "
                                 u"controls whether that check is active."_s,
                                 QString(), page, LabelOption::WordWrap | LabelOption::PlainText));
    m_question = make_label(QString(), QString(), page, LabelOption::WordWrap | LabelOption::PlainText);
    m_question->setObjectName(u"guidedCategoryQuestion"_s);
    layout->addWidget(m_question);
    // The rules shell from the base dialog, holding the category list and its pages, takes the
    // stretch.
    layout->addWidget(m_rules_shell, 1);
    layout->addWidget(make_label(u"Advanced Editor includes technical options. It edits a temporary copy of "
                                 u"this draft; use its return action to update this wizard, or cancel to "
                                 u"keep the prior draft."_s,
                                 QString(), page, LabelOption::WordWrap | LabelOption::PlainText));
    return page;
}

QWidget* GuidedProfileDialog::build_review_page() {
    QVBoxLayout* layout = nullptr;
    QScrollArea* scroll = scroll_page(u"guidedReviewScroll"_s, u"guidedReviewContent"_s, layout);
    QWidget* content = scroll->widget();
    m_review_heading = new QLabel(content);
    m_review_heading->setObjectName(u"sectionTitle"_s);
    m_review_heading->setWordWrap(true);
    m_review_heading->setTextFormat(Qt::PlainText);
    layout->addWidget(m_review_heading);
    layout->addWidget(make_label(u"Review the active checks. Choose a sample folder only if you want to open "
                                 u"Test Profile; folder selection alone never starts a check."_s,
                                 QString(), content, LabelOption::WordWrap | LabelOption::PlainText));
    // The base dialog's checks summary is forced visible here and refreshed each time the review
    // step is shown.
    layout->addWidget(m_enabled_checks_summary);
    m_enabled_checks_summary->setVisible(true);

    auto* folder_label = new QLabel(u"Optional sample folder for a one-time test"_s, content);
    folder_label->setObjectName(u"fieldLabel"_s);
    layout->addWidget(folder_label);
    auto* folder_row = new QHBoxLayout;
    m_sample_folder = new QLineEdit(content);
    m_sample_folder->setObjectName(u"guidedProfileSampleFolder"_s);
    m_sample_folder->setAccessibleName(u"Optional sample folder for Test Profile"_s);
    m_sample_folder->setPlaceholderText(u"Choose a folder; this does not start a test"_s);
    folder_label->setBuddy(m_sample_folder);
    auto* browse = footer_button(u"Browse…"_s, u"guidedSampleFolderBrowse"_s, u"secondary"_s, content);
    folder_row->addWidget(m_sample_folder, 1);
    folder_row->addWidget(browse);
    layout->addLayout(folder_row);
    connect(browse, &QPushButton::clicked, this, &GuidedProfileDialog::choose_sample_folder);
    // Any change to the sample folder marks an earlier test result stale.
    connect(m_sample_folder, &QLineEdit::textChanged, this, &GuidedProfileDialog::mark_test_stale);

    m_test_status->setText(
        u"Testing is optional. Test Profile uses this unsaved draft and does not save it."_s);
    m_test_status->setVisible(true);
    layout->addWidget(m_test_status);

    // A read-only text box that wraps anywhere, so a long path without spaces still fits in its 60
    // to 80 pixel height.
    m_destination = new QPlainTextEdit(content);
    m_destination->setObjectName(u"guidedProfileDestination"_s);
    m_destination->setAccessibleName(u"Proposed profile save destination"_s);
    m_destination->setReadOnly(true);
    m_destination->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_destination->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_destination->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_destination->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_destination->setMinimumHeight(60);
    m_destination->setMaximumHeight(80);
    layout->addWidget(m_destination);
    layout->addStretch(1);
    return scroll;
}

void GuidedProfileDialog::build_footer() {
    auto* footer = new QHBoxLayout;
    m_back_button = footer_button(u"Back"_s, u"guidedBackButton"_s, u"secondary"_s, this);
    m_footer_cancel = footer_button(u"Cancel"_s, u"guidedCancelButton"_s, u"secondary"_s, this);
    m_step_counter = new QLabel(this);
    m_step_counter->setObjectName(u"guidedStepCounter"_s);
    m_advanced_button = footer_button(u"Advanced Editor"_s, u"guidedAdvancedButton"_s, u"secondary"_s, this);
    m_test_button->setText(u"Test Profile"_s);
    m_test_button->setAccessibleName(u"Test the current unsaved profile draft"_s);
    m_create_button = footer_button(u"Create Profile"_s, u"guidedCreateButton"_s, u"primary"_s, this);
    m_next_button = footer_button(u"Next"_s, u"guidedNextButton"_s, u"primary"_s, this);
    // Only Next is the default button, so Enter advances a step; the create button has no default
    // role.
    m_next_button->setDefault(true);
    footer->addWidget(m_back_button);
    footer->addWidget(m_footer_cancel);
    footer->addStretch(1);
    footer->addWidget(m_step_counter);
    footer->addStretch(1);
    footer->addWidget(m_advanced_button);
    footer->addWidget(m_test_button);
    footer->addWidget(m_create_button);
    footer->addWidget(m_next_button);
    m_root_layout->addLayout(footer);

    connect(m_back_button, &QPushButton::clicked, this, &GuidedProfileDialog::go_back);
    connect(m_footer_cancel, &QPushButton::clicked, this, &GuidedProfileDialog::reject);
    connect(m_advanced_button, &QPushButton::clicked, this, &GuidedProfileDialog::open_advanced_editor);
    // Wrapped in a lambda so the bool result of create_profile is dropped.
    connect(m_create_button, &QPushButton::clicked, this, [this] { create_profile(); });
    connect(m_next_button, &QPushButton::clicked, this, &GuidedProfileDialog::go_next);
}

// ---- Steps ---------------------------------------------------------------------------------------------

void GuidedProfileDialog::show_step(int step) {
    // Stored first because later calls and _set_dirty read m_step.
    m_step = step;
    m_steps->setCurrentIndex(step);
    m_step_heading->setText(QString::fromUtf16(STEP_TITLES.at(static_cast<std::size_t>(step))));
    m_step_counter->setText(u"Step %1 of %2"_s.arg(step + 1).arg(STEP_COUNT));
    const bool review = step == REVIEW_STEP;
    // Back stays disabled only on the first step.
    m_back_button->setEnabled(step >= 1);
    m_footer_cancel->setVisible(!review);
    m_next_button->setVisible(!review);
    m_step_counter->setVisible(!review);
    m_advanced_button->setVisible(step == REQUIREMENTS_STEP);
    m_test_button->setVisible(review);
    m_create_button->setVisible(review);
    // The destination is refreshed on every step, the checks summary only when the review step is
    // shown.
    refresh_destination();
    if (review) {
        refresh_enabled_checks_summary();
    }
    setWindowTitle(u"Create Profile · Step %1 of %2"_s.arg(step + 1).arg(STEP_COUNT));
}

// Each step can stop the advance: step 0 must apply its starting point, the name step needs a
// non-blank name and ID, and the name and requirements steps must build a valid profile. On the
// review step it does nothing beyond clearing the error.
void GuidedProfileDialog::go_next() {
    clear_error();
    if (m_step == 0 && !apply_starting_point()) {
        return;
    }
    if (m_step == NAME_STEP) {
        if (m_name_edit->text().trimmed().isEmpty()) {
            show_validation_error(u"Enter a friendly profile name."_s);
            return;
        }
        if (m_id_edit->text().trimmed().isEmpty()) {
            show_validation_error(u"Enter or generate a profile ID."_s);
            return;
        }
    }
    if (m_step == NAME_STEP || m_step == REQUIREMENTS_STEP) {
        // The built profile is thrown away; only a ProfileError matters here, and its message is
        // shown.
        try {
            (void)_build_validated_profile();
        } catch (const ProfileError& error) {
            show_validation_error(error.message());
            return;
        }
    }
    if (m_step < REVIEW_STEP) {
        show_step(m_step + 1);
    }
}

void GuidedProfileDialog::go_back() {
    clear_error();
    if (m_step > 0) {
        show_step(m_step - 1);
    }
}

// Returns true to move on and false to stay on step 0. A template that is no longer available
// blocks. An unchanged choice keeps the draft as is. Over a dirty draft the user chooses: Keep
// restores the applied choice in the list and moves on with the current draft, while closing the
// prompt stays put.
bool GuidedProfileDialog::apply_starting_point() {
    const std::optional<QString> identity = m_starting_points->selected_identity();
    const StarterProfileTemplate* item = identity ? m_starting_points->find_template(*identity) : nullptr;
    if (identity && item == nullptr) {
        m_error_line->setText(u"The selected starting point is no longer available."_s);
        m_error_line->setVisible(true);
        m_starting_points->list()->setFocus();
        return false;
    }
    // Compares optionals, so two blank choices are equal and the draft is kept.
    if (identity == m_applied_identity) {
        return true;
    }
    if (is_dirty()) {
        ActionDialogRequest request;
        request.title = u"Replace the Current Draft?"_s;
        request.heading = u"Replace the Current Draft?"_s;
        request.body =
            u"Changing the starting point replaces the current in-memory draft. Choose Replace Draft "
            u"or Keep Current Draft."_s;
        request.actions = {{u"replace"_s, u"Replace Draft"_s, ActionRole::Danger},
                           {u"keep"_s, u"Keep Current Draft"_s, ActionRole::Secondary}};
        request.close_label = u"Cancel"_s;
        const std::optional<QString> answer = _dialogs().ask_action(this, request);
        if (answer == u"keep"_s) {
            m_starting_points->select_identity(m_applied_identity);
            return true;
        }
        if (answer != u"replace"_s) {
            return false;
        }
    }
    // A null item loads a blank profile.
    load_starting_point(item);
    m_applied_identity = identity;
    return true;
}

void GuidedProfileDialog::load_starting_point(const StarterProfileTemplate* item) {
    PackageProfile profile;
    if (item != nullptr) {
        // A template copy keeps its rules but drops its created and modified times.
        profile = item->profile;
        // A profile made from a template has no history of its own yet.
        profile.created_utc.reset();
        profile.modified_utc.reset();
    } else {
        profile.profile_id = FALLBACK_ID;
        profile.name = u"New Profile"_s;
    }
    // After loading, the ID is regenerated from the name and the dirty flag cleared, since loading
    // a starting point is not an edit.
    load_profile(profile);
    generate_id_untracked();
    _set_dirty(false);
    m_origin = item != nullptr ? u"Starter template: "_s + item->name : u"Blank profile"_s;
    set_origin_label(m_origin);
    refresh_destination();
}

void GuidedProfileDialog::generate_id_untracked() {
    // propose_id runs inside _run_untracked, and the ID then follows the name again.
    _run_untracked([this] { propose_id(); });
    m_id_follows_name = true;
}

void GuidedProfileDialog::propose_id() {
    // An empty slug falls back to FALLBACK_ID. m_proposing_id is raised around setText so the ID
    // handler does not stop following the name, and the earlier value is restored afterwards
    // rather than reset.
    const QString slug = _slugify(m_name_edit->text());
    const bool was_proposing = std::exchange(m_proposing_id, true);
    m_id_edit->setText(slug.isEmpty() ? FALLBACK_ID : slug);
    m_proposing_id = was_proposing;
}

// ---- Errors --------------------------------------------------------------------------------------------

void GuidedProfileDialog::clear_error() {
    m_error_line->clear();
    m_error_line->setVisible(false);
}

// On the name step an error naming the profile ID opens the details and advanced toggles and
// focuses the ID, and any other error focuses the name. Elsewhere the first keyword found in the
// case-folded message selects its category: an error mentioning both required and extension
// selects row 0, not File types, because required is checked first.
void GuidedProfileDialog::show_validation_error(const QString& message) {
    m_error_line->setText(message);
    m_error_line->setVisible(true);
    const QString folded = fold_case(message);
    if (m_step == NAME_STEP) {
        if (folded.contains(u"profile id"_s)) {
            m_details_toggle->setChecked(true);
            m_advanced_toggle->setChecked(true);
            m_id_edit->setFocus();
        } else {
            m_name_edit->setFocus();
        }
        return;
    }
    for (std::size_t index = 0; index < CATEGORY_KEYWORDS.size(); ++index) {
        if (folded.contains(QString::fromUtf16(CATEGORY_KEYWORDS.at(index)))) {
            m_category_list->setCurrentRow(static_cast<int>(index));
            break;
        }
    }
    // Runs even when no keyword matched, so focus moves within whatever category is current.
    focus_current_category();
}

void GuidedProfileDialog::focus_current_category() {
    // Focuses the first enabled, visible, tab-focusable child of the current category page, and
    // falls back to the category list when there is none.
    if (QWidget* page = m_page_stack->currentWidget()) {
        for (QWidget* widget : page->findChildren<QWidget*>()) {
            if (widget->isEnabled() && widget->isVisibleTo(this) &&
                (widget->focusPolicy() & Qt::TabFocus) != 0) {
                widget->setFocus();
                return;
            }
        }
    }
    m_category_list->setFocus();
}

void GuidedProfileDialog::recheck_name_error() {
    // Acts only on the name step and clears the error once the field it names is satisfied: a
    // non-blank name, or an ID that is_valid_profile_id accepts. Errors naming neither stay.
    if (m_step != NAME_STEP || m_error_line->isHidden()) {
        return;
    }
    const QString folded = fold_case(m_error_line->text());
    const bool name_error = folded.contains(u"profile name"_s);
    const bool id_error = folded.contains(u"profile id"_s);
    if ((name_error && !m_name_edit->text().trimmed().isEmpty()) ||
        (id_error && is_valid_profile_id(m_id_edit->text().trimmed()))) {
        clear_error();
    }
}

// ---- Refreshing ----------------------------------------------------------------------------------------

void GuidedProfileDialog::refresh_destination() {
    // Returns early until the review page has created m_destination.
    if (m_destination == nullptr) {
        return;
    }
    m_destination->setPlainText(
        u"Proposed save destination: "_s +
        QDir::toNativeSeparators(proposed_profile_destination(m_profiles_dir, m_id_edit->text())));
    const QString name = m_name_edit->text().trimmed();
    m_review_heading->setText((name.isEmpty() ? u"New profile"_s : name) + u" · Not saved"_s);
}

void GuidedProfileDialog::refresh_question() {
    const int row = m_category_list->currentRow();
    // A current row of -1, meaning no selection, clears the question.
    if (row < 0 || row >= static_cast<int>(GUIDED_CATEGORIES.size())) {
        m_question->clear();
        return;
    }
    m_question->setText(QString::fromUtf16(GUIDED_CATEGORIES.at(static_cast<std::size_t>(row)).question));
}

QString GuidedProfileDialog::_category_help_text(int) const {
    return {}; // the question above the rules takes its place
}

void GuidedProfileDialog::_set_dirty(bool dirty) {
    // The base call may change the title; it is then reset to the step title.
    ProfileEditorDialog::_set_dirty(dirty);
    // The title names the step and never carries the editor's unsaved mark.
    setWindowTitle(u"Create Profile · Step %1 of %2"_s.arg(m_step + 1).arg(STEP_COUNT));
}

void GuidedProfileDialog::_mark_dirty() {
    ProfileEditorDialog::_mark_dirty();
    // Loads and other population do not make a test stale; only edits do.
    if (!_is_populating()) {
        mark_test_stale();
    }
}

void GuidedProfileDialog::mark_test_stale() {
    // Changes the status only after a test has been opened from this dialog.
    if (m_test_opened) {
        m_test_status->setText(STALE_TEST_TEXT);
    }
}

// ---- Actions -------------------------------------------------------------------------------------------

QString GuidedProfileDialog::sample_folder() const {
    return m_sample_folder->text().trimmed();
}

void GuidedProfileDialog::set_starter_templates(std::vector<StarterProfileTemplate> templates) {
    m_starting_points->set_templates(std::move(templates));
}

void GuidedProfileDialog::choose_sample_folder() {
    const QString chosen = _dialogs().choose_folder(
        this, FileDialogRequest{u"Choose a Sample Folder for Test Profile"_s, m_sample_folder->text(), {}});
    // An empty result means the folder dialog was cancelled, so the field keeps its text.
    if (!chosen.isEmpty()) {
        m_sample_folder->setText(chosen);
    }
}

void GuidedProfileDialog::_request_profile_test() {
    clear_error();
    PackageProfile profile;
    try {
        // Testing uses the same validation as advancing; a ProfileError shows its message and no
        // test is requested.
        profile = _build_validated_profile();
    } catch (const ProfileError& error) {
        show_validation_error(error.message());
        return;
    }
    m_test_opened = true;
    m_test_status->setText(
        u"Opening Test Profile with the current unsaved draft. No profile will be saved."_s);
    // The status set before the emit is replaced once the emit returns, so the second message is
    // the one left showing.
    emit profile_test_requested(profile);
    m_test_status->setText(u"The Test Profile request returned. Review its outcome in the test window; no "
                           u"profile was saved."_s);
}

void GuidedProfileDialog::open_advanced_editor() {
    clear_error();
    PackageProfile profile;
    try {
        profile = _build_validated_profile();
    } catch (const ProfileError& error) {
        show_validation_error(error.message());
        return;
    }
    // The editor receives a validated copy of the draft; the pointer is kept so
    // on_advanced_finished can take the result.
    auto* editor = new AdvancedDraftEditor(profile, m_origin, this);
    editor->set_dialog_responder(&_dialogs());
    editor->set_show_guidance(show_guidance());
    m_advanced_editor = editor;
    connect(editor, &QDialog::finished, this, &GuidedProfileDialog::on_advanced_finished);
    // Modal over this dialog through the running event loop; the result is taken when it finishes.
    editor->setWindowModality(Qt::WindowModal);
    // open() returns at once, so the wizard's draft is changed only later, in
    // on_advanced_finished.
    editor->open();
    emit advanced_editor_opened(editor);
}

void GuidedProfileDialog::on_advanced_finished(int result) {
    // The stored pointer is cleared first; if the editor is already gone nothing happens.
    AdvancedDraftEditor* editor = m_advanced_editor.data();
    m_advanced_editor = nullptr;
    if (editor == nullptr) {
        return;
    }
    // Only an accepted editor with a result replaces the draft, which then counts as dirty and
    // makes any earlier test stale; otherwise the prior draft is kept.
    if (result == QDialog::Accepted && editor->result()) {
        load_profile(*editor->result());
        _set_dirty(true);
        mark_test_stale();
        refresh_destination();
    }
    // Deleted later rather than at once, because this slot runs from the editor's own finished
    // signal.
    editor->deleteLater();
}

// Validates first, then saves through save_as_current and closes with accept only when the save
// succeeds; false keeps the dialog open.
bool GuidedProfileDialog::create_profile() {
    clear_error();
    try {
        (void)_build_validated_profile();
    } catch (const ProfileError& error) {
        show_validation_error(error.message());
        return false;
    }
    if (!save_as_current()) {
        return false;
    }
    QDialog::accept();
    return true;
}

bool GuidedProfileDialog::_confirm_close() {
    // Asks only about a dirty draft; closing the prompt or choosing Cancel keeps the dialog open.
    if (!is_dirty()) {
        return true;
    }
    ActionDialogRequest request;
    request.title = u"Discard New Profile?"_s;
    request.heading = u"Discard New Profile?"_s;
    request.body = u"This new profile has not been created. Discard the in-memory draft?"_s;
    request.actions = {{u"discard"_s, u"Discard"_s, ActionRole::Danger}};
    request.close_label = u"Cancel"_s;
    return _dialogs().ask_action(this, request) == u"discard"_s;
}

} // namespace norvale
