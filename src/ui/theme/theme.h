#pragma once

#include <QFont>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

namespace norvale {

// Design tokens shared by the style sheets. One instance, THEME, lives for the whole process.
struct TolvernTheme {
    QString app_background = QStringLiteral("#0B1826");
    QString sidebar_background = QStringLiteral("#0B1826");
    QString panel_background = QStringLiteral("#122C40");
    QString elevated_card_background = QStringLiteral("#163750");
    QString subtle_border = QStringLiteral("#2A506B");
    QString primary_blue = QStringLiteral("#198BFF");
    QString verify_teal = QStringLiteral("#12B5B0");
    QString success_green = QStringLiteral("#2ad18a");
    QString warning_amber = QStringLiteral("#f1b745");
    QString failure_red = QStringLiteral("#ff5a6e");
    QString compare_purple = QStringLiteral("#8659D7");
    QString profile_cyan = QStringLiteral("#11B5D4");
    QString primary_text = QStringLiteral("#e8f4ff");
    QString secondary_text = QStringLiteral("#c8dae9");
    QString muted_text = QStringLiteral("#8ea7be");
    QString bright_text = QStringLiteral("#EDF6FF");
    QString title_text = QStringLiteral("#eef7ff");
    QString detail_text = QStringLiteral("#93B2CD");
    QString error_text = QStringLiteral("#ffb8b8");
    QString default_accent = QStringLiteral("#2f9bff");
    QString nav_glyph = QStringLiteral("#b5cbdf");
    QString card_background = QStringLiteral("#112941");
    QString dialog_content_background = QStringLiteral("#10243a");
    QString dialog_content_border = QStringLiteral("#1f3f5d");
    QString dialog_question_text = QStringLiteral("#9bb6ce");

    // Metric card values: the neutral count, then the tints of each page's counts.
    QString metric_value_text = QStringLiteral("#E6F1FA");
    QString check_info_value = QStringLiteral("#58B6FF");
    QString check_warning_value = QStringLiteral("#FFD166");
    QString check_failure_value = QStringLiteral("#FF6678");
    QString verify_matched_value = QStringLiteral("#58D9A3");
    QString verify_changed_value = QStringLiteral("#FF8191");
    QString verify_warning_value = QStringLiteral("#F4C36D");
    QString compare_count_value = QStringLiteral("#F0F6FF");
    QString compare_added_value = QStringLiteral("#58D7A5");
    QString compare_removed_value = QStringLiteral("#FF8A98");
    QString compare_renamed_value = QStringLiteral("#B7A1E8");
    QString compare_unchanged_value = QStringLiteral("#DCEBFA");

    // Result panels by tone; a neutral panel has the plain pair.
    QString result_panel_background = QStringLiteral("#10283A");
    QString result_panel_border = QStringLiteral("#2A5875");
    QString pass_panel_background = QStringLiteral("#14352C");
    QString check_pass_panel_border = QStringLiteral("#348666");
    QString check_warn_panel_background = QStringLiteral("#39321F");
    QString check_warn_panel_border = QStringLiteral("#A8883B");
    QString check_fail_panel_background = QStringLiteral("#38232A");
    QString check_fail_panel_border = QStringLiteral("#A64C5B");
    QString check_cancelled_panel_background = QStringLiteral("#1D3040");
    QString check_cancelled_panel_border = QStringLiteral("#53718A");
    QString check_error_outcome = QStringLiteral("#ff7d8c");
    QString verify_pass_panel_border = QStringLiteral("#2F9F74");
    QString verify_fail_panel_background = QStringLiteral("#3F2026");
    QString verify_fail_panel_border = QStringLiteral("#B35662");
    QString verify_warn_panel_background = QStringLiteral("#3F3314");
    QString verify_warn_panel_border = QStringLiteral("#AD8A2D");
    QString verify_cancelled_panel_background = QStringLiteral("#33271C");
    QString verify_cancelled_panel_border = QStringLiteral("#A6783C");
    QString verify_running_panel_background = QStringLiteral("#123348");
    QString verify_running_panel_border = QStringLiteral("#2782A2");
    QString verify_ready_badge = QStringLiteral("#9fb6cd");
    QString verify_running_badge = QStringLiteral("#8ed3ff");
    QString verify_mismatch_badge = QStringLiteral("#ff7b87");

    // Table rows by check outcome, finding severity or change kind: background, then text.
    QString row_pass_background = QStringLiteral("#144233");
    QString row_pass_text = QStringLiteral("#8de7c3");
    QString row_fail_background = QStringLiteral("#4a2028");
    QString row_fail_text = QStringLiteral("#ffb1be");
    QString row_warn_background = QStringLiteral("#4a3c1c");
    QString row_warn_text = QStringLiteral("#f5d78e");
    QString row_info_background = QStringLiteral("#20354a");
    QString row_info_text = QStringLiteral("#abd3f3");
    QString row_added_background = QStringLiteral("#144233");
    QString row_added_text = QStringLiteral("#8de7c3");
    QString row_renamed_background = QStringLiteral("#32234d");
    QString row_renamed_text = QStringLiteral("#d1bcff");

    // Page and panel glyphs and the Compare heading's own accents.
    QString home_glyph = QStringLiteral("#8FD2FF");
    QString profiles_glyph = QStringLiteral("#66DDF2");
    QString activity_glyph = QStringLiteral("#53b7ff");
    QString verify_glyph = QStringLiteral("#E0FFFC");
    QString compare_accent_text = QStringLiteral("#F0E9FF");
    QString compare_badge_background = QStringLiteral("#30244E");
    QString compare_icon_background = QStringLiteral("#57379A");
    QString compare_icon_border = QStringLiteral("#A987EC");

