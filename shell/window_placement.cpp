/*
 * Places the main window at start-up using rectangles only. titleStripOnScreen asks whether the
 * window's top strip overlaps any available area. placeWindow keeps the saved corner when it does
 * and centres the window on the primary screen when it does not. pullBackRightAndBottom shifts a
 * corner left or up so the right and bottom edges fit.
 */
#include "shell/window_placement.h"

#include <algorithm>

namespace quillaby::shell {

bool titleStripOnScreen(const QRect& window, const QList<QRect>& availableScreens) {
    // A window shorter than the strip uses its own height.
    const QRect strip(window.topLeft(), QSize(window.width(), std::min(kTitleStripHeight, window.height())));
    return std::any_of(availableScreens.begin(), availableScreens.end(),
                       [&](const QRect& screen) { return screen.intersects(strip); });
}

QPoint placeWindow(const QRect& saved, const QList<QRect>& availableScreens, const QRect& primaryScreen) {
    if (titleStripOnScreen(saved, availableScreens)) return saved.topLeft();
    // Example: a 400 by 300 window on a 1920 by 1080 primary at 0,0 goes to 760, 390; a window
    // wider than the screen gets a negative x.
    return QPoint(primaryScreen.x() + (primaryScreen.width() - saved.width()) / 2,
                  primaryScreen.y() + (primaryScreen.height() - saved.height()) / 2);
}

QPoint pullBackRightAndBottom(const QRect& window, const QRect& screen) {
    QPoint place = window.topLeft();
    if (window.x() + window.width() > screen.x() + screen.width())
        place.setX(screen.x() + screen.width() - window.width());
    if (window.y() + window.height() > screen.y() + screen.height())
        place.setY(screen.y() + screen.height() - window.height());
    return place;
}

}  // namespace quillaby::shell
