#pragma once

#include <QIcon>
#include <QPixmap>
#include <QStringList>

namespace norvale {

// The window icon: the branding file "selvane.ico", else "selvane_logo.png", else the "check" glyph
// drawn in #29c7ff at 48 pixels.
QIcon window_icon();

// The first of `candidate_paths` that loads as a non-empty icon, else the drawn "check" glyph.
QIcon window_icon_from(const QStringList& candidate_paths);

// The in-window logo, fitted into a size x size square with its aspect ratio kept: "selvane_logo.png",
// else the window icon at that size, else an empty (transparent) pixmap of that size.
QPixmap brand_logo_pixmap(int size);

// The same from an explicit logo path and fallback icon.
QPixmap brand_logo_pixmap_from(const QString& logo_path, const QIcon& fallback, int size);

} // namespace norvale
