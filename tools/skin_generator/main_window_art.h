#pragma once
// The main window's background (mainfrm.bmp) and button sheet (mainbtns.bmp).

#include <QImage>

#include "tools/skin_generator/skin_palette.h"

namespace quillaby::tools {

class MainWindowArt {
public:
    // scale: device pixels per skin pixel (1, or 2 for the "@2x" bitmaps).
    MainWindowArt(const SkinPalette& palette, int scale) : m_palette(palette), m_scale(scale) {}

    QImage background() const;
    // Pieces start from the background they are painted over, so pass the one just drawn.
    QImage sheet(const QImage& background) const;

private:
    enum class ToolbarState { Rest, Pressed, On };
    void drawToolbarButton(class SkinPainter& painter, int index, QPoint cell, ToolbarState state) const;

    const SkinPalette& m_palette;
    int m_scale;
};

}  // namespace quillaby::tools
