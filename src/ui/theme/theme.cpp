#include "ui/theme/theme.h"

#include <QFontDatabase>
#include <QWidget>

#include <utility>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// Families that stand in for Segoe UI where Windows fonts are missing, closest relative first.
const QStringList FALLBACK_FAMILIES = {u"Inter"_s, u"Noto Sans"_s, u"Cantarell"_s, u"DejaVu Sans"_s};

} // namespace

// A token change reaches every sheet that uses it.
QString themed_sheet(QString sheet, const TolvernTheme& t) {
    // Each pair maps a placeholder name to the text that replaces it. Colours are copied as the
    // theme spells them. Sizes become plain numbers: body_size 13 gives "13", so "@body_size@px"
    // becomes "13px". font_families is the quoted list from style_font_families. The array is
    // rebuilt on every call, so the installed fonts are looked up again each time a sheet is
    // built. A placeholder that appears in a sheet but has no entry here is left in the text
    // unchanged.
    const std::pair<QString, QString> tokens[] = {
        {u"app_background"_s, t.app_background},
        {u"sidebar_background"_s, t.sidebar_background},
        {u"panel_background"_s, t.panel_background},
        {u"elevated_card_background"_s, t.elevated_card_background},
        {u"subtle_border"_s, t.subtle_border},
        {u"primary_blue"_s, t.primary_blue},
        {u"verify_teal"_s, t.verify_teal},
        {u"success_green"_s, t.success_green},
        {u"warning_amber"_s, t.warning_amber},
        {u"failure_red"_s, t.failure_red},
        {u"compare_purple"_s, t.compare_purple},
        {u"profile_cyan"_s, t.profile_cyan},
        {u"primary_text"_s, t.primary_text},
        {u"secondary_text"_s, t.secondary_text},
        {u"muted_text"_s, t.muted_text},
        {u"bright_text"_s, t.bright_text},
        {u"title_text"_s, t.title_text},
        {u"detail_text"_s, t.detail_text},
        {u"error_text"_s, t.error_text},
        {u"default_accent"_s, t.default_accent},
        {u"nav_glyph"_s, t.nav_glyph},
        {u"card_background"_s, t.card_background},
        {u"dialog_content_background"_s, t.dialog_content_background},
        {u"dialog_content_border"_s, t.dialog_content_border},
        {u"dialog_question_text"_s, t.dialog_question_text},
        {u"metric_value_text"_s, t.metric_value_text},
        {u"check_info_value"_s, t.check_info_value},
        {u"check_warning_value"_s, t.check_warning_value},
        {u"check_failure_value"_s, t.check_failure_value},
        {u"verify_matched_value"_s, t.verify_matched_value},
        {u"verify_changed_value"_s, t.verify_changed_value},
        {u"verify_warning_value"_s, t.verify_warning_value},
        {u"compare_count_value"_s, t.compare_count_value},
        {u"compare_added_value"_s, t.compare_added_value},
        {u"compare_removed_value"_s, t.compare_removed_value},
        {u"compare_renamed_value"_s, t.compare_renamed_value},
        {u"compare_unchanged_value"_s, t.compare_unchanged_value},
        {u"result_panel_background"_s, t.result_panel_background},
        {u"result_panel_border"_s, t.result_panel_border},
        {u"pass_panel_background"_s, t.pass_panel_background},
        {u"check_pass_panel_border"_s, t.check_pass_panel_border},
        {u"check_warn_panel_background"_s, t.check_warn_panel_background},
        {u"check_warn_panel_border"_s, t.check_warn_panel_border},
        {u"check_fail_panel_background"_s, t.check_fail_panel_background},
        {u"check_fail_panel_border"_s, t.check_fail_panel_border},
        {u"check_cancelled_panel_background"_s, t.check_cancelled_panel_background},
        {u"check_cancelled_panel_border"_s, t.check_cancelled_panel_border},
        {u"check_error_outcome"_s, t.check_error_outcome},
        {u"verify_pass_panel_border"_s, t.verify_pass_panel_border},
        {u"verify_fail_panel_background"_s, t.verify_fail_panel_background},
        {u"verify_fail_panel_border"_s, t.verify_fail_panel_border},
        {u"verify_warn_panel_background"_s, t.verify_warn_panel_background},
        {u"verify_warn_panel_border"_s, t.verify_warn_panel_border},
        {u"verify_cancelled_panel_background"_s, t.verify_cancelled_panel_background},
        {u"verify_cancelled_panel_border"_s, t.verify_cancelled_panel_border},
        {u"verify_running_panel_background"_s, t.verify_running_panel_background},
        {u"verify_running_panel_border"_s, t.verify_running_panel_border},
        {u"verify_ready_badge"_s, t.verify_ready_badge},
        {u"verify_running_badge"_s, t.verify_running_badge},
        {u"verify_mismatch_badge"_s, t.verify_mismatch_badge},
        {u"row_pass_background"_s, t.row_pass_background},
        {u"row_pass_text"_s, t.row_pass_text},
        {u"row_fail_background"_s, t.row_fail_background},
        {u"row_fail_text"_s, t.row_fail_text},
        {u"row_warn_background"_s, t.row_warn_background},
        {u"row_warn_text"_s, t.row_warn_text},
        {u"row_info_background"_s, t.row_info_background},
        {u"row_info_text"_s, t.row_info_text},
        {u"row_added_background"_s, t.row_added_background},
        {u"row_added_text"_s, t.row_added_text},
        {u"row_renamed_background"_s, t.row_renamed_background},
        {u"row_renamed_text"_s, t.row_renamed_text},
        {u"home_glyph"_s, t.home_glyph},
        {u"profiles_glyph"_s, t.profiles_glyph},
        {u"activity_glyph"_s, t.activity_glyph},
        {u"verify_glyph"_s, t.verify_glyph},
        {u"compare_accent_text"_s, t.compare_accent_text},
        {u"compare_badge_background"_s, t.compare_badge_background},
        {u"compare_icon_background"_s, t.compare_icon_background},
        {u"compare_icon_border"_s, t.compare_icon_border},
        {u"control_background"_s, t.control_background},
        {u"control_border"_s, t.control_border},
        {u"control_text"_s, t.control_text},
        {u"control_hover"_s, t.control_hover},
        {u"secondary_button_background"_s, t.secondary_button_background},
        {u"secondary_button_border"_s, t.secondary_button_border},
        {u"secondary_button_text"_s, t.secondary_button_text},
        {u"secondary_button_hover"_s, t.secondary_button_hover},
        {u"primary_button_background"_s, t.primary_button_background},
        {u"primary_button_border"_s, t.primary_button_border},
        {u"primary_button_text"_s, t.primary_button_text},
        {u"primary_button_hover"_s, t.primary_button_hover},
        {u"danger_button_background"_s, t.danger_button_background},
        {u"danger_button_border"_s, t.danger_button_border},
        {u"danger_button_text"_s, t.danger_button_text},
        {u"danger_button_hover"_s, t.danger_button_hover},
        {u"focus_border"_s, t.focus_border},
        {u"details_button_background"_s, t.details_button_background},
        {u"details_button_border"_s, t.details_button_border},
        {u"details_button_focus"_s, t.details_button_focus},
        {u"menu_selected_background"_s, t.menu_selected_background},
        {u"link_text"_s, t.link_text},
        {u"menu_disabled_text"_s, t.menu_disabled_text},
        {u"dialog_body_text"_s, t.dialog_body_text},
        {u"text_box_background"_s, t.text_box_background},
        {u"text_box_border"_s, t.text_box_border},
        {u"text_box_text"_s, t.text_box_text},
        {u"text_box_selection"_s, t.text_box_selection},
        {u"on_cyan_text"_s, t.on_cyan_text},
        {u"editor_list_background"_s, t.editor_list_background},
        {u"category_list_background"_s, t.category_list_background},
        {u"list_selected_background"_s, t.list_selected_background},
        {u"list_row_divider"_s, t.list_row_divider},
        {u"disabled_button_border"_s, t.disabled_button_border},
        {u"editor_list_border"_s, t.editor_list_border},
        {u"category_list_border"_s, t.category_list_border},
        {u"editor_primary_hover"_s, t.editor_primary_hover},
        {u"editor_input_border"_s, t.editor_input_border},
        {u"cyan_highlight_border"_s, t.cyan_highlight_border},
        {u"disabled_button_text"_s, t.disabled_button_text},
        {u"category_item_text"_s, t.category_item_text},
        {u"group_title_text"_s, t.group_title_text},
        {u"editor_check_text"_s, t.editor_check_text},
        {u"editor_label_text"_s, t.editor_label_text},
        {u"editor_button_text"_s, t.editor_button_text},
        {u"editor_input_text"_s, t.editor_input_text},
        {u"body_size"_s, QString::number(t.body_size)},
        {u"helper_size"_s, QString::number(t.helper_size)},
        {u"font_families"_s, style_font_families(t)},
    };
    // One replace pass per token over the whole sheet. QString::replace swaps every occurrence, so
    // a token used many times, such as @profile_cyan@ in the main sheet, is filled everywhere in
    // that one pass.
    for (const auto& [name, value] : tokens) {
        // The @ on both sides keeps a short name from matching inside a longer one. title_text is
        // the tail of group_title_text, so without the leading @ the title_text pass would turn
        // "@group_title_text@" into "@group_" followed by the title colour and a stray "@", and
        // group_title_text would never be filled.
        sheet.replace(u'@' + name + u'@', value);
    }
    // The sheet came in by value, so the caller's template is left with its placeholders and can
    // be filled again with another theme.
    return sheet;
}

