#include "ui/check/check_page.h"

#include "diagnostics/diagnostics_runtime.h"
#include "diagnostics/log.h"
#include "profiles/profile_errors.h"
#include "profiles/profile_format.h"
#include "support/path_resolution.h"
#include "support/sha256.h"
#include "support/text.h"
#include "ui/check/check_exports.h"
#include "ui/check/check_profile_chooser.h"
#include "ui/check/findings_table.h"
#include "ui/help/context_help_panel.h"
#include "ui/operations/background_operations.h"
#include "ui/shell/dialog_responder.h"
#include "ui/shell/guidance_controller.h"
#include "ui/shell/page_context.h"
#include "ui/shell/page_links.h"
#include "ui/theme/glyphs.h"
#include "ui/theme/style_property.h"
#include "ui/theme/theme.h"
#include "ui/widgets/breakpoints.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/metric_cards_layout.h"
#include "ui/widgets/page_heading.h"
#include "ui/widgets/path_input_row.h"
#include "ui/widgets/tiny_metric_card.h"
#include "ui/widgets/workflow_scroll.h"
#include "ui/widgets/wrapping_layout.h"
#include "workflows/audit_worker.h"
#include "workflows/check_request.h"
#include "workflows/help_topics.h"
#include "workflows/recent_history_store.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

const QString INITIAL_RESULT_MESSAGE = u"Choose a profile and folder, then run Check."_s;
const QString PROFILE_CHANGED_MESSAGE = u"Profile changed. Run Check again to calculate results."_s;
const QString INITIAL_COUNTS = u"Counts not yet calculated"_s;
const QString INITIAL_COVERAGE_SUMMARY = u"Coverage summary: Files discovered: Unknown | Folders discovered: "
                                         u"Unknown | Files inventoried: Unknown | "
                                         u"Folders inventoried: Unknown"_s;
const QString INITIAL_COVERAGE_EXCEPTIONS =
    u"Coverage exceptions: Excluded: Not available | Skipped: Unknown | Could not read: Unknown | "
    u"Unavailable: Unknown | Errors: Unknown"_s;
const QString SHOW_COVERAGE_DETAILS = u"Show coverage details"_s;
const QString HIDE_COVERAGE_DETAILS = u"Hide coverage details"_s;
const QString NO_PROFILE_NAME = u"Choose a profile."_s;

const std::array<QString, 6> METRIC_TITLES{u"Files"_s, u"Folders"_s, u"INFO"_s,
                                           u"WARN"_s,  u"FAIL"_s,    u"Issues"_s};

QString metric_accent(const QString& title) {
    if (title == u"INFO"_s) {
        return THEME.check_info_value;
    }
    if (title == u"WARN"_s) {
        return THEME.check_warning_value;
    }
    if (title == u"FAIL"_s || title == u"Issues"_s) {
        return THEME.check_failure_value;
    }
    return THEME.metric_value_text;
}

bool all_decimal_digits(const QString& value) {
    if (value.isEmpty()) {
        return false;
    }
    return std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The result panel's tints by tone; the window's sheet knows only three of them.
const QString RESULT_PANEL_SHEET = uR"(
#checkResultPanel { background: @result_panel_background@; border: 1px solid @result_panel_border@;
    border-radius: 10px; }
#checkResultPanel[tone="pass"] { background: @pass_panel_background@; border: 1px solid @check_pass_panel_border@; }
#checkResultPanel[tone="warn"] { background: @check_warn_panel_background@;
    border: 1px solid @check_warn_panel_border@; }
#checkResultPanel[tone="fail"], #checkResultPanel[tone="error"] { background: @check_fail_panel_background@;
    border: 1px solid @check_fail_panel_border@; }
#checkResultPanel[tone="cancelled"] { background: @check_cancelled_panel_background@;
    border: 1px solid @check_cancelled_panel_border@; }
)"_s;

const QString MORE_EXPORTS_MENU_SHEET = uR"(
QMenu { background: @control_background@; border: 1px solid @control_border@; color: @bright_text@; padding: 4px; }
QMenu::item { padding: 6px 22px 6px 8px; }
QMenu::item:selected { background: @menu_selected_background@; }
QMenu::item:disabled { color: @menu_disabled_text@; }
)"_s;

QString last_component(const QString& path) {
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    return clean.section(u'/', -1);
}

QPushButton* make_button(const QString& text, const QString& object_name, QWidget* parent,
                         const QString& role = u"secondary"_s) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(object_name);
    if (!role.isEmpty()) {
        button->setProperty("role", role);
    }
    return button;
}

QFrame* make_panel(const QString& object_name, QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(object_name);
    return panel;
}

} // namespace

CheckPage::CheckPage(PageContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(u"checkPage"_s);
    register_workflow_metatypes();
    m_findings = new FindingsModel(this);
    m_search_timer = new QTimer(this);
    m_search_timer->setSingleShot(true);
    m_search_timer->setInterval(120);
    connect(m_search_timer, &QTimer::timeout, this, [this] { _apply_issue_view_filters(); });
    build_ui();
    m_exports = new CheckExports(context, *this);
    register_controls();
    connect_links();
    connect(&context.guidance(), &GuidanceController::guidance_changed, this,
            [this] { update_result_message_visibility(); });
    context.window_widget().installEventFilter(this);

    _update_profile_display();
    _refresh_issue_filter_controls();
    _apply_issue_view_filters();
    _update_current_package_card();
    set_result_exports_enabled(false);
    m_context.operations()._update_run_enabled();
    update_result_message_visibility();
}

// The window forgets this page as an event filter by itself when the page goes away (which may be while
// the window, and so the context, is being destroyed).
CheckPage::~CheckPage() = default;

// ---------------------------------------------------------------------------------------------------------
// Building

void CheckPage::build_ui() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"checkScroll"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(m_scroll);
    content->setObjectName(u"checkScrollContent"_s);
    m_content_layout = new QVBoxLayout(content);
    m_content_layout->setContentsMargins(20, 16, 20, 20);
    m_content_layout->setSpacing(12);

    m_content_layout->addWidget(build_heading());
    m_content_layout->addWidget(m_page_help->label());
    m_content_layout->addWidget(build_inputs());
    m_content_layout->addWidget(build_result_panel());
    m_content_layout->addWidget(build_issues_panel());
    m_report_cards = new QWidget(content);
    auto* cards = new QVBoxLayout(m_report_cards);
    cards->setContentsMargins(0, 8, 0, 0);
    cards->setSpacing(12);
    cards->addWidget(build_exports_card());
    cards->addWidget(build_doors_card());
    m_cards_gap = cards;
    m_content_layout->addWidget(m_report_cards);
    m_content_layout->addStretch(1);

    m_scroll->setWidget(content);
    outer->addWidget(m_scroll);
    configure_workflow_scroll(m_scroll);
}

QWidget* CheckPage::build_heading() {
    auto* panel = make_panel(u"checkHeadingPanel"_s, this);
    m_heading_layout = new QGridLayout(panel);
    m_heading_layout->setContentsMargins(0, 0, 0, 0);
    m_heading_layout->setHorizontalSpacing(12);

    QLabel* icon = make_heading_icon(u"checkHeadingIcon"_s, panel);
    icon->setAccessibleName(u"Check Folder icon"_s);
    icon->setPixmap(make_glyph_pixmap(u"folder"_s, QColor(THEME.bright_text), 20));
    icon->setStyleSheet(themed_sheet(u"background: @primary_blue@; border-radius: 20px;"_s));
    icon->setProperty("keepIntrinsicWidth", true);

    QLabel* title = make_page_title(u"Check Folder"_s, u"blue"_s, panel, LabelOption::KeepIntrinsicWidth);
    m_subheading = make_page_description(u"Scan a folder and check it against the selected profile."_s, panel,
                                         LabelOption::WordWrap);
    m_context.guidance().register_optional_guidance(m_subheading);

    QCheckBox* toggle = make_guidance_toggle(u"checkGuidanceToggle"_s, panel);
    m_context.guidance().register_toggle(toggle);

    m_page_help = build_context_help_panel({u"check.profile"_s, u"check.starter_template"_s,
                                            u"check.required_paths"_s, u"check.file_type_rules"_s,
                                            u"check.empty_file"_s, u"check.duplicate_content"_s,
                                            u"check.filename_validation"_s, u"check.sequence_validation"_s},
                                           u"What does this mean?"_s, panel);
    m_page_help->button()->setToolTip(u"Explain Check Folder requirements and results."_s);

    m_heading_layout->addWidget(icon, 0, 0);
    m_heading_layout->addWidget(title, 0, 1);
    m_heading_layout->addWidget(m_subheading, 0, 2);
    m_heading_layout->addWidget(toggle, 0, 3);
    m_heading_layout->addWidget(m_page_help, 0, 4);
    m_heading_layout->setColumnStretch(2, 1);
    return panel;
}

