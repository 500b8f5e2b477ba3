#include "imaging/thumbnail_freshness.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/pixel_size.h"
#include "imaging/thumbnail_maker.h"
#include "tests/imaging/imaging_test_support.h"
#include "tests/support/file_clock.h"

namespace quillaby::imaging {
namespace {

namespace fs = std::filesystem;

// A JPEG with an application segment of `padding` bytes right after its start, so the segments
// that follow (EXIF, the frame header) lie beyond the first read of a header.
void saveJpegWithPadding(const vips::VImage& picture, const std::string& path, size_t padding) {
    test::saveJpeg(picture, path);
    std::vector<unsigned char> bytes = test::readBytes(path);
    std::vector<unsigned char> segment{0xff, 0xec, static_cast<unsigned char>((padding + 2) >> 8),
                                       static_cast<unsigned char>(padding + 2)};
    segment.resize(segment.size() + padding, 'x');
    bytes.insert(bytes.begin() + 2, segment.begin(), segment.end());
    test::writeBytes(path, bytes);
}

// The thumbnail makers and the freshness check agree on every orientation, wherever the EXIF
// block lies: the size expected of a thumbnail is the size it is made at.
TEST(ThumbnailFreshness, UprightSizeIsTheSizeAThumbnailIsMadeAt) {
    test::TempFolder folder;
    ThumbnailMaker maker;
    for (int orientation = 1; orientation <= 8; ++orientation) {
        for (size_t padding : {size_t{0}, size_t{60000}}) {
            SCOPED_TRACE("orientation " + std::to_string(orientation) + ", padding " +
                         std::to_string(padding));
            vips::VImage picture = test::quadrantPicture(90, 60);
            picture.set("orientation", orientation);
            const std::string path = folder.folder() + "photo.jpg";
            saveJpegWithPadding(picture, path, padding);

            const auto upright = uprightImageSize(path);
            ASSERT_TRUE(upright);
            EXPECT_EQ(*upright, orientation >= 5 ? (PixelSize{60, 90}) : (PixelSize{90, 60}));
            const auto stored = readImageSize(path);
            ASSERT_TRUE(stored) << stored.error();
            EXPECT_EQ(*stored, (PixelSize{90, 60}));

            const EncodedPicture made = maker.make(path, 50);
            ASSERT_TRUE(made.ok()) << made.error;
            test::writeBytes(folder.folder() + "thumbnail.jpg", made.jpeg);
            EXPECT_EQ(test::sizeOf(test::load(folder.folder() + "thumbnail.jpg")),
                      core::fitLongSide(*upright, 50));
        }
    }
}

TEST(ThumbnailFreshness, OtherFormatsAndUnreadableFiles) {
    test::TempFolder folder;
    test::writeBytes(folder.folder() + "scan.bmp", test::bmpFile(41, -30));
    EXPECT_EQ(uprightImageSize(folder.folder() + "scan.bmp"), (PixelSize{41, 30}));
    test::writeBytes(folder.folder() + "cut.jpg", {0xff, 0xd8, 0xff, 0xe0, 0x00});
    for (const char* name : {"missing.jpg", "cut.jpg"})
        EXPECT_FALSE(uprightImageSize(folder.folder() + name)) << name;
}

// A photo that is a symbolic link: pointing it at another photo of the same size and age is a
// change, told by the link's own times.
TEST(ThumbnailFreshness, ALinkPointedElsewhereIsAChange) {
    test::TempFolder folder;
    const std::string photo = folder.folder() + "a.jpg";
    const std::string thumbnail = folder.folder() + "a-thumbnail.jpg";
    test::saveJpeg(test::solidPicture(80, 60, {255, 0, 0}), folder.folder() + "red.jpg");
    test::saveJpeg(test::solidPicture(80, 60, {0, 0, 255}), folder.folder() + "blue.jpg");
    fs::create_symlink("red.jpg", photo);
    quillaby::test::waitForFileClockPast(folder.path());

    ThumbnailMaker maker;
    test::writeBytes(thumbnail, maker.make(photo, 40).jpeg);
    EXPECT_TRUE(isThumbnailCurrent(thumbnail, photo, {photo}, 40));
    EXPECT_FALSE(isThumbnailCurrent(thumbnail, photo, {photo}, 41));
    EXPECT_FALSE(isThumbnailCurrent(folder.folder() + "none.jpg", photo, {photo}, 40));
    EXPECT_FALSE(isThumbnailCurrent(folder.path(), photo, {photo}, 40));  // a folder

    fs::remove(photo);
    fs::create_symlink("blue.jpg", photo);
    EXPECT_FALSE(isThumbnailCurrent(thumbnail, photo, {photo}, 40));
}

}  // namespace
}  // namespace quillaby::imaging
