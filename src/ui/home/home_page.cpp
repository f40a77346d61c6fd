/*
 * Builds the Home page inside a scroll area: a welcome row, the workflow cards, a grid of recent
 * setups, profile previews and recent results, then the recent activity lists and Getting Started.
 * connect_window turns each child panel's signals into page navigation or PageLinks emissions. It
 * also subscribes to the history store and to PageLinks so the lists refill whenever their data
 * changes. Outcomes reported by check_completed are kept in m_outcomes and shown beside recent
 * packages. Resize and show events merge into one zero-delay fit. That fit switches the dashboard
 * between one and two columns and refits the cards, the results table and the setups table.
 */
#include "ui/home/home_page.h"

#include "ui/check/repeat_check_paths.h"
#include "ui/help/action_dialog.h"
#include "ui/home/home_getting_started.h"
#include "ui/home/home_profiles_preview.h"
#include "ui/home/home_recent_activity.h"
#include "ui/home/home_recent_results.h"
#include "ui/home/home_recent_setups.h"
#include "ui/operations/background_operations.h"
#include "ui/shell/dialog_responder.h"
#include "ui/shell/guidance_controller.h"
#include "ui/shell/page_context.h"
#include "ui/shell/page_links.h"
#include "ui/theme/glyphs.h"
#include "ui/theme/theme.h"
#include "ui/widgets/breakpoints.h"
#include "workflows/recent_history_store.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// The insertion in the check_completed handler and the lookup in fill_activity both go through
// this key, so the two sides always agree on how a folder is identified.
QString outcome_key(const QString& folder) {
    return path_identity_key(folder);
}

} // namespace

HomePage::HomePage(PageContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(u"homePage"_s);
    // build_ui has to run first because connect_window dereferences m_subheading, m_cards,
    // m_setups and the other panels, which stay null until they are built.
    build_ui();
    connect_window();
}

void HomePage::build_ui() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"homeScroll"_s);
    // With a resizable widget, the content follows the viewport width, so the page width seen by
    // the later fits tracks the window.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    outer->addWidget(m_scroll);

    auto* content = new QWidget(m_scroll);
    content->setObjectName(u"homeScrollContent"_s);
    m_content_layout = new QVBoxLayout(content);
    m_content_layout->setContentsMargins(8, 10, 8, 12);
    m_content_layout->setSpacing(10);

    m_content_layout->addWidget(build_welcome(content));

    m_cards = new HomeWorkflowCards(content);
    m_content_layout->addWidget(m_cards);

    // The three dashboard panels must exist before place_dashboard runs, since it removes and
    // re-adds exactly these widgets.
    m_setups = new HomeRecentSetups(m_context.operations(), content);
    m_profiles = new HomeProfilesPreview(content);
    m_results = new HomeRecentResults(&m_context.window_widget(), content);
    m_dashboard = new QGridLayout();
    m_dashboard->setContentsMargins(0, 0, 0, 0);
    m_dashboard->setSpacing(12);
    m_content_layout->addLayout(m_dashboard);
    // m_dashboard_columns starts at 0, so this first call is never skipped. The page starts with
    // one column until the first fit picks a layout from the real width.
    place_dashboard(1);

    m_activity = new HomeRecentActivity(content);
    m_content_layout->addWidget(m_activity);
    m_getting_started = new HomeGettingStarted(content);
    m_content_layout->addWidget(m_getting_started);
    // The trailing stretch keeps the sections packed at the top when they are shorter than the
    // viewport.
    m_content_layout->addStretch(1);

    m_scroll->setWidget(content);
}

QWidget* HomePage::build_welcome(QWidget* parent) {
    auto* welcome = new QWidget(parent);
    welcome->setObjectName(u"homeWelcome"_s);
    auto* row = new QHBoxLayout(welcome);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* icon = new QLabel(welcome);
    icon->setPixmap(make_glyph_pixmap(u"home"_s, QColor(THEME.home_glyph), 32));
    icon->setFixedSize(36, 36);
    icon->setAlignment(Qt::AlignCenter);
    icon->setAccessibleName(u"Home"_s);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto* heading = new QLabel(u"Welcome to Norvale"_s, welcome);
    heading->setObjectName(u"homePageHeading"_s);
    heading->setWordWrap(true);
    // The subheading is kept as a member because connect_window hands it to the guidance
    // controller as optional guidance.
    m_subheading = new QLabel(u"Check, verify and compare your files with confidence."_s, welcome);
    m_subheading->setObjectName(u"homePageSubheading"_s);
    m_subheading->setWordWrap(true);
    texts->addWidget(heading);
    texts->addWidget(m_subheading);
    row->addLayout(texts, 1);
    return welcome;
}