QWidget* CheckPage::build_inputs() {
    auto* panel = make_panel(u"checkInputsPanel"_s, this);
    m_steps_layout = new QGridLayout(panel);
    m_steps_layout->setContentsMargins(0, 0, 0, 0);
    m_steps_layout->setSpacing(12);

    // Folder step
    m_folder_step = new QWidget(panel);
    m_folder_step->setObjectName(u"checkFolderStep"_s);
    auto* folder_layout = new QVBoxLayout(m_folder_step);
    folder_layout->setContentsMargins(0, 0, 0, 0);
    folder_layout->addWidget(
        make_label(u"Folder to check"_s, u"sectionTitle"_s, m_folder_step, LabelOption::KeepIntrinsicWidth));
    m_folder_edit = new QLineEdit(m_folder_step);
    m_folder_edit->setObjectName(u"pathInput"_s);
    m_folder_edit->setAccessibleName(u"Folder to check"_s);
    m_folder_edit->setPlaceholderText(u"Folder path to check"_s);
    m_browse_button = make_button(u"Browse"_s, u"checkBrowseFolderButton"_s, m_folder_step);
    auto* folder_row = new PathInputRow(m_folder_edit, m_browse_button, m_folder_step);
    folder_row->set_compact_browse(true);
    folder_layout->addWidget(folder_row);
    folder_layout->addStretch(1);
    connect(m_folder_edit, &QLineEdit::textChanged, this, [this] { on_folder_edited(); });
    connect(m_browse_button, &QPushButton::clicked, this, [this] { browse_folder(); });

    // Profile step
    m_profile_step = new QWidget(panel);
    m_profile_step->setObjectName(u"checkProfileStep"_s);
    m_profile_step_layout = new QVBoxLayout(m_profile_step);
    m_profile_step_layout->setContentsMargins(0, 0, 0, 0);
    m_profile_step_layout->addWidget(
        make_label(u"Profile"_s, u"sectionTitle"_s, m_profile_step, LabelOption::KeepIntrinsicWidth));
    m_profile_row = new QHBoxLayout();
    m_profile_row->setSpacing(8);
    m_profile_selector = make_button(NO_PROFILE_NAME, u"checkProfileSelector"_s, m_profile_step, {});
    m_profile_selector->setMinimumWidth(120);
    m_profile_selector->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_profile_selector->setStyleSheet(u"text-align: left;"_s);
    m_manage_profiles_button =
        make_button(u"Manage Profiles"_s, u"checkManageProfilesButton"_s, m_profile_step);
    m_new_profile_button = make_button(u"New Profile"_s, u"checkNewProfileButton"_s, m_profile_step);
    m_profile_details_button =
        make_button(u"Profile details"_s, u"checkProfileDetailsButton"_s, m_profile_step);
    m_profile_details_button->setCheckable(true);
    m_profile_menu_button = make_button(u"Profile"_s, u"checkProfileMenuButton"_s, m_profile_step);
    m_profile_menu_button->setAccessibleName(u"Profile actions"_s);
    m_profile_menu_button->setToolTip(u"Create a new profile, manage profiles, or show profile details."_s);
    auto* profile_menu = new QMenu(m_profile_menu_button);
    profile_menu->setAccessibleName(u"Profile actions"_s);
    m_menu_new_profile = profile_menu->addAction(u"New Profile"_s);
    m_menu_manage_profiles = profile_menu->addAction(u"Manage Profiles"_s);
    profile_menu->addSeparator();
    m_menu_profile_details = profile_menu->addAction(u"Profile details"_s);
    m_menu_profile_details->setCheckable(true);
    m_profile_menu_button->setMenu(profile_menu);
    m_profile_menu_button->hide();
    m_profile_row->addWidget(m_profile_selector, 1);
    m_profile_row->addWidget(m_manage_profiles_button);
    m_profile_row->addWidget(m_new_profile_button);
    m_profile_row->addWidget(m_profile_details_button);
    m_profile_row->addWidget(m_profile_menu_button);
    m_profile_step_layout->addLayout(m_profile_row);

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

    connect(m_profile_edit, &QLineEdit::textChanged, this, [this] { on_profile_edited(); });
    connect(m_profile_selector, &QPushButton::clicked, this, [this] { choose_profile(); });
    const auto edit_profile = [this] {
        if (m_context.operations().is_busy()) {
            return;
        }
        emit m_context.links().edit_profile_requested(m_profile_edit->text().trimmed());
        m_context.navigate_to(PageContext::ProfilesPage);
    };
    const auto new_profile = [this] {
        if (m_context.operations().is_busy()) {
            return;
        }
        emit m_context.links().new_profile_requested();
        m_context.navigate_to(PageContext::ProfilesPage);
    };
    connect(m_manage_profiles_button, &QPushButton::clicked, this, edit_profile);
    connect(m_menu_manage_profiles, &QAction::triggered, this, edit_profile);
    connect(m_new_profile_button, &QPushButton::clicked, this, new_profile);
    connect(m_menu_new_profile, &QAction::triggered, this, new_profile);
    connect(m_profile_details_button, &QPushButton::toggled, this, [this](bool shown) {
        m_profile_details_area->setVisible(shown);
        sync_profile_actions_menu();
    });
    connect(m_menu_profile_details, &QAction::triggered, this,
            [this](bool checked) { m_profile_details_button->setChecked(checked); });

    // Action step
    m_action_step = new QWidget(panel);
    m_action_step->setObjectName(u"checkActionStep"_s);
    m_action_step_layout = new QVBoxLayout(m_action_step);
    m_action_step_layout->setContentsMargins(0, 0, 0, 0);
    m_action_row = new QHBoxLayout();
    m_run_button = make_button(u"Run Check"_s, u"runCheckButton"_s, m_action_step, u"primary"_s);
    m_run_button->setProperty("accent", u"blue"_s);
    m_cancel_button = make_button(u"Cancel"_s, u"cancelCheckButton"_s, m_action_step);
    m_action_row->addWidget(m_run_button);
    m_action_row->addWidget(m_cancel_button);
    m_action_row->addStretch(1);
    m_action_step_layout->addLayout(m_action_row);
    m_progress_panel = m_context.operations().progress().build_panel(CHECK_PROGRESS_OWNER, m_action_step);
    m_progress_panel->hide();
    m_action_step_layout->addWidget(m_progress_panel);
    connect(m_run_button, &QPushButton::clicked, this, [this] { _start_audit(); });

    m_steps_layout->addWidget(m_folder_step, 0, 0);
    m_steps_layout->addWidget(m_profile_step, 0, 1);
    m_steps_layout->addWidget(m_action_step, 1, 0, 1, 2);
    return panel;
}