namespace {

// Vertical scroll bars look the same in the main window and in the profile dialogs.
const QString VERTICAL_SCROLL_BARS = uR"(
QScrollBar:vertical { background: #0d2236; width: 14px; border: 1px solid #1f3f5d; border-radius: 7px; margin: 0; }
QScrollBar::handle:vertical { background: #3d6b8f; min-height: 34px; border: 1px solid #5687ad; border-radius: 6px; }
QScrollBar::handle:vertical:hover { background: #4a7ea7; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; background: none; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: #122b42; border-radius: 6px; }
)"_s;

// Rules are ordered so that, where two selectors tie in specificity, the state that must win comes last.
const QString MAIN_SHEET = uR"(
* { color: @secondary_text@; font-size: @body_size@px; font-family: @font_families@; }
QLabel { background: transparent; }

#rootSurface { background: @app_background@; }
#applicationHeader { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #0B1826, stop:1 #07304A);
    border: none; border-bottom: 1px solid #1687B2; }
#applicationBrandName { font-size: 28px; font-weight: 700; color: #EDF6FF; }
#applicationBrandAccent { font-size: 28px; font-weight: 700; color: #18C9E8; }
#applicationHeaderDescription { font-size: 14px; color: #ABC2D5; }
#applicationHeaderDivider { background: #247394; border: none; }
#applicationBody { background: transparent; }

#sidebar { background: @sidebar_background@; border: 1px solid #17334d; border-radius: 12px; }
#sidebarSectionHeading { font-size: 11px; font-weight: 700; color: #7594af; }
#sidebarStatusCard { background: #102739; border: 1px solid #1c3d58; border-radius: 10px; }
#sidebarStatusTitle { font-size: 13px; font-weight: 600; color: #d9ebfb; }
#sidebarStatusMeta { font-size: 11px; color: #8ea9c4; }

#contentShell { background: @panel_background@; border: 1px solid @subtle_border@; border-radius: 12px; }
#topStatus { background: #0f2a40; border: 1px solid #1f4a6a; border-radius: 10px; }
#topStatusText { font-size: 14px; color: #b8d3ea; }

#homeScroll, #checkScroll, #verifyScroll, #compareScroll, #profilesScroll, #sidebarScroll {
    border: none; background: transparent; }
#checkScrollContent, #verifyScrollContent, #compareScrollContent, #profilesScrollContent {
    background: @panel_background@; }
#homeScrollContent { background: #10283A; }

#navButton { background: transparent; border: 1px solid transparent; border-radius: 8px; padding: 4px 8px;
    text-align: left; color: #ABC2D5; font-size: 13px; }
#navButton:hover { background: #10283d; }
#navButton[active="true"] { background: #113a5a; border: 1px solid #2f84c7; color: #8fd2ff; font-weight: 600; }
#navButton[active="true"][accent="teal"] { background: #104347; border: 1px solid @verify_teal@; color: #D7FFFB; }
#navButton[active="true"][accent="purple"] { background: #30244E; border: 1px solid @compare_purple@;
    color: #F0E9FF; }
#navButton[active="true"][accent="cyan"] { background: #104052; border: 1px solid @profile_cyan@; color: #E0FBFF; }
#navButton:focus { border: 1px solid #4aa8ff; }

QGroupBox { border: 1px solid #1f3a54; border-radius: 10px; background: #10243a; margin-top: 10px;
    padding-top: 10px; }
QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 10px; color: #b7cde4; }

#pageHeading { font-size: 23px; font-weight: 700; color: #f3f8ff; }
#pageHeading[accent="blue"] { color: #4DA3FF; }
#pageHeading[accent="teal"] { color: @verify_teal@; }
#pageHeading[accent="purple"] { color: #A88AE8; }
#pageHeading[accent="cyan"] { color: @profile_cyan@; }
#pageSubheading { font-size: 14px; color: #8ea7be; }
#helperText { color: #8ea7be; }
#sectionTitle { font-size: 16px; font-weight: 600; color: #eef7ff; margin-top: 2px; }

#checkResultPanel, #verifyResultPanel, #compareResultPanel, #activityPanel, #tinyMetricCard, #infoPanelCard,
#currentCheckPanel, #afterActionCard, #issuesPanel, #gettingStartedPanel {
    background: #112941; border: 1px solid #1f4768; border-radius: 10px; }
#afterActionCard { background: #10263b; }
#issuesPanel { background: #10253a; }
#verifyResultPanel { border: 1px solid #12B5B0; }
#compareResultPanel { border: 1px solid #8659D7; }
#gettingStartedPanel QLabel { color: #d8e9f8; }

#checkResultPanel[tone="pass"] { background: #103d30; border: 1px solid #2f9f74; }
#checkResultPanel[tone="warn"] { background: #3f3314; border: 1px solid #ad8a2d; }
#checkResultPanel[tone="fail"] { background: #3f2026; border: 1px solid #b35662; }

#tinyMetricCard[tone="added"] { background: #13382e; border: 1px solid #2e8b6f; }
#tinyMetricCard[tone="removed"] { background: #3c2027; border: 1px solid #a55562; }
#tinyMetricCard[tone="modified"] { background: #3b311b; border: 1px solid #ad8a2d; }
#tinyMetricCard[tone="renamed"] { background: #2f2448; border: 1px solid #7f62d9; }
#tinyMetricTitle { font-size: 12px; color: #9eb8cf; }
#tinyMetricValue { font-size: 20px; font-weight: 700; color: #e8f4ff; }

#resultLabel { font-size: 26px; font-weight: 800; }
#resultBandTitle { font-size: 19px; font-weight: 700; color: #edf6ff; }
#resultBandStatus { font-size: 22px; font-weight: 700; }
#countsLabel { color: #93b2cd; }
#activityTitle { font-size: 16px; font-weight: 600; color: #e2effc; }

#homePageHeading { font-size: 26px; font-weight: 700; color: #EDF6FF; }
#homePageSubheading { font-size: 13px; color: #ABC2D5; }
#homeWorkflowCard { border: 1px solid @subtle_border@; border-radius: 8px; }
#homeWorkflowCard[accent="blue"] { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #1471D1,
    stop:1 #0065CC); border-color: #64B6FF; }
#homeWorkflowCard[accent="teal"] { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #0A7F81,
    stop:1 #007F81); border-color: #64E6E2; }
#homeWorkflowCard[accent="purple"] { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #9444EF,
    stop:1 #55249C); border-color: #C296FF; }
#homeWorkflowCard[accent="cyan"] { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #0A7C94,
    stop:1 #087B99); border-color: #70E6F5; }
#homeWorkflowCard:hover { border-width: 2px; }
#homeWorkflowTitle { font-size: 15px; font-weight: 700; color: white; }
#homeWorkflowDescription { font-size: 13px; color: #F5FBFF; }

#homeWorkflowAction { min-height: 32px; max-height: 34px; padding: 1px 8px; border-radius: 7px; font-weight: 700;
    color: white; }