void HomePage::connect_window() {
    GuidanceController& guidance = m_context.guidance();
    // The subheading, each card's description and the widgets Getting Started lists are all
    // registered as optional guidance with the shared controller.
    guidance.register_optional_guidance(m_subheading);
    for (HomeWorkflowCard* card : m_cards->cards()) {
        guidance.register_optional_guidance(card->description());
    }
    for (QWidget* widget : m_getting_started->optional_guidance()) {
        guidance.register_optional_guidance(widget);
    }

    // Everything but "Open Profiles" waits while background work runs.
    BackgroundOperations& operations = m_context.operations();
    for (HomeWorkflowCard* card : m_cards->cards()) {
        // The Profiles card is skipped by pointer comparison with the card the container returns
        // for HomeWorkflow::Profiles.
        if (card != m_cards->card(HomeWorkflow::Profiles)) {
            operations.register_control(card->action(), LockRule::input());
        }
    }

    connect(m_cards, &HomeWorkflowCards::workflow_requested, this, &HomePage::run_workflow);
    // One lambda serves the three panels that can ask for the Profiles page, so they all navigate
    // the same way.
    const auto show_profiles = [this] {
        m_context.navigate_to(PageContext::ProfilesPage);
    };
    connect(m_setups, &HomeRecentSetups::open_profiles_requested, this, show_profiles);
    connect(m_profiles, &HomeProfilesPreview::open_profiles_requested, this, show_profiles);
    connect(m_activity, &HomeRecentActivity::view_all_profiles_requested, this, show_profiles);
    connect(m_setups, &HomeRecentSetups::restore_requested, this, &HomePage::restore_setup);

    PageLinks& links = m_context.links();
    // "View all" on the records panel emits verify_setup_requested with two empty strings rather
    // than navigating directly.
    connect(m_activity, &HomeRecentActivity::view_all_records_requested, this,
            [&links] { emit links.verify_setup_requested(QString(), QString()); });
    connect(m_activity, &HomeRecentActivity::path_activated, this,
            [&links](HomeRecentActivity::List list, const QString& path) {
                // The list a path came from decides the link. Packages fill the first argument of
                // check_inputs_offered, profiles fill the second, and records go to
                // saved_record_offered.
                switch (list) {
                case HomeRecentActivity::List::Packages:
                    emit links.check_inputs_offered(path, QString());
                    break;
                case HomeRecentActivity::List::Profiles:
                    emit links.check_inputs_offered(QString(), path);
                    break;
                case HomeRecentActivity::List::Records:
                    emit links.saved_record_offered(path);
                    break;
                }
            });

    connect(m_getting_started, &HomeGettingStarted::dismissed, this, [this] {
        // The dismissal is stored in the history first. Then Getting Started is re-initialised
        // with true, the same call initialise_first_run makes at start with the stored flag.
        m_context.history().set_first_run_dismissed(true);
        m_getting_started->initialise(true);
    });

    // Any change to the recent history refills the activity lists, the setups table, the profile
    // previews and the results table.
    connect(&m_context.history(), &RecentHistoryStore::recent_lists_changed, this,
            &HomePage::_refresh_recent_lists);
    connect(&links, &PageLinks::check_completed, this,
            [this](const QString& folder, const QString&, const QString& outcome) {
                // QHash::insert replaces an existing value, so a later check of the same folder
                // overwrites the earlier outcome before the lists are refilled.
                m_outcomes.insert(outcome_key(folder), outcome);
                fill_activity();
            });
    connect(&links, &PageLinks::recent_activity_cleared, this, [this] {
        // Clearing the activity also forgets the outcomes, so no stale bracketed suffix survives
        // on a package that appears again later.
        m_outcomes.clear();
        fill_activity();
    });
    connect(&links, &PageLinks::getting_started_requested, this, [this] {
        m_context.navigate_to(PageContext::HomePage);
        m_getting_started->set_open(true);
        // The zero-delay timer runs the scroll after the event loop has processed the navigation
        // and the opening of Getting Started. This way ensureWidgetVisible works with the
        // section's opened geometry rather than its old one.
        QTimer::singleShot(0, this, [this] { m_scroll->ensureWidgetVisible(m_getting_started); });
    });
    // Library and template updates go straight to the preview panel, which stores them and
    // refreshes itself.
    connect(&links, &PageLinks::profile_library_refreshed, m_profiles, &HomeProfilesPreview::set_library);
    connect(&links, &PageLinks::starter_templates_refreshed, m_profiles, &HomeProfilesPreview::set_templates);
}

