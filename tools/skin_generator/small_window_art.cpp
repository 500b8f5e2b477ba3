/*
 * Draws the two small windows' bitmaps for one palette at one scale. Each background method paints
 * a whole window with windowFace plus its fixed extras. The matching sheet method takes that
 * background. For every button piece it first copies the backdrop found under the button's place
 * in the window into the piece's slot, then paints the rest or pressed button over it. Sheets also
 * get single sampled pixels carrying text colours from the palette.
 */
#include "tools/skin_generator/small_window_art.h"

#include <QLinearGradient>

#include "tools/skin_generator/skin_painter.h"

namespace quillaby::tools {

namespace pw = skin::progress_window;
namespace mb = skin::message_box;

QImage SmallWindowArt::progressBackground() const {
    QImage image = canvas(pw::windowSize, m_scale);
    SkinPainter painter(image, m_palette);
    // Title band height in skin pixels; the title text is vertically centred inside this same
    // height.
    constexpr int titleHeight = 17;
    painter.windowFace(QSize(pw::windowSize.w, pw::windowSize.h), titleHeight);
    QPainter& p = painter.painter();
    p.save();
    p.setFont(captionFont(11, true));
    p.setPen(m_palette.titleText);
    p.drawText(QRect(9, 0, 250, titleHeight), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Working..."));
    // The bar pictures fill the bar exactly; the frame around it belongs to the background.
    p.setPen(QPen(m_palette.fieldBorder, 1));
    p.setBrush(m_palette.barTrack);
    // The bar rectangle grows one pixel on each side so the frame sits just outside the bar
    // pictures. The half-pixel inset puts the 1-pixel pen on whole pixels instead of smearing it
    // across two.
    p.drawRoundedRect(QRectF(toQRect(pw::bar).adjusted(-1, -1, 1, 1)).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    p.restore();
    return image;
}

QImage SmallWindowArt::progressSheet(const QImage& background) const {
    QImage image = canvas(pw::sheetMinSize, m_scale);
    // Filling with the face colour first leaves every spot not drawn below in window-body colour.
    image.fill(m_palette.face);
    SkinPainter painter(image, m_palette);
    QPainter& p = painter.painter();

    const QRect empty = toQRect(pw::emptyBar);
    QLinearGradient track(empty.topLeft(), empty.bottomLeft());
    track.setColorAt(0, m_palette.barTrack.darker(106));
    track.setColorAt(0.35, m_palette.barTrack);
    track.setColorAt(1, m_palette.barTrack.lighter(103));
    p.fillRect(empty, track);

    const QRect full = toQRect(pw::fullBar);
    QLinearGradient fill(full.topLeft(), full.bottomLeft());
    fill.setColorAt(0, m_palette.accent.lighter(118));
    fill.setColorAt(0.5, m_palette.accent);
    fill.setColorAt(1, m_palette.accentDark);
    p.fillRect(full, fill);
    // Gentle diagonal stripes make the filled part read as moving work.
    p.save();
    p.setClipRect(full);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 22));
    // Each stripe is 8 wide at a 16 pitch and slants by the bar height. Starting at minus the
    // height lets the first slanted stripe already reach the left edge. For example, a height of
    // 10 gives x = -10, 6, 22 and so on.
    for (int x = -full.height(); x < full.width(); x += 16) {
        QPolygonF stripe({QPointF(x, full.bottom() + 1), QPointF(x + 8, full.bottom() + 1),
                          QPointF(x + 8 + full.height(), full.top()),
                          QPointF(x + full.height(), full.top())});
        p.drawPolygon(stripe);
    }
    p.restore();

    const QString cancel = QStringLiteral("Cancel");
    // Rest and pressed slots both start from the same backdrop cut, so either state blends with
    // the window.
    painter.copyFrom(background, toQRect(pw::cancelButton), QPoint(pw::cancelRest.x, pw::cancelRest.y));
    painter.button(toQRect(pw::cancelRest), SkinPainter::ButtonKind::Secondary, false, cancel);
    painter.copyFrom(background, toQRect(pw::cancelButton), QPoint(pw::cancelPressed.x, pw::cancelPressed.y));
    painter.button(toQRect(pw::cancelPressed), SkinPainter::ButtonKind::Secondary, true, cancel);

    // Each of these three points holds one colour, for empty-bar, full-bar and status text.
    painter.samplePixel(pw::emptyTextSample, m_palette.barTextEmpty);
    painter.samplePixel(pw::fullTextSample, m_palette.barTextFull);
    painter.samplePixel(pw::statusTextSample, m_palette.caption);
    return image;
}

QImage SmallWindowArt::messageBackground() const {
    QImage image = canvas(mb::windowSize, m_scale);
    SkinPainter painter(image, m_palette);
    painter.windowFace(QSize(mb::windowSize.w, mb::windowSize.h), 17);
    // A footer band holds the two answers.
    QPainter& p = painter.painter();
    // The footer starts 8 pixels above the button row. It is inset by one pixel left, right and
    // bottom so the window border stays visible.
    const int footerTop = mb::buttons[0].y - 8;
    p.fillRect(QRect(1, footerTop, mb::windowSize.w - 2, mb::windowSize.h - footerTop - 1),
               m_palette.faceShade);
    // Hairline along the footer's top edge.
    p.fillRect(QRect(1, footerTop, mb::windowSize.w - 2, 1), m_palette.groove);
    return image;
}

QImage SmallWindowArt::messageSheet(const QImage& background) const {
    QImage image = canvas(mb::sheetMinSize, m_scale);
    image.fill(m_palette.face);
    SkinPainter painter(image, m_palette);

    const QString labels[2] = {QStringLiteral("Yes"), QStringLiteral("No")};
    for (int k = 0; k < 2; ++k) {
        // Only the button at index yesButton gets the accent style.
        const auto kind =
            k == mb::yesButton ? SkinPainter::ButtonKind::Primary : SkinPainter::ButtonKind::Secondary;
        const QRect place = toQRect(mb::buttons[k]);
        painter.copyFrom(background, place, QPoint(mb::buttonRest[k].x, mb::buttonRest[k].y));
        painter.button(toQRect(mb::buttonRest[k]), kind, false, labels[k]);
        painter.copyFrom(background, place, QPoint(mb::buttonPressed[k].x, mb::buttonPressed[k].y));
        painter.button(toQRect(mb::buttonPressed[k]), kind, true, labels[k]);
    }
    // The close box's rest and pressed pieces are drawn over the same copied title backdrop.
    for (const auto& [piece, pressed] :
         {std::pair{mb::closeRest, false}, std::pair{mb::closePressed, true}}) {
        painter.copyFrom(background, toQRect(mb::closeBox), QPoint(piece.x, piece.y));
        painter.titleButton(toQRect(piece), SkinPainter::Glyph::Close, pressed);
    }
    painter.samplePixel(mb::messageTextSample, m_palette.caption);
    painter.samplePixel(mb::titleTextSample, m_palette.titleText);
    return image;
}

}  // namespace quillaby::tools
