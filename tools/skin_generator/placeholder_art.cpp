/*
 * Draws the fixed placeholder pictures in plain image pixels, with no palette or scale. Each
 * function makes a Canvas, paints a backdrop, a simple drawing and a caption in captionFont, and
 * returns the image. Sizes, colours and positions are constants. Only movie() takes input: the
 * format name, which it draws under its play sign.
 */
#include "tools/skin_generator/placeholder_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include "tools/skin_generator/skin_painter.h"

namespace quillaby::tools {
namespace {

// A picture to draw on, its painter set for smooth shapes and text.
struct Canvas {
    // Declared before p so that the image already exists when the painter is constructed on it.
    QImage image;
    QPainter p;

    // RGB32 has no alpha channel, so translucent fills blend onto what is beneath instead of
    // leaving see-through pixels.
    Canvas(int width, int height) : image(width, height, QImage::Format_RGB32), p(&image) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
    }
    // A backdrop shading from top to bottom.
    void fillShaded(const QColor& top, const QColor& bottom) {
        // The gradient runs from row 0 to the image height, so its two colours land exactly at the
        // top and bottom edges.
        QLinearGradient back(0, 0, 0, image.height());
        back.setColorAt(0, top);
        back.setColorAt(1, bottom);
        p.fillRect(image.rect(), back);
    }
};

}  // namespace

QImage PlaceholderArt::movie(const QString& formatName) {
    constexpr int width = 640;
    constexpr int height = 480;
    constexpr int strip = 58;
    Canvas canvas(width, height);
    QPainter& p = canvas.p;

    // The radius of 396.8 falls just short of the 400-pixel distance from the centre to the
    // corners, so the corners take the outer colour.
    QRadialGradient glow(QPointF(width / 2.0, height / 2.0), width * 0.62);
    glow.setColorAt(0, QColor(0x3a, 0x46, 0x57));
    glow.setColorAt(1, QColor(0x15, 0x1a, 0x22));
    p.fillRect(canvas.image.rect(), glow);

    // Film strips along the top and bottom, with sprocket holes.
    for (int y : {0, height - strip}) {
        p.fillRect(QRect(0, y, width, strip), QColor(0x0b, 0x0d, 0x11));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xd9, 0xde, 0xe5));
        // The holes are 24 pixels square and centred in the 58-pixel strip (17 + 24 + 17).
        // Starting at 14 and stepping by 44 gives 15 holes; the last one, at 630, is cut off by
        // the image edge.
        for (int x = 14; x < width; x += 44) p.drawRoundedRect(QRectF(x, y + 17, 24, 24), 4, 4);
    }

    // The play sign in a ring.
    const QPointF centre(width / 2.0, height / 2.0 - 34);
    p.setPen(QPen(QColor(255, 255, 255, 230), 8));
    p.setBrush(QColor(255, 255, 255, 38));
    p.drawEllipse(centre, 78, 78);
    QPainterPath triangle;
    // The triangle reaches from 26 pixels left of the centre to 44 pixels right and is 80 pixels
    // tall; the round-joined stroke softens its corners.
    triangle.moveTo(centre + QPointF(-26, -40));
    triangle.lineTo(centre + QPointF(44, 0));
    triangle.lineTo(centre + QPointF(-26, 40));
    triangle.closeSubpath();
    p.setPen(QPen(QColor(255, 255, 255), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 255, 255));
    p.drawPath(triangle);

    // The format's name, large enough to read on a 160-pixel thumbnail.
    QFont font = captionFont(70, true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    p.setFont(font);
    p.setPen(QColor(0xf4, 0xf6, 0xf9));
    // The name row runs from y 296 to 392, clear of the bottom film strip at 422.
    p.drawText(QRect(0, height / 2 + 56, width, 96), Qt::AlignCenter, formatName);
    return canvas.image;
}

