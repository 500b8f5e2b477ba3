/*
 * Draws the main window's skin bitmaps for one palette at a given scale. background() paints the
 * window face, field panels, captions and preview well. sheet() builds the toolbar, step-button
 * and title-button pieces. It takes the finished background and copies the area under each piece
 * into place before drawing that piece, so each piece sits on the backdrop it covers; the
 * background must therefore be drawn first.
 */
#include "tools/skin_generator/main_window_art.h"

#include <QLinearGradient>
#include <QPainterPath>

#include "tools/skin_generator/skin_painter.h"

namespace quillaby::tools {

namespace mw = skin::main_window;

namespace {

// The title bar height handed to windowFace.
constexpr int titleHeight = 21;

// Toolbar glyphs, drawn in a 15 x 15 box centred in the 25 x 25 cell.
void drawGlyph(QPainter& p, int index, QPointF o, const QColor& ink, const QColor& paper) {
    p.save();
    p.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (index) {
        case mw::albumButton: {  // a photo in front of a second one: the album page
            p.drawRoundedRect(QRectF(o.x() + 3.5, o.y() + 0.75, 11, 9), 1.5, 1.5);
            const QRectF front(o.x() + 0.75, o.y() + 4.5, 11, 9.5);
            // The back photo is drawn as an outline first; filling the front one with paper hides
            // the overlap.
            p.setBrush(paper);  // the front photo hides the one behind it
            p.drawRoundedRect(front, 1.5, 1.5);
            QPainterPath hill;
            hill.moveTo(o.x() + 2.5, o.y() + 12.2);
            hill.lineTo(o.x() + 5.5, o.y() + 8.5);
            hill.lineTo(o.x() + 7.5, o.y() + 10.5);
            hill.lineTo(o.x() + 8.8, o.y() + 9.3);
            hill.lineTo(o.x() + 10.2, o.y() + 12.2);
            // The brush is cleared so the open hill path is stroked as a line, not filled.
            p.setBrush(Qt::NoBrush);
            p.drawPath(hill);
            break;
        }
        case mw::thumbnailsButton:  // a grid of small pictures
            // Two by two squares of 6 at a step of 7.5, so the columns start at 0.75 and 8.25.
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 2; ++c)
                    p.drawRoundedRect(QRectF(o.x() + 0.75 + 7.5 * c, o.y() + 0.75 + 7.5 * r, 6, 6), 1.2, 1.2);
            break;
        case mw::indexButton:  // a page listing albums: picture and title per row
            for (int r = 0; r < 3; ++r) {
                // Rows at 1, 6 and 11, each a filled picture block followed by a title line.
                const double y = o.y() + 1 + 5 * r;
                p.save();
                p.setPen(Qt::NoPen);
                p.setBrush(ink);
                p.drawRoundedRect(QRectF(o.x() + 0.5, y, 4, 3.5), 0.8, 0.8);
                p.restore();
                p.drawLine(QPointF(o.x() + 7, y + 1.75), QPointF(o.x() + 14.2, y + 1.75));
            }
            break;
        case mw::optionsButton: {  // three sliders
            // One knob position per slider, so the three knobs sit at different places.
            const double knobs[] = {4.5, 10, 6.5};
            for (int r = 0; r < 3; ++r) {
                const double y = o.y() + 2 + 5.5 * r;
                p.drawLine(QPointF(o.x() + 0.75, y), QPointF(o.x() + 14.25, y));
                p.save();
                p.setBrush(ink);
                p.setPen(Qt::NoPen);
                p.drawEllipse(QPointF(o.x() + knobs[r], y), 2.3, 2.3);
                p.restore();
            }
            break;
        }
        case mw::skinsButton: {  // a painter's palette
            QPainterPath palette;
            palette.addEllipse(QRectF(o.x() + 0.75, o.y() + 1.5, 13.5, 12));
            p.drawPath(palette);
            p.drawEllipse(QRectF(o.x() + 8.2, o.y() + 8.2, 3.6, 3.2));
            // The three paint spots are filled with no outline.
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawEllipse(QPointF(o.x() + 4.2, o.y() + 6.8), 1.5, 1.5);
            p.drawEllipse(QPointF(o.x() + 7.2, o.y() + 4.4), 1.5, 1.5);
            p.drawEllipse(QPointF(o.x() + 10.6, o.y() + 5.4), 1.5, 1.5);
            break;
        }
        default:
            break;
    }
    p.restore();
}

}  // namespace

QImage MainWindowArt::background() const {
    QImage image = canvas(mw::windowSize, m_scale);
    SkinPainter painter(image, m_palette);
    painter.windowFace(QSize(mw::windowSize.w, mw::windowSize.h), titleHeight);

    // Style choice and its step button share one field.
    const QRect styleField = toQRect(mw::styleChoiceFrame).united(toQRect(mw::styleStepButton));
    painter.fieldPanel(styleField, 2);
    // A quiet strip under the status label.
    {
        QPainter& p = painter.painter();
        p.save();
        p.setPen(Qt::NoPen);
        QColor strip = m_palette.well;
        p.setBrush(strip);
        // The strip reaches 5 units left of, above and below the label, and 3 units to its right.
        p.drawRoundedRect(QRectF(toQRect(mw::statusLabel).adjusted(-5, -5, 3, 5)), 4, 4);
        p.restore();
    }
    const QRect driveField = toQRect(mw::driveChoiceFrame).united(toQRect(mw::driveStepButton));
    painter.fieldPanel(driveField, 2);
    painter.fieldPanel(toQRect(mw::folderList), 2);
    painter.fieldPanel(toQRect(mw::photoList), 2);

    const QRect title = toQRect(mw::titleBox);
    const QRect description = toQRect(mw::descriptionBox);
    // Each caption is a 16-high band starting 23 above its box and 2 to its left, so it ends 7
    // above the box.
    painter.caption(QRect(title.left() - 2, title.top() - 23, title.width(), 16), QStringLiteral("Title"),
                    Qt::AlignLeft | Qt::AlignVCenter, true);
    painter.fieldPanel(title, 3);
    painter.caption(QRect(description.left() - 2, description.top() - 23, description.width(), 16),
                    QStringLiteral("Description"), Qt::AlignLeft | Qt::AlignVCenter, true);
    painter.fieldPanel(description, 3);
    painter.well(toQRect(mw::previewArea));
    return image;
}

