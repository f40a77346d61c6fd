/*
 * Runs the Profiles page, which holds a toolbar with a shared search field and two tabs: the saved
 * profiles library with its details panel, and the starter templates. Construction builds the
 * widgets, wires the panels' signals to the page's handlers, registers the buttons with the
 * background operations so they lock while busy, and listens on the page links for library, check
 * profile and editor requests. A library refresh scans the folders, fills the list, then applies
 * the selection display. That display reads the selected file's details and from their validity
 * enables or disables the profile actions. Show, resize and tab events refit the panels to the
 * window's width class.
 */
#include "ui/profiles/profiles_page.h"

#include "diagnostics/log.h"
#include "support/text.h"
#include "ui/help/context_help_panel.h"
#include "ui/operations/background_operations.h"
#include "ui/profiles/profile_details_panel.h"
#include "ui/profiles/profile_editor_sessions.h"
#include "ui/profiles/profile_library_panel.h"
#include "ui/profiles/profile_page_controls.h"
#include "ui/profiles/starter_templates_panel.h"
#include "ui/shell/guidance_controller.h"
#include "ui/shell/page_context.h"
#include "ui/shell/page_links.h"
#include "ui/theme/theme.h"
#include "ui/widgets/breakpoints.h"
#include "ui/widgets/page_heading.h"
#include "ui/widgets/workflow_scroll.h"
#include "ui/widgets/wrapping_layout.h"
#include "workflows/recent_history_store.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace norvale {