QWidget* CheckPage::build_result_panel() {
    m_result_panel = make_panel(u"checkResultPanel"_s, this);
    m_result_panel->setStyleSheet(themed_sheet(RESULT_PANEL_SHEET));
    auto* layout = new QVBoxLayout(m_result_panel);
    layout->setContentsMargins(16, 12, 16, 14);
    layout->setSpacing(8);

    auto* top = new QHBoxLayout();
    m_result_glyph =
        make_label(u"\u25CF"_s, u"checkResultGlyph"_s, m_result_panel, LabelOption::KeepIntrinsicWidth);
    m_result_glyph->setStyleSheet(
        themed_sheet(u"color: @detail_text@; font-size: 24px; font-weight: 800;"_s));
    m_result_label = make_label(u"-"_s, u"resultLabel"_s, m_result_panel, LabelOption::KeepIntrinsicWidth);
    m_result_help_button = make_button(u"Result help"_s, u"checkResultHelpButton"_s, m_result_panel);
    m_result_help_button->setAccessibleName(u"Result help and coverage details"_s);
    m_result_help_button->setToolTip(u"Open result explanations and coverage details."_s);
    auto* help_menu = new QMenu(m_result_help_button);
    m_result_help_action = help_menu->addAction(u"What do PASS / WARN / FAIL mean?"_s);
    m_result_help_action->setCheckable(true);
    m_details_action = help_menu->addAction(u"Check and coverage details"_s);
    m_details_action->setCheckable(true);
    m_result_help_button->setMenu(help_menu);
    top->addWidget(m_result_glyph);
    top->addWidget(m_result_label);
    top->addStretch(1);
    top->addWidget(m_result_help_button);
    layout->addLayout(top);

    m_result_message =
        make_label(INITIAL_RESULT_MESSAGE, u"checkResultMessage"_s, m_result_panel, LabelOption::WordWrap);
    m_result_label->setAccessibleDescription(INITIAL_RESULT_MESSAGE);
    layout->addWidget(m_result_message);
    m_coverage_warning = make_label({}, u"checkCoverageWarning"_s, m_result_panel, LabelOption::WordWrap);
    m_coverage_warning->setStyleSheet(themed_sheet(u"color: @check_warning_value@;"_s));
    m_coverage_warning->hide();
    layout->addWidget(m_coverage_warning);

    auto* cards = new QWidget(m_result_panel);
    cards->setObjectName(u"checkMetricCards"_s);
    auto* cards_layout = new MetricCardsLayout(112, 1, cards, 8);
    cards_layout->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < METRIC_TITLES.size(); ++i) {
        TinyMetricCard* card = build_tiny_metric_card(METRIC_TITLES[i], u"Unknown"_s, u"neutral"_s, cards);
        card->setAccessibleName(METRIC_TITLES[i]);
        card->title_label()->setStyleSheet(u"color: %1;"_s.arg(metric_accent(METRIC_TITLES[i])));
        cards_layout->addWidget(card);
        m_metric_cards[i] = card;
    }
    layout->addWidget(cards);
    set_metric_values({u"Unknown"_s, u"Unknown"_s, u"Unknown"_s, u"Unknown"_s, u"Unknown"_s, u"Unknown"_s});

    m_result_help_body = make_label(build_help_text({u"check.pass"_s, u"check.warn"_s, u"check.fail"_s}),
                                    u"helperText"_s, m_result_panel, LabelOption::WordWrap);
    m_result_help_body->setObjectName(u"checkResultHelpBody"_s);
    m_result_help_body->hide();
    layout->addWidget(m_result_help_body);
    layout->addWidget(build_details_section(m_result_panel));
    connect(m_result_help_action, &QAction::toggled, m_result_help_body, &QWidget::setVisible);
    connect(m_details_action, &QAction::toggled, m_details_section, &QWidget::setVisible);
    return m_result_panel;
}

QWidget* CheckPage::build_details_section(QWidget* parent) {
    m_details_section = new QWidget(parent);
    m_details_section->setObjectName(u"checkDetailsSection"_s);
    auto* layout = new QVBoxLayout(m_details_section);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(6);
    m_counts_label = make_label(INITIAL_COUNTS, u"countsLabel"_s, m_details_section, LabelOption::WordWrap);
    m_coverage = new CoverageLabels(
        {u"check"_s, INITIAL_COVERAGE_SUMMARY, INITIAL_COVERAGE_EXCEPTIONS, LabelOption::WordWrap, true, {}},
        m_details_section);
    m_coverage->set_warning(m_coverage_warning);
    layout->addWidget(m_counts_label);
    layout->addWidget(m_coverage->summary());
    layout->addWidget(m_coverage->exceptions());
    layout->addWidget(
        make_label(u"Inventoried counts represent files and folders observed by the scanner; they do "
                   u"not establish content hashing or verification."_s,
                   u"helperText"_s, m_details_section, LabelOption::WordWrap));
    layout->addWidget(
        make_label(u"Coverage exception counts are recorded evidence entries, not unique-file counts "
                   u"or a partition of all files."_s,
                   u"helperText"_s, m_details_section, LabelOption::WordWrap));
    m_coverage_details_button =
        make_button(SHOW_COVERAGE_DETAILS, u"checkCoverageDetailsButton"_s, m_details_section);
    m_coverage_details_button->setCheckable(true);
    m_coverage_details_button->setEnabled(false);
    auto* button_row = new QHBoxLayout();
    button_row->addWidget(m_coverage_details_button);
    button_row->addStretch(1);
    layout->addLayout(button_row);
    layout->addWidget(m_coverage->note());

    m_coverage_table = new QTableWidget(0, 4, m_details_section);
    m_coverage_table->setObjectName(u"checkCoverageTable"_s);
    m_coverage_table->setHorizontalHeaderLabels(
        {u"Category"_s, u"Path"_s, u"Reason"_s, u"Technical evidence"_s});
    m_coverage_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_coverage_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_coverage_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_coverage_table->setAlternatingRowColors(true);
    m_coverage_table->verticalHeader()->setVisible(false);
    m_coverage_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_coverage_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_coverage_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_coverage_table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    m_coverage_table->setMinimumHeight(160);
    m_coverage_table->hide();
    layout->addWidget(m_coverage_table);
    connect(m_coverage_details_button, &QPushButton::toggled, this,
            [this](bool shown) { set_coverage_details_shown(shown); });

    auto* card = make_panel(u"currentCheckPanel"_s, m_details_section);
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setHorizontalSpacing(16);
    auto* card_title =
        make_label(u"Current Package"_s, u"sectionTitle"_s, card, LabelOption::KeepIntrinsicWidth);
    grid->addWidget(card_title, 0, 0, 1, 2);
    const std::array<QString, 7> rows{
        u"Package"_s,         u"Path"_s,        u"Profile"_s,     u"Files checked"_s,
        u"Folders checked"_s, u"Last result"_s, u"Last checked"_s};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        grid->addWidget(make_label(rows[i], u"helperText"_s, card, LabelOption::KeepIntrinsicWidth), row, 0);
        m_package_values[i] = make_label(u"-"_s, u"currentPackageValue"_s, card, LabelOption::WordWrap);
        m_package_values[i]->setAccessibleName(rows[i]);
        m_package_values[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(m_package_values[i], row, 1);
    }
    grid->setColumnStretch(1, 1);
    layout->addWidget(card);
    m_details_section->hide();
    return m_details_section;
}

