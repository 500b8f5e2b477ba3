/*
 * Paints the icon on a transparent square, working in a 256-unit space scaled to the requested
 * size. It draws a gradient tile, then a tilted photo card with its shadow and a clipped
 * landscape, then a quill in its own rotated frame. save and restore around the card and the quill
 * keep each one's transform, clip and pen from reaching the next part.
 */
#include "tools/skin_generator/app_icon_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace quillaby::tools {

QImage AppIconArt::icon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Drawn on a 256-unit square, scaled to the size asked for.
    p.scale(size / 256.0, size / 256.0);

    // The tile.
    QLinearGradient tile(0, 16, 0, 240);
    tile.setColorAt(0, QColor(0x2f, 0x6f, 0xb3));
    tile.setColorAt(1, QColor(0x1b, 0x3f, 0x70));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(12, 12, 232, 232), 44, 44);

    // The photo card, tilted a little, with its shadow.
    p.save();
    p.translate(122, 134);
    p.rotate(-7);
    p.setBrush(QColor(0, 0, 0, 70));
    // The shadow has the card's size, sits 6 right and 8 down from it, and is drawn first, so only
    // its offset edge shows.
    p.drawRoundedRect(QRectF(-80, -62, 168, 136), 8, 8);
    p.setBrush(QColor(0xfb, 0xfa, 0xf5));
    p.drawRoundedRect(QRectF(-86, -70, 168, 136), 8, 8);
    const QRectF picture(-74, -58, 144, 96);
    QLinearGradient sky(0, picture.top(), 0, picture.bottom());
    sky.setColorAt(0, QColor(0x8e, 0xcb, 0xf2));
    sky.setColorAt(1, QColor(0xd8, 0xee, 0xfb));
    p.setBrush(sky);
    p.drawRect(picture);
    // The clip keeps the sun and hills inside the picture until restore() lifts it.
    p.setClipRect(picture);
    p.setBrush(QColor(0xf6, 0xc3, 0x3b));
    p.drawEllipse(QPointF(40, -30), 14, 14);
    // The far hills are drawn before the near ones, which overlap them.
    QPainterPath far;
    far.moveTo(picture.bottomLeft());
    far.lineTo(-40, -8);
    far.lineTo(-6, 16);
    far.lineTo(26, -14);
    far.lineTo(picture.right(), 22);
    far.lineTo(picture.bottomRight());
    far.closeSubpath();
    p.setBrush(QColor(0x4f, 0x8f, 0x5a));
    p.drawPath(far);
    QPainterPath near;
    near.moveTo(picture.left(), 24);
    near.cubicTo(-30, 6, 10, 40, picture.right(), 20);
    near.lineTo(picture.bottomRight());
    near.lineTo(picture.bottomLeft());
    near.closeSubpath();
    p.setBrush(QColor(0x2f, 0x6b, 0x3c));
    p.drawPath(near);
    p.restore();

    // The quill across the card's lower right corner.
    p.save();
    p.translate(178, 178);
    p.rotate(-45);
    QPainterPath vane;
    vane.moveTo(0, -78);
    vane.cubicTo(26, -58, 24, 10, 4, 46);
    vane.lineTo(-4, 46);
    vane.cubicTo(-24, 10, -26, -58, 0, -78);
    QLinearGradient feather(-20, 0, 20, 0);
    feather.setColorAt(0, QColor(0xff, 0xff, 0xff));
    feather.setColorAt(1, QColor(0xdc, 0xe4, 0xee));
    p.setBrush(feather);
    p.setPen(QPen(QColor(0x1b, 0x3f, 0x70), 3));
    p.drawPath(vane);
    p.setPen(QPen(QColor(0x1b, 0x3f, 0x70), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, -70), QPointF(0, 66));
    p.setPen(QPen(QColor(0x9a, 0xa7, 0xb8), 2, Qt::SolidLine, Qt::RoundCap));
    // Barbs go on both sides of the shaft every 14 units from -50 to 20, making six pairs.
    for (int y = -50; y <= 20; y += 14) {
        p.drawLine(QPointF(0, y), QPointF(14, y - 10));
        p.drawLine(QPointF(0, y + 6), QPointF(-14, y - 4));
    }
    p.restore();
    return image;
}

}  // namespace quillaby::tools
