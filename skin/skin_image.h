#pragma once
// Reading skin bitmaps and cutting pieces and colour samples out of them. Every cut is a plain
// pixel copy: no scaling, no colour key.
//
// On a high-density screen (device pixel ratio above 1) a window draws a bitmap's "NAME@2x.bmp"
// twin when the skin holds one: the same picture at twice the size, marked with a device pixel
// ratio of 2, so every position stays in skin pixels. Colour samples always read the plain bitmap.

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

// "mainfrm.bmp" -> "mainfrm@2x.bmp"
QString highDensityName(const QString& name);

// A skin bitmap as the skin holds it (colour samples read it) and as a window draws it.
struct SkinBitmap {
    QImage plain;
    QImage drawn;  // plain, or its @2x twin (device pixel ratio 2)
    bool isNull() const { return plain.isNull(); }
};

// Reads folder + name as loadSkinBitmap does; for a screen of devicePixelRatio above 1 also its
// @2x twin, used only when it is exactly twice the plain bitmap's size (a skin without twins, or
// with a stray one, is drawn from the plain bitmap, scaled as the window is).
SkinBitmap loadSkinBitmapFor(const QString& folder, const QString& name, qreal devicePixelRatio);

// The rectangle (in skin pixels) of the sheet as its own image, at the sheet's device pixel ratio;
// parts outside the sheet come out transparent.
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
