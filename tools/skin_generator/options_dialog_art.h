#pragma once
// The options dialog's background (optnfrm.bmp, with the captions older skins carry), sheet
// (optnbtns.bmp) and the captions of the newer check boxes (optncaps.bmp).

#include <QImage>

#include "tools/skin_generator/skin_palette.h"

namespace quillaby::tools {

class OptionsDialogArt {
public:
    // scale: device pixels per skin pixel (1, or 2 for the "@2x" bitmaps).
    OptionsDialogArt(const SkinPalette& palette, int scale) : m_palette(palette), m_scale(scale) {}

    QImage background() const;
    QImage sheet(const QImage& background) const;
    QImage captionSheet(const QImage& background) const;

private:
    const SkinPalette& m_palette;
    int m_scale;
};

}  // namespace quillaby::tools
