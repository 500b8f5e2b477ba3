/*
 * Tests the index-image job, which scales a picture from an album folder and writes it as
 * Photos/Album/img/<album>.jpg, beside the other albums' images. Each test runs in its own
 * temporary folder and checks the written file, the job result and the lines the host recorded.
 */
#include "imaging/index_image.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/imaging/imaging_test_support.h"

namespace quillaby::imaging {
namespace {

namespace fs = std::filesystem;

class IndexImageTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(m_root.folder() + "Photos/Rome"); }
    std::string path(const std::string& relative) const { return m_root.folder() + relative; }
    // The index image of Photos/<album>/<source> goes to Photos/Album/img/<album>.jpg.
    IndexImageTarget target(const std::string& album, const std::string& source) const {
        // The bare source name comes first, and the status line checked below ends with it.
        return {source, path("Photos/" + album + "/" + source), path("Photos/Album/img/" + album + ".jpg")};
    }

    test::TempFolder m_root;
};

TEST_F(IndexImageTest, WritesBesideTheAlbumsNamedAfterTheFolder) {
    struct Case {
        PixelSize source;
        float size;
        PixelSize expected;
    };
    // The long side is fitted to the size and the aspect is kept: 640 x 480 at 320 gives 320 x
    // 240, and 100 x 100 is enlarged to 320 x 320.
    const Case cases[] = {{{640, 480}, 320, {320, 240}},
                          {{480, 640}, 320, {240, 320}},
                          {{100, 100}, 320, {320, 320}},
                          {{640, 480}, 16, {16, 12}}};
    for (const auto& c : cases) {
        test::saveJpeg(test::photoLikePicture(c.source.width, c.source.height), path("Photos/Rome/p1.jpg"));
        // A fresh host for each case, so only this call's status line is compared.
        test::RecordingHost host;
        EXPECT_TRUE(createIndexImage(target("Rome", "p1.jpg"), indexImageLongSide(c.size), host).ok());
        EXPECT_EQ(host.lines("status:"), std::vector<std::string>{"Creating Index Image... p1.jpg"});
        EXPECT_EQ(test::sizeOf(test::load(path("Photos/Album/img/Rome.jpg"))), c.expected);
    }
    // A second album of the same collection goes beside the first.
    fs::create_directories(path("Photos/Party"));
    test::saveJpeg(test::photoLikePicture(90, 60), path("Photos/Party/x.jpg"));
    test::RecordingHost host;
    EXPECT_TRUE(createIndexImage(target("Party", "x.jpg"), 320, host).ok());
    EXPECT_TRUE(fs::exists(path("Photos/Album/img/Party.jpg")));
    EXPECT_TRUE(fs::exists(path("Photos/Album/img/Rome.jpg")));
}

TEST_F(IndexImageTest, EmptySourceMakesTheFoldersOnly) {
    test::RecordingHost host;
    // With no source name, the job still makes Photos/Album/img but writes nothing into it, and
    // the status line ends with the empty name.
    const core::JobResult result = createIndexImage(target("Rome", ""), 320, host);
    EXPECT_FALSE(result.completed());
    EXPECT_TRUE(fs::is_directory(path("Photos/Album/img")));
    EXPECT_TRUE(fs::is_empty(path("Photos/Album/img")));
    EXPECT_EQ(host.lines("status:"), std::vector<std::string>{"Creating Index Image... "});
}

TEST_F(IndexImageTest, FailureKeepsTheEarlierImage) {
    test::saveJpeg(test::photoLikePicture(640, 480), path("Photos/Rome/good.jpg"));
    test::RecordingHost host;
    ASSERT_TRUE(createIndexImage(target("Rome", "good.jpg"), 320, host).ok());
    const auto earlier = test::readBytes(path("Photos/Album/img/Rome.jpg"));

    // Neither a three-byte file that cannot be decoded nor a missing file may touch Rome.jpg, and
    // each must fail with a reason.
    test::writeBytes(path("Photos/Rome/bad.jpg"), {0xff, 0xd8, 0xff});
    for (const char* source : {"bad.jpg", "missing.jpg"}) {
        const core::JobResult result = createIndexImage(target("Rome", source), 320, host);
        EXPECT_FALSE(result.completed()) << source;
        EXPECT_FALSE(result.reason.empty()) << source;
        EXPECT_EQ(test::readBytes(path("Photos/Album/img/Rome.jpg")), earlier) << source;
    }
    // The shared host got no warning lines over all three calls, so failures come back only in the
    // result.
    EXPECT_TRUE(host.lines("warning:").empty());
}

}  // namespace
}  // namespace quillaby::imaging
