/*
 * Checks MovieFile::open against fixture files and against files that are not movies. It also
 * checks the movieLink decision table and orientationOf, fed display matrices built with
 * libavutil's helpers. Each table-driven test loops over its cases and uses SCOPED_TRACE or
 * streamed values, so a failure names the case. The corners helper turns an orientation into the
 * places where two source corners land, so the matrix test compares positions instead of flags.
 */
#include "movies/movie_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_folder.h"

extern "C" {
#include <libavutil/display.h>
}

namespace quillaby::movies {
namespace {

// Joins the data folder fixed at build time with a file name; MovieFile::open receives this path
// as it stands.
std::string fixture(const std::string& name) { return std::string(QUILLABY_TEST_DATA) + "/" + name; }

TEST(MovieFileTest, ReadsWhatTheHeaderSays) {
    struct Case {
        const char* file;
        const char* container;
        const char* video;
        const char* audio;
        int width, height, rotation;
        MovieLink link;
    };
    const Case cases[] = {
        {"rotated-90.mov", "mov", "h264", "", 160, 96, 90, MovieLink::Original},
        {"short.mp4", "mp4", "h264", "", 96, 64, 0, MovieLink::Original},
        {"audio-only.mp4", "mp4", "", "aac", 0, 0, 0, MovieLink::NoPicture},
        {"h264-vorbis.mkv", "matroska", "h264", "vorbis", 128, 72, 0, MovieLink::Remux},
        {"hevc-aac.mov", "mov", "hevc", "aac", 160, 90, 90, MovieLink::BrowserCopy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto file = MovieFile::open(fixture(c.file));
        // The facts below are read through this result, so a failed open stops the case here and
        // prints its error.
        ASSERT_TRUE(file) << file.error();
        const MovieFacts& facts = (*file)->facts();
        EXPECT_EQ(facts.container, c.container);
        EXPECT_EQ(facts.videoCodec, c.video);
        EXPECT_EQ(facts.audioCodec, c.audio);
        EXPECT_EQ(facts.width, c.width);
        EXPECT_EQ(facts.height, c.height);
        EXPECT_EQ(facts.rotation, c.rotation);
        EXPECT_EQ(facts.link, c.link);
        // Every fixture lasts longer than 0.3 s, so a duration left at zero fails here.
        EXPECT_GT(facts.seconds, 0.3);
    }
}

// A playlist named like a movie would lead the demuxer to other files: it is refused, as are
// pictures, empty files and missing ones.
TEST(MovieFileTest, RefusesWhatIsNoMovie) {
    quillaby::test::TempFolder temp;
    // A playlist whose only entry is a real fixture, saved under an .mp4 name; it must be refused,
    // not followed to short.mp4.
    std::ofstream(temp.folder() + "playlist.mp4") << "#EXTM3U\n#EXTINF:1,\n" << fixture("short.mp4") << "\n";
    // An ffconcat script that names short.mp4, saved under an .mkv name.
    std::ofstream(temp.folder() + "list.mkv")
        << "ffconcat version 1.0\nfile '" << fixture("short.mp4") << "'\n";
    for (const std::string& name :
         {fixture("garbage.jpg"), fixture("empty.jpg"), fixture("no-such-movie.mp4"),
          temp.folder() + "playlist.mp4", temp.folder() + "list.mkv"}) {
        auto file = MovieFile::open(name);
        EXPECT_FALSE(file) << name;
        // Every refusal message must contain the path it was given, so the user can tell which
        // file failed.
        EXPECT_NE(file.error().find(name), std::string::npos) << file.error();
    }
}

// The same codecs land differently by container: vp8 with vorbis is Original in webm but
// BrowserCopy in matroska, and h264 with aac is Original in mp4 but Remux in matroska or 3gp.
TEST(MovieFileTest, LinksWhatABrowserPlays) {
    struct Case {
        const char* container;
        const char* video;
        const char* audio;
        MovieLink link;
    };
    const Case cases[] = {
        {"mp4", "h264", "aac", MovieLink::Original},
        {"m4v", "h264", "", MovieLink::Original},
        {"mov", "h264", "mp3", MovieLink::Original},
        {"mp4", "av1", "opus", MovieLink::Original},
        {"webm", "vp9", "opus", MovieLink::Original},
        {"webm", "vp8", "vorbis", MovieLink::Original},
        {"matroska", "h264", "aac", MovieLink::Remux},
        {"matroska", "h264", "ac3", MovieLink::Remux},
        {"mp4", "h264", "ac3", MovieLink::Remux},
        {"3gp", "h264", "aac", MovieLink::Remux},
        {"webm", "h264", "opus", MovieLink::Remux},
        {"mov", "hevc", "aac", MovieLink::BrowserCopy},
        {"mp4", "mpeg4", "mp3", MovieLink::BrowserCopy},
        {"matroska", "vp8", "vorbis", MovieLink::BrowserCopy},
        {"mpeg", "mpeg2video", "mp2", MovieLink::BrowserCopy},
        {"mp4", "", "aac", MovieLink::NoPicture},
    };
    for (const Case& c : cases)
        EXPECT_EQ(movieLink(c.container, c.video, c.audio), c.link)
            << c.container << " " << c.video << " " << c.audio;
}

// Where the source's top-left and top-right corners land once the orientation is applied as its
// header describes it, on a 3 x 2 picture.
std::pair<std::pair<int, int>, std::pair<int, int>> corners(const MovieOrientation& turn) {
    // The output picture is 3 x 2, or 2 x 3 when the orientation transposes. Each output pixel (x,
    // y) is traced back to a source pixel (sx, sy) by undoing the flips first and then the
    // transpose.
    const int width = turn.transpose ? 2 : 3, height = turn.transpose ? 3 : 2;
    std::pair<int, int> topLeft{-1, -1}, topRight{-1, -1};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int u = turn.flipX ? width - 1 - x : x, v = turn.flipY ? height - 1 - y : y;
            // Example: with transpose and flipX, output (1, 0) gives u = 0, v = 0, so source (0,
            // 0), the top-left; output (1, 2) gives u = 0, v = 2, so source (2, 0), the top-right.
            const int sx = turn.transpose ? v : u, sy = turn.transpose ? u : v;
            // Source (0, 0) and (2, 0) are the top-left and top-right of the 3 x 2 source; a
            // corner no pixel maps to stays at {-1, -1}.
            if (sx == 0 && sy == 0) topLeft = {x, y};
            if (sx == 2 && sy == 0) topRight = {x, y};
        }
    return {topLeft, topRight};
}

// The reported degrees lie in 0 to 359, so -90 comes back as 270. A left-right mirror comes back
// as 180 degrees with mirrored set, and its corners swap to {2, 0} and {0, 0}.
TEST(MovieFileTest, TurnsAsTheDisplayMatrixSays) {
    struct Case {
        double clockwise;  // as FFmpeg sets a display matrix
        bool flipX;
        std::pair<int, int> topLeft, topRight;
        int degrees;
    };
    const Case cases[] = {
        {0, false, {0, 0}, {2, 0}, 0},      // as stored
        {90, false, {1, 0}, {1, 2}, 90},    // a quarter turn clockwise
        {180, false, {2, 1}, {0, 1}, 180},  // upside down
        {-90, false, {0, 2}, {0, 0}, 270},  // a quarter turn counter-clockwise
        {0, true, {2, 0}, {0, 0}, 180},     // mirrored left-right
    };
    for (const Case& c : cases) {
        int32_t matrix[9];
        av_display_rotation_set(matrix, c.clockwise);
        // The flip goes onto the matrix after the rotation and changes that same matrix.
        if (c.flipX) av_display_matrix_flip(matrix, 1, 0);
        // -1 matches no expected degrees, so a call that never writes this output fails the check.
        int degrees = -1;
        bool mirrored = false;
        const auto [topLeft, topRight] = corners(orientationOf(matrix, &degrees, &mirrored));
        EXPECT_EQ(topLeft, c.topLeft) << c.clockwise << (c.flipX ? " mirrored" : "");
        EXPECT_EQ(topRight, c.topRight) << c.clockwise << (c.flipX ? " mirrored" : "");
        EXPECT_EQ(degrees, c.degrees);
        EXPECT_EQ(mirrored, c.flipX);
    }
}

}  // namespace
}  // namespace quillaby::movies
