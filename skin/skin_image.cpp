/*
 * Loads skin bitmaps, optionally pairing each with a double-size twin for high-density screens,
 * and cuts rectangles and single pixels out of them. cutPiece scales skin-pixel rectangles by the
 * sheet's device pixel ratio, so it takes the drawn image, while samplePixel reads raw pixel
 * coordinates and takes the plain one.
 */
#include "skin/skin_image.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace quillaby::skin {

QImage loadSkinBitmap(const QString& folder, const QString& name) {
    QImage image;
    if (!image.load(folder + name)) return {};
    // RGB32 keeps every pixel opaque, so sampled colours carry no alpha.
    return image.convertToFormat(QImage::Format_RGB32);
}

QString highDensityName(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A name without a dot gets the suffix at its end: "frame" becomes "frame@2x".
    return dot < 0 ? name + QStringLiteral("@2x") : name.left(dot) + QStringLiteral("@2x") + name.mid(dot);
}

SkinBitmap loadSkinBitmapFor(const QString& folder, const QString& name, qreal devicePixelRatio) {
    SkinBitmap bitmap;
    bitmap.plain = loadSkinBitmap(folder, name);
    bitmap.drawn = bitmap.plain;
    if (bitmap.plain.isNull() || devicePixelRatio <= 1) return bitmap;
    QImage twin = loadSkinBitmap(folder, highDensityName(name));
    // A 20x10 plain bitmap accepts only a 40x20 twin; anything else keeps drawn equal to plain.
    if (twin.isNull() || twin.size() != bitmap.plain.size() * 2) return bitmap;
    twin.setDevicePixelRatio(2);
    bitmap.drawn = std::move(twin);
    return bitmap;
}

QImage cutPiece(const QImage& sheet, SkinRect piece) {
    const qreal ratio = sheet.devicePixelRatio();
    // A 13x13 piece of a ratio-2 sheet becomes 26x26 pixels yet still lays out as 13x13.
    QImage out(qRound(piece.w * ratio), qRound(piece.h * ratio), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    // Source mode copies the sheet's pixels rather than blending them over the transparent fill.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(0, 0), sheet,
                      QRectF(piece.x * ratio, piece.y * ratio, piece.w * ratio, piece.h * ratio));
    return out;
}

QColor samplePixel(const QImage& sheet, SkinPoint point) {
    if (!sheet.valid(point.x, point.y)) return QColor(Qt::black);
    return QColor(sheet.pixel(point.x, point.y));
}

QRect toQRect(SkinRect r) { return QRect(r.x, r.y, r.w, r.h); }

void applyFieldColours(QWidget* widget, const QColor& back, const QColor& text) {
    QPalette palette = widget->palette();
    // Setting all three groups keeps the colours when the window loses focus or the widget is
    // disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (auto role : {QPalette::Base, QPalette::Window, QPalette::Button})
            palette.setColor(group, role, back);
        for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            palette.setColor(group, role, text);
    }
    widget->setPalette(palette);
}

void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

}  // namespace quillaby::skin
