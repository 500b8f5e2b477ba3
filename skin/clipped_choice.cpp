/*
 * Builds a skinned drop-down from three widgets: a frame on the window, a ChoiceBox clipped inside
 * it, and a StepButton on the window tied to the box and to busy.
 */
#include "skin/clipped_choice.h"

#include <QWidget>

#include "skin/choice_box.h"
#include "skin/skin_image.h"
#include "skin/step_button.h"

namespace quillaby::skin {

ClippedChoice ClippedChoice::create(QWidget* window, ScrollBusy& busy, const ClippedChoiceLayout& layout,
                                    const QString& frameName, const QString& boxName,
                                    const QString& stepName) {
    auto* frame = new QWidget(window);
    frame->setObjectName(frameName);
    frame->setGeometry(toQRect(layout.frame));
    auto* box = new ChoiceBox(frame);
    box->setObjectName(boxName);
    box->setGeometry(toQRect(layout.boxInFrame));
    // boxInFrame.x is negative, so its negation is the hidden width: for example, x = -3 gives a
    // margin of 3.
    box->setClippedMargin(-layout.boxInFrame.x);
    // The step button is the window's child, not the frame's, so the frame does not clip it.
    auto* step = new StepButton(busy, box, window);
    step->setObjectName(stepName);
    step->setGeometry(toQRect(layout.stepButton));
    return {frame, box, step};
}

}  // namespace quillaby::skin
