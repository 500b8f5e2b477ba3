#pragma once
// Drawing primitives shared by every skin bitmap: window faces, title bars, panels, captions,
// buttons and the small control images. Each primitive draws into a rectangle of one image with
// one palette, so a window background and the sheet pieces laid over it match pixel for pixel.

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include "skin/skin_geometry.h"
#include "tools/skin_generator/skin_palette.h"

namespace quillaby::tools {

QRect toQRect(skin::SkinRect r);

// An image of size skin pixels drawn at scale device pixels each: painters on it work in skin
// pixels, so one drawing makes both the plain bitmap and its "@2x" twin.
QImage canvas(skin::SkinSize size, int scale);

class SkinPainter {
public:
    enum class Glyph { Minimise, Close };
    enum class ButtonKind { Primary, Secondary };
    enum class StepState { Rest, UpperPressed, LowerPressed };

    SkinPainter(QImage& image, const SkinPalette& palette);

    QPainter& painter() { return m_painter; }

    // A whole window: body gradient, title band of titleHeight (0 for none) and border.
    void windowFace(QSize size, int titleHeight);
    // The frame around a list or text box: the field colour with a soft border, a little larger
    // than the control so the control's own area is flat field colour.
    void fieldPanel(QRect control, int margin = 3);
    // A recessed area that shows a picture on the window's backdrop.
    void well(QRect area);
    void caption(QRect r, const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter,
                 bool strong = false);
    // A section heading with a hairline running to the right edge of r.
    void sectionHeading(QRect r, const QString& text);
    void sliderGroove(QRect track);

    void button(QRect r, ButtonKind kind, bool pressed, const QString& text);
    void titleButton(QRect r, Glyph glyph, bool pressed);
    void stepButton(QRect r, StepState state);
    void arrowButton(QRect r, bool pointsLeft, bool pressed);
    void sliderThumb(QRect r, bool pressed);
    void checkBox(QRect r, bool checked);
    void samplePixel(skin::SkinPoint p, const QColor& colour);

    // Copy a part of another image (the window background) to a place in this one, so a sheet
    // piece starts from exactly the backdrop it will be painted over.
    void copyFrom(const QImage& source, QRect sourceRect, QPoint to);

private:
    void clouds(QRect band);

    QImage& m_image;
    const SkinPalette& m_palette;
    QPainter m_painter;
};

// Liberation Sans at a pixel size, so captions come out the same on every machine.
QFont captionFont(int pixelSize, bool bold = false);

}  // namespace quillaby::tools