#homeWorkflowAction[accent="blue"] { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1F75D1,
    stop:1 #0870D8); border: 1px solid #A6D4FF; }
#homeWorkflowAction[accent="teal"] { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #0F8181,
    stop:1 #068184); border: 1px solid #A2F4EE; }
#homeWorkflowAction[accent="purple"] { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #9551E0,
    stop:1 #7538CE); border: 1px solid #DCC3FF; }
#homeWorkflowAction[accent="cyan"] { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #0F8094,
    stop:1 #077E9C); border: 1px solid #B1F4FF; }
#homeWorkflowAction[accent="blue"]:hover { background: #2576C4; }
#homeWorkflowAction[accent="teal"]:hover { background: #148280; }
#homeWorkflowAction[accent="purple"]:hover { background: #9157D1; }
#homeWorkflowAction[accent="cyan"]:hover { background: #197F8F; }
#homeWorkflowAction[accent="blue"]:pressed { background: #075BAF; }
#homeWorkflowAction[accent="teal"]:pressed { background: #067578; }
#homeWorkflowAction[accent="purple"]:pressed { background: #4E218F; }
#homeWorkflowAction[accent="cyan"]:pressed { background: #076E89; }
#homeWorkflowAction:focus { border: 2px solid white; }
#homeWorkflowAction:disabled, #homeWorkflowAction:disabled:hover {
    background: #365064; border: 1px solid #5C7485; color: #D0DCE5; }