    // Buttons, menus and text boxes of the dialogs and menus with their own sheets.
    QString control_background = QStringLiteral("#122a42");
    QString control_border = QStringLiteral("#2a4d70");
    QString control_text = QStringLiteral("#deebf8");
    QString control_hover = QStringLiteral("#173451");
    QString secondary_button_background = QStringLiteral("#13283e");
    QString secondary_button_border = QStringLiteral("#2b4b67");
    QString secondary_button_text = QStringLiteral("#c7d8e8");
    QString secondary_button_hover = QStringLiteral("#18344f");
    QString primary_button_background = QStringLiteral("#1687ff");
    QString primary_button_border = QStringLiteral("#41a1ff");
    QString primary_button_text = QStringLiteral("#071A27");
    QString primary_button_hover = QStringLiteral("#3099ff");
    QString danger_button_background = QStringLiteral("#3a232c");
    QString danger_button_border = QStringLiteral("#884858");
    QString danger_button_text = QStringLiteral("#ffd7de");
    QString danger_button_hover = QStringLiteral("#492934");
    QString focus_border = QStringLiteral("#4aa8ff");
    QString details_button_background = QStringLiteral("#16364C");
    QString details_button_border = QStringLiteral("#3C6E8D");
    QString details_button_focus = QStringLiteral("#73C8FF");
    QString menu_selected_background = QStringLiteral("#174462");
    QString menu_disabled_text = QStringLiteral("#71869A");
    QString link_text = QStringLiteral("#79c6ff");
    QString dialog_body_text = QStringLiteral("#c9dcee");
    QString text_box_background = QStringLiteral("#0c2338");
    QString text_box_border = QStringLiteral("#2a4f71");
    QString text_box_text = QStringLiteral("#d7e8f7");
    QString text_box_selection = QStringLiteral("#1e4d70");

    // The profile editor: text on the cyan accent, its lists, inputs, buttons and labels.
    QString on_cyan_text = QStringLiteral("#071A27");
    QString editor_list_background = QStringLiteral("#0b1d2f");
    QString category_list_background = QStringLiteral("#0f253b");
    QString list_selected_background = QStringLiteral("#15324a");
    QString list_row_divider = QStringLiteral("#18354d");
    QString disabled_button_border = QStringLiteral("#213a52");
    QString editor_list_border = QStringLiteral("#23425f");
    QString category_list_border = QStringLiteral("#2a4c6a");
    QString editor_primary_hover = QStringLiteral("#2f99ff");
    QString editor_input_border = QStringLiteral("#335c7d");
    QString cyan_highlight_border = QStringLiteral("#51D6E7");
    QString disabled_button_text = QStringLiteral("#6f8396");
    QString category_item_text = QStringLiteral("#bad0e4");
    QString group_title_text = QStringLiteral("#c6d9ec");
    QString editor_check_text = QStringLiteral("#c9dbee");
    QString editor_label_text = QStringLiteral("#d5e3f1");
    QString editor_button_text = QStringLiteral("#d8e7f6");
    QString editor_input_text = QStringLiteral("#e3eef9");

    int radius_small = 8;
    int radius_medium = 10;
    int radius_large = 12;
    int spacing_xs = 4;
    int spacing_sm = 8;
    int spacing_md = 12;
    int spacing_lg = 16;
    int spacing_xl = 20;
    int button_height = 36;
    int button_height_primary = 42;
    int icon_small = 14;
    int icon_medium = 16;
    int icon_large = 18;
    QString font_family = QStringLiteral("Segoe UI");
    QString font_family_fallback = QStringLiteral("Segoe UI Variable");
    int heading_large = 28;
    int heading_medium = 18;
    int body_size = 13;
    int helper_size = 12;
};

inline const TolvernTheme THEME{};

// The main window never shrinks below this; every page fits it without losing its controls.
inline constexpr QSize MAIN_WINDOW_MINIMUM_SIZE{800, 520};

// The colour token of a workflow accent: "blue", "teal", "purple", "cyan"; the default accent for any other
// name.
QString accent_color(const QString& accent, const TolvernTheme& theme = THEME);

// The interface font families in order of preference: the theme's two families, then, where neither is
// installed (they ship with Windows only), the closest installed stand-in.
QStringList interface_font_families(const TolvernTheme& theme = THEME);

// The body font for widgets outside the main window's sheet (for example parentless message boxes).
QFont interface_font(const TolvernTheme& theme = THEME);

// The font-family list of every style sheet: the theme's two families, then an installed stand-in for
// machines without them (they ship with Windows only), then the generic sans-serif.
QString style_font_families(const TolvernTheme& theme = THEME);

// A sheet template with every "@token@" replaced by the theme's value of that colour or size token, so
// sheets outside the theme name their colours instead of spelling them.
QString themed_sheet(QString sheet, const TolvernTheme& theme = THEME);

// The main window's style sheet with the tokens filled in.
QString main_style_sheet(const TolvernTheme& theme = THEME);

// The compact style sheet of the profile dialogs.
QString profile_dialog_stylesheet(const TolvernTheme& theme = THEME);

// What the main window does once its pages exist: minimum size, main style sheet, and the fixed height
// of the home workflow action buttons.
void apply_main_theme(QWidget* window);

} // namespace norvale
