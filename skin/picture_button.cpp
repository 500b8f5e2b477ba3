#include "skin/picture_button.h"

#include <QMouseEvent>

#include "skin/skin_image.h"

namespace quillaby::skin {

PictureButton::PictureButton(QWidget* parent) : SkinControl(parent) {}

void PictureButton::setPieces(const QImage& sheet, SkinRect rest, SkinRect pressed) {
    m_rest = cutPiece(sheet, rest);
    m_pressed = cutPiece(sheet, pressed);
    drawImage(m_rest);
}

void PictureButton::pressed(QMouseEvent*) {
    m_down = true;
    drawImage(m_pressed);
}

void PictureButton::released(QMouseEvent* event) {
    // Whatever was pressed, the button comes back to rest wherever the pointer is.
    drawImage(m_rest);
    const bool click =
        m_down && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_down = false;
    if (click) Q_EMIT clicked();
}

}  // namespace quillaby::skin