void MainWindowArt::drawToolbarButton(SkinPainter& painter, int index, QPoint cell,
                                      ToolbarState state) const {
    QPainter& p = painter.painter();
    p.save();
    // The 22-unit tile is inset 1.5 in the 25-unit cell.
    QRectF tile(cell.x() + 1.5, cell.y() + 1.5, 22, 22);
    QColor top = m_palette.buttonTop;
    QColor bottom = m_palette.buttonBottom;
    QColor border = m_palette.buttonBorder;
    QColor ink = m_palette.icon;
    // Pressed darkens both gradient ends from buttonBottom; On switches to the accent colours for
    // fill, border and ink.
    if (state == ToolbarState::Pressed) {
        top = m_palette.buttonBottom.darker(112);
        bottom = m_palette.buttonBottom.darker(104);
    } else if (state == ToolbarState::On) {
        top = m_palette.accent.lighter(112);
        bottom = m_palette.accent;
        border = m_palette.accentDark;
        ink = m_palette.accentText;
    }
    // A faint shadow 1 unit below the tile, left out when pressed so the button looks pushed in.
    if (state != ToolbarState::Pressed) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 24));
        p.drawRoundedRect(tile.translated(0, 1), 4, 4);
    }
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(tile, 4, 4);
    // An origin at 5 centres the 15-unit box, since 5 + 15 + 5 = 25; pressed moves it down 1.
    const QPointF glyph(cell.x() + 5, cell.y() + 5 + (state == ToolbarState::Pressed ? 1 : 0));
    // The bottom gradient colour is the paper the album glyph fills its front photo with.
    drawGlyph(p, index, glyph, ink, bottom);
    p.restore();
}

QImage MainWindowArt::sheet(const QImage& background) const {
    QImage image = canvas(mw::sheetMinSize, m_scale);
    // Filled with the face first, so any area no piece covers shows the face colour.
    image.fill(m_palette.face);
    SkinPainter painter(image, m_palette);

    // Three toolbar rows, each over the backdrop the toolbar covers.
    const QRect toolbar = toQRect(mw::toolbar);
    const ToolbarState rows[] = {ToolbarState::Rest, ToolbarState::Pressed, ToolbarState::On};
    for (int row = 0; row < 3; ++row) {
        // Rows start at 0, 26 and 52, and the toolbar's backdrop is copied into each row before
        // its buttons.
        const int y = row * 26;
        painter.copyFrom(background, toolbar, QPoint(0, y));
        for (int i = 0; i < mw::toolbarButtonCount; ++i) {
            ToolbarState state = rows[row];
            // Only the two switchable buttons have an "on" image; the rest of that row repeats
            // the resting look so the sheet reads well.
            if (state == ToolbarState::On && i != mw::thumbnailsButton && i != mw::indexButton)
                state = ToolbarState::Rest;
            drawToolbarButton(painter, i, QPoint(i * mw::toolbarButtonWidth, y), state);
        }
    }

    // The style step button's place in the window, at the rest piece's size; its backdrop goes
    // under each of the three state pieces.
    const QRect stepPlace(mw::styleStepButton.x, mw::styleStepButton.y, mw::stepButtonRest.w,
                          mw::stepButtonRest.h);
    const std::pair<skin::SkinRect, SkinPainter::StepState> steps[] = {
        {mw::stepButtonRest, SkinPainter::StepState::Rest},
        {mw::stepButtonUpperPressed, SkinPainter::StepState::UpperPressed},
        {mw::stepButtonLowerPressed, SkinPainter::StepState::LowerPressed}};
    for (const auto& [piece, state] : steps) {
        painter.copyFrom(background, stepPlace, QPoint(piece.x, piece.y));
        painter.stepButton(toQRect(piece), state);
    }

    const std::tuple<skin::SkinRect, skin::SkinRect, SkinPainter::Glyph, bool> boxes[] = {
        {mw::minimiseRest, mw::minimiseBox, SkinPainter::Glyph::Minimise, false},
        {mw::minimisePressed, mw::minimiseBox, SkinPainter::Glyph::Minimise, true},
        {mw::closeRest, mw::closeBox, SkinPainter::Glyph::Close, false},
        {mw::closePressed, mw::closeBox, SkinPainter::Glyph::Close, true}};
    for (const auto& [piece, place, glyph, pressed] : boxes) {
        // Each title-button piece gets the backdrop from its box in the window before the button
        // is drawn.
        painter.copyFrom(background, toQRect(place), QPoint(piece.x, piece.y));
        painter.titleButton(toQRect(piece), glyph, pressed);
    }

    // The colour samples are set last so no piece paints over them.
    painter.samplePixel(mw::fieldBackSample, m_palette.fieldBack);
    painter.samplePixel(mw::fieldTextSample, m_palette.fieldText);
    painter.samplePixel(mw::titleTextSample, m_palette.titleText);
    return image;
}

}  // namespace quillaby::tools
