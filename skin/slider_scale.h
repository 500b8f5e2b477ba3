#pragma once
// The arithmetic of a skinned slider, with no window: where the thumb stands for a value, which
// value a thumb position stands for, and what one update (an arrow step, a page towards the press
// point) makes of the shown value. Quotients and products are taken in single precision and
// whole numbers are rounded to the nearest, a half going to the even neighbour, so the thumb
// lands on the same pixel for every value on every machine.

namespace quillaby::skin {

// The whole number nearest to x, a half going to the even neighbour (4.5 gives 4, 5.5 gives 6).
double nearestWhole(double x);

enum class SliderAction { None, StepDown, StepUp, Page };

// What a press asked for: the action, its step (the arrow step or the page step), and for a page
// the press point's distance from the track's left edge.
struct SliderPress {
    SliderAction action = SliderAction::None;
    float step = 0;
    int pressOffset = 0;
};

struct SliderScale {
    int minimum;      // the value at the left end
    int maximum;      // the value at the right end
    int positionMin;  // thumb's left edge at the minimum: the left arrow's right edge
    int positionMax;  // thumb's left edge at the maximum: the right arrow's left edge less the thumb
    int trackLeft;    // the track's left edge, which page presses are measured from
    int thumbWidth;

    // The thumb's left edge for a value; values outside the range give the nearer end.
    int positionFor(double value) const;
    // The whole value a thumb position stands for; positions outside the travel give the nearer
    // end's value.
    double valueFor(int position) const;
    // One update: the shown value read as a whole number, the press's action applied against the
    // thumb standing at thumbLeft, and the result kept within the range.
    double update(double shown, const SliderPress& press, int thumbLeft) const;
};

}  // namespace quillaby::skin
