#pragma once
// Moves a borderless window by dragging one of its areas (its background, its title text): the
// point pressed stays under the pointer. The window may be dragged partly off the screen.

#include <QObject>
#include <QPoint>

class QWidget;

namespace quillaby::skin {

class WindowDrag : public QObject {
    Q_OBJECT
public:
    // Drags `window`; the window's own background is a drag area from the start.
    explicit WindowDrag(QWidget* window);

    void addArea(QWidget* area);

Q_SIGNALS:
    // The pointer moved over a drag area, dragging or not.
    void pointerMoved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    bool m_dragging = false;
    QPointF m_pointerOrigin;  // global, where the press was
    QPoint m_windowOrigin;    // the window's place at the press
    QWidget* m_pressedArea = nullptr;
};

}  // namespace quillaby::skin
