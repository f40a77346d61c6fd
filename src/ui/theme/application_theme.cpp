/*
 * Builds the application-wide look from the theme: a palette covering every colour role, a sheet
 * for pop-up classes and horizontal scroll bars, a proxy style that repaints spin-box arrows, and
 * an event filter that restores placeholder colours. apply_application_theme installs all four on
 * the application in one step. The palette and sheet builders take a theme, but the arrow style
 * and the filter always read THEME.
 */
#include "ui/theme/application_theme.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleOption>

using namespace Qt::StringLiterals;

namespace norvale {

namespace {

// The @name@ tokens name theme fields and are filled by themed_sheet. The horizontal scroll-bar
// rules use literal colours, so they look the same whatever theme is passed.
const QString POPUP_SHEET = uR"(
QToolTip { color: @primary_text@; background-color: @elevated_card_background@; border: 1px solid @subtle_border@;
    padding: 4px 6px; }
QMenu { background: @control_background@; color: @control_text@; border: 1px solid @control_border@; padding: 4px; }
QMenu::item { padding: 6px 18px; background: transparent; }
QMenu::item:selected { background: @menu_selected_background@; color: @bright_text@; }
QMenu::item:disabled { color: @menu_disabled_text@; }
QMenu::separator { height: 1px; background: @control_border@; margin: 4px 8px; }
QComboBox QAbstractItemView { background: @text_box_background@; color: @text_box_text@;
    border: 1px solid @control_border@; selection-background-color: @menu_selected_background@;
    selection-color: @bright_text@; outline: 0; }
QCheckBox::indicator:unchecked { width: 13px; height: 13px; border: 1px solid @editor_input_border@; border-radius: 3px;
    background: @text_box_background@; }
QCheckBox::indicator:unchecked:hover { border-color: @focus_border@; }
QScrollBar:horizontal { background: #0d2236; height: 14px; border: 1px solid #1f3f5d; border-radius: 7px; margin: 0; }
QScrollBar::handle:horizontal { background: #3d6b8f; min-width: 34px; border: 1px solid #5687ad; border-radius: 6px; }
QScrollBar::handle:horizontal:hover { background: #4a7ea7; }
QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; border: none; background: none; }
QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: #122b42; border-radius: 6px; }
)"_s;

// A style sheet that colours a text box derives its placeholder from the text colour at half strength,
// too faint on the dark surfaces. Each time a sheet has (re)applied a box's palette, its placeholder gets
// the theme's own colour back.
class PlaceholderColour final : public QObject {
public:
    explicit PlaceholderColour(QObject* parent)
        : QObject(parent) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Polish comes before a widget is first shown, and PaletteChange follows each time a style
        // sheet or caller resets the palette. Both can undo the placeholder colour.
        if (event->type() == QEvent::Polish || event->type() == QEvent::PaletteChange) {
            if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
                QPalette palette = edit->palette();
                const QColor colour(THEME.muted_text);
                // Comparing first matters: setPalette raises another PaletteChange, and without
                // this check the filter would keep reacting to its own change.
                if (palette.color(QPalette::PlaceholderText) != colour) {
                    palette.setColor(QPalette::PlaceholderText, colour);
                    edit->setPalette(palette);
                }
            }
        }
        // The event is never consumed, so every object still receives it.
        return false;
    }
};

// The base style draws spin-box arrows in a colour taken from the button face, which vanishes on the
// dark boxes; these arrows follow the control text instead.
class ThemedArrowStyle final : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        // Plus and minus indicators are drawn as the same up and down arrows.
        const bool up = element == PE_IndicatorSpinUp || element == PE_IndicatorSpinPlus;
        const bool down = element == PE_IndicatorSpinDown || element == PE_IndicatorSpinMinus;
        if (!up && !down) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const bool enabled = option->state.testFlag(State_Enabled);
        const QColor colour(enabled ? THEME.control_text : THEME.disabled_button_text);
        const QRectF area = option->rect;
        // For example, a 16 x 10 area gives min(16, 20) / 3 ≈ 5.33 as the half width and 2.67 as
        // the half height. The half width never drops below 2.5, so tiny boxes still show an
        // arrow.
        const qreal half_width = qMax<qreal>(2.5, qMin(area.width(), area.height() * 2.0) / 3.0);
        const qreal half_height = half_width / 2.0;
        const QPointF centre = area.center();
        // The base runs through centre.y - tip and the point sits at centre.y + tip. A negative
        // tip for up therefore puts the point above the base.
        const qreal tip = up ? -half_height : half_height;
        QPainterPath arrow;
        arrow.moveTo(centre.x() - half_width, centre.y() - tip);
        arrow.lineTo(centre.x() + half_width, centre.y() - tip);
        arrow.lineTo(centre.x(), centre.y() + tip);
        arrow.closeSubpath();
        // Save and restore keep the antialiasing hint from leaking into the rest of the control's
        // painting.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(arrow, colour);
        painter->restore();
    }
};

} // namespace

QPalette application_palette(const TolvernTheme& theme) {
    QPalette palette;
    const auto set = [&palette](QPalette::ColorRole role, const QString& color) {
        // Setting QPalette::All fills the active, inactive and disabled groups alike.
        palette.setColor(QPalette::All, role, QColor(color));
    };
    set(QPalette::Window, theme.app_background);
    set(QPalette::WindowText, theme.primary_text);
    set(QPalette::Base, theme.text_box_background);
    set(QPalette::AlternateBase, theme.card_background);
    set(QPalette::Text, theme.text_box_text);
    set(QPalette::PlaceholderText, theme.muted_text);
    set(QPalette::Button, theme.control_background);
    set(QPalette::ButtonText, theme.control_text);
    set(QPalette::BrightText, theme.bright_text);
    set(QPalette::ToolTipBase, theme.elevated_card_background);
    set(QPalette::ToolTipText, theme.primary_text);
    set(QPalette::Highlight, theme.menu_selected_background);
    set(QPalette::HighlightedText, theme.bright_text);
    set(QPalette::Link, theme.link_text);
    set(QPalette::LinkVisited, theme.link_text);
    // The base style draws bevels, frames and check-box edges from these.
    set(QPalette::Light, theme.control_border);
    set(QPalette::Midlight, theme.control_border);
    set(QPalette::Mid, theme.subtle_border);
    set(QPalette::Dark, theme.app_background);
    set(QPalette::Shadow, theme.app_background);
    // These overrides follow the All settings on purpose. Done earlier, the All calls would
    // overwrite the disabled text colours.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, QColor(theme.disabled_button_text));
    }
    return palette;
}

QString application_style_sheet(const TolvernTheme& theme) {
    return themed_sheet(POPUP_SHEET, theme);
}

void apply_application_theme(QApplication& application) {
    // The application takes ownership; the proxy wraps the platform's default style.
    QApplication::setStyle(new ThemedArrowStyle);
    application.setPalette(application_palette());
    application.setStyleSheet(application_style_sheet());
    // Parented to the application, the filter is deleted with it. Installed on the application, it
    // sees events for every object.
    application.installEventFilter(new PlaceholderColour(&application));
}

} // namespace norvale
