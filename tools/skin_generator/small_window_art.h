#pragma once
// The two small skinned windows: the progress window (progfrm.bmp, progbtns.bmp) and the
// message box (msgfrm.bmp, msgbtns.bmp).

#include <QImage>

#include "tools/skin_generator/skin_palette.h"

namespace quillaby::tools {

class SmallWindowArt {
public:
    // scale: device pixels per skin pixel (1, or 2 for the "@2x" bitmaps).
    SmallWindowArt(const SkinPalette& palette, int scale) : m_palette(palette), m_scale(scale) {}

    QImage progressBackground() const;
    QImage progressSheet(const QImage& background) const;
    QImage messageBackground() const;
    QImage messageSheet(const QImage& background) const;

private:
    const SkinPalette& m_palette;
    int m_scale;
};

}  // namespace quillaby::tools
