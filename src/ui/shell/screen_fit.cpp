/*
 * Sizes and places widgets and top-level windows within the available geometry of their screen.
 * available_geometry_for finds the area, and the pure fit_size_to_available and
 * fit_window_to_available functions compute sizes and frames from it. The two appliers then set
 * minimum, size and, for windows, position on the widget. A window's frame comes from
 * reported_frame_margins, or from an estimate until the platform reports one.
 */
#include "ui/shell/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace norvale {

namespace {

// A widget not yet on a screen falls back to the primary screen. An invalid or empty area is
// treated like no screen, so callers keep their preferred sizes.
std::optional<QRect> available_geometry_for(const QWidget* widget) {
    if (widget == nullptr) {
        return std::nullopt;
    }
    const QScreen* screen = widget->screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return std::nullopt;
    }
    const QRect geometry = screen->availableGeometry();
    if (!geometry.isValid() || geometry.isEmpty()) {
        return std::nullopt;
    }
    return geometry;
}

// The start of a span of `length` inside [low, low + room): `start` when it fits there, else moved just
// enough (to `low` when the span is longer than the room).
int clamped_start(int start, int length, int low, int room) {
    // For example, start 900, length 400, low 0, room 1200 gives min(900, 800) = 800. Length 1500
    // in the same room gives min(900, -300) = -300, then max(0, -300) = 0.
    return std::max(low, std::min(start, low + room - length));
}

} // namespace

std::optional<QSize> available_size_for(const QWidget* widget) {
    const std::optional<QRect> geometry = available_geometry_for(widget);
    return geometry ? std::optional<QSize>(geometry->size()) : std::nullopt;
}

FittedSize fit_size_to_available(QSize preferred, QSize minimum, std::optional<QSize> available) {
    if (!available) {
        return {preferred, minimum};
    }
    // With a 1920 x 1080 area the usable size is 1840 x 980, so a preferred 1600 x 1200 becomes
    // 1600 x 980. A 300 x 200 area still yields 320 x 240.
    const QSize usable(std::max(320, available->width() - WIDTH_MARGIN),
                       std::max(240, available->height() - HEIGHT_MARGIN));
    return {preferred.boundedTo(usable), minimum.boundedTo(usable)};
}

QSize fit_to_available_screen(QWidget* widget, int preferred_width, int preferred_height, int min_width,
                              int min_height) {
    const FittedSize fitted = fit_size_to_available(QSize(preferred_width, preferred_height),
                                                    QSize(min_width, min_height), available_size_for(widget));
    // A null widget has no screen, so the preferred size comes back unchanged and nothing is
    // applied.
    if (widget == nullptr) {
        return fitted.size;
    }
    // The minimum is set before resizing so that an older, larger minimum cannot block the smaller
    // size.
    widget->setMinimumSize(fitted.minimum);
    widget->resize(fitted.size);
    return fitted.size;
}

WindowFit fit_window_to_available(QSize preferred, QSize minimum, QMargins frame, const QRect& available,
                                  std::optional<QPoint> position) {
    const QSize chrome(frame.left() + frame.right(), frame.top() + frame.bottom());
    // For example, a frame of 8, 32, 8, 8 gives chrome of 16 x 40. On a 1920 x 1040 area at the
    // origin the usable size is 1904 x 1000.
    const QSize usable = (available.size() - chrome).expandedTo(QSize(320, 240));
    WindowFit fit;
    fit.size = preferred.boundedTo(usable);
    fit.minimum = minimum.boundedTo(usable);
    // Continuing the example, a preferred 1600 x 1200 becomes 1600 x 1000, giving an outer size of
    // 1616 x 1040 and a centred top-left of (152, 0). When usable was raised to the 320 x 240
    // floor, outer can exceed the area, and clamped_start then pins it to the area's top-left.
    const QSize outer = fit.size + chrome;
    const QPoint centred(available.left() + (available.width() - outer.width()) / 2,
                         available.top() + (available.height() - outer.height()) / 2);
    const QPoint start = position.value_or(centred);
    fit.frame = QRect(QPoint(clamped_start(start.x(), outer.width(), available.left(), available.width()),
                             clamped_start(start.y(), outer.height(), available.top(), available.height())),
                      outer);
    return fit;
}

std::optional<QMargins> reported_frame_margins(const QWidget* window) {
    if (window == nullptr || !window->isWindow() || !window->isVisible()) {
        return std::nullopt;
    }
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    // Each side is the gap between the frame and client rectangles. Both use the same inclusive
    // right and bottom edges, so those differences are exact.
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    // All-zero margins mean either a frameless window or a frame not yet reported, so the caller
    // falls back to the estimate.
    if (margins.isNull()) {
        return std::nullopt;
    }
    return margins;
}

QSize fit_window_frame_to_screen(QWidget* window, QSize preferred, QSize minimum) {
    const std::optional<QRect> available = available_geometry_for(window);
    if (window == nullptr || !available) {
        return preferred;
    }
    const std::optional<QMargins> reported = reported_frame_margins(window);
    const std::optional<QPoint> position =
        window->isVisible() ? std::optional<QPoint>(window->frameGeometry().topLeft()) : std::nullopt;
    const WindowFit fit = fit_window_to_available(
        preferred, minimum, reported.value_or(ESTIMATED_WINDOW_FRAME), *available, position);
    window->setMinimumSize(fit.minimum);
    window->resize(fit.size);
    window->move(fit.frame.topLeft()); // a window's position is that of its frame
    return fit.size;
}

} // namespace norvale