ProfilesPage::ProfilesPage(PageContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_editors(std::make_unique<ProfileEditorSessions>(context)) {
    setObjectName(u"profilesPage"_s);
    build_ui();
    connect_panels();
    register_locks();

    PageLinks& links = m_context.links();
    // This page's own announce_library_change has already rebuilt the list, so the broadcast it
    // sends is skipped here rather than refreshing twice.
    connect(&links, &PageLinks::profile_library_changed, this, [this] {
        if (!m_announcing_change) {
            refresh_library();
        }
    });
    connect(&links, &PageLinks::check_profile_changed, this, &ProfilesPage::set_check_profile_path);
    // Editors asked for from other pages go through open_returning, so closing the editor brings
    // the user back to the page they came from.
    connect(&links, &PageLinks::edit_profile_requested, this,
            [this](const QString& path) { open_returning([this, path] { edit_profile(path); }); });
    connect(&links, &PageLinks::new_profile_requested, this,
            [this] { open_returning([this] { open_new_profile(); }); });
    connect(&links, &PageLinks::profile_lists_refresh_requested, this, [this] {
        refresh_starter_templates();
        refresh_library();
    });

    // Templates load before the library because the library refresh ends in apply_action_states,
    // which reads whether templates are available to enable the browse-templates button.
    refresh_starter_templates();
    refresh_library();
}

// Defaulted here, where ProfileEditorSessions is a complete type, as the unique_ptr member's
// deleter requires.
ProfilesPage::~ProfilesPage() = default;

QStringList ProfilesPage::library_paths() const {
    return m_library->paths();
}

const std::vector<ProfileLibraryEntry>& ProfilesPage::library_entries() const {
    return m_library->entries();
}

const std::vector<StarterProfileTemplate>& ProfilesPage::starter_templates() const {
    return m_templates->templates();
}

QString ProfilesPage::selected_path() const {
    return m_library->selected_path();
}

bool ProfilesPage::select_path(const QString& path) {
    return m_library->select_path(path);
}

ProfileEditorDialog* ProfilesPage::active_editor() const {
    return m_editors->active_editor();
}

std::optional<int> ProfilesPage::active_editor_number() const {
    return m_editors->active_editor_number();
}

void ProfilesPage::announce_library_change() {
    // This page has already rebuilt its list (and chosen its selection) when it announces a change.
    m_announcing_change = true;
    // The page's own handler for this signal is a same-thread connection and so runs inside the
    // emit while the flag is still set. Other listeners still receive it.
    emit m_context.links().profile_library_changed();
    m_announcing_change = false;
}

bool ProfilesPage::busy() const {
    return m_context.operations().is_busy();
}

// ---------------------------------------------------------------------------------------------------------
// Construction

void ProfilesPage::open_returning(const std::function<void()>& open) {
    // The page is recorded before open() runs, because open() may move the user elsewhere.
    const auto from = static_cast<PageContext::Page>(m_context.current_page());
    // A QPointer becomes null if the earlier editor is destroyed during open(), so a new dialog at
    // a reused address cannot pass as the old one.
    const QPointer<ProfileEditorDialog> before = m_editors->active_editor();
    open();
    ProfileEditorDialog* editor = m_editors->active_editor();
    // Nothing to return to when the request came from this page, when no editor opened, or when
    // the active editor is unchanged. The last case keeps an editor that was already open from
    // gaining a second navigate-back connection.
    if (from == PageContext::ProfilesPage || editor == nullptr || editor == before) {
        return;
    }
    // The user asked for the editor on another page and goes back there with whatever it saved.
    connect(editor, &QDialog::finished, this, [this, from] { m_context.navigate_to(from); });
}

void ProfilesPage::build_ui() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"profilesScroll"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(m_scroll);

    auto* content = new QWidget(m_scroll);
    content->setObjectName(u"profilesScrollContent"_s);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(THEME.spacing_xl, THEME.spacing_lg, THEME.spacing_xl, THEME.spacing_lg);
    layout->setSpacing(THEME.spacing_md);

    auto* heading_row = new QHBoxLayout();
    QLabel* heading = make_page_title(u"Profiles"_s, u"cyan"_s, content);
    heading_row->addWidget(heading, 1, Qt::AlignTop);
    m_help = build_context_help_panel({u"check.profile"_s, u"check.starter_template"_s},
                                      u"What does this mean?"_s, content);
    heading_row->addWidget(m_help, 0, Qt::AlignTop | Qt::AlignRight);
    layout->addLayout(heading_row);
    layout->addWidget(build_toolbar(content));

    m_tabs = new QTabWidget(content);
    m_tabs->setObjectName(u"profilesTabs"_s);
    m_tabs->setAccessibleName(u"Profiles views"_s);
    // The library panel must exist first, since the details panel is made inside its
    // details_parent.
    m_library = new ProfileLibraryPanel(this);
    m_details = new ProfileDetailsPanel(m_library->details_parent());
    m_library->place_details(m_details);
    m_tabs->addTab(m_library, u"My Profiles"_s);
    m_templates = new StarterTemplatesPanel(m_context.operations(), this);
    m_tabs->addTab(m_templates, u"Starter Templates"_s);
    layout->addWidget(m_tabs, 1);

    m_scroll->setWidget(content);
    configure_workflow_scroll(m_scroll);

    GuidanceController& guidance = m_context.guidance();
    guidance.register_optional_guidance(m_library->intro());
    guidance.register_optional_guidance(m_templates->intro());
}

QWidget* ProfilesPage::build_toolbar(QWidget* parent) {
    auto* toolbar = new QWidget(parent);
    toolbar->setObjectName(u"profileManagerToolbar"_s);
    auto* toolbar_layout = new WrappingLayout(toolbar, 8);
    toolbar_layout->setContentsMargins(0, 0, 0, 0);
    m_new_button = make_profile_button(u"New Profile"_s, u"profileNewButton"_s, true, toolbar);
    m_import_button = make_profile_button(u"Import JSON"_s, u"profileImportButton"_s, false, toolbar);
    m_export_button = make_profile_button(u"Export JSON"_s, u"profileExportButton"_s, false, toolbar);
    m_search = new QLineEdit(toolbar);
    m_search->setObjectName(u"profileSearchEdit"_s);
    m_search->setPlaceholderText(u"Search profiles and templates by name or purpose"_s);
    m_search->setClearButtonEnabled(true);
    m_search->setAccessibleName(u"Search profiles and starter templates"_s);
    m_search->setAccessibleDescription(
        u"Filter the active Profiles view by name, purpose, configured checks, or saved location."_s);
    // A starting width only: fit_page sets it again on every show, resize and tab change.
    m_search->setMinimumWidth(220);
    m_search->setMinimumHeight(THEME.button_height);
    toolbar_layout->addWidget(m_new_button);
    toolbar_layout->addWidget(m_import_button);
    toolbar_layout->addWidget(m_export_button);
    toolbar_layout->addWidget(m_search);
    return toolbar;
}

