#include "imaging/index_image.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/imaging/imaging_test_support.h"

namespace quillaby::imaging {
namespace {

namespace fs = std::filesystem;

class IndexImageTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(m_root.path() + "Photos/Rome"); }
    std::string path(const std::string& relative) const { return m_root.path() + relative; }

    test::TempFolder m_root;
};

TEST_F(IndexImageTest, WritesBesideTheAlbumsNamedAfterTheFolder) {
    struct Case {
        PixelSize source;
        float size;
        PixelSize expected;
    };
    const Case cases[] = {{{640, 480}, 320, {320, 240}},
                          {{480, 640}, 320, {240, 320}},
                          {{100, 100}, 320, {320, 320}},
                          {{640, 480}, 16, {16, 12}}};
    for (const auto& c : cases) {
        test::saveJpeg(test::photoLikePicture(c.source.width, c.source.height), path("Photos/Rome/p1.jpg"));
        test::RecordingHost host;
        EXPECT_TRUE(createIndexImage(path("Photos/Rome/p1.jpg"), c.size, host).ok());
        EXPECT_EQ(host.lines("status:"), std::vector<std::string>{"Creating Index Image... p1.jpg"});
        EXPECT_EQ(test::sizeOf(test::load(path("Photos/Album/img/Rome.jpg"))), c.expected);
    }
    // A second album of the same collection goes beside the first.
    fs::create_directories(path("Photos/Party"));
    test::saveJpeg(test::photoLikePicture(90, 60), path("Photos/Party/x.jpg"));
    test::RecordingHost host;
    EXPECT_TRUE(createIndexImage(path("Photos/Party/x.jpg"), 320, host).ok());
    EXPECT_TRUE(fs::exists(path("Photos/Album/img/Party.jpg")));
    EXPECT_TRUE(fs::exists(path("Photos/Album/img/Rome.jpg")));
}

TEST_F(IndexImageTest, EmptySourceMakesTheFoldersOnly) {
    test::RecordingHost host;
    const album::JobResult result = createIndexImage(path("Photos/Rome/"), 320, host);
    EXPECT_FALSE(result.completed());
    EXPECT_TRUE(fs::is_directory(path("Photos/Album/img")));
    EXPECT_TRUE(fs::is_empty(path("Photos/Album/img")));
    EXPECT_EQ(host.lines("status:"), std::vector<std::string>{"Creating Index Image... "});
}

TEST_F(IndexImageTest, FailureKeepsTheEarlierImage) {
    test::saveJpeg(test::photoLikePicture(640, 480), path("Photos/Rome/good.jpg"));
    test::RecordingHost host;
    ASSERT_TRUE(createIndexImage(path("Photos/Rome/good.jpg"), 320, host).ok());
    const auto earlier = test::readBytes(path("Photos/Album/img/Rome.jpg"));

    test::writeBytes(path("Photos/Rome/bad.jpg"), {0xff, 0xd8, 0xff});
    for (const char* source : {"Photos/Rome/bad.jpg", "Photos/Rome/missing.jpg"}) {
        const album::JobResult result = createIndexImage(path(source), 320, host);
        EXPECT_FALSE(result.completed()) << source;
        EXPECT_FALSE(result.reason.empty()) << source;
        EXPECT_EQ(test::readBytes(path("Photos/Album/img/Rome.jpg")), earlier) << source;
    }
    EXPECT_TRUE(host.lines("warning:").empty());
}

// An album folder at the top of the file system has no folder above it to hold "Album".
TEST_F(IndexImageTest, FolderAtTheRootStops) {
    test::RecordingHost host;
    const album::JobResult result = createIndexImage("/Trip/p1.jpg", 320, host);
    EXPECT_EQ(result.status, album::JobResult::Status::Stopped);
    EXPECT_FALSE(result.reason.empty());
    EXPECT_TRUE(host.events.empty());
}

}  // namespace
}  // namespace quillaby::imaging
