#pragma once
// Reading skin bitmaps and cutting pieces and colour samples out of them. Every cut is a plain
// pixel copy: no scaling, no colour key.

#include <QColor>
#include <QImage>
#include <QString>

class QWidget;

#include "skin/skin_geometry.h"

class QWidget;

namespace quillaby::skin {

// Reads folder + name ("mainfrm.bmp"); a null image when it is missing or cannot be read.
// folder ends in "/".
QImage loadSkinBitmap(const QString& folder, const QString& name);

// The rectangle of the sheet as its own image; parts outside the sheet come out transparent.
QImage cutPiece(const QImage& sheet, SkinRect piece);

// The colour of one pixel of the sheet; black when the pixel lies outside it.
QColor samplePixel(const QImage& sheet, SkinPoint point);

QRect toQRect(SkinRect r);

// Draws the widget's text (its WindowText role) in colour, as a skin's sample gives it.
void setTextColour(QWidget* widget, const QColor& colour);

// Gives a list, box or choice the skin's field colours: back colour behind the text, text colour
// for the text. The selection keeps the style's highlight so it stays visible on any skin.
void applyFieldColours(QWidget* widget, const QColor& back, const QColor& text);

}  // namespace quillaby::skin
