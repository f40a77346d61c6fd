// Draws the Norvale mark: a shield with a tick over a valley, on a deep-blue tile. Writes
// selvane_logo.png (512 px) into the folder given as the only argument.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Edge of the square image in pixels; the tile is inset 12 px on every side.
constexpr int SIZE = 512;

// A closed outline symmetric about x = 256: each right-hand point at x 398 mirrors one at x 114,
// since 398 − 256 = 256 − 114 = 142. The top point is at y 84 and the bottom point at y 432.
QPainterPath shield_path() {
    QPainterPath path;
    path.moveTo(256, 84);
    path.cubicTo(300, 112, 350, 128, 398, 132);
    path.lineTo(398, 262);
    path.cubicTo(398, 342, 336, 398, 256, 432);
    path.cubicTo(176, 398, 114, 342, 114, 262);
    path.lineTo(114, 132);
    path.cubicTo(162, 128, 212, 112, 256, 84);
    path.closeSubpath();
    return path;
}

QImage draw_logo() {
    // A transparent premultiplied ARGB canvas, so the area outside the rounded tile stays
    // transparent in the saved PNG.
    QImage image(SIZE, SIZE, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Tile.
    const QRectF tile(12, 12, SIZE - 24, SIZE - 24);
    QLinearGradient tile_fill(tile.topLeft(), tile.bottomRight());
    tile_fill.setColorAt(0.0, QColor(u"#123E62"_s));
    tile_fill.setColorAt(0.55, QColor(u"#0B2439"_s));
    tile_fill.setColorAt(1.0, QColor(u"#07182A"_s));
    p.setPen(QPen(QColor(u"#1687B2"_s), 6));
    p.setBrush(tile_fill);
    p.drawRoundedRect(tile, 112, 112);

    // A soft glow behind the shield.
    QRadialGradient glow(QPointF(256, 230), 230);
    glow.setColorAt(0.0, QColor(24, 201, 232, 70));
    glow.setColorAt(1.0, QColor(24, 201, 232, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    // The glow fades from alpha 70 at its centre to 0 at radius 230.
    p.drawEllipse(QPointF(256, 230), 230, 230);

    // Shield: filled faintly, outlined in the brand gradient.
    const QPainterPath shield = shield_path();
    QLinearGradient shield_fill(QPointF(256, 84), QPointF(256, 432));
    shield_fill.setColorAt(0.0, QColor(24, 201, 232, 56));
    shield_fill.setColorAt(1.0, QColor(25, 139, 255, 24));
    p.setBrush(shield_fill);
    p.setPen(Qt::NoPen);
    p.drawPath(shield);

    // The vale: two hills inside the lower shield.
    p.save();
    p.setClipPath(shield);
    QPainterPath hills;
    hills.moveTo(100, 360);
    hills.cubicTo(170, 300, 220, 300, 270, 352);
    hills.cubicTo(320, 300, 370, 292, 420, 330);
    // The hills reach past the shield on both sides and below it (x 100 to 420, down to y 450);
    // the clip trims them to the shield.
    hills.lineTo(420, 450);
    hills.lineTo(100, 450);
    hills.closeSubpath();
    QLinearGradient hill_fill(QPointF(256, 300), QPointF(256, 440));
    hill_fill.setColorAt(0.0, QColor(u"#12B5B0"_s));
    hill_fill.setColorAt(1.0, QColor(u"#0A6F8C"_s));
    p.setBrush(hill_fill);
    p.drawPath(hills);
    p.restore();

    // The outline is drawn after the hills so its stroke covers their clipped edges.
    QLinearGradient outline(QPointF(114, 84), QPointF(398, 432));
    outline.setColorAt(0.0, QColor(u"#18C9E8"_s));
    outline.setColorAt(1.0, QColor(u"#198BFF"_s));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(outline), 24, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(shield);

    // The tick.
    QPainterPath tick;
    tick.moveTo(178, 236);
    tick.lineTo(236, 294);
    tick.lineTo(338, 176);
    // The tick is stroked twice, a dark 54 px line under a 36 px gradient line, leaving a 9 px
    // dark border on each side.
    p.setPen(QPen(QColor(u"#07182A"_s), 54, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
    QLinearGradient tick_fill(QPointF(178, 176), QPointF(338, 294));
    tick_fill.setColorAt(0.0, QColor(u"#FFFFFF"_s));
    tick_fill.setColorAt(1.0, QColor(u"#9FEFFF"_s));
    p.setPen(QPen(QBrush(tick_fill), 36, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
    // end() releases the image from the painter before it is returned.
    p.end();
    return image;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_brand_art OUTPUT_FOLDER\n");
        // Exit code 2 means wrong usage; 1 means the folder or file could not be made.
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath also creates any missing parent folders.
    if (!out.exists() && !QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create the output folder\n");
        return 1;
    }
    if (!draw_logo().save(out.filePath(u"selvane_logo.png"_s), "PNG")) {
        std::fprintf(stderr, "cannot write selvane_logo.png\n");
        return 1;
    }
    return 0;
}
