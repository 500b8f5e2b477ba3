/*
 * Paints the options dialog's art in skin pixels on canvases scaled by m_scale. background() lays
 * out the window face, the title, section headings, slider captions and grooves, the earlier
 * check-box captions and the field panels. sheet() and captionSheet() build each control piece the
 * same way: copyFrom first lays down the patch of the passed background that the control sits on,
 * then the control is painted over it. Because of this, background() must be drawn first and its
 * image passed in. Check-box captions split at od::firstCaptionPieceBox: those before it go into
 * the background, and the rest only into the caption sheet.
 */
#include "tools/skin_generator/options_dialog_art.h"

#include "skin/options_captions.h"
#include "tools/skin_generator/skin_painter.h"

namespace quillaby::tools {

namespace od = skin::options_dialog;

namespace {

// Height of the title band in skin pixels. The title text is centred vertically in it, and
// windowFace draws its separator on the row just below it.
constexpr int titleHeight = 19;
// Left edge of the right column, 16 pixels past the hairline at x 312 drawn between the columns.
constexpr int rightColumn = 328;
constexpr int rightColumnWidth = 218;

}  // namespace

QImage OptionsDialogArt::background() const {
    QImage image = canvas(od::windowSize, m_scale);
    SkinPainter painter(image, m_palette);
    painter.windowFace(QSize(od::windowSize.w, od::windowSize.h), titleHeight);

    // The dialog has no title label of its own, so its title is part of the picture.
    {
        QPainter& p = painter.painter();
        p.save();
        p.setFont(captionFont(12, true));
        p.setPen(m_palette.titleText);
        // The title starts 10 pixels in from the left and may use up to 300 pixels of the band's
        // width.
        p.drawText(QRect(10, 0, 300, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromLatin1(od::windowTitle));
        p.restore();
    }

    // Left column: the four sliders in two groups, then the switches.
    painter.sectionHeading(QRect(10, 24, 287, 16), QString::fromLatin1(od::albumPagesHeading));
    painter.sectionHeading(QRect(10, 150, 287, 16), QString::fromLatin1(od::albumIndexHeading));
    for (int i = 0; i < od::sliderCount; ++i) {
        const auto& s = od::sliders[i];
        // Each slider caption fills the gap from the slider's left arrow to 4 pixels short of its
        // value label, on the value label's row and at its height.
        painter.caption(
            QRect(s.leftArrow.x, s.valueLabel.y, s.valueLabel.x - s.leftArrow.x - 4, s.valueLabel.h),
            QString::fromLatin1(od::sliderCaptionTexts[i]));
        painter.sliderGroove(toQRect(s.track));
    }
    painter.sectionHeading(QRect(10, 266, 287, 16), QString::fromLatin1(od::automationHeading));
    // Only check boxes before firstCaptionPieceBox get their captions painted into the background;
    // captionSheet paints the later ones.
    for (int i = 0; i < od::firstCaptionPieceBox; ++i) {
        QRect area = toQRect(od::checkCaptions[i]);
        // Captions are raised two pixels above their boxes' rectangles; captionSheet applies the
        // same shift, so both kinds of caption line up.
        painter.caption(area.adjusted(0, -2, 0, -2), QString::fromLatin1(od::checkCaptionTexts[i]));
    }

    // The right column's switches: their captions are in the caption sheet.
    painter.sectionHeading(QRect(rightColumn, 266, rightColumnWidth, 16),
                           QString::fromLatin1(od::phoneFoldersHeading));

    // A hairline between the columns.
    painter.painter().fillRect(QRect(312, 30, 1, 290), m_palette.groove);

    // Right column: the album index page of the collection.
    painter.sectionHeading(QRect(rightColumn, 24, rightColumnWidth, 16),
                           QString::fromLatin1(od::indexPageHeading));
    painter.caption(QRect(rightColumn, 44, rightColumnWidth, 17), QString::fromLatin1(od::styleCaption));
    // A single panel surrounds both the style choice and its step button, found by uniting their
    // two rectangles.
    painter.fieldPanel(toQRect(od::styleChoiceFrame).united(toQRect(od::styleStepButton)), 2);
    painter.caption(QRect(rightColumn, 93, rightColumnWidth, 17), QString::fromLatin1(od::titleCaption));
    // The text boxes get a 3-pixel margin, one more than the style choice's 2, so their panels
    // stand slightly further out.
    painter.fieldPanel(toQRect(od::titleBox), 3);
    painter.caption(QRect(rightColumn, 143, rightColumnWidth, 17),
                    QString::fromLatin1(od::descriptionCaption));
    painter.fieldPanel(toQRect(od::descriptionBox), 3);

    // A closing rule one pixel high under the right column, at row 325.
    painter.painter().fillRect(QRect(rightColumn, 325, rightColumnWidth, 1), m_palette.groove);
    return image;
}

QImage OptionsDialogArt::sheet(const QImage& background) const {
    QImage image = canvas(od::sheetMinSize, m_scale);
    // Any part of the sheet not covered by a piece below keeps this face colour.
    image.fill(m_palette.face);
    SkinPainter painter(image, m_palette);

    // There are two buttons. The one whose index equals od::okButton is primary and the other is
    // secondary, and each is painted once at rest and once pressed.
    for (int k = 0; k < 2; ++k) {
        const auto kind =
            k == od::okButton ? SkinPainter::ButtonKind::Primary : SkinPainter::ButtonKind::Secondary;
        const QRect place = toQRect(od::buttons[k]);
        // Copying the button's own place in the dialog first gives the piece the same surroundings
        // it has there, so its antialiased rounded corners blend into the right colours.
        painter.copyFrom(background, place, QPoint(od::buttonRest[k].x, od::buttonRest[k].y));
        painter.button(toQRect(od::buttonRest[k]), kind, false,
                       QString::fromLatin1(od::buttonCaptionTexts[k]));
        painter.copyFrom(background, place, QPoint(od::buttonPressed[k].x, od::buttonPressed[k].y));
        painter.button(toQRect(od::buttonPressed[k]), kind, true,
                       QString::fromLatin1(od::buttonCaptionTexts[k]));
    }

    // All four arrow pieces and both thumb pieces take their backdrops from the first slider's
    // positions.
    const auto& slider = od::sliders[0];
    const std::tuple<skin::SkinRect, skin::SkinRect, bool, bool> arrows[] = {
        {od::leftArrowRest, slider.leftArrow, true, false},
        {od::leftArrowPressed, slider.leftArrow, true, true},
        {od::rightArrowRest, slider.rightArrow, false, false},
        {od::rightArrowPressed, slider.rightArrow, false, true}};
    // Each tuple is the piece's rectangle in the sheet, the dialog rectangle to copy from, whether
    // the arrow points left, and whether it is pressed.
    for (const auto& [piece, place, left, pressed] : arrows) {
        painter.copyFrom(background, toQRect(place), QPoint(piece.x, piece.y));
        painter.arrowButton(toQRect(piece), left, pressed);
    }

    // The thumb slides along the groove; start both images from a plain stretch of it.
    for (const auto& [piece, pressed] :
         {std::pair{od::thumbRest, false}, std::pair{od::thumbPressed, true}}) {
        // Both thumb images start from slider.thumbStart, which the comment above describes as a
        // plain stretch of the groove.
        painter.copyFrom(background, toQRect(slider.thumbStart), QPoint(piece.x, piece.y));
        painter.sliderThumb(toQRect(piece), pressed);
    }

    for (int state = 0; state < 2; ++state) {
        const auto& piece = od::checkBoxImage[state];
        // Both check-box states copy their backdrop from the first check box; state 1 is the
        // checked image.
        painter.copyFrom(background, toQRect(od::checkBoxes[0]), QPoint(piece.x, piece.y));
        painter.checkBox(toQRect(piece), state == 1);
    }

    for (const auto& [piece, pressed] :
         {std::pair{od::closeRest, false}, std::pair{od::closePressed, true}}) {
        painter.copyFrom(background, toQRect(od::closeBox), QPoint(piece.x, piece.y));
        painter.titleButton(toQRect(piece), SkinPainter::Glyph::Close, pressed);
    }

    // The copied patch uses the step button's origin in the dialog but the rest piece's size, so
    // it matches the piece exactly.
    const QRect stepPlace(od::styleStepButton.x, od::styleStepButton.y, od::stepButtonRest.w,
                          od::stepButtonRest.h);
    const std::pair<skin::SkinRect, SkinPainter::StepState> steps[] = {
        {od::stepButtonRest, SkinPainter::StepState::Rest},
        {od::stepButtonUpperPressed, SkinPainter::StepState::UpperPressed},
        {od::stepButtonLowerPressed, SkinPainter::StepState::LowerPressed}};
    for (const auto& [piece, state] : steps) {
        painter.copyFrom(background, stepPlace, QPoint(piece.x, piece.y));
        painter.stepButton(toQRect(piece), state);
    }

    // Two single pixels at fixed points of the sheet record the field back and field text colours.
    painter.samplePixel(od::fieldBackSample, m_palette.fieldBack);
    painter.samplePixel(od::fieldTextSample, m_palette.fieldText);
    return image;
}

// Caption piece k belongs to check box firstCaptionPieceBox + k. Its backdrop is copied from that
// box's caption area in the background.
QImage OptionsDialogArt::captionSheet(const QImage& background) const {
    QImage image = canvas(od::captionSheetSize, m_scale);
    image.fill(m_palette.face);
    SkinPainter painter(image, m_palette);
    for (size_t k = 0; k < od::captionPieces.size(); ++k) {
        const auto& piece = od::captionPieces[k];
        painter.copyFrom(background, toQRect(od::checkCaptions[od::firstCaptionPieceBox + k]),
                         QPoint(piece.x, piece.y));
        // Placed as the background's own captions are, two pixels up, and kept to its piece.
        QPainter& p = painter.painter();
        p.save();
        // Clipping to the piece keeps the raised text from spilling into neighbouring pieces of
        // the sheet.
        p.setClipRect(toQRect(piece));
        painter.caption(toQRect(piece).adjusted(0, -2, 0, -2),
                        QString::fromLatin1(od::checkCaptionTexts[od::firstCaptionPieceBox + k]));
        p.restore();
    }
    return image;
}

}  // namespace quillaby::tools
