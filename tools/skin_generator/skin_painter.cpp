/*
 * Shared drawing helpers for skin art. canvas gives each image a device pixel ratio equal to the
 * scale. SkinPainter draws through one QPainter bound to that image, so every coordinate is in
 * skin pixels and the same calls yield either the 1x or the 2x bitmap. Methods that change the
 * pen, brush, font, clip or composition mode save and restore the painter around those changes,
 * and all colours come from the palette passed in. copyFrom replaces pixels with a patch of
 * another image, which lets callers lay down a control's backdrop before painting the control.
 */
#include "tools/skin_generator/skin_painter.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>

namespace quillaby::tools {

QRect toQRect(skin::SkinRect r) { return QRect(r.x, r.y, r.w, r.h); }

QImage canvas(skin::SkinSize size, int scale) {
    // For example, a size of 100 x 50 at scale 2 gives a 200 x 100 image with ratio 2, which a
    // painter treats as 100 x 50.
    QImage image(size.w * scale, size.h * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    return image;
}

QFont captionFont(int pixelSize, bool bold) {
    // The size is set in pixels, not points, so text matches the skin grid at any scale; full
    // hinting favours crisp glyph edges at small sizes.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// The QPainter begins on image here and stays active on it for this object's whole lifetime.
SkinPainter::SkinPainter(QImage& image, const SkinPalette& palette)
    : m_image(image), m_palette(palette), m_painter(&image) {
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
}

void SkinPainter::windowFace(QSize size, int titleHeight) {
    // The body gradient starts at the title band's bottom edge; rows above it take the face colour
    // and are then covered by the band.
    QLinearGradient body(0, titleHeight, 0, size.height());
    body.setColorAt(0, m_palette.face);
    body.setColorAt(1, m_palette.faceShade);
    m_painter.fillRect(QRect(QPoint(0, 0), size), body);
    // A titleHeight of zero gives a window with no band and no separator line.
    if (titleHeight > 0) {
        QRect band(0, 0, size.width(), titleHeight);
        QLinearGradient title(0, 0, 0, titleHeight);
        title.setColorAt(0, m_palette.titleTop);
        title.setColorAt(1, m_palette.titleBottom);
        m_painter.fillRect(band, title);
        if (m_palette.clouds) clouds(band);
        // A light line under the band separates it from the body.
        m_painter.fillRect(QRect(0, titleHeight, size.width(), 1), m_palette.titleBottom.darker(115));
    }
    // The border as four strips: exactly one skin pixel wide at every scale, as a stroked
    // rectangle would not be.
    const int w = size.width();
    const int h = size.height();
    for (const QRect& edge :
         {QRect(0, 0, w, 1), QRect(0, h - 1, w, 1), QRect(0, 0, 1, h), QRect(w - 1, 0, 1, h)})
        m_painter.fillRect(edge, m_palette.frame);
}

void SkinPainter::clouds(QRect band) {
    m_painter.save();
    // Clipping to the band keeps the puffs, which extend below it, out of the body.
    m_painter.setClipRect(band);
    m_painter.setPen(Qt::NoPen);
    QColor cloud(255, 255, 255, 40);
    m_painter.setBrush(cloud);
    // A few soft puffs, placed by the band's width so every window gets its own; they keep to
    // the right part, away from the title text.
    const int w = band.width();
    const int h = band.height();
    // Each spot holds an x fraction of the width, a y fraction of the height and a size factor.
    // For example, with a height of 19 the first spot's r is 19 * 0.75 * 1.3, about 18.5, centred
    // at y of about 20, so only the top of the puff shows.
    const double spots[][3] = {{0.66, 1.05, 1.3}, {0.88, 0.9, 0.9}};
    for (const auto& s : spots) {
        const double cx = band.left() + w * s[0];
        const double cy = band.top() + h * s[1];
        const double r = h * 0.75 * s[2];
        // Each puff is three overlapping ellipses: a wide central one and smaller ones to its left
        // and right.
        m_painter.drawEllipse(QPointF(cx, cy), r * 1.6, r);
        m_painter.drawEllipse(QPointF(cx - r * 1.2, cy + r * 0.2), r, r * 0.7);
        m_painter.drawEllipse(QPointF(cx + r * 1.3, cy + r * 0.25), r * 1.1, r * 0.65);
    }
    m_painter.restore();
}

void SkinPainter::fieldPanel(QRect control, int margin) {
    // The control is grown by margin, then shrunk by half a pixel so the 1-pixel pen lands on
    // whole pixels. For example, (100,50,80,20) with margin 2 becomes (98,48,84,24), and then
    // (98.5,48.5,83,23).
    QRectF r = QRectF(control.adjusted(-margin, -margin, margin, margin)).adjusted(0.5, 0.5, -0.5, -0.5);
    m_painter.save();
    m_painter.setPen(QPen(m_palette.fieldBorder, 1));
    m_painter.setBrush(m_palette.fieldBack);
    m_painter.drawRoundedRect(r, 3, 3);
    m_painter.restore();
    // The control itself paints flat field colour; keep its area crisp.
    m_painter.fillRect(control, m_palette.fieldBack);
}

void SkinPainter::well(QRect area) {
    // Plain: the preview draws its own "no picture" mark while it is empty, so a photo drawn
    // over the well, however narrow, never shares the area with a mark.
    QRectF r = QRectF(area.adjusted(-3, -3, 3, 3)).adjusted(0.5, 0.5, -0.5, -0.5);
    m_painter.save();
    m_painter.setPen(QPen(m_palette.fieldBorder, 1));
    m_painter.setBrush(m_palette.well);
    m_painter.drawRoundedRect(r, 3, 3);
    m_painter.restore();
}

void SkinPainter::caption(QRect r, const QString& text, Qt::Alignment align, bool strong) {
    m_painter.save();
    m_painter.setFont(captionFont(12, strong));
    m_painter.setPen(m_palette.caption);
    // TextSingleLine keeps the caption on one line even if the text contains line breaks.
    m_painter.drawText(r, int(align) | Qt::TextSingleLine, text);
    m_painter.restore();
}

void SkinPainter::sectionHeading(QRect r, const QString& text) {
    m_painter.save();
    QFont font = captionFont(11, true);
    font.setCapitalization(QFont::AllUppercase);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    m_painter.setFont(font);
    m_painter.setPen(m_palette.heading);
    // boundingRect measures where the text lands using the same flags, which gives the starting
    // point for the rule.
    QRect used = m_painter.boundingRect(r, Qt::AlignLeft | Qt::AlignVCenter, text);
    m_painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text);
    const int y = r.center().y() + 1;
    // The rule starts 8 pixels past the text and runs to r's right edge. For example, r =
    // (10,24,287,16) with text ending at x 90 gives a rule from x 98 that is 198 pixels wide.
    m_painter.fillRect(QRect(used.right() + 8, y, r.right() - used.right() - 8, 1), m_palette.groove);
    m_painter.restore();
}

void SkinPainter::sliderGroove(QRect track) {
    m_painter.save();
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(m_palette.groove);
    // The groove is inset 2 pixels at each end and is 4 pixels tall, starting 1.5 pixels above the
    // track's centre row.
    QRectF groove(track.left() + 2, track.center().y() - 1.5, track.width() - 4, 4);
    m_painter.drawRoundedRect(groove, 2, 2);
    // Small ticks at the quarters help to judge the value.
    for (int i = 0; i <= 4; ++i) {
        // There are five ticks, from 8 pixels inside each end. A 116-wide track at x 0 places them
        // at 8, 33, 58, 83 and 108; each is 1 pixel wide and covers the track's bottom three rows.
        const double x = track.left() + 8 + (track.width() - 16) * i / 4.0;
        m_painter.fillRect(QRectF(x - 0.5, track.bottom() - 2, 1, 3), m_palette.groove);
    }
    m_painter.restore();
}

void SkinPainter::button(QRect r, ButtonKind kind, bool pressed, const QString& text) {
    m_painter.save();
    // The 1.5-pixel inset leaves room in r for the stroke and for the shadow shifted one pixel
    // down.
    QRectF box = QRectF(r).adjusted(1.5, 1.5, -1.5, -1.5);
    QColor top = kind == ButtonKind::Primary ? m_palette.accent.lighter(108) : m_palette.buttonTop;
    QColor bottom = kind == ButtonKind::Primary ? m_palette.accent : m_palette.buttonBottom;
    QColor border = kind == ButtonKind::Primary ? m_palette.accentDark : m_palette.buttonBorder;
    QColor ink = kind == ButtonKind::Primary ? m_palette.accentText : m_palette.buttonText;
    if (pressed) {
        // A pressed button drops its gradient and takes two darkened versions of its bottom
        // colour, so it reads as sunk.
        top = bottom.darker(112);
        bottom = bottom.darker(104);
    }
    // A soft drop shadow at rest; pressed buttons sit flat.
    if (!pressed) {
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(QColor(0, 0, 0, 28));
        m_painter.drawRoundedRect(box.translated(0, 1), 4, 4);
    }
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    m_painter.setPen(QPen(border, 1));
    m_painter.setBrush(fill);
    m_painter.drawRoundedRect(box, 4, 4);
    m_painter.setFont(captionFont(12, true));
    m_painter.setPen(ink);
    // The caption moves one pixel down when pressed, following the sunk look.
    m_painter.drawText(r.translated(0, pressed ? 1 : 0), Qt::AlignCenter, text);
    m_painter.restore();
}

void SkinPainter::titleButton(QRect r, Glyph glyph, bool pressed) {
    m_painter.save();
    QRectF box = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    m_painter.setPen(Qt::NoPen);
    if (pressed) {
        // A pressed Close button takes the palette's closePressed colour; any other glyph gets a
        // brighter translucent white.
        m_painter.setBrush(glyph == Glyph::Close ? m_palette.closePressed : QColor(255, 255, 255, 70));
    } else {
        m_painter.setBrush(QColor(255, 255, 255, 26));
    }
    m_painter.drawRoundedRect(box, 3, 3);
    QPen pen(m_palette.titleGlyph, 1.6, Qt::SolidLine, Qt::RoundCap);
    m_painter.setPen(pen);
    const QPointF c = box.center();
    if (glyph == Glyph::Close) {
        m_painter.drawLine(QPointF(c.x() - 3.2, c.y() - 3.2), QPointF(c.x() + 3.2, c.y() + 3.2));
        m_painter.drawLine(QPointF(c.x() - 3.2, c.y() + 3.2), QPointF(c.x() + 3.2, c.y() - 3.2));
    } else {
        // Any glyph other than Close is a 7-pixel horizontal bar 2.5 pixels below the centre.
        m_painter.drawLine(QPointF(c.x() - 3.5, c.y() + 2.5), QPointF(c.x() + 3.5, c.y() + 2.5));
    }
    m_painter.restore();
}

void SkinPainter::stepButton(QRect r, StepState state) {
    m_painter.save();
    QRectF box = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, m_palette.buttonTop);
    fill.setColorAt(1, m_palette.buttonBottom);
    m_painter.setPen(QPen(m_palette.buttonBorder, 1));
    m_painter.setBrush(fill);
    m_painter.drawRoundedRect(box, 3, 3);
    // The halves split at row 8, where the step direction changes.
    const int split = r.top() + 8;
    QColor pressedFill = m_palette.accent;
    pressedFill.setAlpha(70);
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(pressedFill);
    if (state == StepState::UpperPressed)
        m_painter.drawRect(QRectF(box.left() + 1, box.top() + 1, box.width() - 2, split - box.top() - 0.5));
    if (state == StepState::LowerPressed)
        m_painter.drawRect(QRectF(box.left() + 1, split + 0.5, box.width() - 2, box.bottom() - split - 1.5));
    // A divider one pixel high at the split, inset 3 pixels from each side.
    m_painter.fillRect(QRectF(box.left() + 3, split, box.width() - 6, 1), m_palette.buttonBorder);
    m_painter.setBrush(m_palette.icon);
    const double cx = box.center().x();
    QPolygonF up({QPointF(cx - 3.5, split - 2.5), QPointF(cx + 3.5, split - 2.5), QPointF(cx, split - 6.5)});
    QPolygonF down(
        {QPointF(cx - 3.5, split + 3.5), QPointF(cx + 3.5, split + 3.5), QPointF(cx, split + 7.5)});
    m_painter.drawPolygon(up);
    m_painter.drawPolygon(down);
    m_painter.restore();
}

void SkinPainter::arrowButton(QRect r, bool pointsLeft, bool pressed) {
    m_painter.save();
    QRectF box = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, pressed ? m_palette.buttonBottom.darker(108) : m_palette.buttonTop);
    fill.setColorAt(1, pressed ? m_palette.buttonBottom.darker(104) : m_palette.buttonBottom);
    m_painter.setPen(QPen(m_palette.buttonBorder, 1));
    m_painter.setBrush(fill);
    m_painter.drawRoundedRect(box, 3.5, 3.5);
    const QPointF c = box.center() + QPointF(0, pressed ? 0.7 : 0);
    QPen pen(pressed ? m_palette.accentDark : m_palette.icon, 1.8, Qt::SolidLine, Qt::RoundCap,
             Qt::RoundJoin);
    m_painter.setPen(pen);
    // d mirrors the chevron: with 1 the tip sits 2 pixels left of the centre and the arms 1.5
    // pixels right, and -1 swaps the two sides.
    const double d = pointsLeft ? 1 : -1;
    m_painter.drawPolyline(QPolygonF({QPointF(c.x() + 1.5 * d, c.y() - 3.5), QPointF(c.x() - 2 * d, c.y()),
                                      QPointF(c.x() + 1.5 * d, c.y() + 3.5)}));
    m_painter.restore();
}

