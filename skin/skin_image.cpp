#include "skin/skin_image.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace quillaby::skin {

QImage loadSkinBitmap(const QString& folder, const QString& name) {
    QImage image;
    if (!image.load(folder + name)) return {};
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage cutPiece(const QImage& sheet, SkinRect piece) {
    QImage out(piece.w, piece.h, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), sheet, toQRect(piece));
    return out;
}

QColor samplePixel(const QImage& sheet, SkinPoint point) {
    if (!sheet.valid(point.x, point.y)) return QColor(Qt::black);
    return QColor(sheet.pixel(point.x, point.y));
}

QRect toQRect(SkinRect r) { return QRect(r.x, r.y, r.w, r.h); }

void applyFieldColours(QWidget* widget, const QColor& back, const QColor& text) {
    QPalette palette = widget->palette();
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
