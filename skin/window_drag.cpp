#include "skin/window_drag.h"

#include <QMouseEvent>
#include <QWidget>

namespace quillaby::skin {

WindowDrag::WindowDrag(QWidget* window) : QObject(window), m_window(window) { addArea(window); }

void WindowDrag::addArea(QWidget* area) {
    area->setMouseTracking(true);
    area->installEventFilter(this);
}

bool WindowDrag::eventFilter(QObject* watched, QEvent* event) {
    auto* area = qobject_cast<QWidget*>(watched);
    if (!area) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A press that a child ignored reaches the window too; only the first one starts the drag.
            if (m_dragging) return false;
            m_dragging = true;
            m_pressedArea = area;
            m_pointerOrigin = mouse->globalPosition();
            m_windowOrigin = m_window->pos();
            area->setCursor(Qt::SizeAllCursor);
            return false;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (m_dragging && area == m_pressedArea) {
                // Differences of global positions: the window has moved under the pointer since the
                // press, so positions inside it would lag behind a moving window.
                const QPointF moved = mouse->globalPosition() - m_pointerOrigin;
                m_window->move(m_windowOrigin + moved.toPoint());
            }
            Q_EMIT pointerMoved();
            return false;
        }
        case QEvent::MouseButtonRelease:
            if (m_dragging && area == m_pressedArea) {
                m_dragging = false;
                area->unsetCursor();
                m_pressedArea = nullptr;
            }
            return false;
        default:
            return false;
    }
}

}  // namespace quillaby::skin
