#include "movies/movie_poster.h"

#include <gtest/gtest.h>

namespace quillaby::movies {
namespace {

std::string fixture(const std::string& name) { return std::string(QUILLABY_TEST_DATA) + "/" + name; }

const unsigned char* pixel(const MoviePoster& poster, int x, int y) {
    return &poster.rgb[(static_cast<size_t>(y) * poster.width + x) * 3];
}

bool isRed(const unsigned char* p) { return p[0] > 180 && p[1] < 80 && p[2] < 80; }

// The fixture is grey with a red block in its stored top-left corner, shown turned a quarter turn
// clockwise: upright, the block is at the top right.
TEST(MoviePosterTest, TurnsThePictureUpright) {
    auto poster = makeMoviePoster(fixture("rotated-90.mov"), 160);
    ASSERT_TRUE(poster) << poster.error();
    EXPECT_EQ(poster->width, 96);
    EXPECT_EQ(poster->height, 160);
    ASSERT_EQ(poster->rgb.size(), size_t{96} * 160 * 3);
    EXPECT_TRUE(isRed(pixel(*poster, 90, 5)));
    EXPECT_FALSE(isRed(pixel(*poster, 5, 5)));
    EXPECT_FALSE(isRed(pixel(*poster, 90, 154)));
    EXPECT_NEAR(poster->seconds, 0.2, 0.05);  // 10 % of two seconds
}

TEST(MoviePosterTest, FindsAFrameInShortAndDarkStartingMovies) {
    auto shortClip = makeMoviePoster(fixture("short.mp4"), 120);
    ASSERT_TRUE(shortClip) << shortClip.error();
    EXPECT_EQ(shortClip->width, 120);
    EXPECT_EQ(shortClip->height, 80);
    EXPECT_LT(shortClip->seconds, 0.4);

    // Black for the first 1.5 s: of 10 s, the frame at 1 s is retried a second later; of 4 s, the
    // tries at 0.4 s, 1.4 s and 25 % are black too, and half-way is not.
    for (const char* name : {"black-start.mp4", "black-start-4s.mp4"}) {
        auto dark = makeMoviePoster(fixture(name), 96);
        ASSERT_TRUE(dark) << name << ": " << dark.error();
        EXPECT_GE(dark->seconds, 1.5) << name;
        EXPECT_GT(lumaSpread(*dark), 10) << name;
        EXPECT_TRUE(isRed(pixel(*dark, 2, 2))) << name;
    }
}

TEST(MoviePosterTest, LooksFurtherInAtTimesInsideTheMovie) {
    struct Case {
        double seconds;
        std::vector<double> times;
    };
    const Case cases[] = {
        {4, {0.4, 1.0, 1.4, 2.0, 3.0}},
        {60, {1, 2, 15, 30, 45}},
        {0.4, {0.04, 0.1, 0.2, 0.3}},
        {0, {1, 2}},  // a length the file does not say
    };
    for (const Case& c : cases) {
        const std::vector<double> times = posterTimes(c.seconds);
        ASSERT_EQ(times.size(), c.times.size()) << c.seconds;
        for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], c.times[i], 1e-9) << c.seconds;
    }
}

TEST(MoviePosterTest, GivesAReasonWhenThereIsNoPicture) {
    struct Case {
        const char* file;
        const char* says;
    };
    const Case cases[] = {
        {"audio-only.mp4", "sound only"},
        {"truncated.mp4", "damaged or cut short"},
        {"garbage.jpg", "the movie cannot be read: "},
    };
    for (const Case& c : cases) {
        auto poster = makeMoviePoster(fixture(c.file), 160);
        ASSERT_FALSE(poster) << c.file;
        EXPECT_NE(poster.error().find(c.says), std::string::npos) << poster.error();
    }
}

TEST(MoviePosterTest, StopsWhenCancelled) {
    std::atomic<bool> cancel{true};
    auto poster = makeMoviePoster(fixture("short.mp4"), 160, &cancel);
    ASSERT_FALSE(poster);
    EXPECT_NE(poster.error().find("cancelled"), std::string::npos) << poster.error();
}

}  // namespace
}  // namespace quillaby::movies
