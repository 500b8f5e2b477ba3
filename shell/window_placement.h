#pragma once
// Where the main window goes at start-up when its saved place may lie off every screen (a
// monitor unplugged since, a smaller desktop). Rectangles in, a position out: no widgets.

#include <QList>
#include <QPoint>
#include <QRect>

namespace quillaby::shell {

// The rows at the window's top by which it is dragged: the title label's strip.
inline constexpr int kTitleStripHeight = 20;

// True when some part of the window's title strip (its top kTitleStripHeight rows) lies on one of
// the screens' available areas, so the window can be grabbed and moved.
bool titleStripOnScreen(const QRect& window, const QList<QRect>& availableScreens);

// The window's top-left corner: its saved place when the title strip lies on a screen (negative
// positions on a monitor left of or above the primary one stay), else the first run's place,
// centred on the primary screen.
QPoint placeWindow(const QRect& saved, const QList<QRect>& availableScreens, const QRect& primaryScreen);

// The window's top-left corner once its right and bottom edges, where they stick out beyond
// screen, are pulled back onto it; the left and top edges are not corrected.
QPoint pullBackRightAndBottom(const QRect& window, const QRect& screen);

}  // namespace quillaby::shell
