#pragma once
// The words of the options dialog: the headings and captions the skin generator draws into the
// dialog's bitmaps, and the names the dialog gives the controls they caption. One table, so what
// a screen reader says is what the eye reads beside the control. Qt-free, like skin_geometry.h.

#include <array>

#include "skin/skin_geometry.h"

namespace quillaby::skin::options_dialog {

inline constexpr const char* windowTitle = "Quillaby Options";

// In the order of `sliders`.
inline constexpr std::array<const char*, sliderCount> sliderCaptionTexts{
    "Thumbnail size (pixels)", "Photos per row", "Index image size (pixels)", "Albums per row"};

// In the order of `checkBoxes`. The background carries the first three, optncaps.bmp the others.
inline constexpr std::array<const char*, checkBoxCount> checkCaptionTexts{
    "Create thumbnails with every album", "Update the album index with every album",
    "Show file names under the thumbnails", "Phone photos and movies", "Browser copies of movies"};

// In the order of `buttons`.
inline constexpr std::array<const char*, 2> buttonCaptionTexts{"OK", "Cancel"};

// The index page's fields.
inline constexpr const char* styleCaption = "Style";
inline constexpr const char* titleCaption = "Title";
inline constexpr const char* descriptionCaption = "Description";

// Headings over the groups of controls.
inline constexpr const char* albumPagesHeading = "Album pages";
inline constexpr const char* albumIndexHeading = "Album index";
inline constexpr const char* automationHeading = "Automation";
inline constexpr const char* phoneFoldersHeading = "Phone folders";
inline constexpr const char* indexPageHeading = "Index page";

}  // namespace quillaby::skin::options_dialog
