#include "core/pixel_size.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace quillaby::core {
namespace {

TEST(FitLongSide, KnownSizes) {
    struct Case {
        PixelSize source;
        int longSide;
        PixelSize expected;
    };
    const Case cases[] = {
        {{1600, 1200}, 160, {160, 120}}, {{1200, 1600}, 160, {120, 160}}, {{900, 900}, 160, {160, 160}},
        {{100, 50}, 160, {160, 80}},     {{640, 480}, 320, {320, 240}},   {{480, 640}, 320, {240, 320}},
        {{100, 100}, 320, {320, 320}},   {{4000, 3}, 160, {160, 1}},      {{3, 4000}, 16, {1, 16}},
        {{1000, 333}, 160, {160, 53}},   {{1000, 334}, 160, {160, 53}},   {{1000, 335}, 160, {160, 54}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::fitLongSide(c.source, c.longSide), c.expected)
            << c.source.width << "x" << c.source.height << " at " << c.longSide;
    }
}

// Every thumbnail size of the options' range and a spread of aspect ratios: the longer side is
// exact, the shorter keeps the ratio to within half a pixel, and nothing collapses to zero.
TEST(FitLongSide, SweepKeepsAspectRatio) {
    for (int longSide = 16; longSide <= 640; longSide += 16) {
        for (int w : {1, 7, 99, 160, 1000, 3000, 4000, 12345}) {
            for (int h : {1, 5, 100, 161, 2999, 3000, 9000}) {
                const PixelSize fitted = core::fitLongSide({w, h}, longSide);
                const bool landscape = w > h;
                ASSERT_EQ(landscape ? fitted.width : fitted.height, longSide) << w << "x" << h;
                const double exact = static_cast<double>(longSide) * std::min(w, h) / std::max(w, h);
                const int shorter = landscape ? fitted.height : fitted.width;
                ASSERT_LE(std::abs(shorter - std::max(1.0, exact)), 0.5 + 1e-9) << w << "x" << h;
            }
        }
    }
}

}  // namespace
}  // namespace quillaby::core