QWidget* CheckPage::build_issues_panel() {
    auto* panel = make_panel(u"issuesPanel"_s, this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);

    auto* heading = new QHBoxLayout();
    heading->addWidget(make_label(u"Issues"_s, u"sectionTitle"_s, panel, LabelOption::KeepIntrinsicWidth));
    m_issue_scope =
        make_label(u"Not checked yet"_s, u"checkIssueScope"_s, panel, LabelOption::KeepIntrinsicWidth);
    m_issue_scope->setStyleSheet(themed_sheet(u"color: @detail_text@;"_s));
    heading->addWidget(m_issue_scope, 1);
    m_filters_button = make_button(u"Filters"_s, u"checkFiltersButton"_s, panel);
    m_filters_button->setCheckable(true);
    m_filters_button->setAccessibleName(u"Show or hide issue filters and search"_s);
    heading->addWidget(m_filters_button);
    layout->addLayout(heading);

    m_filter_row = new QWidget(panel);
    m_filter_row->setObjectName(u"checkFilterRow"_s);
    auto* filters = new QHBoxLayout(m_filter_row);
    filters->setContentsMargins(0, 0, 0, 0);
    m_filter_status = make_label({}, u"checkFilterStatus"_s, m_filter_row, LabelOption::WordWrap);
    m_filter_combo = new QComboBox(m_filter_row);
    m_filter_combo->setObjectName(u"checkIssueFilter"_s);
    m_filter_combo->setAccessibleName(u"Issue severity filter"_s);
    m_search_edit = new QLineEdit(m_filter_row);
    m_search_edit->setObjectName(u"checkIssueSearch"_s);
    m_search_edit->setPlaceholderText(u"Search issue text or path"_s);
    m_search_edit->setAccessibleName(u"Search issue text or path"_s);
    m_search_edit->setClearButtonEnabled(true);
    m_reset_button = make_button(u"Reset"_s, u"checkIssueResetButton"_s, m_filter_row);
    filters->addWidget(m_filter_status, 1);
    filters->addWidget(m_filter_combo);
    filters->addWidget(m_search_edit, 1);
    filters->addWidget(m_reset_button);
    m_filter_row->hide();
    layout->addWidget(m_filter_row);

    m_empty_state = make_label({}, u"checkIssuesEmpty"_s, panel, LabelOption::WordWrap);
    m_empty_state->setStyleSheet(themed_sheet(u"color: @muted_text@;"_s));
    m_empty_state->hide();
    layout->addWidget(m_empty_state);
    m_table = new ResultsTable(m_findings, panel);
    m_table->hide();
    layout->addWidget(m_table);

    connect(m_filters_button, &QPushButton::toggled, this, [this](bool shown) {
        m_filter_row->setVisible(shown);
        m_filters_button->setText(shown ? u"Hide filters"_s : u"Filters"_s);
    });
    connect(m_filter_combo, &QComboBox::currentTextChanged, this, [this] {
        m_search_timer->stop();
        _apply_issue_view_filters();
    });
    connect(m_search_edit, &QLineEdit::textChanged, this, [this] {
        m_search_timer->start();
        update_reset_enabled();
    });
    connect(m_reset_button, &QPushButton::clicked, this, [this] {
        reset_issue_filters_quietly();
        _apply_issue_view_filters();
    });
    return panel;
}

QWidget* CheckPage::build_exports_card() {
    auto* card = make_panel(u"afterActionCard"_s, this);
    card->setAccessibleName(u"Save Reports & Records"_s);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addWidget(
        make_label(u"Save Reports & Records"_s, u"sectionTitle"_s, card, LabelOption::KeepIntrinsicWidth));
    QLabel* intro = make_label(u"Save reports and records as evidence of the enabled checks."_s,
                               u"helperText"_s, card, LabelOption::WordWrap);
    m_context.guidance().register_optional_guidance(intro);
    layout->addWidget(intro);

    auto* buttons_host = new QWidget(card);
    auto* buttons = new WrappingLayout(buttons_host, 8);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_save_csv_button = make_button(u"Save CSV Report"_s, u"saveCsvReportButton"_s, buttons_host);
    m_save_pdf_button = make_button(u"Save PDF Receipt"_s, u"savePdfReceiptButton"_s, buttons_host);
    m_save_record_button = make_button(u"Save Record"_s, u"saveRecordButton"_s, buttons_host);
    m_save_html_button = make_button(u"Save HTML Report"_s, u"saveCheckHtmlReportButton"_s, buttons_host);
    m_save_html_button->setAccessibleName(u"Save Check HTML Report"_s);
    m_save_html_button->setToolTip(
        u"Save a self-contained offline report for the current completed Check result."_s);
    m_more_exports_button = make_button(u"More exports"_s, u"moreCheckExportsButton"_s, buttons_host);
    m_more_exports_button->setAccessibleName(u"More Check exports"_s);
    m_more_exports_button->setToolTip(u"Open additional Check export actions."_s);
    auto* menu = new QMenu(m_more_exports_button);
    menu->setAccessibleName(u"More Check exports"_s);
    menu->setStyleSheet(themed_sheet(MORE_EXPORTS_MENU_SHEET));
    m_inventory_action = menu->addAction(u"Save Record Inventory CSV"_s);
    m_checksums_action = menu->addAction(u"Save SHA-256 Checksums"_s);
    m_inventory_action->setToolTip(
        u"Save the path, size and SHA-256 of every file as CSV for a spreadsheet. A name that a spreadsheet "
        u"would read as a formula starts with an apostrophe there; the saved record and the SHA-256 "
        u"checksums keep every name exactly."_s);
    m_checksums_action->setToolTip(u"Save a SHA-256 checksum list that sha256sum -c can verify."_s);
    menu->setToolTipsVisible(true);
    m_more_exports_button->setMenu(menu);
    for (QPushButton* button : {m_save_csv_button, m_save_pdf_button, m_save_record_button,
                                m_save_html_button, m_more_exports_button}) {
        button->setFixedHeight(34);
        buttons->addWidget(button);
    }
    layout->addWidget(buttons_host);
    ContextHelpPanel* help =
        build_context_help_panel({u"proof.receipt"_s, u"proof.confirms"_s, u"proof.does_not_confirm"_s},
                                 u"What does the receipt prove?"_s, card);
    layout->addWidget(help);
    return card;
}

QWidget* CheckPage::build_doors_card() {
    auto* card = make_panel(u"afterActionCard"_s, this);
    card->setAccessibleName(u"Verify / Compare"_s);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addWidget(
        make_label(u"Verify / Compare"_s, u"sectionTitle"_s, card, LabelOption::KeepIntrinsicWidth));
    QLabel* intro = make_label(u"Verify this folder or compare versions."_s, u"helperText"_s, card,
                               LabelOption::WordWrap);
    m_context.guidance().register_optional_guidance(intro);
    layout->addWidget(intro);
    auto* row = new QHBoxLayout();
    m_open_verify_button = make_button(u"Open Verify Folder"_s, u"openVerifyFolderButton"_s, card);
    m_open_compare_button = make_button(u"Open Compare Versions"_s, u"openCompareVersionsButton"_s, card);
    row->addWidget(m_open_verify_button);
    row->addWidget(m_open_compare_button);
    row->addStretch(1);
    layout->addLayout(row);
    connect(m_open_verify_button, &QPushButton::clicked, this, [this] { open_verify(); });
    connect(m_open_compare_button, &QPushButton::clicked, this, [this] { open_compare(); });
    return card;
}

void CheckPage::register_controls() {
    BackgroundOperations& ops = m_context.operations();
    ops.register_control(m_run_button, LockRule::start_button([this] {
                             return !m_folder_edit->text().trimmed().isEmpty() &&
                                    !m_profile_edit->text().trimmed().isEmpty();
                         }));
    for (QWidget* input : std::initializer_list<QWidget*>{
             m_folder_edit, m_browse_button, m_profile_edit, m_profile_selector, m_new_profile_button,
             m_manage_profiles_button, m_profile_menu_button, m_open_compare_button}) {
        ops.register_control(input, LockRule::input());
    }
    for (QAction* action : {m_menu_new_profile, m_menu_manage_profiles}) {
        ops.register_control(action, LockRule::input());
    }
    const auto valid_profile = [this] {
        return m_selected_profile_valid;
    };
    ops.register_control(m_profile_details_button, LockRule::input(valid_profile));
    ops.register_control(m_menu_profile_details, LockRule::input(valid_profile));
    const auto completed = [this] {
        return m_state.has_completed_check;
    };
    for (QPushButton* button :
         {m_save_csv_button, m_save_pdf_button, m_save_record_button, m_open_verify_button}) {
        ops.register_control(button, LockRule::result_export(completed));
    }
    ops.register_control(m_save_html_button,
                         LockRule::check_lock_only([this] { return check_html_result_is_current(); }));
    for (QAction* action : {m_inventory_action, m_checksums_action}) {
        ops.register_control(action, LockRule{true, true, {}, RunRefresh::DisabledWhileBusy});
    }
    ops.register_cancel_control(OperationKind::Check, m_cancel_button);

    connect(m_save_csv_button, &QPushButton::clicked, m_exports, &CheckExports::save_csv_report);
    connect(m_save_pdf_button, &QPushButton::clicked, m_exports, &CheckExports::save_pdf_receipt);
    connect(m_save_record_button, &QPushButton::clicked, m_exports, &CheckExports::save_record);
    connect(m_save_html_button, &QPushButton::clicked, m_exports, &CheckExports::save_html_report);
    connect(m_inventory_action, &QAction::triggered, m_exports, &CheckExports::save_record_inventory_csv);
    connect(m_checksums_action, &QAction::triggered, m_exports, &CheckExports::save_sha256_checksums);
}

