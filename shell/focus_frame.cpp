/*
 * Draws a border in one colour over a list while the list has the keyboard focus. The frame is a
 * child of the list and filters the list's events, so focus changes show or hide it and resizes
 * keep it on the list's edge.
 */
#include "shell/focus_frame.h"

#include <QEvent>
#include <QPainter>

namespace quillaby::shell {

FocusFrame::FocusFrame(QWidget* list) : QWidget(list), m_list(list) {
    setObjectName(list->objectName() + "FocusFrame");
    // Only the frame is drawn; the list shows through and gets every click.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(list->rect());
    // A list that already has the focus when the frame is made shows it at once.
    setVisible(list->hasFocus());
    list->installEventFilter(this);
}

void FocusFrame::setColour(const QColor& colour) {
    m_colour = colour;
    update();
}

bool FocusFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list) {
        switch (event->type()) {
            case QEvent::FocusIn:
                setGeometry(m_list->rect());
                // Raised above the list's other children, which would otherwise cover it.
                raise();
                show();
                break;
            case QEvent::FocusOut:
                hide();
                break;
            case QEvent::Resize:
                setGeometry(m_list->rect());
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect outer = rect();
    painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), kWidth), m_colour);
    // bottom() is top + height − 1, so a height of 100 fills rows 98 and 99.
    painter.fillRect(QRect(outer.left(), outer.bottom() - kWidth + 1, outer.width(), kWidth), m_colour);
    painter.fillRect(QRect(outer.left(), outer.top(), kWidth, outer.height()), m_colour);
    painter.fillRect(QRect(outer.right() - kWidth + 1, outer.top(), kWidth, outer.height()), m_colour);
}

}  // namespace quillaby::shell
