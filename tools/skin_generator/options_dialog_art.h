#pragma once
// The options dialog's background (optnfrm.bmp, with every caption) and sheet (optnbtns.bmp).

#include <QImage>

#include "tools/skin_generator/skin_palette.h"

namespace quillaby::tools {

class OptionsDialogArt {
public:
    explicit OptionsDialogArt(const SkinPalette& palette) : m_palette(palette) {}

    QImage background() const;
    QImage sheet(const QImage& background) const;

private:
    const SkinPalette& m_palette;
};

}  // namespace quillaby::tools