void CheckPage::connect_links() {
    PageLinks& links = m_context.links();
    connect(&links, &PageLinks::profile_saved, this, [this](const QString& path) {
        // The saved profile may be the one the result was made with: the HTML report no longer stands.
        m_state.check_html_result.reset();
        // A saved or imported profile becomes the one to check with.
        if (!path.trimmed().isEmpty() && !m_context.operations().is_busy() &&
            (m_profile_edit->text().trimmed().isEmpty() ||
             normalized_path_key(m_profile_edit->text()) != normalized_path_key(path))) {
            m_profile_edit->setText(path.trimmed());
        }
        _update_profile_display();
        m_context.operations()._update_run_enabled();
    });
    connect(&links, &PageLinks::use_profile_for_check, this, [this](const QString& path) {
        if (_select_profile_file_for_check(path)) {
            m_context.navigate_to(PageContext::CheckPage);
        }
    });
    connect(&links, &PageLinks::check_inputs_offered, this,
            [this](const QString& folder, const QString& profile) {
                if (m_context.operations().is_busy()) {
                    return;
                }
                if (!folder.isEmpty()) {
                    m_folder_edit->setText(folder);
                }
                if (!profile.isEmpty()) {
                    m_profile_edit->setText(profile);
                }
            });
    connect(&links, &PageLinks::recent_check_setup_restored, this,
            [this](const QString& folder, const QString& profile) {
                if (m_context.operations().is_busy()) {
                    return;
                }
                m_folder_edit->setText(folder);
                m_profile_edit->setText(profile);
                // The restored setup starts afresh: old results never stand beside it.
                _clear_results_for_new_audit();
                m_scroll->verticalScrollBar()->setValue(0);
                m_context.navigate_to(PageContext::CheckPage);
            });
}

// ---------------------------------------------------------------------------------------------------------
// Small helpers

QString CheckPage::_overall_to_display(OverallResult result) {
    return display_text(result);
}

QString CheckPage::_compact_path_for_label(const QString& path, int limit) {
    if (path.size() <= limit) {
        return path;
    }
    const int keep = std::max(limit - 3, 0);
    const int head = keep / 2;
    const int tail = keep - head;
    return path.left(head) + u"..."_s + path.right(tail);
}

QString CheckPage::translate_stage_message(const QString& message) {
    const QString folded = fold_case(message);
    static const std::array<std::pair<QString, QString>, 6> markers{{
        {u"scan"_s, u"Scanning package..."_s},
        {u"filename"_s, u"Checking filenames..."_s},
        {u"sequence"_s, u"Checking sequences..."_s},
        {u"duplicate"_s, u"Checking duplicate content..."_s},
        {u"summary"_s, u"Preparing results..."_s},
        {u"result"_s, u"Preparing results..."_s},
    }};
    for (const auto& [marker, text] : markers) {
        if (folded.contains(marker)) {
            return text;
        }
    }
    return message;
}

QString CheckPage::metric_value_color(const QString& title, const QString& value) {
    if (!all_decimal_digits(value)) {
        return THEME.muted_text;
    }
    if (title == u"Issues"_s) {
        return value.toLongLong() > 0 ? THEME.check_failure_value : THEME.muted_text;
    }
    return metric_accent(title);
}

QString CheckPage::normalized_path_key(const QString& path) {
    return path_identity_key(resolved_absolute_path(path.trimmed()));
}

bool CheckPage::check_html_result_is_current() const {
    const AuditWorkerResultPtr& result = m_state.check_html_result;
    if (!result || result != m_state.last_worker_result || !m_state.last_summary ||
        result->summary != *m_state.last_summary || !m_state.has_completed_check) {
        return false;
    }
    if (m_context.operations().is_busy() ||
        m_context.operations().slot(OperationKind::Check).cancel_requested()) {
        return false;
    }
    if (m_state.last_package_root.isEmpty() || m_state.last_profile_path.isEmpty()) {
        return false;
    }
    const QString folder = m_folder_edit->text().trimmed();
    const QString profile = m_profile_edit->text().trimmed();
    if (folder.isEmpty() || profile.isEmpty()) {
        return false;
    }
    const QString result_root = normalized_path_key(result->package_root);
    return normalized_path_key(folder) == result_root &&
           normalized_path_key(profile) == normalized_path_key(m_state.last_profile_path) &&
           normalized_path_key(m_state.last_package_root) == result_root;
}

// ---------------------------------------------------------------------------------------------------------
// Inputs

void CheckPage::on_folder_edited() {
    m_state.check_html_result.reset();
    m_context.operations()._update_run_enabled();
    _update_current_package_card();
}

void CheckPage::on_profile_edited() {
    m_state.check_html_result.reset();
    m_context.operations()._update_run_enabled();
    _update_profile_display();
}

void CheckPage::browse_folder() {
    if (m_context.operations().is_busy()) {
        return;
    }
    RecentHistoryStore& history = m_context.history();
    const QString start = history.package_picker_start_dir(
        PickerCategory::CheckPackageFolder, m_folder_edit->text().trimmed(), {},
        PackagePickerFallbacks{m_folder_edit->text().trimmed(), {}, m_state.last_package_root});
    const QString chosen =
        m_context.dialogs().choose_folder(this, FileDialogRequest{u"Choose Folder"_s, start, {}});
    if (chosen.isEmpty()) {
        return;
    }
    m_folder_edit->setText(chosen);
    emit m_context.links().verify_folder_offered(chosen);
    history.remember_picker_location(PickerCategory::CheckPackageFolder, chosen, /*treat_as_file=*/false);
}

void CheckPage::choose_profile() {
    open_check_profile_chooser(m_context, m_profile_edit->text().trimmed(),
                               [this](const QString& path) { _select_profile_file_for_check(path); });
}

bool CheckPage::_select_profile_file_for_check(const QString& path) {
    if (m_context.operations().is_busy()) {
        return false;
    }
    const QString trimmed = path.trimmed();
    QString hash;
    try {
        load_profile(trimmed);
        QString read_error;
        hash = sha256_of_file(trimmed, &read_error).value_or(QString());
        if (hash.isEmpty()) {
            m_context.show_error(u"Unable to read this profile file: "_s + read_error);
            return false;
        }
    } catch (const ProfileError& error) {
        m_context.show_error(u"Unable to use this profile: "_s + error.message(), std::current_exception());
        return false;
    }
    if (m_state.has_completed_check &&
        (m_state.last_profile_path.isEmpty() ||
         normalized_path_key(m_state.last_profile_path) != normalized_path_key(trimmed) ||
         m_state.last_profile_content_hash != hash)) {
        _invalidate_check_result_for_profile_change();
    }
    RecentHistoryStore& history = m_context.history();
    const bool same_text = m_profile_edit->text() == trimmed;
    m_profile_edit->setText(trimmed);
    history.remember_profile_path(trimmed);
    history.remember_picker_location(PickerCategory::ProfilesProfileFile, trimmed, /*treat_as_file=*/true);
    if (same_text) {
        _update_profile_display();
        m_context.operations()._update_run_enabled();
    }
    return true;
}

