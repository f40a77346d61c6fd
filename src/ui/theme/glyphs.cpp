/*
 * Draws small line icons by name onto transparent pixmaps. make_glyph_pixmap sets up an
 * antialiased, round-capped pen scaled to the size. It then hands a GlyphCanvas to draw_glyph,
 * which picks the shapes for the name. The canvas turns fractional coordinates into pixels, and
 * only the outline shapes keep sub-pixel precision.
 */
#include "ui/theme/glyphs.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

using Points = std::initializer_list<std::pair<qreal, qreal>>;

// Glyph coordinates are fractions of the size. Simple shapes snap to whole pixels so that small icons
// stay crisp; the two outline paths keep the exact fractions.
class GlyphCanvas {
public:
    GlyphCanvas(QPainter& painter, int size)
        : m_painter(painter)
        , m_size(size) {}

    // Each method draws with whatever pen and brush the painter already holds. The canvas only
    // converts coordinates.
    void line(qreal x1, qreal y1, qreal x2, qreal y2) { m_painter.drawLine(point(x1, y1), point(x2, y2)); }

    void polyline(Points points) {
        QPolygon polygon;
        for (const auto& [x, y] : points) {
            polygon << point(x, y);
        }
        m_painter.drawPolyline(polygon);
    }

    void outline(Points points) {
        QPainterPath path;
        bool first = true;
        for (const auto& [x, y] : points) {
            // Exact fractions are used here, unlike point(), so the diagonal edges of the shield
            // and triangle stay smooth.
            const QPointF at(x * m_size, y * m_size);
            first ? path.moveTo(at) : path.lineTo(at);
            first = false;
        }
        path.closeSubpath();
        m_painter.drawPath(path);
    }

    void rectangle(qreal left, qreal top, qreal width, qreal height) {
        m_painter.drawRect(rect(left, top, width, height));
    }
    void rounded_rect(qreal left, qreal top, qreal width, qreal height) {
        // The corner radius is a fixed 2 pixels at every size.
        m_painter.drawRoundedRect(rect(left, top, width, height), 2, 2);
    }
    void ellipse(qreal left, qreal top, qreal width, qreal height) {
        m_painter.drawEllipse(rect(left, top, width, height));
    }
    // Angles in degrees, counter-clockwise from three o'clock.
    void arc(qreal left, qreal top, qreal width, qreal height, int start, int span) {
        // QPainter measures angles in sixteenths of a degree, hence the factor. For example, start
        // 30 and span 120 sweep from 30° to 150°, the upper part of the ellipse.
        m_painter.drawArc(rect(left, top, width, height), start * 16, span * 16);
    }
    void dot(qreal x, qreal y) { m_painter.drawPoint(point(x, y)); }

private:
    // The cast truncates toward zero. At size 24, px(0.18) is 4, from 4.32.
    int px(qreal fraction) const { return static_cast<int>(fraction * m_size); }
    QPoint point(qreal x, qreal y) const { return {px(x), px(y)}; }
    QRect rect(qreal left, qreal top, qreal width, qreal height) const {
        return {px(left), px(top), px(width), px(height)};
    }

    QPainter& m_painter;
    int m_size;
};

// "check" and "manifest" share this page outline and differ only in where their two text lines
// sit.
void draw_page(GlyphCanvas& c, qreal first_line_y, qreal second_line_y) {
    c.rounded_rect(0.2, 0.14, 0.58, 0.72);
    c.line(0.34, first_line_y, 0.64, first_line_y);
    c.line(0.34, second_line_y, 0.64, second_line_y);
}

void draw_glyph(GlyphCanvas& c, const QString& name) {
    // Names are compared in order, and the first match decides.
    if (name == u"home"_s) {
        c.line(0.18, 0.53, 0.5, 0.2);
        c.line(0.82, 0.53, 0.5, 0.2);
        c.rectangle(0.28, 0.5, 0.44, 0.32);
    } else if (name == u"check"_s) {
        draw_page(c, 0.36, 0.52);
    } else if (name == u"manifest"_s) {
        draw_page(c, 0.42, 0.56);
    } else if (name == u"verify"_s) {
        c.outline({{0.5, 0.12}, {0.8, 0.24}, {0.8, 0.54}, {0.5, 0.84}, {0.2, 0.54}, {0.2, 0.24}});
        c.polyline({{0.34, 0.5}, {0.45, 0.62}, {0.66, 0.36}});
    } else if (name == u"compare"_s) {
        c.line(0.25, 0.23, 0.25, 0.74);
        c.line(0.75, 0.23, 0.75, 0.74);
        c.line(0.13, 0.32, 0.87, 0.32);
        c.line(0.13, 0.64, 0.87, 0.64);
    } else if (name == u"profile"_s || name == u"profiles"_s) {
        c.ellipse(0.18, 0.2, 0.25, 0.25);
        c.ellipse(0.56, 0.2, 0.25, 0.25);
        c.arc(0.14, 0.42, 0.72, 0.42, 30, 120);
    } else if (name == u"settings"_s) {
        c.ellipse(0.27, 0.27, 0.46, 0.46);
        c.line(0.5, 0.1, 0.5, 0.22);
        c.line(0.5, 0.78, 0.5, 0.9);
        c.line(0.1, 0.5, 0.22, 0.5);
        c.line(0.78, 0.5, 0.9, 0.5);
    } else if (name == u"help"_s) {
        c.ellipse(0.18, 0.18, 0.64, 0.64);
        c.line(0.5, 0.66, 0.5, 0.7);
        c.arc(0.36, 0.3, 0.28, 0.28, 10, 240);
    } else if (name == u"folder"_s) {
        c.rounded_rect(0.12, 0.28, 0.76, 0.5);
        c.line(0.18, 0.28, 0.38, 0.28);
        c.line(0.22, 0.2, 0.42, 0.2);
    } else if (name == u"warning"_s) {
        c.outline({{0.5, 0.12}, {0.9, 0.84}, {0.1, 0.84}});
        c.line(0.5, 0.36, 0.5, 0.58);
        c.dot(0.5, 0.69);
    } else if (name == u"error"_s) {
        c.ellipse(0.12, 0.12, 0.76, 0.76);
        c.line(0.34, 0.34, 0.66, 0.66);
        c.line(0.66, 0.34, 0.34, 0.66);
    } else if (name == u"info"_s) {
        c.ellipse(0.12, 0.12, 0.76, 0.76);
        c.line(0.5, 0.43, 0.5, 0.68);
        c.dot(0.5, 0.31);
    } else {
        c.ellipse(0.22, 0.22, 0.56, 0.56);
        c.polyline({{0.34, 0.52}, {0.46, 0.64}, {0.68, 0.38}});
    }
}

} // namespace

qreal glyph_pen_width(int size) {
    // For example, size 10 gives max(1.5, 1.0) = 1.5 and size 48 gives 4.8.
    return std::max(1.5, size / 10.0);
}

QPixmap make_glyph_pixmap(const QString& icon_name, const QColor& color, int size) {
    // A zero or negative size returns a null pixmap.
    if (size <= 0) {
        return {};
    }
    QPixmap pixmap(size, size);
    // The fill starts from full transparency, so only the pen strokes show.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, glyph_pen_width(size), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // No brush is set, so rectangles, ellipses and outlines are drawn hollow.
    painter.setBrush(Qt::NoBrush);
    GlyphCanvas canvas(painter, size);
    draw_glyph(canvas, icon_name);
    return pixmap;
}

QIcon make_glyph_icon(const QString& icon_name, const QColor& color, int size) {
    return QIcon(make_glyph_pixmap(icon_name, color, size));
}

} // namespace norvale
