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

// The colour token of a workflow accent: "blue", "teal", "purple", "cyan"; "#2f9bff" for any other name.
QString accent_color(const QString& accent, const TolvernTheme& theme = THEME);

// The interface font families in order of preference: the theme's two families, then, where neither is
// installed (they ship with Windows only), the closest installed stand-in.
QStringList interface_font_families(const TolvernTheme& theme = THEME);

// The body font for widgets outside the main window's sheet (for example parentless message boxes).
QFont interface_font(const TolvernTheme& theme = THEME);

// The font-family list of every style sheet: the theme's two families, then an installed stand-in for
// machines without them (they ship with Windows only), then the generic sans-serif.
QString style_font_families(const TolvernTheme& theme = THEME);

// The main window's style sheet with the tokens filled in.
QString main_style_sheet(const TolvernTheme& theme = THEME);

// The compact style sheet of the profile dialogs.
QString profile_dialog_stylesheet(const TolvernTheme& theme = THEME);

// What the main window does once its pages exist: minimum size, main style sheet, and the fixed height
// of the home workflow action buttons.
void apply_main_theme(QWidget* window);

} // namespace norvale
