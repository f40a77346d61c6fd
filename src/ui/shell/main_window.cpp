/*
 * Builds and runs the application window: a header, a sidebar of page buttons and a page stack.
 * The constructor first creates the shared services (background operations, dialogs, desktop,
 * links, history and guidance). It then builds the layout with placeholder pages and swaps in the
 * real Home, Check, Verify, Compare and Profiles pages, each handed m_context. Navigation goes
 * through _navigate_to, which changes page, tells the background operations which page is shown
 * and restyles the sidebar. Resizes refit the horizontal scroll, the sidebar's compact mode and
 * the header text through a dispatcher. Closing is refused while background work or a check is in
 * flight.
 */
#include "ui/shell/main_window.h"

#include "diagnostics/diagnostics_runtime.h"
#include "diagnostics/log.h"
#include "ui/check/check_page.h"
#include "ui/compare/compare_page.h"
#include "ui/help/help_about_dialog.h"
#include "ui/help/settings_dialog.h"
#include "ui/home/home_page.h"
#include "ui/operations/background_operations.h"
#include "ui/profiles/profiles_page.h"
#include "ui/shell/desktop_services.h"
#include "ui/shell/dialog_responder.h"
#include "ui/shell/guidance_controller.h"
#include "ui/shell/header_fit.h"
#include "ui/shell/page_links.h"
#include "ui/shell/resize_dispatch.h"
#include "ui/shell/screen_fit.h"
#include "ui/shell/ui_error_code.h"
#include "ui/theme/brand_logo.h"
#include "ui/theme/glyphs.h"
#include "ui/theme/style_property.h"
#include "ui/theme/theme.h"
#include "ui/verify/verify_page.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/workflow_scroll.h"
#include "workflows/guidance_rules.h"
#include "workflows/recent_history_store.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// The height of a sidebar entry, and of one in the compact sidebar of a short window.
constexpr int NAV_BUTTON_HEIGHT = 40;
constexpr int COMPACT_NAV_BUTTON_HEIGHT = 30;

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent) {
    setWindowTitle(u"Norvale"_s);
    setWindowIcon(window_icon());

    // The services are created before any page exists, because the pages are constructed with
    // m_context.
    m_operations = new BackgroundOperations(m_context);
    m_dialogs = std::make_unique<WidgetDialogResponder>();
    m_desktop = std::make_unique<SystemDesktopServices>();
    m_links = new PageLinks(this);
    m_history = new RecentHistoryStore(this);
    // History is loaded before the home page's recent lists are refreshed below.
    m_history->load();
    m_guidance = new GuidanceController(this);
    // A failed guidance read is only held here; its error dialog is posted at the end of the
    // constructor, once the window is built.
    const std::optional<QString> guidance_error = m_guidance->load();

    log_info(u"Main window created"_s, u"main_window_created"_s);

    // _build_ui fills the stack with placeholders and makes HomePage current; each install_page
    // then replaces one placeholder in its own slot.
    _build_ui();
    install_page(CheckPage, new ::norvale::CheckPage(m_context));
    install_page(VerifyPage, new ::norvale::VerifyPage(m_context));
    install_page(ComparePage, new ::norvale::ComparePage(m_context));
    install_page(ProfilesPage, new ::norvale::ProfilesPage(m_context));
    auto* home = new ::norvale::HomePage(m_context);
    install_page(HomePage, home);
    apply_main_theme(this);
    // This has to follow _build_ui, which creates m_guidance_text.
    m_guidance->register_optional_guidance(m_guidance_text);
    // A guidance change re-runs refresh_navigation, which decides again whether the banner shows.
    connect(m_guidance, &GuidanceController::guidance_changed, this, [this] { refresh_navigation(); });
    connect(m_guidance, &GuidanceController::save_failed, this,
            [this](const QString& message) { _show_error(message); });
    refresh_navigation();
    home->_refresh_recent_lists();
    m_operations->_set_running_state(false);
    m_operations->_update_run_enabled();
    home->initialise_first_run();

    // The whole window, frame included, fits the screen: with an estimated frame now, with the real one
    // once the window is shown (see refit_to_reported_frame).
    m_fitted_size = fit_window_frame_to_screen(this, PREFERRED_WINDOW_SIZE, MAIN_WINDOW_MINIMUM_SIZE);

    m_resize_fits = new ResizeFitDispatcher(this);
    m_resize_fits->add_deferred([this] { reset_horizontal_scroll(m_pages->currentWidget()); });
    m_resize_fits->add_deferred([this] { fit_sidebar(); });
    m_resize_fits->add_last([this] { fit_header(); });
    // Zero-delay timers run these from the event loop after the constructor has returned.
    QTimer::singleShot(0, home, [home] { home->fit_workflow_cards(); });
    QTimer::singleShot(0, this, [this] { fit_header(); });

    // For HomePage this gives "Home".
    update_current_workflow(workflow_name(HomePage));

    if (guidance_error) {
        // The message is copied into the lambda because guidance_error does not outlive the
        // constructor.
        QTimer::singleShot(0, this, [this, message = *guidance_error] {
            _show_error(guidance_load_failure_message(message));
        });
    }
}

