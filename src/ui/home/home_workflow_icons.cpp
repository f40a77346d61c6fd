/*
 * Paints the Home page's workflow card icons and the history clock into transparent square
 * pixmaps. Each card icon is a function that draws white shapes on a 48-unit canvas.
 * _home_workflow_icon_pixmap picks the function by icon name, turns on antialiasing, scales the
 * painter to the requested size and presets a white, round-capped pen with no brush. The draw
 * functions then stroke with that pen or fill paths with the shared white, and some switch to a
 * coloured pen to mark detail over a white fill. home_history_icon_pixmap draws its clock directly
 * in pixels, from fractions of the size.
 */
#include "ui/home/home_workflow_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace norvale {
namespace {

// The near-white used for every fill and for the default stroke of the card icons.
const QColor ICON_WHITE(0xF5, 0xFB, 0xFF);

// Round caps and joins give the short strokes and polyline corners rounded ends at every scale.
QPen icon_pen(const QColor& color, qreal width) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// fillPath takes its colour here and ignores the painter's brush, which stays NoBrush so that
// strokes draw no fill.
void fill(QPainter& painter, const QPainterPath& path) {
    painter.fillPath(path, ICON_WHITE);
}

// The subpath is closed so that the fill covers the whole outline.
QPainterPath polygon_path(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

// Unlike polygon_path, this stays open and is stroked with the painter's current pen.
void draw_polyline(QPainter& painter, std::initializer_list<QPointF> points) {
    const QPolygonF line{QList<QPointF>(points)};
    painter.drawPolyline(line);
}

// Folder outline with a tab running from x 9 to 22 along the top; each quadTo rounds a corner with
// a radius of 2 units.
void draw_folder(QPainter& painter) {
    QPainterPath path;
    path.moveTo(7, 15);
    path.lineTo(7, 12);
    path.quadTo(7, 10, 9, 10);
    path.lineTo(19, 10);
    path.lineTo(22, 14);
    path.lineTo(39, 14);
    path.quadTo(41, 14, 41, 16);
    path.lineTo(41, 36);
    path.quadTo(41, 38, 39, 38);
    path.lineTo(9, 38);
    path.quadTo(7, 38, 7, 36);
    path.closeSubpath();
    fill(painter, path);
}

// A white shield, with a teal check mark stroked over it.
void draw_verify(QPainter& painter) {
    QPainterPath shield;
    shield.moveTo(24, 6);
    shield.lineTo(39, 12);
    shield.lineTo(38, 26);
    shield.quadTo(36, 35, 24, 42);
    shield.quadTo(12, 35, 10, 26);
    shield.lineTo(9, 12);
    shield.closeSubpath();
    fill(painter, shield);
    painter.setPen(icon_pen(QColor(0x00, 0x85, 0x87), 4.2));
    draw_polyline(painter, {{16, 24}, {22, 30}, {33, 18}});
}

// Two opposite arrows stroked with the preset white pen; nothing is filled.
void draw_compare(QPainter& painter) {
    painter.drawLine(QPointF(8, 17), QPointF(38, 17));
    draw_polyline(painter, {{30, 9}, {38, 17}, {30, 25}});
    painter.drawLine(QPointF(40, 31), QPointF(10, 31));
    draw_polyline(painter, {{18, 23}, {10, 31}, {18, 39}});
}

void draw_manifest(QPainter& painter) {
    // Body and top ellipse in one even-odd path: where the ellipse overlaps the body stays open.
    QPainterPath cylinder;
    cylinder.moveTo(8, 12);
    cylinder.lineTo(8, 34);
    cylinder.cubicTo(8, 43, 40, 43, 40, 34);
    cylinder.lineTo(40, 12);
    cylinder.closeSubpath();
    cylinder.addEllipse(QRectF(8, 6, 32, 12));
    cylinder.setFillRule(Qt::OddEvenFill);
    fill(painter, cylinder);
    painter.setPen(icon_pen(QColor(0x55, 0x24, 0x9C), 2.2));
    // Qt arc angles are in sixteenths of a degree, so each arc starts at 180° and sweeps 180°
    // counter-clockwise over the lower half of its ellipse, drawing two bands across the cylinder.
    painter.drawArc(QRectF(9, 14, 30, 10), 180 * 16, 180 * 16);
    painter.drawArc(QRectF(9, 23, 30, 10), 180 * 16, 180 * 16);
}

// A 24-point polygon forms the gear, and a coloured ring of radius 6 is stroked at its centre (24,
// 24).
void draw_profiles(QPainter& painter) {
    fill(painter,
         polygon_path({{19, 5},  {29, 5},  {31, 11}, {35, 13}, {41, 10}, {45, 19}, {40, 22}, {40, 27},
                       {45, 30}, {41, 39}, {35, 36}, {31, 38}, {29, 44}, {19, 44}, {17, 38}, {13, 36},
                       {7, 39},  {3, 30},  {8, 27},  {8, 22},  {3, 19},  {7, 10},  {13, 13}, {17, 11}}));
    painter.setPen(icon_pen(QColor(0x08, 0x7B, 0x99), 3.0));
    painter.drawEllipse(QRectF(18, 18, 12, 12));
}

void draw_verify_after_copy(QPainter& painter) {
    // A sheet whose top-right corner is cut from (28, 6) to (37, 15); a white triangle is filled
    // over the fold, then a teal arrow is drawn pointing right.
    fill(painter, polygon_path({{11, 6}, {28, 6}, {37, 15}, {37, 40}, {11, 40}}));
    fill(painter, polygon_path({{28, 7}, {36, 15}, {28, 15}}));
    painter.setPen(icon_pen(QColor(0x00, 0x85, 0x87), 3.8));
    painter.drawLine(QPointF(15, 28), QPointF(32, 28));
    draw_polyline(painter, {{26, 22}, {32, 28}, {26, 34}});
}

int round_half_even(double value) {
    return static_cast<int>(std::nearbyint(value));
}

} // namespace

// The draw function is chosen before the pixmap is created, so an unknown name throws before any
// painting starts.
QPixmap _home_workflow_icon_pixmap(const QString& icon_name, int size) {
    using Draw = void (*)(QPainter&);
    Draw draw = nullptr;
    if (icon_name == HOME_ICON_FOLDER) {
        draw = draw_folder;
    } else if (icon_name == HOME_ICON_VERIFY) {
        draw = draw_verify;
    } else if (icon_name == HOME_ICON_COMPARE) {
        draw = draw_compare;
    } else if (icon_name == HOME_ICON_MANIFEST) {
        draw = draw_manifest;
    } else if (icon_name == HOME_ICON_PROFILES) {
        draw = draw_profiles;
    } else if (icon_name == HOME_ICON_VERIFY_AFTER_COPY) {
        draw = draw_verify_after_copy;
    } else {
        throw std::logic_error(("Unsupported Home workflow icon: "_L1 + icon_name).toStdString());
    }
    QPixmap pixmap(size, size);
    // Starting fully transparent means only the painted shapes show on the card.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 48-unit canvas onto the pixmap: at size 24 the factor is 0.5, so the folder's
    // corner (41, 38) lands at (20.5, 19).
    painter.scale(size / 48.0, size / 48.0);
    // draw_compare strokes with this pen as it stands, while the other icons replace it after
    // their fills. Its width of 3.2 units scales with the size.
    painter.setPen(icon_pen(ICON_WHITE, 3.2));
    painter.setBrush(Qt::NoBrush);
    draw(painter);
    return pixmap;
}

QPixmap home_history_icon_pixmap(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke width grows with the size but never drops below 1.5 pixels: at 18 pixels it is
    // 1.8.
    painter.setPen(icon_pen(QColor(0x7F, 0xCB, 0xFA), std::max(1.5, size / 10.0)));
    painter.setBrush(Qt::NoBrush);
    // At 18 pixels: inset = max(2, round(2.16)) = 2 and centre = 9. The circle fills (2, 2, 14,
    // 14), one hand runs to (9, 5) and the other to (12, 10).
    const int inset = std::max(2, round_half_even(size * 0.12));
    const int centre = round_half_even(size / 2.0);
    painter.drawEllipse(QRectF(inset, inset, size - 2 * inset, size - 2 * inset));
    painter.drawLine(QPointF(centre, centre), QPointF(centre, round_half_even(size * 0.29)));
    painter.drawLine(QPointF(centre, centre),
                     QPointF(round_half_even(size * 0.69), round_half_even(size * 0.57)));
    return pixmap;
}

} // namespace norvale
