#pragma once
// A skinned drop-down: a ChoiceBox clipped by a frame a little smaller than itself, so its border
// and its own button never show, and the skin's step button beside it.

#include <QString>

#include "skin/skin_geometry.h"

class QWidget;

namespace quillaby::skin {

class ChoiceBox;
class ScrollBusy;
class StepButton;

struct ClippedChoiceLayout {
    SkinRect frame;       // in the window
    SkinRect boxInFrame;  // starts left of and above the frame, so the frame cuts its border
    SkinRect stepButton;  // in the window
};

struct ClippedChoice {
    QWidget* frame;
    ChoiceBox* box;
    StepButton* step;

    // Builds the three on window; the names are the controls' object names.
    static ClippedChoice create(QWidget* window, ScrollBusy& busy, const ClippedChoiceLayout& layout,
                                const QString& frameName, const QString& boxName, const QString& stepName);
};

}  // namespace quillaby::skin