void MainWindow::fit_header() {
    fit_application_header_description(width(), m_header_divider, m_header_description);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The dispatcher is created late in the constructor, so resize events that arrive before that
    // are skipped.
    if (m_resize_fits) {
        m_resize_fits->dispatch();
    }
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Deferred until after the show has been handled, so the refit can use the frame the window
    // system reports and fit_sidebar sees the viewport's shown height.
    QTimer::singleShot(0, this, [this] {
        refit_to_reported_frame();
        fit_sidebar();
    });
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // Each move retries a pending frame fit.
    refit_to_reported_frame();
}

void MainWindow::refit_to_reported_frame() {
    // The fit happens at most once: both branches below that reach a decision clear the flag, and
    // only an unknown frame leaves it set.
    if (!m_frame_fit_pending || !isVisible()) {
        return;
    }
    // A size someone else chose (the user, the window manager, a test) or a maximised window stays as it is.
    if (size() != m_fitted_size || windowState() != Qt::WindowNoState) {
        m_frame_fit_pending = false;
        return;
    }
    if (!reported_frame_margins(this)) {
        return; // not known yet: the next move (the window manager placing the frame) tries again
    }
    m_frame_fit_pending = false;
    m_fitted_size = fit_window_frame_to_screen(this, PREFERRED_WINDOW_SIZE, MAIN_WINDOW_MINIMUM_SIZE);
}

MainWindow::~MainWindow() {
    // Running work ends before any page it reports to goes away.
    m_operations->shutdown();
}

void MainWindow::_build_ui() {
    auto* root = new QWidget(this);
    root->setObjectName(u"rootSurface"_s);
    auto* root_layout = new QVBoxLayout(root);
    root_layout->setContentsMargins(0, 0, 0, 0);
    root_layout->setSpacing(0);
    root_layout->addWidget(build_header());

    auto* body = new QWidget(root);
    body->setObjectName(u"applicationBody"_s);
    auto* body_layout = new QHBoxLayout(body);
    body_layout->setContentsMargins(12, 12, 12, 12);
    body_layout->setSpacing(12);
    body_layout->addWidget(build_sidebar());
    // Stretch 1 gives the content shell all the spare width, since the sidebar's width is fixed.
    body_layout->addWidget(build_content_shell(), 1);
    root_layout->addWidget(body, 1);
    setCentralWidget(root);

    // Home is current before any real page is installed, and install_page keeps it current when it
    // replaces the placeholder.
    m_pages->setCurrentIndex(HomePage);
}