void HomePage::run_workflow(HomeWorkflow workflow) {
    PageLinks& links = m_context.links();
    switch (workflow) {
    case HomeWorkflow::CheckFolder:
        m_context.navigate_to(PageContext::CheckPage);
        break;
    case HomeWorkflow::VerifyFolder:
        emit links.verify_setup_requested(QString(), QString());
        break;
    case HomeWorkflow::CompareLive:
        emit links.live_compare_requested(QString(), QString());
        // The status line is set only if, after the emission, the Compare page is showing in live
        // mode and nothing is busy. Otherwise the existing status is left alone.
        if (m_context.current_page() == PageContext::ComparePage &&
            m_context.compare_mode() == PageContext::CompareMode::Live && !m_context.operations().is_busy()) {
            m_context.operations().progress().set_status(
                u"Compare Two Live Folders selected. Choose Folder A and Folder B to start."_s);
        }
        break;
    case HomeWorkflow::CompareSaved:
        // Navigation happens only when select_compare_mode reports success, so a refused mode
        // switch leaves the current page in place.
        if (m_context.select_compare_mode(PageContext::CompareMode::SavedRecord)) {
            m_context.navigate_to(PageContext::ComparePage);
        }
        break;
    case HomeWorkflow::Profiles:
        m_context.navigate_to(PageContext::ProfilesPage);
        break;
    case HomeWorkflow::VerifyAfterCopy:
        emit links.post_copy_verify_requested();
        break;
    }
}

bool HomePage::narrow() const {
    // For example, any width below WIDE_LAYOUT_WIDTH counts as narrow, and that selects the
    // one-column dashboard and the narrow table fills.
    return width() < WIDE_LAYOUT_WIDTH;
}

void HomePage::_refresh_recent_lists() {
    fill_activity();
    // Storing the narrowness here gives m_setups_narrow a value. Until the first refresh it stays
    // empty, and fit_to_width leaves the setups table alone.
    m_setups_narrow = narrow();
    m_setups->fill(m_context.history().current().recent_checks, *m_setups_narrow);
    // The profile lists are requested through PageLinks. connect_window forwards
    // profile_library_refreshed and starter_templates_refreshed to the preview panel, which is how
    // the lists reach it.
    emit m_context.links().profile_lists_refresh_requested();
    refresh_recent_results();
}

void HomePage::refresh_recent_results() {
    // The table is filled for the current narrowness and then its columns are fitted to the page
    // width.
    m_results->fill(m_context.history().current().recent_checks, narrow());
    m_results->fit_columns(width());
}

void HomePage::fill_activity() {
    const RecentHistory& history = m_context.history().current();
    m_activity->fill(history.packages, history.profiles, history.manifests,
                     [this](const QString& path) { return m_outcomes.value(outcome_key(path)); });
}

void HomePage::initialise_first_run() {
    m_getting_started->initialise(m_context.history().current().first_run_dismissed);
}

void HomePage::restore_setup(const RecentCheckEntry& entry) {
    // While background work runs, the restore request is dropped without any message.
    if (m_context.operations().is_busy()) {
        return;
    }
    // The context bundles the dialogs, the window, the history, default picker fallbacks and an
    // error callback that reports through the page context.
    const RepeatCheckContext context{m_context.dialogs(), &m_context.window_widget(), m_context.history(),
                                     PackagePickerFallbacks{},
                                     [this](const QString& message, std::exception_ptr error) {
                                         m_context.show_error(message, error);
                                     }};
    // The package is resolved before the profile. If either returns no value, the method stops
    // before anything is emitted, remembered or shown.
    const std::optional<QString> folder = resolve_repeat_package_path(entry.package_path, context);
    if (!folder) {
        return;
    }
    const std::optional<QString> profile = resolve_repeat_profile_path(entry.profile_path, context);
    if (!profile) {
        return;
    }
    // The Check page receives the resolved folder and profile first. The history then records both
    // paths and the picker locations, and the user sees a status line and an information dialog.
    emit m_context.links().recent_check_setup_restored(*folder, *profile);
    RecentHistoryStore& history = m_context.history();
    history.remember_package_path(*folder);
    history.remember_profile_path(*profile);
    history.remember_picker_location(PickerCategory::CheckPackageFolder, *folder, false);
    history.remember_picker_location(PickerCategory::ProfilesProfileFile, *profile, true);
    m_context.operations().progress().set_status(
        u"Recent check setup restored. Click Run Package Check to start a new check."_s);
    m_context.dialogs().show_information(
        &m_context.window_widget(),
        information_request(u"Repeat Recent Check"_s, u"Setup Restored"_s,
                            u"The saved Folder + Profile setup has been restored. This does not reuse "
                            u"old results. Run Package Check to start a new check using current folder "
                            u"contents and current profile contents."_s));
}

