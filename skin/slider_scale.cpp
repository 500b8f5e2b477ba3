/*
 * Converts between slider values and thumb pixels and applies one press to the shown value.
 * positionFor and valueFor scale linearly between the value range and the thumb's travel, and
 * update rounds, steps and clamps.
 */
#include "skin/slider_scale.h"

#include <algorithm>
#include <cmath>

namespace quillaby::skin {

double nearestWhole(double x) {
    // nearbyint rounds halves to even under the default rounding mode.
    return std::nearbyint(x);
}

int SliderScale::positionFor(double value) const {
    const double inRange = std::clamp(value, double(minimum), double(maximum));
    // With minimum 0, maximum 10, positionMin 20 and positionMax 120 this is 10 pixels per unit,
    // so value 3 gives offset 30 and position 50.
    const float pixelsPerUnit = float(positionMax - positionMin) / float(maximum - minimum);
    const float offset = float(inRange - minimum) * pixelsPerUnit;
    return positionMin + int(nearestWhole(offset));
}

double SliderScale::valueFor(int position) const {
    const int onTrack = std::clamp(position, positionMin, positionMax);
    const float unitsPerPixel = float(maximum - minimum) / float(positionMax - positionMin);
    const float value = float(minimum) + float(onTrack - positionMin) * unitsPerPixel;
    return nearestWhole(value);
}

double SliderScale::update(double shown, const SliderPress& press, int thumbLeft) const {
    double value = nearestWhole(shown);
    switch (press.action) {
        case SliderAction::StepDown:
            value -= press.step;
            break;
        case SliderAction::StepUp:
            value += press.step;
            break;
        case SliderAction::Page: {
            // Pages towards the press point until the thumb covers it.
            const int thumbOnTrack = thumbLeft - trackLeft;
            // With trackLeft 10, thumbLeft 50 and thumbWidth 12, the thumb covers offsets 40 to
            // 52. A press at 60 pages up, one at 30 pages down, and one at 45 leaves the value as
            // it is.
            if (press.pressOffset > thumbOnTrack + thumbWidth)
                value += press.step;
            else if (press.pressOffset < thumbOnTrack)
                value -= press.step;
            break;
        }
        case SliderAction::None:
            break;
    }
    // Steps can carry the value past either end; the clamp keeps every result inside the range.
    return std::clamp(value, double(minimum), double(maximum));
}

}  // namespace quillaby::skin