void CheckPage::_update_profile_display() {
    const QString path = m_profile_edit->text().trimmed();
    QString tooltip_details;
    if (path.isEmpty()) {
        m_selected_profile_valid = false;
        m_profile_selector_full_name = NO_PROFILE_NAME;
        m_profile_selector->setAccessibleName(u"Choose a profile"_s);
        m_profile_selector->setAccessibleDescription(
            u"No profile is selected. Activate to open the searchable profile chooser."_s);
        m_profile_selector->setToolTip(u"Activate to choose a saved profile or starter template."_s);
        m_profile_edit->setAccessibleName(u"Saved profile location"_s);
        m_profile_edit->setToolTip(
            u"Full saved profile path. Select or copy this path, or edit it directly."_s);
        tooltip_details = u"Unavailable until a valid profile is selected."_s;
    } else {
        QString name;
        try {
            const PackageProfile profile = load_profile(path);
            name = profile.name;
            m_selected_profile_valid = true;
            tooltip_details =
                u"Show profile metadata and the full saved location. The location can be selected and copied."_s;
        } catch (const ProfileError& error) {
            name = QFileInfo(path).completeBaseName();
            m_selected_profile_valid = false;
            tooltip_details =
                u"Profile details are unavailable because this profile could not be loaded. "_s +
                error.message();
        }
        m_profile_selector_full_name = name;
        m_profile_selector->setAccessibleName(u"%1. Activate to choose a profile."_s.arg(name));
        m_profile_selector->setAccessibleDescription(
            u"Profile name: %1\nProfile file location: %2"_s.arg(name, path));
        m_profile_selector->setToolTip(
            u"%1\nSaved profile location: %2\nActivate to open the searchable profile chooser."_s.arg(name,
                                                                                                      path));
        m_profile_edit->setAccessibleName(u"Full profile file location"_s);
        m_profile_edit->setToolTip(path);
    }
    m_profile_details_button->setToolTip(tooltip_details);
    m_profile_details_button->setAccessibleDescription(tooltip_details);
    m_profile_details_button->setEnabled(m_selected_profile_valid && !m_context.operations().is_busy());
    if (!m_selected_profile_valid && path.isEmpty()) {
        m_profile_details_button->setChecked(false);
    }
    update_profile_selector_text();
    sync_profile_actions_menu();
    _update_current_package_card();
    emit m_context.links().check_profile_changed(path);
}

void CheckPage::update_profile_selector_text() {
    const QFontMetrics metrics(m_profile_selector->font());
    const QString suffix = u"  \u25BE"_s;
    const QRect content = m_profile_selector->contentsRect();
    const int full = content.width() > 0 ? content.width() : m_profile_selector->width();
    const int room = std::max(full - metrics.horizontalAdvance(suffix) - 20, 0);
    m_profile_selector->setText(metrics.elidedText(m_profile_selector_full_name, Qt::ElideRight, room) +
                                suffix);
}

void CheckPage::sync_profile_actions_menu() {
    m_menu_new_profile->setEnabled(m_new_profile_button->isEnabled());
    m_menu_manage_profiles->setEnabled(m_manage_profiles_button->isEnabled());
    m_menu_profile_details->setEnabled(m_profile_details_button->isEnabled());
    m_menu_profile_details->setChecked(m_profile_details_button->isChecked());
}

void CheckPage::_update_current_package_card() {
    const QString folder =
        !m_state.last_package_root.isEmpty() ? m_state.last_package_root : m_folder_edit->text().trimmed();
    const QString profile =
        !m_state.last_profile_name.isEmpty() ? m_state.last_profile_name : m_profile_selector_full_name;
    const QString package = folder.isEmpty() ? QString() : last_component(folder);
    m_package_values[0]->setText(package.isEmpty() ? u"-"_s : package);
    m_package_values[1]->setText(folder.isEmpty() ? u"-"_s : _compact_path_for_label(folder, 38));
    m_package_values[1]->setToolTip(folder);
    // The selector's prompt is not a profile name either.
    const bool no_profile =
        profile.isEmpty() || profile.contains(u"No profile"_s) || profile == NO_PROFILE_NAME;
    m_package_values[2]->setText(no_profile ? u"-"_s : profile);
    if (m_state.has_completed_check && m_state.last_summary) {
        m_package_values[3]->setText(QString::number(m_state.last_summary->total_files_scanned));
        m_package_values[4]->setText(QString::number(m_state.last_summary->total_folders_scanned));
        m_package_values[5]->setText(_overall_to_display(m_state.last_summary->overall_result));
    } else {
        m_package_values[3]->setText(u"0"_s);
        m_package_values[4]->setText(u"0"_s);
        m_package_values[5]->setText(u"Not checked yet"_s);
    }
    m_package_values[6]->setText(m_state.last_checked_at.isEmpty() ? u"-"_s : m_state.last_checked_at);
}

// ---------------------------------------------------------------------------------------------------------
// Running a check

void CheckPage::_start_audit() {
    BackgroundOperations& ops = m_context.operations();
    if (ops.is_busy() || !ops.can_start(OperationKind::Check)) {
        return;
    }
    ops.progress().set_owner(CHECK_PROGRESS_OWNER);
    log_info(u"Check Package requested"_s, u"check_requested"_s);

    const CheckRequestValidation validation =
        validate_check_request(m_folder_edit->text(), m_profile_edit->text());
    if (!validation.request) {
        m_context.show_error(validation.message.value_or(QString()));
        return;
    }
    const CheckRequest request = *validation.request;
    QString read_error;
    const QString profile_hash = sha256_of_file(request.profile_path, &read_error).value_or(QString());
    if (profile_hash.isEmpty()) {
        m_context.show_error(u"Unable to read the selected profile before Check: "_s + read_error);
        return;
    }

    RecentHistoryStore& history = m_context.history();
    history.remember_package_path(request.package_path);
    history.remember_profile_path(request.profile_path);
    history.remember_picker_location(PickerCategory::CheckPackageFolder, request.package_path, false);
    history.remember_picker_location(PickerCategory::ProfilesProfileFile, request.profile_path, true);

    update_current_operation(u"Check Package"_s);
    log_info(u"Check Package started"_s, u"check_started"_s,
             {{u"package_name"_s, last_component(request.package_path)}});

    _clear_results_for_new_audit();
    emit m_context.links().check_started();
    m_state.active_run_profile_path = resolved_absolute_path(request.profile_path.trimmed());
    m_state.active_run_profile_content_hash = profile_hash;

    ops.prepare_start(OperationKind::Check);
    OperationCallbacks<AuditWorkerResultPtr> callbacks;
    callbacks.started = [this] {
        m_context.operations().progress().set_status(u"Scanning package..."_s);
    };
    callbacks.stage_changed = [this](const QString& message) {
        m_context.operations().progress().set_status(translate_stage_message(message));
    };
    callbacks.progress_changed = [this](const WorkflowProgress& payload) {
        m_context.operations().progress().apply(payload);
    };
    callbacks.completed = [this](const AuditWorkerResultPtr& result) {
        _on_audit_completed(result, m_run_id.value_or(0));
    };
    callbacks.cancelled = [this] {
        on_audit_cancelled();
    };
    callbacks.failed = [this](const QString& message) {
        on_audit_failed(message);
    };
    m_run_id = ops.start(OperationKind::Check,
                         std::make_unique<AuditWorker>(request.package_path, request.profile_path),
                         std::move(callbacks));
}

void CheckPage::clear_result_widgets(const QString& message) {
    m_findings->clear();
    reset_issue_filters_quietly();
    _refresh_issue_filter_controls();
    _apply_issue_view_filters();
    m_result_label->setText(u"-"_s);
    m_result_message->setText(message);
    m_result_label->setAccessibleDescription(message);
    m_counts_label->setText(INITIAL_COUNTS);
    _reset_check_coverage_display();
    apply_outcome({u"-"_s, message, THEME.bright_text, u"neutral"_s, u"\u2022"_s});
    set_metric_values({u"Unknown"_s, u"Unknown"_s, u"Unknown"_s, u"Unknown"_s, u"Unknown"_s, u"Unknown"_s});
    _update_current_package_card();
}

