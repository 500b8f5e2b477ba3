// The slider's arithmetic: thumb positions for values, values for positions, and one update.

#include "skin/slider_scale.h"

#include <gtest/gtest.h>

namespace {

using quillaby::skin::nearestWhole;
using quillaby::skin::SliderAction;
using quillaby::skin::SliderPress;
using quillaby::skin::SliderScale;

// The options dialog's sliders: arrows at 16 and 280, the track from 32, a 13-pixel thumb.
constexpr SliderScale kSizes{16, 640, 33, 267, 32, 13};
constexpr SliderScale kCounts{1, 24, 33, 267, 32, 13};

TEST(SliderScale, NearestWholeTakesHalvesToTheEvenNeighbour) {
    EXPECT_EQ(nearestWhole(4.5), 4);
    EXPECT_EQ(nearestWhole(5.5), 6);
    EXPECT_EQ(nearestWhole(4.51), 5);
    EXPECT_EQ(nearestWhole(-2.5), -2);
}

struct PositionCase {
    const SliderScale* scale;
    double value;
    int position;
};

TEST(SliderScale, ThumbPositionForValue) {
    // 160: 144 x 0.375 = 54. 28: 12 x 0.375 = 4.5 goes to the even 4. 6: 5 x 10.173913 = 50.87.
    // Values outside the range stand at the nearer end.
    const PositionCase cases[] = {
        {&kSizes, 160, 87},  {&kSizes, 16, 33},   {&kSizes, 640, 267}, {&kSizes, 28, 37},
        {&kSizes, 320, 147}, {&kSizes, 195, 100}, {&kCounts, 6, 84},   {&kCounts, 3, 53},
        {&kCounts, 8, 104},  {&kCounts, 1, 33},   {&kCounts, 24, 267}, {&kSizes, 1000, 267},
        {&kCounts, 0, 33},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.scale->positionFor(c.value), c.position) << c.scale->maximum << " value " << c.value;
}

struct ValueCase {
    const SliderScale* scale;
    int position;
    double value;
};

TEST(SliderScale, ValueForThumbPosition) {
    // 100 on 16..640: 16 + 67 x 2.6666667 = 194.67. 100 on 1..24: 1 + 67 x 0.0982906 = 7.59.
    // Positions beyond the arrows give the ends.
    const ValueCase cases[] = {
        {&kSizes, 100, 195}, {&kCounts, 100, 8},  {&kSizes, 33, 16}, {&kSizes, 267, 640},
        {&kCounts, 33, 1},   {&kCounts, 267, 24}, {&kSizes, 0, 16},  {&kSizes, 400, 640},
        {&kCounts, -50, 1},  {&kCounts, 300, 24},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.scale->valueFor(c.position), c.value) << c.scale->maximum << " position " << c.position;
}

TEST(SliderScale, DraggedThumbSnapsToTheWholeValuesPlace) {
    // The 16..640 slider has a place for every pixel near 100, the 1..24 slider does not.
    EXPECT_EQ(kSizes.positionFor(kSizes.valueFor(100)), 100);
    EXPECT_EQ(kCounts.positionFor(kCounts.valueFor(100)), 104);
    // Every position snaps to a place whose value is the same: snapping never changes the value.
    for (const SliderScale* scale : {&kSizes, &kCounts}) {
        for (int position = scale->positionMin; position <= scale->positionMax; ++position) {
            const double value = scale->valueFor(position);
            EXPECT_EQ(scale->valueFor(scale->positionFor(value)), value) << position;
        }
    }
}

struct UpdateCase {
    const char* name;
    const SliderScale* scale;
    double shown;
    SliderPress press;
    int thumbLeft;
    double result;
};

TEST(SliderScale, UpdateAppliesTheActionWithinTheRange) {
    const UpdateCase cases[] = {
        {"step up", &kCounts, 6, {SliderAction::StepUp, 1, 0}, 84, 7},
        {"step down", &kCounts, 6, {SliderAction::StepDown, 1, 0}, 84, 5},
        {"step up at the maximum", &kCounts, 24, {SliderAction::StepUp, 1, 0}, 267, 24},
        {"step down at the minimum", &kSizes, 16, {SliderAction::StepDown, 1, 0}, 33, 16},
        {"page right of the thumb", &kSizes, 160, {SliderAction::Page, 16, 200}, 87, 176},
        {"page left of the thumb", &kSizes, 160, {SliderAction::Page, 16, 10}, 87, 144},
        // The thumb covers track pixels 55..68 when it stands at 87.
        {"page on the thumb's left edge", &kSizes, 160, {SliderAction::Page, 16, 55}, 87, 160},
        {"page on the thumb's right edge", &kSizes, 160, {SliderAction::Page, 16, 68}, 87, 160},
        {"page just right of the thumb", &kSizes, 160, {SliderAction::Page, 16, 69}, 87, 176},
        {"page past the maximum", &kSizes, 630, {SliderAction::Page, 16, 248}, 263, 640},
        {"nothing pending, value in range", &kSizes, 160, {}, 87, 160},
        {"nothing pending clamps", &kSizes, 1000, {}, 267, 640},
        {"shown half goes to even", &kCounts, 6.5, {}, 84, 6},
        {"shown half goes to even, then steps", &kCounts, 7.5, {SliderAction::StepUp, 1, 0}, 84, 9},
    };
    for (const auto& c : cases) EXPECT_EQ(c.scale->update(c.shown, c.press, c.thumbLeft), c.result) << c.name;
}

}  // namespace
