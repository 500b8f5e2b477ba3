#pragma once
// Where every piece of a skin lives: the window sizes and control places that the background
// bitmaps have to fit, and the rectangles and one-pixel colour samples cut from each window's
// button sheet. All values are pixels. Qt-free so the skin generator, the sheet tests and the
// windows read the same table; a skin whose sheets keep to these places works in every window.
//
// Sheet rectangles are source rectangles in the sheet; control rectangles are places in the
// window (or, for a clipped list, inside its frame).

#include <array>
#include <cstddef>

namespace quillaby::skin {

struct SkinRect {
    int x, y, w, h;
};

struct SkinPoint {
    int x, y;
};

struct SkinSize {
    int w, h;
};

// True when the rectangle lies wholly inside an image of the given size.
constexpr bool fitsIn(SkinRect r, SkinSize size) {
    return r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= size.w && r.y + r.h <= size.h;
}
constexpr bool fitsIn(SkinPoint p, SkinSize size) {
    return p.x >= 0 && p.y >= 0 && p.x < size.w && p.y < size.h;
}

// ---------------------------------------------------------------------------------------------
// Main window: mainfrm.bmp (background) and mainbtns.bmp (sheet).
namespace main_window {

inline constexpr SkinSize windowSize{457, 409};
inline constexpr int uncoveredGrey = 224;  // back colour where the background does not reach

// Places of the controls the background is drawn around.
inline constexpr SkinRect titleLabel{8, 2, 401, 17};
inline constexpr SkinRect minimiseBox{421, 2, 16, 14};
inline constexpr SkinRect closeBox{439, 2, 16, 14};
inline constexpr SkinRect toolbar{8, 24, 130, 25};
inline constexpr SkinRect styleHoverArea{136, 24, 145, 25};
inline constexpr SkinRect styleChoiceFrame{140, 27, 117, 19};
inline constexpr SkinRect styleChoiceInFrame{-2, -2, 135, 21};
inline constexpr SkinRect styleStepButton{256, 27, 17, 19};
inline constexpr SkinRect statusLabel{288, 30, 159, 13};
inline constexpr SkinRect driveChoiceFrame{8, 56, 201, 19};
inline constexpr SkinRect driveChoiceInFrame{-2, -2, 219, 21};
inline constexpr SkinRect driveStepButton{208, 56, 17, 19};
inline constexpr SkinRect folderList{8, 80, 217, 156};
inline constexpr SkinRect titleBox{235, 83, 210, 13};
inline constexpr SkinRect descriptionBox{235, 133, 210, 100};
inline constexpr SkinRect photoList{8, 242, 217, 158};
inline constexpr SkinRect previewArea{236, 246, 210, 151};

// Toolbar: five 25-pixel buttons; x 125..129 is a sixth cell without command.
inline constexpr int toolbarButtonCount = 5;
inline constexpr int toolbarButtonWidth = 25;
inline constexpr int albumButton = 0;
inline constexpr int thumbnailsButton = 1;
inline constexpr int indexButton = 2;
inline constexpr int optionsButton = 3;
inline constexpr int skinsButton = 4;

// Sheet pieces.
inline constexpr SkinSize sheetMinSize{130, 106};
inline constexpr SkinRect toolbarRest{0, 0, 130, 25};
inline constexpr std::array<SkinRect, toolbarButtonCount> toolbarButtonRest{
    {{0, 0, 25, 25}, {25, 0, 25, 25}, {50, 0, 25, 25}, {75, 0, 25, 25}, {100, 0, 25, 25}}};
inline constexpr std::array<SkinRect, toolbarButtonCount> toolbarButtonPressed{
    {{0, 26, 25, 25}, {25, 26, 25, 25}, {50, 26, 25, 25}, {75, 26, 25, 25}, {100, 26, 25, 25}}};
inline constexpr SkinRect thumbnailsButtonOn{25, 52, 25, 25};  // while AutoThumbnails is on
inline constexpr SkinRect indexButtonOn{50, 52, 25, 25};       // while AutoIndex is on

inline constexpr SkinPoint fieldBackSample{0, 78};  // lists, boxes and choices
inline constexpr SkinPoint fieldTextSample{0, 80};  // the same, and the status label
inline constexpr SkinPoint titleTextSample{0, 82};  // the title label

// The step buttons are 17 x 19; their images are one pixel narrower and lower.
inline constexpr SkinRect stepButtonRest{2, 79, 16, 18};
inline constexpr SkinRect stepButtonUpperPressed{19, 79, 16, 18};
inline constexpr SkinRect stepButtonLowerPressed{36, 79, 16, 18};

inline constexpr SkinRect minimiseRest{53, 78, 16, 14};
inline constexpr SkinRect closeRest{70, 78, 16, 14};
inline constexpr SkinRect minimisePressed{53, 92, 16, 14};
inline constexpr SkinRect closePressed{70, 92, 16, 14};

}  // namespace main_window

// ---------------------------------------------------------------------------------------------
// Progress window: progfrm.bmp and progbtns.bmp.
namespace progress_window {

inline constexpr SkinSize windowSize{313, 89};

inline constexpr SkinRect bar{9, 25, 295, 23};
inline constexpr SkinRect statusLabel{8, 62, 209, 13};
inline constexpr SkinRect cancelButton{224, 56, 81, 25};
inline constexpr int barTextY = 4;  // top of the percentage text inside the bar

inline constexpr SkinSize sheetMinSize{295, 99};
inline constexpr SkinRect emptyBar{0, 0, 295, 23};
inline constexpr SkinRect fullBar{0, 24, 295, 23};
inline constexpr SkinRect cancelRest{2, 48, 81, 25};
inline constexpr SkinRect cancelPressed{2, 74, 81, 25};
inline constexpr SkinPoint emptyTextSample{0, 48};  // percentage over the unfilled part
inline constexpr SkinPoint fullTextSample{0, 50};   // percentage over the filled part
inline constexpr SkinPoint statusTextSample{0, 52};

}  // namespace progress_window

// ---------------------------------------------------------------------------------------------
// Message box: msgfrm.bmp and msgbtns.bmp.
namespace message_box {

inline constexpr SkinSize windowSize{215, 149};

inline constexpr SkinRect titleLabel{8, 0, 81, 17};
inline constexpr SkinRect messageLabel{8, 24, 201, 81};
inline constexpr int yesButton = 0;
inline constexpr int noButton = 1;
inline constexpr std::array<SkinRect, 2> buttons{{{42, 116, 81, 25}, {126, 116, 81, 25}}};
inline constexpr SkinRect closeBox{199, 2, 14, 12};

inline constexpr SkinSize sheetMinSize{163, 77};
inline constexpr std::array<SkinRect, 2> buttonRest{{{0, 0, 81, 25}, {82, 0, 81, 25}}};
inline constexpr std::array<SkinRect, 2> buttonPressed{{{0, 26, 81, 25}, {82, 26, 81, 25}}};
inline constexpr SkinPoint messageTextSample{0, 52};
inline constexpr SkinPoint titleTextSample{0, 54};
inline constexpr SkinRect closeRest{2, 52, 14, 12};
inline constexpr SkinRect closePressed{2, 65, 14, 12};

}  // namespace message_box

// ---------------------------------------------------------------------------------------------
// Options dialog: optnfrm.bmp and optnbtns.bmp, with its four sliders and three check boxes.
namespace options_dialog {

inline constexpr SkinSize windowSize{561, 371};

inline constexpr SkinRect closeBox{543, 2, 16, 14};

// Sliders, in this order: ThumbnailSize, PhotosPerRow, IndexImageSize, AlbumsPerRow.
inline constexpr int sliderCount = 4;
inline constexpr int thumbnailSizeSlider = 0;
inline constexpr int photosPerRowSlider = 1;
inline constexpr int indexImageSizeSlider = 2;
inline constexpr int albumsPerRowSlider = 3;

struct SliderPlaces {
    SkinRect leftArrow;   // one step down
    SkinRect track;       // a press pages towards the press point
    SkinRect thumbStart;  // the thumb's place before the first update
    SkinRect rightArrow;  // one step up
    SkinRect valueLabel;  // right-aligned value
};

struct SliderRange {
    int minimum, maximum, arrowStep, pageStep;
};

constexpr SliderPlaces sliderAt(int rowY, int thumbY, int labelY) {
    return {{16, rowY, 17, 17},
            {32, rowY, 249, 17},
            {40, thumbY, 13, 13},
            {280, rowY, 17, 17},
            {267, labelY, 28, 17}};
}

inline constexpr std::array<SliderPlaces, sliderCount> sliders{
    {sliderAt(64, 66, 44), sliderAt(112, 114, 92), sliderAt(192, 194, 172), sliderAt(240, 242, 220)}};
inline constexpr std::array<SliderRange, sliderCount> sliderRanges{
    {{16, 640, 1, 16}, {1, 24, 1, 2}, {16, 640, 1, 8}, {1, 24, 1, 2}}};
inline constexpr int thumbTravelMin = 33;   // left arrow's right edge
inline constexpr int thumbTravelMax = 267;  // right arrow's left edge less the thumb width

// Check boxes, in this order: AutoThumbnails, AutoIndex, AddFileNames in the left column, then
// NewKinds and MovieCopies in the right column, level with the first two.
inline constexpr int checkBoxCount = 5;
inline constexpr int newKindsCheck = 3;
inline constexpr int movieCopiesCheck = 4;
inline constexpr std::array<SkinRect, checkBoxCount> checkBoxes{
    {{8, 288, 13, 13}, {8, 312, 13, 13}, {8, 336, 13, 13}, {328, 288, 13, 13}, {328, 312, 13, 13}}};
inline constexpr std::array<SkinRect, checkBoxCount> checkCaptions{
    {{24, 288, 273, 17}, {24, 312, 273, 17}, {24, 336, 273, 17}, {344, 288, 202, 17}, {344, 312, 202, 17}}};
// The captions of the right column's boxes, which older skins' backgrounds do not carry, come
// from their own bitmap (optncaps.bmp), one below the other; each is the caption's area of the
// background with the caption drawn on it.
inline constexpr int firstCaptionPieceBox = newKindsCheck;
inline constexpr std::array<SkinRect, 2> captionPieces{{{0, 0, 202, 17}, {0, 17, 202, 17}}};
inline constexpr SkinSize captionSheetSize{202, 34};

// Index details of the collection.
inline constexpr SkinRect styleChoiceFrame{328, 64, 202, 19};
inline constexpr SkinRect styleChoiceInFrame{-2, -2, 220, 21};
inline constexpr SkinRect styleStepButton{529, 64, 17, 19};
inline constexpr SkinRect titleBox{332, 115, 210, 13};
inline constexpr SkinRect descriptionBox{332, 165, 210, 94};
// Live text in the title bar, right of the title the background carries and short of the close
// box: the collection whose index page the dialog edits. Its colour stands out on the bar's,
// sampled from the background.
inline constexpr SkinRect indexPageLabel{140, 0, 398, 19};
inline constexpr SkinPoint titleBarSample{300, 9};

inline constexpr int okButton = 0;
inline constexpr int cancelButton = 1;
inline constexpr std::array<SkinRect, 2> buttons{{{400, 336, 73, 25}, {480, 336, 73, 25}}};

// Sheet pieces. The Cancel images end at x 147, so the sheet is at least that wide (the narrower
// 133 the list-step images alone would need is not enough).
inline constexpr SkinSize sheetMinSize{147, 87};
inline constexpr std::array<SkinRect, 2> buttonRest{{{0, 0, 73, 25}, {74, 0, 73, 25}}};
inline constexpr std::array<SkinRect, 2> buttonPressed{{{0, 26, 73, 25}, {74, 26, 73, 25}}};
inline constexpr SkinRect leftArrowRest{2, 52, 17, 17};
inline constexpr SkinRect rightArrowRest{20, 52, 17, 17};
inline constexpr SkinRect leftArrowPressed{2, 70, 17, 17};
inline constexpr SkinRect rightArrowPressed{20, 70, 17, 17};
inline constexpr SkinRect thumbRest{52, 52, 13, 13};
inline constexpr SkinRect thumbPressed{52, 66, 13, 13};
// Indexed by the check box state: 0 unchecked, 1 checked.
inline constexpr std::array<SkinRect, 2> checkBoxImage{{{38, 52, 13, 13}, {38, 66, 13, 13}}};
inline constexpr SkinRect closeRest{66, 52, 16, 14};
inline constexpr SkinRect closePressed{66, 67, 16, 14};
inline constexpr SkinRect stepButtonRest{83, 53, 16, 18};
inline constexpr SkinRect stepButtonUpperPressed{100, 53, 16, 18};
inline constexpr SkinRect stepButtonLowerPressed{117, 53, 16, 18};
inline constexpr SkinPoint fieldBackSample{0, 52};  // title, description and style boxes
inline constexpr SkinPoint fieldTextSample{0, 54};  // the same, and the value labels

}  // namespace options_dialog

// ---------------------------------------------------------------------------------------------
// Compile-time guards: every table has its length and every piece lies inside its sheet and
// every control inside its window, so a typo here fails the build instead of a cut.
namespace detail {

template <typename T, std::size_t N, typename Size>
constexpr bool allFit(const std::array<T, N>& pieces, Size size) {
    for (const auto& p : pieces)
        if (!fitsIn(p, size)) return false;
    return true;
}

constexpr bool slidersFit() {
    for (const auto& s : options_dialog::sliders)
        if (!allFit(std::array{s.leftArrow, s.track, s.thumbStart, s.rightArrow, s.valueLabel},
                    options_dialog::windowSize))
            return false;
    return true;
}

namespace mw = main_window;
static_assert(mw::toolbarButtonRest.size() == mw::toolbarButtonCount);
static_assert(mw::toolbarButtonPressed.size() == mw::toolbarButtonCount);
static_assert(mw::toolbarButtonCount * mw::toolbarButtonWidth + 5 == mw::toolbar.w);
static_assert(allFit(mw::toolbarButtonRest, mw::sheetMinSize));
static_assert(allFit(mw::toolbarButtonPressed, mw::sheetMinSize));
static_assert(allFit(std::array{mw::toolbarRest, mw::thumbnailsButtonOn, mw::indexButtonOn,
                                mw::stepButtonRest, mw::stepButtonUpperPressed, mw::stepButtonLowerPressed,
                                mw::minimiseRest, mw::closeRest, mw::minimisePressed, mw::closePressed},
                     mw::sheetMinSize));
static_assert(allFit(std::array{mw::fieldBackSample, mw::fieldTextSample, mw::titleTextSample},
                     mw::sheetMinSize));
static_assert(allFit(std::array{mw::titleLabel, mw::minimiseBox, mw::closeBox, mw::toolbar,
                                mw::styleHoverArea, mw::styleChoiceFrame, mw::styleStepButton,
                                mw::statusLabel, mw::driveChoiceFrame, mw::driveStepButton, mw::folderList,
                                mw::titleBox, mw::descriptionBox, mw::photoList, mw::previewArea},
                     mw::windowSize));

namespace pw = progress_window;
static_assert(allFit(std::array{pw::emptyBar, pw::fullBar, pw::cancelRest, pw::cancelPressed},
                     pw::sheetMinSize));
static_assert(allFit(std::array{pw::emptyTextSample, pw::fullTextSample, pw::statusTextSample},
                     pw::sheetMinSize));
static_assert(allFit(std::array{pw::bar, pw::statusLabel, pw::cancelButton}, pw::windowSize));
static_assert(pw::emptyBar.w == pw::bar.w && pw::emptyBar.h == pw::bar.h);

namespace mb = message_box;
static_assert(mb::buttons.size() == 2 && mb::buttonRest.size() == 2 && mb::buttonPressed.size() == 2);
static_assert(allFit(mb::buttonRest, mb::sheetMinSize));
static_assert(allFit(mb::buttonPressed, mb::sheetMinSize));
static_assert(allFit(std::array{mb::closeRest, mb::closePressed}, mb::sheetMinSize));
static_assert(allFit(std::array{mb::messageTextSample, mb::titleTextSample}, mb::sheetMinSize));
static_assert(allFit(mb::buttons, mb::windowSize));
static_assert(allFit(std::array{mb::titleLabel, mb::messageLabel, mb::closeBox}, mb::windowSize));

namespace od = options_dialog;
static_assert(od::sliders.size() == od::sliderCount && od::sliderRanges.size() == od::sliderCount);
static_assert(od::checkBoxes.size() == od::checkBoxCount && od::checkCaptions.size() == od::checkBoxCount);
static_assert(od::sliders[0].leftArrow.x + od::sliders[0].leftArrow.w == od::thumbTravelMin);
static_assert(od::sliders[0].rightArrow.x - od::sliders[0].thumbStart.w == od::thumbTravelMax);
static_assert(allFit(od::buttonRest, od::sheetMinSize));
static_assert(allFit(od::buttonPressed, od::sheetMinSize));
static_assert(allFit(od::checkBoxImage, od::sheetMinSize));
static_assert(allFit(std::array{od::leftArrowRest, od::rightArrowRest, od::leftArrowPressed,
                                od::rightArrowPressed, od::thumbRest, od::thumbPressed, od::closeRest,
                                od::closePressed, od::stepButtonRest, od::stepButtonUpperPressed,
                                od::stepButtonLowerPressed},
                     od::sheetMinSize));
static_assert(allFit(std::array{od::fieldBackSample, od::fieldTextSample}, od::sheetMinSize));
static_assert(allFit(od::buttons, od::windowSize));
static_assert(allFit(od::checkBoxes, od::windowSize));
static_assert(allFit(od::checkCaptions, od::windowSize));
static_assert(allFit(od::captionPieces, od::captionSheetSize));
static_assert(od::firstCaptionPieceBox + od::captionPieces.size() == od::checkBoxCount);
static_assert(od::captionPieces[0].w == od::checkCaptions[od::firstCaptionPieceBox].w &&
              od::captionPieces[0].h == od::checkCaptions[od::firstCaptionPieceBox].h);
static_assert(allFit(std::array{od::closeBox, od::styleChoiceFrame, od::styleStepButton, od::titleBox,
                                od::descriptionBox, od::indexPageLabel},
                     od::windowSize));
static_assert(fitsIn(od::titleBarSample, od::windowSize));
static_assert(od::indexPageLabel.x + od::indexPageLabel.w <= od::closeBox.x);
static_assert(slidersFit());

}  // namespace detail
}  // namespace quillaby::skin
