#pragma once

#include <QSize>

#include <optional>

class QWidget;

namespace norvale {

// Room kept free around a fitted dialog for task bars and window decorations.
inline constexpr int WIDTH_MARGIN = 80;
inline constexpr int HEIGHT_MARGIN = 100;

// The available geometry size (screen minus task bars) of the widget's screen, or of the primary screen
// when the widget has none; absent without a widget or without a screen.
std::optional<QSize> available_size_for(const QWidget* widget);

struct FittedSize {
    QSize size;
    QSize minimum;
};

// The size and minimum a window gets on an available area (or unchanged without one): each capped at the
// area less the margins, which is never taken below 320 x 240.
FittedSize fit_size_to_available(QSize preferred, QSize minimum, std::optional<QSize> available);

// Sets the widget's minimum size and resizes it so it fits the usable screen area; returns the size applied.
QSize fit_to_available_screen(QWidget* widget, int preferred_width, int preferred_height, int min_width,
                              int min_height);

} // namespace norvale