#homeRecentSetups, #homeProfilesPanel, #homeRecentResultsPanel {
    background: #10283A; border: 1px solid #2A5875; border-radius: 8px; }
#homeRecentSetupsTitle, #homeRecentResultsTitle, #homeProfilesTitle { font-size: 15px; font-weight: 700;
    color: #EDF6FF; }
#homeRecentResultsScope { font-size: 10px; color: #ABC2D5; }
#homeSetupsEmpty, #homeRecentResultsEmpty, #homeMyProfilesEmpty, #homeStarterTemplatesEmpty,
#homeProfilePreviewDetail { color: #ABC2D5; padding: 3px 4px; }

#homeOpenProfilesLink, #homeProfilesManagerLink { min-height: 26px; padding: 2px 8px; color: #31C7F2;
    background: transparent; border: 1px solid transparent; font-weight: 600; }
#homeOpenProfilesLink:hover, #homeProfilesManagerLink:hover { color: #8DEAFF; background: #12354B;
    border: 1px solid #1C647F; }
#homeOpenProfilesLink:focus, #homeProfilesManagerLink:focus { border: 1px solid #73C8FF; }

#homeProfilesTabs::pane { border: 1px solid #234760; border-radius: 6px; }
#homeProfilesTabs QTabBar::tab { background: #0D2335; border: 1px solid #234760; border-bottom: none;
    border-top-left-radius: 6px; border-top-right-radius: 6px; color: #ABC2D5; padding: 5px 9px;
    margin-right: 3px; }
