#include "ui/shell/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace norvale {

std::optional<QSize> available_size_for(const QWidget* widget) {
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
    const QSize size = screen->availableGeometry().size();
    if (!size.isValid() || size.isEmpty()) {
        return std::nullopt;
    }
    return size;
}

FittedSize fit_size_to_available(QSize preferred, QSize minimum, std::optional<QSize> available) {
    if (!available) {
        return {preferred, minimum};
    }
    const QSize usable(std::max(320, available->width() - WIDTH_MARGIN),
                       std::max(240, available->height() - HEIGHT_MARGIN));
    return {preferred.boundedTo(usable), minimum.boundedTo(usable)};
}

QSize fit_to_available_screen(QWidget* widget, int preferred_width, int preferred_height, int min_width,
                              int min_height) {
    const FittedSize fitted = fit_size_to_available(QSize(preferred_width, preferred_height),
                                                    QSize(min_width, min_height), available_size_for(widget));
    if (widget == nullptr) {
        return fitted.size;
    }
    widget->setMinimumSize(fitted.minimum);
    widget->resize(fitted.size);
    return fitted.size;
}

} // namespace norvale
