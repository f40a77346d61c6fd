#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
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

// The frame (title bar and borders) a desktop draws around a window, assumed until the platform reports the
// real one once the window is shown.
inline constexpr QMargins ESTIMATED_WINDOW_FRAME{8, 32, 8, 8};

struct WindowFit {
    QRect frame;   // the whole window, frame included
    QSize size;    // its client area
    QSize minimum; // the client area's minimum
};

// Fits a window whose frame adds `frame` around its client area inside `available`: the client area and its
// minimum are `preferred` and `minimum` at most, small enough that the frame fits (never below 320 x 240).
// The frame keeps its top-left `position` when it fits there, else moves just enough to fit; without a
// position it is centred.
WindowFit fit_window_to_available(QSize preferred, QSize minimum, QMargins frame, const QRect& available,
                                  std::optional<QPoint> position = std::nullopt);

// The frame margins of a shown window once the platform reports them; absent before, and for a window
// shown without a frame.
std::optional<QMargins> reported_frame_margins(const QWidget* window);

// Fits a top-level window, frame included, inside the available geometry of its screen (see
// fit_window_to_available), with the reported frame or, before it is known, ESTIMATED_WINDOW_FRAME. A shown
// window keeps its place unless it must move; one not yet shown is centred. Returns the client size applied.
QSize fit_window_frame_to_screen(QWidget* window, QSize preferred, QSize minimum);

} // namespace norvale