QWidget* MainWindow::build_header() {
    auto* header = new QFrame(this);
    header->setObjectName(u"applicationHeader"_s);
    header->setFixedHeight(58);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(20, 4, 20, 4);
    layout->setSpacing(12);

    auto* logo = make_label(QString(), u"applicationBrandLogo"_s, header);
    logo->setPixmap(brand_logo_pixmap(40));
    logo->setFixedSize(40, 40);
    logo->setAccessibleName(u"Norvale logo"_s);
    logo->setToolTip(u"Norvale"_s);
    layout->addWidget(logo);

    auto* wordmark = new QWidget(header);
    wordmark->setObjectName(u"applicationWordmark"_s);
    wordmark->setAccessibleName(u"Norvale"_s);
    auto* wordmark_layout = new QHBoxLayout(wordmark);
    wordmark_layout->setContentsMargins(0, 0, 0, 0);
    wordmark_layout->setSpacing(0);
    // The name is split into two labels with different object names so each part can be styled on
    // its own, while both carry the accessible name "Norvale".
    for (const auto& [text, name] : {std::pair{u"Nor"_s, u"applicationBrandName"_s},
                                     std::pair{u"vale"_s, u"applicationBrandAccent"_s}}) {
        auto* part = make_label(text, name, wordmark);
        part->setTextInteractionFlags(Qt::TextSelectableByMouse);
        part->setAccessibleName(u"Norvale"_s);
        wordmark_layout->addWidget(part);
    }
    layout->addWidget(wordmark);

    auto* divider = new QFrame(header);
    divider->setObjectName(u"applicationHeaderDivider"_s);
    divider->setFixedSize(1, 28);
    layout->addWidget(divider);
    m_header_divider = divider;

    // The label starts with the text for a wide window (1280 gives the full sentence); fit_header
    // sets the right text for the real width.
    auto* description = make_label(header_description_for_width(1280).value_or(QString()),
                                   u"applicationHeaderDescription"_s, header);
    m_header_description = description;
    description->setWordWrap(true);
    description->setTextInteractionFlags(Qt::TextSelectableByMouse);
    description->setMinimumWidth(0);
    // The ignored horizontal policy lets the label shrink below its text, so the header never
    // holds a narrow window wide; word wrap takes up the slack.
    description->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(description, 1);
    return header;
}

QPushButton* MainWindow::add_nav_button(QLayout* layout, const QString& text, const QString& accessible_name,
                                        const QString& glyph, const QString& accent, int page,
                                        std::optional<CompareMode> mode) {
    auto* button = new QPushButton(text, layout->parentWidget());
    button->setObjectName(u"navButton"_s);
    button->setAccessibleName(accessible_name);
    button->setMinimumHeight(NAV_BUTTON_HEIGHT);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty("accent", accent);
    button->setProperty("active", false);
    button->setIconSize(QSize(16, 16));
    layout->addWidget(button);
    // The entry keeps what refresh_navigation needs to restyle the button; the icon is first set
    // there, not here.
    m_nav_entries.push_back({button, page, accent, glyph, mode});
    connect(button, &QPushButton::clicked, this, [this, page, mode] {
        // A compare entry switches the mode first; if the switch is refused, the click does
        // nothing.
        if (mode && !select_compare_mode(*mode)) {
            return;
        }
        _navigate_to(page);
        // A page reached from the sidebar shows from its heading, whatever its last scroll position.
        scroll_to_top(m_pages->currentWidget());
    });
    return button;
}

void MainWindow::fit_sidebar() {
    QWidget* sidebar = m_sidebar_scroll->widget();
    const int room = m_sidebar_scroll->viewport()->height();
    // The full height is measured only while not compact, because hidden extras and lower buttons
    // would understate it. The last full measurement decides when to expand again.
    if (!m_sidebar_compact) {
        const int width = m_sidebar_scroll->viewport()->width();
        m_sidebar_full_height =
            sidebar->hasHeightForWidth() ? sidebar->heightForWidth(width) : sidebar->sizeHint().height();
    }
    // Compact when the full sidebar does not fit: lower entries, closer together, without the section
    // headings and the status card. Still too short, it scrolls.
    const bool compact = m_sidebar_full_height > room;
    // Example: a full height of 520 in a 480 viewport turns compact; when the viewport grows to
    // 530 the sidebar turns full again, and nothing changes in between.
    if (compact == m_sidebar_compact) {
        return;
    }
    m_sidebar_compact = compact;
    // The Settings and Help buttons share the navButton name, so they shrink too.
    for (auto* button : sidebar->findChildren<QPushButton*>(u"navButton"_s)) {
        button->setMinimumHeight(compact ? COMPACT_NAV_BUTTON_HEIGHT : NAV_BUTTON_HEIGHT);
    }
    for (QWidget* extra : m_sidebar_extras) {
        extra->setVisible(!compact);
    }
    const int margin = compact ? 8 : 12;
    sidebar->layout()->setContentsMargins(margin, margin, margin, margin);
    sidebar->layout()->setSpacing(compact ? 2 : 4);
}