void ProfilesPage::connect_panels() {
    connect(m_new_button, &QPushButton::clicked, this, [this] { open_new_profile(); });
    connect(m_import_button, &QPushButton::clicked, this, [this] { import_profile(); });
    connect(m_export_button, &QPushButton::clicked, this, [this] { export_profile(); });
    // Each keystroke filters only the tab that is showing. The other tab picks up the text when it
    // becomes current.
    connect(m_search, &QLineEdit::textChanged, this, [this] { apply_search(); });
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { on_tab_changed(); });

    connect(m_library, &ProfileLibraryPanel::selection_changed, this,
            [this] { on_library_selection_changed(); });
    // During a refresh, refresh_library applies the display itself once the fill is done, so a
    // hidden-selection notice from the fill is not acted on twice.
    connect(m_library, &ProfileLibraryPanel::selection_hidden, this, [this] {
        if (!m_refresh_in_progress) {
            apply_selection_display();
        }
    });
    connect(m_library, &ProfileLibraryPanel::starting_point_requested, this, [this] { open_new_profile(); });

    connect(m_details, &ProfileDetailsPanel::use_requested, this, [this] { use_selected_for_check(); });
    connect(m_details, &ProfileDetailsPanel::edit_requested, this, [this] { edit_profile(); });
    connect(m_details, &ProfileDetailsPanel::copy_requested, this, [this] { create_copy(); });
    connect(m_details, &ProfileDetailsPanel::test_requested, this, [this] { test_profile(); });
    connect(m_details, &ProfileDetailsPanel::choose_file_requested, this, [this] { choose_profile_file(); });
    connect(m_details, &ProfileDetailsPanel::browse_templates_requested, this,
            [this] { browse_starter_templates(); });
    connect(m_details, &ProfileDetailsPanel::copy_location_requested, this, [this] { copy_location(); });

    connect(m_templates, &StarterTemplatesPanel::use_requested, this, [this] { use_template_for_check(); });
    connect(m_templates, &StarterTemplatesPanel::preview_requested, this, [this] { preview_template(); });
    connect(m_templates, &StarterTemplatesPanel::customize_requested, this, [this] { customize_template(); });

    ProfileEditorSessions* editors = m_editors.get();
    connect(editors, &ProfileEditorSessions::profile_saved, this, &ProfilesPage::on_profile_saved);
    // Forwarded signal to signal, so other pages hear of new profiles straight from the editor
    // sessions.
    connect(editors, &ProfileEditorSessions::profile_created, &m_context.links(),
            &PageLinks::profile_created);
    connect(editors, &ProfileEditorSessions::editor_opened, this, &ProfilesPage::editor_opened);
    connect(editors, &ProfileEditorSessions::test_dialog_opened, this, &ProfilesPage::test_dialog_opened);
}

void ProfilesPage::register_locks() {
    BackgroundOperations& operations = m_context.operations();
    operations.register_control(m_new_button, LockRule::input());
    operations.register_control(m_import_button, LockRule::input());
    // Export and every profile action in the details panel share one condition, m_selection_valid,
    // which apply_selection_display keeps current.
    for (QPushButton* button : QList<QPushButton*>{m_export_button} + m_details->profile_actions()) {
        operations.register_control(button, LockRule{true, true, [this] { return m_selection_valid; },
                                                     RunRefresh::DisabledWhileBusy});
    }
    operations.register_control(m_library->starting_point_button(), LockRule::input());
    operations.register_control(m_details->choose_file_button(), LockRule::input());
    operations.register_control(
        m_details->browse_templates_button(),
        LockRule{true, true, [this] { return m_templates->available(); }, RunRefresh::DisabledWhileBusy});
    // Each template action's condition is that a template is selected, while browse-templates
    // above depends only on templates being available.
    for (QPushButton* button : m_templates->actions()) {
        operations.register_control(
            button, LockRule{true, true, [this] { return m_templates->selected_template() != nullptr; },
                             RunRefresh::DisabledWhileBusy});
    }
}

// ---------------------------------------------------------------------------------------------------------
// Library