void CheckPage::_clear_results_for_new_audit() {
    m_state.clear_result();
    m_progress_panel->show();
    set_result_exports_enabled(false);
    m_open_compare_button->setEnabled(true);
    clear_result_widgets(INITIAL_RESULT_MESSAGE);
}

void CheckPage::_invalidate_check_result_for_profile_change() {
    m_state.clear_result();
    m_progress_panel->hide();
    clear_result_widgets(PROFILE_CHANGED_MESSAGE);
    m_context.operations()._set_running_state(false);
}

void CheckPage::set_result_exports_enabled(bool enabled) {
    for (QPushButton* button : {m_save_csv_button, m_save_pdf_button, m_save_record_button,
                                m_save_html_button, m_open_verify_button}) {
        button->setEnabled(enabled);
    }
}

void CheckPage::_on_audit_completed(const AuditWorkerResultPtr& result, quint64 run_id) {
    if (!result) {
        on_audit_failed(u"The check returned no result."_s);
        return;
    }
    m_state.last_worker_result = result;
    m_state.check_html_result = result;
    m_state.last_package_root = result->package_root;
    m_state.last_profile_name = result->profile_name;
    m_state.last_profile_id = result->profile_id;
    m_state.last_summary = result->summary;
    m_state.last_profile_path = m_state.active_run_profile_path;
    m_state.last_profile_content_hash = m_state.active_run_profile_content_hash;
    m_state.active_run_profile_path.clear();
    m_state.active_run_profile_content_hash.clear();
    m_state.last_saved_record_path.clear();
    m_state.last_saved_record_snapshot.reset();
    m_state.has_completed_check = true;

    const QDateTime now = QDateTime::currentDateTime();
    m_state.last_check_completed_utc = recent_check_timestamp(now);
    m_state.last_checked_at = now.toString(u"yyyy-MM-dd HH:mm"_s);

    const QString outcome = _overall_to_display(result->summary.overall_result);
    m_state.recent_package_outcomes[result->package_root] = outcome;
    if (m_state.recorded_recent_check_run_id != run_id && !m_state.last_profile_path.isEmpty()) {
        m_context.history().remember_recent_check_setup(result->package_root, m_state.last_profile_path,
                                                        m_state.last_check_completed_utc, outcome);
        m_state.recorded_recent_check_run_id = run_id;
    }

    _apply_summary(result->summary);
    _apply_check_coverage(result->coverage_ledger);
    m_context.operations().progress().set_status(u"Audit complete."_s);
    log_info(u"Check Package completed"_s, u"check_completed"_s,
             {{u"overall_result"_s, outcome}, {u"issue_count"_s, result->summary.total_issue_count}});

    m_findings->set_findings(std::shared_ptr<const std::vector<AuditIssue>>(result, &result->issues));
    _refresh_issue_filter_controls();
    _apply_issue_view_filters();
    _update_current_package_card();
    m_context.navigate_to(PageContext::CheckPage);
    m_context.operations()._set_running_state(false);
    m_context.operations().progress().mark_complete();
    m_progress_panel->hide();
    emit m_context.links().check_completed(result->package_root, m_state.last_profile_path, outcome);
}

void CheckPage::on_audit_cancelled() {
    m_state.clear_result();
    _reset_check_coverage_display();
    m_context.operations().progress().set_status(u"Audit cancelled."_s);
    log_info(u"Check Package cancelled"_s, u"check_cancelled"_s);
    apply_outcome({u"CANCELLED"_s, u"Check was cancelled before completion; no result is available."_s,
                   THEME.detail_text, u"cancelled"_s, u"\u2013"_s});
    set_result_exports_enabled(false);
    m_context.operations()._set_running_state(false);
    m_context.operations().progress().reset();
    m_progress_panel->hide();
    m_findings->clear();
    _refresh_issue_filter_controls();
    _apply_issue_view_filters();
    _update_current_package_card();
}

void CheckPage::on_audit_failed(const QString& message) {
    m_state.clear_result();
    _reset_check_coverage_display();
    m_context.operations()._set_running_state(false);
    m_context.operations().progress().reset();
    apply_outcome({u"FAILED"_s, u"Check could not complete. No result is available."_s,
                   THEME.check_error_outcome, u"error"_s, u"!"_s});
    set_result_exports_enabled(false);
    m_progress_panel->hide();
    m_findings->clear();
    _refresh_issue_filter_controls();
    _apply_issue_view_filters();
    _update_current_package_card();
    log_exception(u"Check Package failed"_s, u"check_failed"_s, {{u"error"_s, message}}, nullptr);
    m_context.show_error(u"Audit failed: "_s + message);
    m_context.operations().progress().set_status(u"Audit failed."_s);
}

void CheckPage::apply_outcome(const Outcome& outcome) {
    m_result_label->setText(outcome.label);
    m_result_message->setText(outcome.message);
    m_result_label->setAccessibleDescription(outcome.message);
    m_result_label->setStyleSheet(u"color: %1;"_s.arg(outcome.color));
    m_result_glyph->setText(outcome.glyph);
    m_result_glyph->setStyleSheet(u"color: %1; font-size: 24px; font-weight: 800;"_s.arg(outcome.color));
    set_style_property(m_result_panel, "tone", outcome.tone);
    update_result_message_visibility();
}

void CheckPage::update_result_message_visibility() {
    static const QStringList always{u"ERROR"_s, u"FAILED"_s, u"CANCELLED"_s, u"CANCELLING"_s};
    const bool shown = always.contains(m_result_label->text()) ||
                       (m_context.window_widget().width() >= COMPACT_WORKFLOW_WIDTH && m_context.guidance().enabled());
    m_result_message->setVisible(shown);
}

void CheckPage::_apply_summary(const AuditSummary& summary) {
    const QString label = _overall_to_display(summary.overall_result);
    switch (summary.overall_result) {
    case OverallResult::PASS:
        apply_outcome(
            {label, u"Package requirements were satisfied."_s, THEME.success_green, u"pass"_s, u"\u2713"_s});
        break;
    case OverallResult::PASS_WITH_WARNINGS:
        apply_outcome({label, u"Package completed its checks, but some items should be reviewed."_s,
                       THEME.warning_amber, u"warn"_s, u"!"_s});
        break;
    case OverallResult::FAIL:
        apply_outcome({label, u"Issues found that must be resolved before delivery."_s, THEME.failure_red,
                       u"fail"_s, u"\u00D7"_s});
        break;
    }
    const std::array<QString, 6> values{
        QString::number(summary.total_files_scanned), QString::number(summary.total_folders_scanned),
        QString::number(summary.info_issue_count),    QString::number(summary.warn_issue_count),
        QString::number(summary.fail_issue_count),    QString::number(summary.total_issue_count)};
    m_counts_label->setText(u"Files: %1 | Folders: %2 | INFO: %3 | WARN: %4 | FAIL: %5 | Issues: %6"_s.arg(
        values[0], values[1], values[2], values[3], values[4], values[5]));
    set_metric_values(values);
    m_save_csv_button->setEnabled(true);
}

void CheckPage::set_metric_values(const std::array<QString, 6>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        m_metric_cards[i]->set_value(values[i]);
        m_metric_cards[i]->value_label()->setStyleSheet(
            u"color: %1;"_s.arg(metric_value_color(METRIC_TITLES[i], values[i])));
    }
}

void CheckPage::_apply_check_coverage(const std::optional<CoverageLedger>& ledger) {
    m_coverage->show_display(build_check_coverage_display(ledger));
    {
        const QSignalBlocker blocker(m_coverage_details_button);
        m_coverage_details_button->setChecked(false);
    }
    set_coverage_details_shown(false);
    m_coverage_details_button->setEnabled(!m_coverage->rows().empty() ||
                                          m_coverage->details_note().has_value());
}

