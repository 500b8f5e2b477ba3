#include "skin/step_button.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QMouseEvent>

#include "skin/skin_image.h"

namespace quillaby::skin {

StepButton::StepButton(ScrollBusy& busy, QComboBox* choice, QWidget* parent)
    : SkinControl(parent), m_busy(busy), m_choice(choice) {}

void StepButton::setPieces(const QImage& sheet, const StepButtonPieces& pieces) {
    m_rest = cutPiece(sheet, pieces.rest);
    m_upperPressed = cutPiece(sheet, pieces.upperPressed);
    m_lowerPressed = cutPiece(sheet, pieces.lowerPressed);
    drawImage(m_rest);
}

void StepButton::pressed(QMouseEvent* event) {
    if (m_busy.isSet()) return;
    const double y = event->position().y();
    drawImage(y < halfway ? m_upperPressed : m_lowerPressed);
}

void StepButton::released(QMouseEvent* event) {
    if (m_busy.isSet()) return;
    ScrollBusy::Guard guard(m_busy);
    QCoreApplication::processEvents();
    drawImage(m_rest);

    // The press shows the lower image at the halfway row, yet a release there steps back: both
    // tests are kept exactly so, a press and a release read the same row differently.
    const double y = event->position().y();
    const int count = m_choice->count();
    const int selected = m_choice->currentIndex();
    if (y > halfway && selected < count - 1)
        m_choice->setCurrentIndex(selected + 1);
    else if (y <= halfway && selected > 0)
        m_choice->setCurrentIndex(selected - 1);
    QCoreApplication::processEvents();
}

void StepButton::moved(QMouseEvent*) { Q_EMIT hovered(); }

}  // namespace quillaby::skin
