#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace norvale {

// Pen width of a glyph drawn at `size` pixels: a tenth of the size, never thinner than 1.5.
qreal glyph_pen_width(int size);

// A line-drawn glyph on a transparent `size` x `size` pixmap. Known names: "home", "check", "manifest",
// "verify", "compare", "profile", "profiles", "settings", "help", "folder", "warning", "error", "info";
// any other name (the sidebar uses "status") draws a circled tick.
QPixmap make_glyph_pixmap(const QString& icon_name, const QColor& color, int size);

// The same glyph as an icon.
QIcon make_glyph_icon(const QString& icon_name, const QColor& color, int size);

} // namespace norvale
