/*
 * Ties a parentless window to an owner through transient parenthood, and places it on the owner's
 * screen or the primary one.
 */
#include "skin/owned_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace quillaby::skin {

void keepInFrontOf(QWidget* window, QWidget* owner) {
    if (!owner) return;
    QWidget* ownerWindow = owner->window();
    // winId() makes the native windows that carry the relation.
    window->winId();
    ownerWindow->winId();
    window->windowHandle()->setTransientParent(ownerWindow->windowHandle());
}

void placeOnScreen(QWidget* window, QWidget* owner, double downShare) {
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    // With a 1920 x 1080 screen, a 313 x 89 window and downShare 0.5: left (1920 - 313) / 2 = 803,
    // top 495.5 cut to 495.
    window->move(area.x() + (area.width() - window->width()) / 2,
                 area.y() + static_cast<int>((area.height() - window->height()) * downShare));
}

}  // namespace quillaby::skin
