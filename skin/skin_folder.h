#pragma once
// The files of a skin folder as a whole: which of its eight bitmaps cannot be read, and reading
// one with the default skin standing in for a file the skin lacks.

#include <QImage>
#include <QString>
#include <array>

#include "skin/skin_image.h"

namespace quillaby::skin {

// Every bitmap a skin folder holds: each window's background and button sheet.
inline constexpr std::array<const char*, 8> kSkinFiles{"mainfrm.bmp",  "mainbtns.bmp", "optnfrm.bmp",
                                                       "optnbtns.bmp", "progfrm.bmp",  "progbtns.bmp",
                                                       "msgfrm.bmp",   "msgbtns.bmp"};

// The name of the first of the eight bitmaps of folder (ending in "/") that is missing or cannot
// be read; empty when every one can be.
QString firstUnreadableSkinFile(const QString& folder);

// folder + name, or fallbackFolder + name when that cannot be read; null when neither can. Read
// for a screen of devicePixelRatio (skin_image.h).
SkinBitmap loadSkinBitmapOr(const QString& folder, const QString& fallbackFolder, const QString& name,
                            qreal devicePixelRatio);

}  // namespace quillaby::skin