void ProfilesPage::set_check_profile_path(const QString& path) {
    // Trimmed so that a path of blanks counts as no check profile and clears the details panel's
    // check-profile display.
    m_check_profile_path = path.trimmed();
    if (m_check_profile_path.isEmpty()) {
        m_details->show_check_profile(nullptr);
    } else {
        const ProfileLibraryEntry entry = load_profile_library_entry(m_check_profile_path);
        m_details->show_check_profile(&entry);
    }
    // Refreshes afterwards because the scan takes the check profile path as input.
    refresh_library();
}

void ProfilesPage::refresh_library() {
    // A refresh asked for while one is running is dropped, not queued.
    if (m_refresh_in_progress) {
        return;
    }
    m_refresh_in_progress = true;
    // The scan combines the check profile path with the profiles recorded in the current recent
    // history.
    const ProfileLibraryScan scan =
        scan_profile_library(m_check_profile_path, m_context.history().current().profiles);
    // The query is folded the same way as in apply_search, so a rebuilt list keeps the filter the
    // user typed.
    m_library->fill(scan, fold_case(m_search->text().trimmed()));
    m_refresh_in_progress = false;
    // The flag is cleared first. Selection signals during the fill are quiet or ignored, so this
    // single call shows whichever row the fill made current.
    apply_selection_display();
    m_library->schedule_remeasure();
    // Other pages get the rebuilt entries only after the display and action states are settled.
    emit m_context.links().profile_library_refreshed(m_library->entries());
}

void ProfilesPage::apply_search() {
    const QString query = fold_case(m_search->text().trimmed());
    // Index 0 is My Profiles, the first tab added, and any other index is Starter Templates.
    if (m_tabs->currentIndex() == 0) {
        m_library->apply_search(query);
    } else {
        m_templates->apply_search(query);
    }
}

void ProfilesPage::on_library_selection_changed() {
    // The number increases on every call, including ignored ones, so the log lines of one event
    // can be matched by event_id.
    const int event_id = ++m_selection_event_number;
    log_info(u"Profile selection changed"_s, u"profile_selection_changed_entered"_s);
    if (m_refresh_in_progress) {
        log_info(u"Profile selection ignored while refresh runs"_s, u"profile_selection_ignored_refreshing"_s,
                 {{u"event_id"_s, event_id}});
        return;
    }
    // A nested call that arrives while apply_selection_display runs is dropped. The outer call
    // completes the display.
    if (m_selection_handler_active) {
        log_info(u"Profile selection re-entry ignored"_s, u"profile_selection_reentry_ignored"_s,
                 {{u"event_id"_s, event_id}});
        return;
    }
    m_selection_handler_active = true;
    const int row = m_library->current_row();
    log_info(u"Profile selection row"_s, u"profile_selection_changed_row"_s,
             {{u"event_id"_s, event_id},
              {u"row"_s, row},
              {u"row_count"_s, m_library->row_count()},
              {u"has_mapping"_s, static_cast<int>(m_library->paths().size())},
              {u"refresh_in_progress"_s, m_refresh_in_progress}});
    apply_selection_display();
    m_selection_handler_active = false;
    log_info(u"Profile selection change processed"_s, u"profile_selection_change_processing_completed"_s,
             {{u"event_id"_s, event_id}});
}

void ProfilesPage::apply_selection_display() {
    // Cleared first so that an empty selection, or one whose file cannot be read, leaves the
    // profile actions disabled.
    m_selection_valid = false;
    const QString path = selected_path();
    log_info(u"Profile selection path looked up"_s, u"profile_selection_apply_path_lookup_completed"_s,
             {{u"path_found"_s, !path.isEmpty()}});
    if (path.isEmpty()) {
        // Told whether the library is empty, so the details panel can tell an empty library apart
        // from a list with nothing selected.
        m_details->show_nothing(m_library->entries().empty());
    } else {
        const ProfileDetailsView view = read_profile_details(path);
        // Only the validity of the parsed file decides whether the actions enable. A selected but
        // unreadable file still shows its view.
        m_selection_valid = view.valid;
        m_details->show_profile(view);
    }
    apply_action_states();
    log_info(u"Profile selection display applied"_s, u"profile_selection_apply_completed"_s);
}