QWidget* MainWindow::build_sidebar() {
    auto* scroll = new QScrollArea(this);
    m_sidebar_scroll = scroll;
    scroll->setObjectName(u"sidebarScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // With the width fixed, heightForWidth in fit_sidebar measures against a stable width.
    scroll->setFixedWidth(204);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFocusPolicy(Qt::StrongFocus);
    scroll->setWidgetResizable(true);

    auto* sidebar = new QFrame(scroll);
    sidebar->setObjectName(u"sidebar"_s);
    auto* layout = new QVBoxLayout(sidebar);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(4);

    auto heading = [&](const QString& text) {
        auto* label = make_label(text, u"sidebarSectionHeading"_s, sidebar);
        label->setWordWrap(true);
        layout->addWidget(label);
        // Headings are kept in m_sidebar_extras so that compact mode can hide them.
        m_sidebar_extras.push_back(label);
    };
    add_nav_button(layout, u"Home"_s, u"Home"_s, u"home"_s, u"blue"_s, HomePage, std::nullopt);
    heading(u"Workflows"_s);
    add_nav_button(layout, u"Check Folder"_s, u"Check Folder"_s, u"check"_s, u"blue"_s, CheckPage,
                   std::nullopt);
    add_nav_button(layout, u"Verify Folder"_s, u"Verify Folder"_s, u"verify"_s, u"teal"_s, VerifyPage,
                   std::nullopt);
    // Both compare entries lead to ComparePage and differ only by mode. The button text breaks the
    // line, while the accessible name reads as one phrase.
    add_nav_button(layout, u"Compare Live\nFolders"_s, u"Compare Live Folders"_s, u"compare"_s, u"purple"_s,
                   ComparePage, CompareMode::Live);
    add_nav_button(layout, u"Compare Saved\nVersions"_s, u"Compare Saved Versions"_s, u"compare"_s,
                   u"purple"_s, ComparePage, CompareMode::SavedRecord);
    heading(u"Configuration"_s);
    add_nav_button(layout, u"Profiles"_s, u"Profiles"_s, u"profiles"_s, u"cyan"_s, ProfilesPage,
                   std::nullopt);
    layout->addStretch(1);

    for (const auto& [text, glyph] :
         {std::pair{u"Settings"_s, u"settings"_s}, std::pair{u"Help / About"_s, u"help"_s}}) {
        auto* button = new QPushButton(make_glyph_icon(glyph, QColor(THEME.nav_glyph), 16), text, sidebar);
        button->setObjectName(u"navButton"_s);
        button->setIconSize(QSize(16, 16));
        button->setAccessibleName(text);
        button->setMinimumHeight(NAV_BUTTON_HEIGHT);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setCursor(Qt::PointingHandCursor);
        layout->addWidget(button);
        // Settings and Help never enter m_nav_entries, so they are never marked active; they open
        // dialogs instead of pages.
        const bool settings = glyph == u"settings"_s;
        connect(button, &QPushButton::clicked, this, [this, settings] {
            if (settings) {
                open_settings_dialog(m_context);
            } else {
                open_help_about_dialog(m_context);
            }
        });
    }

    auto* card = new QFrame(sidebar);
    card->setObjectName(u"sidebarStatusCard"_s);
    // The status card is listed as an extra, so compact mode hides it like the headings.
    m_sidebar_extras.push_back(card);
    auto* card_layout = new QHBoxLayout(card);
    card_layout->setContentsMargins(10, 8, 10, 8);
    card_layout->setSpacing(8);
    auto* status_glyph = new QLabel(card);
    status_glyph->setPixmap(make_glyph_pixmap(u"status"_s, QColor(THEME.success_green), 16));
    status_glyph->setAlignment(Qt::AlignTop);
    card_layout->addWidget(status_glyph);
    auto* card_text = new QVBoxLayout();
    card_text->setSpacing(2);
    auto* title = make_label(u"All systems ready"_s, u"sidebarStatusTitle"_s, card);
    title->setWordWrap(true);
    auto* meta = make_label(u"Local-only processing enabled"_s, u"sidebarStatusMeta"_s, card);
    meta->setWordWrap(true);
    card_text->addWidget(title);
    card_text->addWidget(meta);
    card_layout->addLayout(card_text, 1);
    layout->addWidget(card);

    // The sidebar is set only once its layout is filled; widgetResizable makes it follow the
    // viewport's width.
    scroll->setWidget(sidebar);
    return scroll;
}

QWidget* MainWindow::build_content_shell() {
    auto* shell = new QFrame(this);
    shell->setObjectName(u"contentShell"_s);
    auto* layout = new QVBoxLayout(shell);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(12);

    m_guidance_banner = new QFrame(shell);
    m_guidance_banner->setObjectName(u"topStatus"_s);
    auto* banner_layout = new QHBoxLayout(m_guidance_banner);
    banner_layout->setContentsMargins(14, 10, 14, 10);
    banner_layout->setSpacing(10);
    auto* banner_glyph = new QLabel(m_guidance_banner);
    banner_glyph->setPixmap(make_glyph_pixmap(u"status"_s, QColor(THEME.default_accent), 18));
    banner_layout->addWidget(banner_glyph);
    m_guidance_text = make_label(u"Know your delivery is ready before you send it."_s, u"topStatusText"_s,
                                 m_guidance_banner);
    m_guidance_text->setWordWrap(true);
    banner_layout->addWidget(m_guidance_text, 1);
    layout->addWidget(m_guidance_banner);

    m_pages = new QStackedWidget(shell);
    m_pages->setObjectName(u"pageStack"_s);
    // The pages take these places once the window's services exist (see the constructor).
    for (int page = HomePage; page <= ProfilesPage; ++page) {
        m_pages->addWidget(new QWidget(m_pages));
    }
    layout->addWidget(m_pages, 1);
    return shell;
}

void MainWindow::install_page(Page index, QWidget* page) {
    QWidget* previous = m_pages->widget(index);
    const bool was_current = m_pages->currentIndex() == index;
    // Inserting at index pushes the old widget to index + 1, and removing it brings the positions
    // back. Example: inserting at 2 moves the placeholder to 3, and it is then removed.
    m_pages->insertWidget(index, page);
    if (previous != nullptr) {
        m_pages->removeWidget(previous);
        delete previous; // at once, so nothing finds or signals the page it replaced
    }
    // Removing the current placeholder would make some other page current, so the index is set
    // again.
    if (was_current) {
        m_pages->setCurrentIndex(index);
    }
}

QWidget* MainWindow::page_widget(Page index) const {
    return m_pages->widget(index);
}

int MainWindow::current_page_index() const {
    return m_pages->currentIndex();
}

QString MainWindow::page_name(int index) const {
    switch (index) {
    case HomePage:
        return u"Home"_s;
    case CheckPage:
        return u"Check Folder"_s;
    case VerifyPage:
        return u"Verify Folder"_s;
    case ComparePage:
        // The Compare page's name follows the selected mode.
        return m_compare_mode == CompareMode::Live ? u"Compare Live Folders"_s : u"Compare Saved Versions"_s;
    case ProfilesPage:
        return u"Profiles"_s;
    default:
        // Any index outside the pages falls back to the application name.
        return u"Norvale"_s;
    }
}

QString MainWindow::workflow_name(int index) const {
    switch (index) {
    case HomePage:
        return u"Home"_s;
    case CheckPage:
        // Workflow names differ from page names only for Check and Verify.
        return u"Check Package"_s;
    case VerifyPage:
        return u"Verify Package"_s;
    default:
        return page_name(index);
    }
}

bool MainWindow::select_compare_mode(CompareMode mode) {
    if (mode == m_compare_mode) {
        return true;
    }
    // The mode cannot change while any operation is busy or a comparison still holds its thread;
    // false makes the sidebar click do nothing.
    if (m_operations->is_busy() || m_operations->slot(OperationKind::Comparison).holds_thread()) {
        return false;
    }
    m_compare_mode = mode;
    // The signal is emitted only when the mode actually changes.
    emit m_links->compare_mode_selected();
    return true;
}

void MainWindow::_navigate_to(int index) {
    // Out-of-range indices are ignored.
    if (index < 0 || index >= m_pages->count()) {
        return;
    }
    m_pages->setCurrentIndex(index);
    m_operations->follow_page(index);
    reset_horizontal_scroll(m_pages);
    // The scroll is reset now and again from the event loop, after layout work the page change has
    // queued.
    QTimer::singleShot(0, this, [this] { reset_horizontal_scroll(m_pages); });
    refresh_navigation();
    update_current_workflow(workflow_name(index));
}

void MainWindow::refresh_navigation() {
    const int shown = m_pages->currentIndex();
    for (const NavEntry& entry : m_nav_entries) {
        // A compare entry is active only when its mode matches, so just one of the two compare
        // buttons is lit.
        const bool active = entry.page == shown && (!entry.mode || *entry.mode == m_compare_mode);
        entry.button->setIcon(
            make_glyph_icon(entry.glyph, QColor(active ? accent_color(entry.accent) : THEME.nav_glyph), 16));
        set_style_property(entry.button, "active", active);
    }
    // Example: on Verify this reads "Verify Folder - guided workflow".
    m_guidance_text->setText(page_name(shown) + u" - guided workflow"_s);
    // top_status_visible decides from both the guidance setting and the page shown.
    m_guidance_banner->setVisible(top_status_visible(m_guidance->enabled(), shown));
}

bool MainWindow::guidance_enabled() const {
    return m_guidance->enabled();
}

bool MainWindow::set_guidance_enabled(bool enabled) {
    return m_guidance->set_enabled(enabled);
}

void MainWindow::set_dialog_responder(std::unique_ptr<DialogResponder> responder) {
    // A null responder is ignored, so the current one stays.
    if (responder) {
        m_dialogs = std::move(responder);
    }
}

void MainWindow::set_desktop_services(std::unique_ptr<DesktopServices> services) {
    if (services) {
        m_desktop = std::move(services);
    }
}

void MainWindow::_focus_result_panel(int page_index, QWidget* panel, QScrollArea* scroll) {
    _navigate_to(page_index);
    // Deferred so that scrolling sees the layout after the page change; the guards cover a panel
    // or scroll area deleted in between.
    QTimer::singleShot(0, this, [panel = QPointer<QWidget>(panel), scroll = QPointer<QScrollArea>(scroll)] {
        if (!panel) {
            return;
        }
        if (scroll) {
            // No horizontal margin and 24 pixels above and below the panel.
            scroll->ensureWidgetVisible(panel, 0, 24);
        }
        panel->setFocus(Qt::OtherFocusReason);
    });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    log_info(u"Application window close requested"_s, u"window_close_requested"_s);
    // While a background export, comparison or verification runs, the close is refused and the
    // status line asks the user to wait.
    if (m_operations->background_operation_in_flight()) {
        log_info(u"Application window close deferred"_s, u"window_close_deferred"_s,
                 {{u"reason"_s, u"background_operation_running"_s}});
        m_operations->progress().set_status(
            u"Wait for background export/comparison/verification to finish before closing."_s);
        event->ignore();
        return;
    }
    // A running check is asked to cancel, and this close request is still refused.
    if (m_operations->check_in_flight()) {
        log_info(u"Application window close deferred"_s, u"window_close_deferred"_s,
                 {{u"reason"_s, u"audit_cancellation_requested"_s}});
        m_operations->cancel_check_before_close();
        m_operations->progress().set_status(u"Cancelling before close..."_s);
        event->ignore();
        return;
    }
    log_info(u"Application window close accepted"_s, u"window_close_accepted"_s);
    log_info(u"Application shutdown"_s, u"app_shutdown"_s);
    // A clean shutdown is marked only when the close is accepted.
    mark_clean_shutdown();
    event->accept();
}

void MainWindow::_show_error(const QString& message, std::exception_ptr error) {
    // The log carries a code from ui_error_code and flags the message as redacted rather than
    // recording its text.
    log_info(u"User-facing error displayed"_s, u"ui_error_message"_s,
             {{u"error_code"_s, ui_error_code(message, error)}, {u"message_redacted"_s, u"yes"_s}});
    auto* box = new QMessageBox(QMessageBox::Critical, u"Norvale"_s, message, QMessageBox::Ok, this);
    box->setObjectName(u"errorDialog"_s);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, and the box deletes itself when closed.
    box->open();
}

} // namespace norvale