void SkinPainter::sliderThumb(QRect r, bool pressed) {
    m_painter.save();
    QRectF box = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    m_painter.setPen(QPen(pressed ? m_palette.accentDark : m_palette.accent, 1.2));
    // The gradient's centre is offset up and to the left, placing the highlight near the thumb's
    // top-left.
    QRadialGradient fill(box.center() - QPointF(1.5, 2), box.width() * 0.7);
    fill.setColorAt(0, pressed ? m_palette.accent.lighter(120) : QColor(255, 255, 255));
    fill.setColorAt(1, pressed ? m_palette.accent : m_palette.buttonBottom);
    m_painter.setBrush(fill);
    m_painter.drawEllipse(box);
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(pressed ? m_palette.accentText : m_palette.accent);
    // A centre dot of radius 2 that contrasts with the fill in each state.
    m_painter.drawEllipse(box.center(), 2, 2);
    m_painter.restore();
}

void SkinPainter::checkBox(QRect r, bool checked) {
    m_painter.save();
    QRectF box = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    m_painter.setPen(QPen(checked ? m_palette.accentDark : m_palette.buttonBorder, 1));
    m_painter.setBrush(checked ? m_palette.accent : m_palette.fieldBack);
    m_painter.drawRoundedRect(box, 2.5, 2.5);
    if (checked) {
        QPen tick(m_palette.accentText, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        m_painter.setPen(tick);
        const QPointF o = box.topLeft();
        // The tick uses fixed offsets from the box's top-left, so it does not grow with r.
        m_painter.drawPolyline(
            QPolygonF({o + QPointF(2.8, 6.3), o + QPointF(5.2, 8.8), o + QPointF(9.4, 3.6)}));
    }
    m_painter.restore();
}

void SkinPainter::samplePixel(skin::SkinPoint p, const QColor& colour) {
    m_painter.save();
    // With antialiasing off, the pixel gets exactly this colour; at scale 2 it covers a 2 x 2
    // block of device pixels.
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.fillRect(QRect(p.x, p.y, 1, 1), colour);
    m_painter.restore();
}

void SkinPainter::copyFrom(const QImage& source, QRect sourceRect, QPoint to) {
    m_painter.save();
    // Source mode replaces the destination pixels instead of blending onto them, so the piece gets
    // the backdrop exactly as it is.
    m_painter.setCompositionMode(QPainter::CompositionMode_Source);
    // sourceRect is in skin pixels; the source may be drawn at another scale.
    const qreal scale = source.devicePixelRatio();
    // For example, sourceRect (10,20,5,5) in a source with ratio 2 reads device pixels
    // (20,40,10,10).
    const QRectF sourcePixels(QPointF(sourceRect.topLeft()) * scale, QSizeF(sourceRect.size()) * scale);
    // The destination is sized in skin pixels, so the target's own ratio sets how many device
    // pixels the patch covers.
    m_painter.drawImage(QRectF(QPointF(to), QSizeF(sourceRect.size())), source, sourcePixels);
    m_painter.restore();
}

}  // namespace quillaby::tools
