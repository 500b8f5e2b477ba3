#include "imaging/display_copy.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/imaging/imaging_test_support.h"

namespace quillaby::imaging {
namespace {

namespace fs = std::filesystem;
using test::Rgb;

std::string fixture(const std::string& name) { return std::string(QUILLABY_TEST_DATA) + "/" + name; }

// Both pictures from one decode, written in place: the display copy at the photo's own size
// (never enlarged), upright, without metadata; the thumbnail at its size.
TEST(DisplayCopyTest, WritesUprightThumbnailAndDisplayCopy) {
    test::TempFolder folder;
    const std::string thumbnail = folder.folder() + "thumb.jpg";
    const std::string display = folder.folder() + "web.jpg";
    const WrittenPictures written =
        writeThumbnailAndDisplayCopy(fixture("heic-rotated-90.heic"), thumbnail, 160, display);
    ASSERT_TRUE(written.ok()) << written.error;
    EXPECT_EQ(written.warning, "");

    const vips::VImage copy = test::load(display);
    EXPECT_EQ(test::sizeOf(copy), (PixelSize{480, 640}));
    EXPECT_EQ(copy.get_typeof("exif-data"), 0u);
    EXPECT_EQ(copy.get_typeof("icc-profile-data"), 0u);
    EXPECT_LE(test::colourDistance(test::pixelAt(copy, 100, 100), Rgb{30, 30, 220}), 24);  // blue top left
    EXPECT_LE(test::colourDistance(test::pixelAt(copy, 380, 100), Rgb{220, 30, 30}), 24);  // red top right
    EXPECT_EQ(test::sizeOf(test::load(thumbnail)), (PixelSize{120, 160}));

    // Nothing of it in the folder but the two files.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.folder()), fs::directory_iterator()), 2);
}

// A photo larger than the display copy's size is reduced to it; the thumbnail comes from the
// same decode.
TEST(DisplayCopyTest, LargePhotoIsReducedToTheDisplaySize) {
    test::TempFolder folder;
    const std::string source = folder.folder() + "big.png";
    test::quadrantPicture(3000, 2000).pngsave(source.c_str());
    const ThumbnailAndDisplayCopy both = makeThumbnailAndDisplayCopy(source, 160);
    ASSERT_TRUE(both.displayCopy.ok() && both.thumbnail.ok()) << both.displayCopy.error;
    const auto image = [](const EncodedPicture& p) {
        return vips::VImage::new_from_buffer(p.jpeg.data(), p.jpeg.size(), "");
    };
    EXPECT_EQ(test::sizeOf(image(both.displayCopy)), (PixelSize{kDisplayCopyLongSide, 1365}));
    EXPECT_EQ(test::sizeOf(image(both.thumbnail)), (PixelSize{160, 107}));
}

// A damaged photo writes nothing and says why.
TEST(DisplayCopyTest, DamagedPhotoWritesNothing) {
    test::TempFolder folder;
    const WrittenPictures written = writeThumbnailAndDisplayCopy(
        fixture("heic-truncated.heic"), folder.folder() + "t.jpg", 160, folder.folder() + "w.jpg");
    EXPECT_FALSE(written.ok());
    EXPECT_NE(written.error.find("damaged"), std::string::npos) << written.error;
    EXPECT_TRUE(fs::is_empty(folder.folder()));
}

}  // namespace
}  // namespace quillaby::imaging