void CheckPage::_reset_check_coverage_display() {
    m_coverage->reset();
    {
        const QSignalBlocker blocker(m_coverage_details_button);
        m_coverage_details_button->setChecked(false);
    }
    set_coverage_details_shown(false);
    m_coverage_details_button->setEnabled(false);
}

void CheckPage::set_coverage_details_shown(bool shown) {
    if (!shown) {
        m_coverage_table->hide();
        m_coverage_table->setRowCount(0);
        m_coverage_details_button->setText(SHOW_COVERAGE_DETAILS);
        return;
    }
    const std::vector<CheckCoverageDetailRow>& rows = m_coverage->rows();
    m_coverage_table->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CheckCoverageDetailRow& row = rows[i];
        const int r = static_cast<int>(i);
        m_coverage_table->setItem(r, 0, new QTableWidgetItem(row.category_label));
        m_coverage_table->setItem(r, 1, new QTableWidgetItem(row.relative_path));
        m_coverage_table->setItem(r, 2, new QTableWidgetItem(row.reason_text));
        m_coverage_table->setItem(r, 3, new QTableWidgetItem(row.evidence_text));
    }
    m_coverage_table->show();
    m_coverage_details_button->setText(HIDE_COVERAGE_DETAILS);
}

// ---------------------------------------------------------------------------------------------------------
// Findings filter and search

IssueFilter CheckPage::selected_issue_filter() const {
    return parse_issue_filter(m_filter_combo->currentText());
}

QString CheckPage::issue_search_query() const {
    return m_search_edit->text().trimmed();
}

void CheckPage::reset_issue_filters_quietly() {
    m_search_timer->stop();
    const QSignalBlocker combo_blocker(m_filter_combo);
    const QSignalBlocker search_blocker(m_search_edit);
    const int all = m_filter_combo->findText(u"All"_s);
    if (all >= 0) {
        m_filter_combo->setCurrentIndex(all);
    }
    m_search_edit->clear();
}

void CheckPage::_refresh_issue_filter_controls() {
    const int total = m_findings->total_count();
    const int fail = m_findings->count_of(Severity::FAIL);
    const int warn = m_findings->count_of(Severity::WARN);
    const int info = m_findings->count_of(Severity::INFO);
    if (total == 0 && !m_state.has_completed_check) {
        m_issue_scope->setText(u"Not checked yet"_s);
    } else {
        QStringList parts{u"All %1"_s.arg(total)};
        if (fail > 0) {
            parts << u"Fail %1"_s.arg(fail);
        }
        if (warn > 0) {
            parts << u"Warn %1"_s.arg(warn);
        }
        if (info > 0) {
            parts << u"Info %1"_s.arg(info);
        }
        m_issue_scope->setText(parts.join(u" | "_s));
    }
    QStringList offered{u"All"_s};
    if (fail > 0) {
        offered << u"Fail"_s;
    }
    if (warn > 0) {
        offered << u"Warn"_s;
    }
    if (info > 0) {
        offered << u"Info"_s;
    }
    const QString selected = m_filter_combo->currentText();
    const QSignalBlocker blocker(m_filter_combo);
    m_filter_combo->clear();
    m_filter_combo->addItems(offered);
    m_filter_combo->setCurrentIndex(static_cast<int>(std::max<qsizetype>(offered.indexOf(selected), 0)));
}

void CheckPage::_apply_issue_view_filters() {
    const IssueFilter filter = selected_issue_filter();
    const QString query = issue_search_query();
    m_findings->apply_filter(filter, query);
    const int total = m_findings->total_count();
    const int visible = m_findings->visible_count();

    const bool filtered = !query.isEmpty() || filter != IssueFilter::All;
    QString status = u"Showing %1 of %2 issues | Filter: %3"_s.arg(visible).arg(total).arg(to_string(filter));
    if (!query.isEmpty()) {
        status += u" | Search: "_s + query;
    }
    m_filter_status->setText(status);
    m_filter_status->setVisible(filtered);

    // Nothing to say before the first check, nor while findings are shown.
    const bool explain_empty = total == 0 ? m_state.has_completed_check : visible == 0;
    if (explain_empty) {
        m_empty_state->setText(total == 0 ? u"No issues found."_s : u"No findings match this filter."_s);
    }
    m_empty_state->setVisible(explain_empty);
    m_table->setVisible(visible > 0);
    m_table->update_height();
    update_reset_enabled();
}

void CheckPage::update_reset_enabled() {
    m_reset_button->setEnabled(!issue_search_query().isEmpty() ||
                               selected_issue_filter() != IssueFilter::All);
}

// ---------------------------------------------------------------------------------------------------------
// Doors to the other workflows

void CheckPage::open_verify() {
    if (m_context.operations().is_busy()) {
        return;
    }
    QString folder = m_state.last_package_root;
    if (folder.isEmpty()) {
        folder = m_folder_edit->text().trimmed();
    }
    emit m_context.links().verify_setup_requested(folder, m_state.last_saved_record_path);
    m_context.navigate_to(PageContext::VerifyPage);
}

void CheckPage::open_compare() {
    if (m_context.operations().is_busy()) {
        return;
    }
    m_context.select_compare_mode(PageContext::CompareMode::SavedRecord);
    m_context.navigate_to(PageContext::ComparePage);
}

// ---------------------------------------------------------------------------------------------------------
// Fitting the page to the window

bool CheckPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_context.window_widget() && event->type() == QEvent::Resize) {
        QTimer::singleShot(0, this, [this] { _fit_check_page_layout(); });
    }
    return QWidget::eventFilter(watched, event);
}

void CheckPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QTimer::singleShot(0, this, [this] { _fit_check_page_layout(); });
}

void CheckPage::_fit_check_page_layout() {
    const bool compact = m_context.window_widget().width() < COMPACT_WORKFLOW_WIDTH;
    if (compact != m_compact) {
        m_compact = compact;
        m_page_help->set_button_text(compact ? u"Help"_s : u"What does this mean?"_s);
        m_heading_layout->removeWidget(m_subheading);
        if (compact) {
            m_heading_layout->addWidget(m_subheading, 1, 0, 1, 5);
        } else {
            m_heading_layout->addWidget(m_subheading, 0, 2);
        }

        m_steps_layout->removeWidget(m_folder_step);
        m_steps_layout->removeWidget(m_profile_step);
        m_steps_layout->removeWidget(m_action_step);
        if (compact) {
            m_steps_layout->addWidget(m_folder_step, 0, 0, 1, 2);
            m_steps_layout->addWidget(m_profile_step, 1, 0, 1, 2);
            m_profile_row->addWidget(m_run_button);
            m_profile_row->addWidget(m_cancel_button);
            m_profile_step_layout->insertWidget(m_profile_step_layout->count() - 1, m_progress_panel);
            m_action_step->hide();
        } else {
            m_steps_layout->addWidget(m_folder_step, 0, 0);
            m_steps_layout->addWidget(m_profile_step, 0, 1);
            m_steps_layout->addWidget(m_action_step, 1, 0, 1, 2);
            m_action_row->insertWidget(0, m_run_button);
            m_action_row->insertWidget(1, m_cancel_button);
            m_action_step_layout->addWidget(m_progress_panel);
            m_action_step->show();
        }
        for (QWidget* button :
             {static_cast<QWidget*>(m_manage_profiles_button), static_cast<QWidget*>(m_new_profile_button),
              static_cast<QWidget*>(m_profile_details_button)}) {
            button->setVisible(!compact);
        }
        m_profile_menu_button->setVisible(compact);
        m_content_layout->setContentsMargins(compact ? 12 : 20, compact ? 10 : 16, compact ? 12 : 20,
                                             compact ? 12 : 20);
        m_content_layout->setSpacing(compact ? 8 : 12);
        m_steps_layout->setSpacing(compact ? 8 : 12);
        m_cards_gap->setContentsMargins(0, compact ? 0 : 8, 0, 0);
    }
    sync_profile_actions_menu();
    update_profile_selector_text();
    update_result_message_visibility();
    m_table->update_height();
}

} // namespace norvale
