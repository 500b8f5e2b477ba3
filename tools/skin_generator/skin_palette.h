#pragma once
// The colours of one skin. Every bitmap of a skin is drawn from these, so a new skin is a new
// palette; the geometry stays the same for all of them.

#include <QColor>
#include <QString>
#include <vector>

namespace quillaby::tools {

struct SkinPalette {
    QString folderName;

    QColor frame;     // outer border line of every window
    QColor titleTop;  // title bar gradient
    QColor titleBottom;
    QColor titleText;     // title label (sampled)
    QColor titleGlyph;    // minimise and close glyphs
    QColor closePressed;  // close box while pressed

    QColor face;       // window body
    QColor faceShade;  // bottom of the body gradient
    QColor caption;    // captions drawn into the backgrounds
    QColor heading;    // section headings
    QColor groove;     // slider tracks

    QColor fieldBack;  // lists and text boxes (sampled)
    QColor fieldText;  // (sampled)
    QColor fieldBorder;
    QColor well;  // photo preview backdrop

    QColor accent;  // primary buttons, filled bar, toggled toolbar buttons
    QColor accentDark;
    QColor accentText;

    QColor buttonTop;  // secondary buttons and toolbar
    QColor buttonBottom;
    QColor buttonBorder;
    QColor buttonText;
    QColor icon;  // toolbar glyphs

    QColor barTrack;      // empty progress bar
    QColor barTextEmpty;  // (sampled)
    QColor barTextFull;   // (sampled)

    bool clouds = false;  // soft clouds in the title bars
};

// Every skin the generator draws, the default first.
std::vector<SkinPalette> skinPalettes();

}  // namespace quillaby::tools