QImage PlaceholderArt::damagedPhoto() {
    constexpr int width = 640;
    constexpr int height = 480;
    Canvas canvas(width, height);
    QPainter& p = canvas.p;

    canvas.fillShaded(QColor(0xee, 0xea, 0xe4), QColor(0xd9, 0xd3, 0xca));

    // A photograph torn along a jagged line, its two halves drawn apart.
    const QRectF photo(170, 58, 300, 220);
    // Tear points are relative to the photo's top-left. They run from the top edge (y 0) to the
    // bottom edge (y 220), so each half can close along the photo's outer edges.
    const QPointF tear[] = {{112, 0}, {98, 52}, {140, 96}, {116, 150}, {150, 220}};
    // Builds an outline from three parts: the points in before, then the five tear points (bottom
    // to top when reversed), then the points in after. All are offset by the photo's top-left.
    auto piece = [&](std::initializer_list<QPointF> before, bool reversed,
                     std::initializer_list<QPointF> after) {
        QPolygonF outline;
        for (const QPointF& point : before) outline << photo.topLeft() + point;
        // Walking the tear backwards lets the right half's outline keep going around the same way
        // after its bottom-right corner.
        for (int i = 0; i < 5; ++i) outline << photo.topLeft() + tear[reversed ? 4 - i : i];
        for (const QPointF& point : after) outline << photo.topLeft() + point;
        QPainterPath path;
        path.addPolygon(outline);
        path.closeSubpath();
        return path;
    };
    // Left half: top-left corner, down the tear, then the bottom-left corner.
    const QPainterPath left = piece({{0, 0}}, false, {{0, 220}});
    // Right half: top-right and bottom-right corners, then up the tear back to the top.
    const QPainterPath right = piece({{300, 0}, {300, 220}}, true, {});

    // Moves the photo's centre by shift and rotates the half about that point, so each half tilts
    // in place and drifts away from the other.
    auto drawHalf = [&](const QPainterPath& half, QPointF shift, qreal angle) {
        p.save();
        p.translate(photo.center() + shift);
        p.rotate(angle);
        p.translate(-photo.center());
        // The shadow is the same outline offset 4 pixels right and 5 down, drawn first so the half
        // covers most of it.
        p.fillPath(half.translated(4, 5), QColor(0, 0, 0, 40));  // shadow
        p.fillPath(half, QColor(0xfb, 0xfa, 0xf7));
        // The picture inside the white border: sky and a hill, faded.
        QPainterPath inner;
        // inner is the picture area 14 pixels inside the white border. Intersecting it with the
        // half keeps each half's sky to its own side of the tear.
        inner.addRect(photo.adjusted(14, 14, -14, -14));
        QLinearGradient sky(photo.topLeft(), photo.bottomLeft());
        sky.setColorAt(0, QColor(0x9d, 0xb7, 0xcc));
        sky.setColorAt(1, QColor(0xc9, 0xd6, 0xdf));
        p.fillPath(inner.intersected(half), sky);
        QPainterPath hill;
        hill.moveTo(photo.left() + 14, photo.bottom() - 14);
        hill.cubicTo(photo.left() + 90, photo.top() + 110, photo.left() + 190, photo.top() + 130,
                     photo.right() - 14, photo.top() + 150);
        hill.lineTo(photo.right() - 14, photo.bottom() - 14);
        hill.closeSubpath();
        // The hill is clipped to both the picture area and the half, so it never crosses the
        // border or the tear.
        p.fillPath(hill.intersected(inner.intersected(half)), QColor(0x8f, 0xa8, 0x86));
        p.setPen(QPen(QColor(0x9a, 0x92, 0x86), 2));
        p.setBrush(Qt::NoBrush);
        // The outline is stroked last so it sits over the fills at the torn edge.
        p.drawPath(half);
        p.restore();
    };
    // The left half moves 18 pixels left and turns 4 degrees one way; the right half moves 18
    // right and turns 3 degrees the other way.
    drawHalf(left, QPointF(-18, 6), -4);
    drawHalf(right, QPointF(18, -2), 3);

    // The caption, large enough to read on a 160-pixel thumbnail.
    QFont font = captionFont(64, true);
    p.setFont(font);
    p.setPen(QColor(0x5a, 0x4f, 0x45));
    // The caption row runs from y 318 to 408, below the tilted halves.
    p.drawText(QRect(0, 318, width, 90), Qt::AlignCenter, QStringLiteral("Damaged photo"));
    return canvas.image;
}

QImage PlaceholderArt::noImage() {
    constexpr int width = 320;
    constexpr int height = 240;
    Canvas canvas(width, height);
    QPainter& p = canvas.p;

    canvas.fillShaded(QColor(0xf3, 0xf5, 0xf8), QColor(0xe2, 0xe7, 0xed));

    const QColor ink(0x8d, 0x98, 0xa6);
    p.setPen(QPen(ink, 3, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // A 3-pixel pen centred on 16.5 covers rows and columns 15 to 18. A width of 320 - 33 puts the
    // right edge at 303.5, giving equal margins on all sides.
    p.drawRoundedRect(QRectF(16.5, 16.5, width - 33, height - 33), 12, 12);

    // An empty picture frame.
    const QPointF c(width / 2.0, 98);
    p.setPen(QPen(ink, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawRoundedRect(QRectF(c.x() - 48, c.y() - 36, 96, 72), 8, 8);
    // An open zigzag of two peaks across the lower part of the frame, stroked with the same pen.
    QPainterPath hills;
    hills.moveTo(c.x() - 36, c.y() + 24);
    hills.lineTo(c.x() - 12, c.y() - 6);
    hills.lineTo(c.x() + 4, c.y() + 12);
    hills.lineTo(c.x() + 16, c.y() + 2);
    hills.lineTo(c.x() + 36, c.y() + 24);
    p.drawPath(hills);
    // A small circle of radius 7 near the frame's top-right, at (180, 84).
    p.drawEllipse(QPointF(c.x() + 20, c.y() - 14), 7, 7);

    p.setFont(captionFont(22, true));
    p.setPen(QColor(0x4f, 0x5b, 0x69));
    // The text row runs from 150 to 182, below the frame's bottom edge at 134.
    p.drawText(QRect(0, 150, width, 32), Qt::AlignCenter, QStringLiteral("No pictures yet"));
    return canvas.image;
}

}  // namespace quillaby::tools