void ProfilesPage::apply_action_states() {
    const bool is_busy = busy();
    const bool enabled = m_selection_valid && !is_busy;
    // Busy takes precedence: with a valid selection during an operation, the tip is the wait
    // message. When enabled, the empty tip clears any earlier one.
    const QString tip = enabled   ? QString()
                        : is_busy ? u"Wait for the current operation to finish."_s
                                  : u"Select a valid profile to enable this action."_s;
    m_details->set_profile_actions(enabled, tip);
    m_export_button->setEnabled(enabled);
    m_export_button->setToolTip(tip);
    // Browse-templates ignores the selection and needs only available templates and an idle state.
    m_details->set_browse_templates_enabled(m_templates->available() && !is_busy);
}

// ---------------------------------------------------------------------------------------------------------
// Starter templates

void ProfilesPage::refresh_starter_templates() {
    std::vector<StarterProfileTemplate> templates;
    std::optional<QString> error;
    // A loading failure thrown as Error is kept as a message and reported below instead of
    // escaping the constructor or refresh.
    try {
        templates = load_starter_templates();
    } catch (const Error& failure) {
        error = failure.message();
    }
    // An empty template set is also shown as unavailable, with its own wording.
    if (error || templates.empty()) {
        if (error) {
            m_templates->show_unavailable(u"Starter templates are unavailable: "_s + *error,
                                          u"Starter templates unavailable"_s,
                                          u"Fix starter template resources to enable this feature."_s);
        } else {
            m_templates->show_unavailable(u"No starter templates are bundled in this build."_s,
                                          u"No starter templates available"_s,
                                          u"No starter templates are available to preview."_s);
        }
        // The search field is disabled only while the templates tab is showing. on_tab_changed
        // decides again on the next switch.
        if (m_tabs->currentIndex() == 1) {
            m_search->setEnabled(false);
        }
        m_details->set_browse_templates_enabled(false);
    } else {
        // The query applies only when the templates tab is current. Otherwise the list fills
        // unfiltered, and apply_search filters it on the next switch.
        m_templates->fill(std::move(templates),
                          m_tabs->currentIndex() == 1 ? fold_case(m_search->text().trimmed()) : QString());
        // Re-enables the field in case an earlier load had disabled it.
        m_search->setEnabled(true);
    }
    // Emitted after either outcome, so listeners see the panel's templates even when loading
    // failed.
    emit m_context.links().starter_templates_refreshed(m_templates->templates());
}

void ProfilesPage::on_tab_changed() {
    if (m_tabs->currentIndex() == 1) {
        // On the templates tab the field is usable only when templates are available. The library
        // tab always allows it.
        m_search->setEnabled(m_templates->available());
    } else {
        m_search->setEnabled(true);
    }
    // Reapplied so that the newly shown tab matches the current text.
    apply_search();
    fit_page();
}

// ---------------------------------------------------------------------------------------------------------
// Fitting

void ProfilesPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Fitted after the base handler, once the widget has its shown geometry.
    fit_page();
}

void ProfilesPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fit_page();
}

void ProfilesPage::fit_page() {
    // The width class follows the top-level window, not this page's own width.
    const bool narrow = window()->width() < WIDE_LAYOUT_WIDTH;
    const int viewport_width = m_scroll->viewport()->width();
    // For example, a 1000-wide viewport gives 946, and a 300-wide one is held at 340.
    const int available = std::max(340, viewport_width - 54);
    // Full width when narrow, inside the page margins so the page never scrolls sideways.
    m_search->setMinimumWidth(narrow ? std::max(220, available) : 340);

    // True when the width class flips or on the first fit. Only then are the panels' sides shared
    // out anew, and in between only the width class is reapplied.
    const bool changed = narrow != m_fit.narrow || !m_fit.fitted_once;
    m_fit.narrow = narrow;
    m_library->arrange(narrow, changed, m_scroll->viewport()->height(), available);
    if (changed) {
        // Set after the library's arrange, while the templates panel still gets the local changed
        // value for this same fit.
        m_fit.fitted_once = true;
    }
    m_templates->arrange(narrow, changed, available);
    // The list's width may have changed, and item heights depend on it, so they are measured again
    // on the next event-loop turn.
    m_library->schedule_remeasure();
}

} // namespace norvale