// ---- fitting ---------------------------------------------------------------------------------------------

void HomePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Resizes only schedule a fit, so a burst of resize events leads to one fit per pass through
    // the event loop.
    schedule_fit();
}

void HomePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    schedule_fit();
}

void HomePage::schedule_fit() {
    // If a fit is already queued, nothing more is queued. The queued fit reads width() when it
    // runs, so it uses the latest size.
    if (m_fit_pending) {
        return;
    }
    m_fit_pending = true;
    QTimer::singleShot(0, this, [this] {
        // The flag is cleared before fitting so that a resize caused by the fit itself can
        // schedule another one.
        m_fit_pending = false;
        fit_workflow_cards();
    });
}

void HomePage::fit_workflow_cards() {
    fit_to_width(width());
}

void HomePage::fit_to_width(int width) {
    const bool is_narrow = width < WIDE_LAYOUT_WIDTH;
    // For example, a width under WIDE_LAYOUT_WIDTH puts the three panels in a single column, and
    // any wider width puts them in two.
    place_dashboard(is_narrow ? 1 : 2);

    m_cards->fit(width);
    const bool two_columns = m_cards->columns() == 2;
    // When the cards sit in two columns, the top margin drops from 10 to 4 and the spacing from 10
    // to 8.
    m_content_layout->setContentsMargins(8, two_columns ? 4 : 10, 8, 12);
    // Spacing is set only when it differs, because setSpacing invalidates the layout even when the
    // value is the same.
    if (const int spacing = two_columns ? 8 : 10; m_content_layout->spacing() != spacing) {
        m_content_layout->setSpacing(spacing);
    }

    // When fit_columns returns true, the rows are rebuilt for the current narrowness and the
    // columns fitted again to the rebuilt rows.
    if (m_results->fit_columns(width)) {
        m_results->fill(m_context.history().current().recent_checks, is_narrow);
        m_results->fit_columns(width);
    }
    // The setups table is refilled only after the first refresh has recorded a narrowness, and
    // only when narrowness flips. Its selection is kept across the refill.
    if (m_setups_narrow && *m_setups_narrow != is_narrow) {
        m_setups_narrow = is_narrow;
        m_setups->refill_keeping_selection(is_narrow);
    }
}

void HomePage::place_dashboard(int columns) {
    // An unchanged column count returns early, so repeated fits at the same width do not rebuild
    // the grid.
    if (columns == m_dashboard_columns) {
        return;
    }
    for (QWidget* panel : {static_cast<QWidget*>(m_setups), static_cast<QWidget*>(m_profiles),
                           static_cast<QWidget*>(m_results)}) {
        // All three panels are removed before being placed again so that no widget ends up in two
        // grid cells.
        m_dashboard->removeWidget(panel);
    }
    if (columns == 2) {
        m_dashboard->addWidget(m_setups, 0, 0, Qt::AlignTop);
        // In the two-column layout, Profiles spans rows 0 and 1 of the right column. Setups and
        // results stack on the left, and the left and right columns share extra width 3:2, so 500
        // spare pixels split 300 and 200.
        m_dashboard->addWidget(m_profiles, 0, 1, 2, 1, Qt::AlignTop);
        m_dashboard->addWidget(m_results, 1, 0, Qt::AlignTop);
        m_dashboard->setColumnStretch(0, 3);
        m_dashboard->setColumnStretch(1, 2);
        // A tall Profiles panel lengthens the second row, so the results sit right below the setups.
        m_dashboard->setRowStretch(1, 1);
    } else {
        m_dashboard->addWidget(m_setups, 0, 0);
        m_dashboard->addWidget(m_profiles, 1, 0);
        m_dashboard->addWidget(m_results, 2, 0);
        // One column resets column 1 and row 1 stretch to 0. Without that, the stretch left from
        // the two-column layout would leave an empty column or a gap under the setups.
        m_dashboard->setColumnStretch(0, 1);
        m_dashboard->setColumnStretch(1, 0);
        m_dashboard->setRowStretch(1, 0);
    }
    m_dashboard_columns = columns;
}

} // namespace norvale
