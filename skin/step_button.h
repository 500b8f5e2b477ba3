#pragma once
// The small up/down button beside a clipped choice: the upper half steps the choice to the
// previous entry, the lower half to the next. A release while another scroll action is letting
// events run does nothing (ScrollBusy).

#include "skin/scroll_busy.h"
#include "skin/skin_control.h"

class QComboBox;

namespace quillaby::skin {

struct StepButtonPieces {
    SkinRect rest;
    SkinRect upperPressed;
    SkinRect lowerPressed;
};

class StepButton : public SkinControl {
    Q_OBJECT
public:
    StepButton(ScrollBusy& busy, QComboBox* choice, QWidget* parent = nullptr);

    // Cuts the three images from the sheet and shows the one at rest.
    void setPieces(const QImage& sheet, const StepButtonPieces& pieces);

    // The row at which the halves meet: a press above it shows the upper image.
    static constexpr int halfway = 8;

Q_SIGNALS:
    void hovered();

protected:
    void pressed(QMouseEvent* event) override;
    void released(QMouseEvent* event) override;
    void moved(QMouseEvent* event) override;

private:
    ScrollBusy& m_busy;
    QComboBox* m_choice;
    QImage m_rest;
    QImage m_upperPressed;
    QImage m_lowerPressed;
};

}  // namespace quillaby::skin
