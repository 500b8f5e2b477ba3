#pragma once
// The two small skinned windows: the progress window (progfrm.bmp, progbtns.bmp) and the
// message box (msgfrm.bmp, msgbtns.bmp).

#include <QImage>

#include "tools/skin_generator/skin_palette.h"

namespace quillaby::tools {

class SmallWindowArt {
public:
    explicit SmallWindowArt(const SkinPalette& palette) : m_palette(palette) {}

    QImage progressBackground() const;
    QImage progressSheet(const QImage& background) const;
    QImage messageBackground() const;
    QImage messageSheet(const QImage& background) const;

private:
    const SkinPalette& m_palette;
};

}  // namespace quillaby::tools