#homeProfilesTabs QTabBar::tab:selected { background: #123B55; color: #EDF6FF; font-weight: 700; }
#homeProfilesTabs QTabBar::tab:focus { border-color: #73C8FF; }

QTableView, QTableWidget, #recentList { background: #0b1d2f; border: 1px solid #244261; border-radius: 8px;
    gridline-color: #1b334a; alternate-background-color: #0e2338; }
#recentList::item { padding: 8px 6px; border-bottom: 1px solid #17344d; }
#recentList::item:selected { background: #15324a; border-radius: 6px; }
QHeaderView::section { background: #12304b; color: #cde0f4; padding: 7px; border: none;
    border-right: 1px solid #1f3f5e; }
QHeaderView, QTableCornerButton::section { background: #0b1d2f; border: none; }

#recentCheckSetupsTable, #homeRecentResultsTable, #homeMyProfilesTable, #homeStarterTemplatesTable {
    background: #0D2335; alternate-background-color: #102A3D; border: 1px solid #234760; border-radius: 6px;
    gridline-color: #1B3A51; selection-background-color: #174462; selection-color: #EDF6FF; }
#recentCheckSetupsTable::item, #homeRecentResultsTable::item, #homeMyProfilesTable::item,
#homeStarterTemplatesTable::item { padding: 2px 5px; border-bottom: 1px solid #18384F; }
#homeRecentResultsTable:focus, #homeMyProfilesTable:focus, #homeStarterTemplatesTable:focus {
    border: 1px solid #73C8FF; }
#recentCheckSetupsTable QHeaderView::section, #homeRecentResultsTable QHeaderView::section,
#homeMyProfilesTable QHeaderView::section, #homeStarterTemplatesTable QHeaderView::section {
    background: #15344B; color: #DCEBFA; border: none; border-right: 1px solid #234760;
    border-bottom: 1px solid #2A5875; padding: 3px 5px; font-weight: 600; }

#homeRecentActivityToggle, #gettingStartedToggle { background: #10283A; border: 1px solid #274B67;
    border-radius: 7px; color: #EDF6FF; padding: 3px 8px; text-align: left; font-weight: 600; }
#homeRecentActivityToggle:checked, #gettingStartedToggle:checked { border-color: #4C8BB3; }
#homeRecentActivityToggle:hover, #gettingStartedToggle:hover { background: #15344B; border-color: #4A86AF; }
#homeRecentActivityToggle:pressed, #gettingStartedToggle:pressed { background: #0B1F30; }
#homeRecentActivityToggle:focus, #gettingStartedToggle:focus { border: 2px solid #73C8FF; }
#homeRecentActivity { background: transparent; }

#profileDetailsCard { background: #102C41; border: 1px solid @profile_cyan@; border-radius: 10px; }
#profileSelectedName { color: @profile_cyan@; font-size: 18px; font-weight: 700; }
#profileMetadataToggle, #starterTemplateDetailsToggle { background: #10283A; border: 1px solid #31536D;
    border-radius: 6px; color: #D9ECF8; padding: 4px 8px; text-align: left; }
#profileMetadataToggle:hover, #starterTemplateDetailsToggle:hover { background: #15354B; border-color: #4A86AF; }
#profileMetadataToggle:checked, #starterTemplateDetailsToggle:checked { background: #113A50;
    border-color: @profile_cyan@; color: #E0FBFF; }
#profileMetadataToggle:focus, #starterTemplateDetailsToggle:focus { border: 2px solid #73C8FF; }
#profileMetadataToggle:disabled, #starterTemplateDetailsToggle:disabled { color: #8399AA; border-color: #344B5C; }
#profileLibraryList { background: #0D2233; border: 1px solid @subtle_border@; border-radius: 8px; }
#profileLibraryList:focus { border-color: @profile_cyan@; }
#profileLibraryList::item { padding: 10px 8px; border-bottom: 1px solid #203E53; color: #D7E9F7; }
#profileLibraryList::item:selected { background: #114556; color: #EDF6FF; border: 1px solid @profile_cyan@;
    border-radius: 6px; }
#profileTable { alternate-background-color: #0f2437; selection-background-color: #1a3d59;
    selection-color: #f0f8ff; }
#profileTable::item { padding: 8px 7px; }

QTabBar::tab { background: #13283e; color: #c7d8e8; padding: 6px 12px; min-height: 24px; }
QTabBar::tab:selected { background: #1268C2; color: #f7fbff; }
QTabWidget::pane { border: 1px solid #2b4b67; }

#compareModeTabs::pane, #profilesTabs::pane { border-radius: 8px; }
#compareModeTabs::pane { border: 1px solid @compare_purple@; }
#profilesTabs::pane { border: 1px solid @subtle_border@; }
#compareModeTabs QTabBar::tab, #profilesTabs QTabBar::tab { background: #10273A; border: 1px solid @subtle_border@;
    border-bottom: none; border-top-left-radius: 7px; border-top-right-radius: 7px; color: #ABC2D5;
    padding: 8px 14px; margin-right: 4px; }
#compareModeTabs QTabBar::tab:selected { background: @compare_purple@; color: white; font-weight: 700; }
#profilesTabs QTabBar::tab:selected { background: @profile_cyan@; color: #071A27; font-weight: 700; }
#compareSavedForm, #compareLiveForm, #compareModeTabs > QStackedWidget { background: #10243a; }

QPushButton { background: #122a42; border: 1px solid #2a4d70; border-radius: 8px; padding: 8px 12px;
    color: #deebf8; min-height: 38px; }
#checkScrollContent QPushButton, #verifyScrollContent QPushButton, #compareScrollContent QPushButton {
    min-height: 24px; padding: 5px 10px; }
#contextHelpButton, #compactDisclosure, QWidget #contextHelpButton, QWidget #compactDisclosure {
    min-height: 18px; padding: 3px 7px; }
QPushButton:hover { background: #173451; }
QPushButton[role="secondary"] { background: #13283e; border-color: #2b4b67; color: #c7d8e8; }
QPushButton[role="secondary"]:hover { background: #18344f; }
QPushButton[role="primary"] { background: @primary_button_background@; border-color: @primary_button_border@;
    color: @primary_button_text@; font-weight: 600; }
QPushButton[role="primary"]:hover { background: @primary_button_hover@; }
QPushButton:disabled, QPushButton[role="secondary"]:disabled, QPushButton[role="primary"]:disabled {
    background: #172637; border-color: #2a3645; color: #6f7f8f; }

QPushButton[role="primary"][accent="blue"] { background: @primary_blue@; border-color: #55ACFF; color: #071A27; }
QPushButton[role="primary"][accent="teal"] { background: @verify_teal@; border-color: #52D5CF; color: #071A27; }
QPushButton[role="primary"][accent="purple"] { background: @compare_purple@; border-color: #A987EC; color: white; }
QPushButton[role="primary"][accent="cyan"] { background: @profile_cyan@; border-color: #5BD6E9; color: #071A27; }
QPushButton[role="primary"][accent="blue"]:disabled, QPushButton[role="primary"][accent="teal"]:disabled,
QPushButton[role="primary"][accent="purple"]:disabled, QPushButton[role="primary"][accent="cyan"]:disabled {
    background: #263B4A; border-color: #3A5464; color: #A7B8C5; }
QPushButton:focus, QPushButton[role="secondary"]:focus, QPushButton[role="primary"]:focus {
    border-color: #4aa8ff; }

#recentSetupRestoreButton { min-height: 26px; max-height: 28px; padding: 1px 7px; border-radius: 6px;
    font-weight: 600; }

#profileAdvancedToggle, #categorySectionToggle { background: #122a42; border: 1px solid #2a4d70; border-radius: 7px;
    color: #d8e7f6; min-height: 30px; padding: 4px 8px; text-align: left; }
#profileAdvancedToggle:hover, #categorySectionToggle:hover { background: #173451; }
#profileAdvancedToggle:focus, #categorySectionToggle:focus { border-color: #4aa8ff; }

#activityLinkButton { background: transparent; border: 1px solid #2a4f71; border-radius: 7px; color: @link_text@;
    padding: 4px 10px; min-height: 28px; font-size: 12px; }
#activityLinkButton:hover { background: #12304b; border-color: #3f81b4; color: #bde5ff; }
#activityLinkButton:focus { border-color: #4aa8ff; }

QMessageBox, QInputDialog { background: #10243a; }
QMessageBox QLabel, QInputDialog QLabel { color: #d7e8f7; font-size: 13px; }
QMessageBox QPushButton, QInputDialog QPushButton { background: #13283e; border: 1px solid #2b4b67;
    border-radius: 8px; color: #d8e7f6; min-height: 36px; padding: 7px 10px; }
QMessageBox QPushButton:hover, QInputDialog QPushButton:hover { background: #1b3853; }
QMessageBox QPushButton:focus, QInputDialog QPushButton:focus { border-color: #4aa8ff; }

QLineEdit, QComboBox { background: #0b2034; border: 1px solid #2a4f71; border-radius: 7px; padding: 8px;
    color: #e1edfa; }
QLineEdit#pathInput, QComboBox#pathInput { background: #0c2338; border-color: #356081; }

QProgressBar { border: 1px solid @subtle_border@; border-radius: 6px; text-align: center; background: #0b1f30;
    color: @bright_text@;
    min-height: 14px; }
QProgressBar::chunk { background: #1470D0; border-radius: 6px; }
#verifyProgressBar::chunk { background: #0B7D7A; }
#compareProgressBar::chunk { background: @compare_purple@; }
)"_s;

// Holds only the profile dialogs' rules; profile_dialog_stylesheet appends the shared scroll bar
// block before substitution. The * rule repeats the main sheet's font tokens, so dialogs get the
// same body size and family list. The primary button takes the profile_cyan token rather than the
// primary_button tokens the main sheet uses, so dialog actions carry the profiles accent.
const QString PROFILE_DIALOG_SHEET = uR"(
QDialog { background: @app_background@; }
* { color: @secondary_text@; font-size: @body_size@px; font-family: @font_families@; }
#dialogHeading { font-size: 22px; font-weight: 700; color: @primary_text@; }
#sectionTitle { font-size: 18px; font-weight: 600; color: @primary_text@; }
QLineEdit, QListWidget { background: #0b1d2f; border: 1px solid #23425f; border-radius: 7px; color: #e3eef9;
    padding: 6px; selection-background-color: #15324a; }
QListWidget::item { padding: 6px; }
QListWidget::item:selected { background: #15324a; border-radius: 5px; }
QPushButton, QToolButton { background: #13283e; border: 1px solid #2b4b67; border-radius: 7px; color: #d8e7f6;
    min-height: 36px; padding: 7px 10px; }
QPushButton:hover, QToolButton:hover { background: #1b3853; }
QPushButton[role="secondary"] { background: #13283e; }
QPushButton[role="primary"] { background: @profile_cyan@; border-color: #51D6E7; color: #071A27; font-weight: 600; }
QPushButton[role="primary"]:hover { background: #2f99ff; }
QPushButton:disabled, QPushButton[role="secondary"]:disabled {
    background: #172637; border-color: #2a3645; color: #6f7f8f; }
QPushButton[role="primary"]:disabled { background: #263B4A; border-color: #3A5464; color: #A7B8C5; }
QPushButton:focus, QToolButton:focus, QPushButton[role="primary"]:focus { border-color: #4aa8ff; }
QProgressBar { background: #0b1d2f; border: 1px solid #23425f; border-radius: 5px; color: @primary_text@;
    min-height: 12px; text-align: center; }
QProgressBar::chunk { background: @profile_cyan@; border-radius: 4px; }
)"_s;

} // namespace

// Matching is exact and case-sensitive against the four names the sheets' [accent=...] selectors
// use, so code-painted accents match sheet-painted ones. For example, "teal" returns verify_teal,
// while "Teal", an empty string or any other name falls through to default_accent.
QString accent_color(const QString& accent, const TolvernTheme& theme) {
    if (accent == u"blue"_s) {
        return theme.primary_blue;
    }
    if (accent == u"teal"_s) {
        return theme.verify_teal;
    }
    if (accent == u"purple"_s) {
        return theme.compare_purple;
    }
    if (accent == u"cyan"_s) {
        return theme.profile_cyan;
    }
    // An unrecognised name still yields the theme's default accent rather than an empty colour.
    return theme.default_accent;
}

QStringList interface_font_families(const TolvernTheme& theme) {
    QStringList families = {theme.font_family, theme.font_family_fallback};
    // The installed family list is read on each call. contains compares exactly and
    // case-sensitively, so an installed name must match the theme's spelling to count.
    const QStringList installed = QFontDatabase::families();
    // Example: on a machine with Segoe UI the result is just the two theme names. On a machine
    // with neither theme family but with Noto Sans and DejaVu Sans installed, Inter is skipped,
    // Noto Sans is added, and the loop stops there, giving three names.
    if (!installed.contains(theme.font_family) && !installed.contains(theme.font_family_fallback)) {
        for (const QString& candidate : FALLBACK_FAMILIES) {
            if (installed.contains(candidate)) {
                families << candidate;
                break;
            }
        }
    }
    return families;
}

// A default QFont receives the whole preference list, so font matching tries each name in turn
// instead of depending on one family.
QFont interface_font(const TolvernTheme& theme) {
    QFont font;
    font.setFamilies(interface_font_families(theme));
    // Pixel size, not point size, so this font matches the sheets, which set font-size as
    // @body_size@px; body_size 13 gives 13 px in both places.
    font.setPixelSize(theme.body_size);
    return font;
}

// Quotes each family so names with spaces, such as Segoe UI, stay one name inside the
// comma-separated list. With the default theme on a machine that has only Inter, the result is
// "Segoe UI", "Segoe UI Variable", "Inter", sans-serif.
QString style_font_families(const TolvernTheme& theme) {
    QStringList quoted;
    for (const QString& family : interface_font_families(theme)) {
        quoted << u"\"%1\""_s.arg(family);
    }
    // The generic family goes after every named one, so it is reached only when none of the named
    // families resolves.
    quoted << u"sans-serif"_s;
    return quoted.join(u", "_s);
}

// The scroll bar rules are appended after the main rules, so they come last in the combined sheet.
// Substitution then runs once over the whole text; the scroll bar block has no placeholders, so it
// passes through as written.
QString main_style_sheet(const TolvernTheme& theme) {
    return themed_sheet(MAIN_SHEET + VERTICAL_SCROLL_BARS, theme);
}

// Same pattern as the main sheet, so the main window and the profile dialogs draw identical
// vertical scroll bars.
QString profile_dialog_stylesheet(const TolvernTheme& theme) {
    return themed_sheet(PROFILE_DIALOG_SHEET + VERTICAL_SCROLL_BARS, theme);
}

// Call this only once the window's pages are built, because the height fix below reaches only
// buttons that already exist. A null window is ignored.
void apply_main_theme(QWidget* window) {
    if (window == nullptr) {
        return;
    }
    // Uses the shared 800 by 520 floor from the header, so every page keeps its controls visible
    // at the smallest allowed size.
    window->setMinimumSize(MAIN_WINDOW_MINIMUM_SIZE);
    // Set on the window, the sheet cascades to every child widget. It uses the process-wide THEME
    // through the default argument.
    window->setStyleSheet(main_style_sheet());
    // findChildren matches by object name across all descendants, not only direct children. Each
    // match is pinned to 34 px, the top of the 32 to 34 px range the sheet gives
    // #homeWorkflowAction, so layouts can neither stretch nor squeeze these buttons.
    for (QWidget* action : window->findChildren<QWidget*>(u"homeWorkflowAction"_s)) {
        action->setFixedHeight(34);
    }
}

} // namespace norvale
