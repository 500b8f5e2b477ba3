#pragma once
// The main window's background (mainfrm.bmp) and button sheet (mainbtns.bmp).

#include <QImage>

#include "tools/skin_generator/skin_palette.h"

namespace quillaby::tools {

class MainWindowArt {
public:
    explicit MainWindowArt(const SkinPalette& palette) : m_palette(palette) {}

    QImage background() const;
    // Pieces start from the background they are painted over, so pass the one just drawn.
    QImage sheet(const QImage& background) const;

private:
    enum class ToolbarState { Rest, Pressed, On };
    void drawToolbarButton(class SkinPainter& painter, int index, QPoint cell, ToolbarState state) const;

    const SkinPalette& m_palette;
};

}  // namespace quillaby::tools
