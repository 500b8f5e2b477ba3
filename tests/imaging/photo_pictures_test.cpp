#include "imaging/photo_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "imaging/thumbnail_maker.h"
#include "tests/imaging/imaging_test_support.h"

namespace quillaby::imaging {
namespace {

using vips::VImage;

VImage decoded(const EncodedPicture& picture) {
    return VImage::new_from_buffer(picture.jpeg.data(), picture.jpeg.size(), "");
}

bool holds(const EncodedPicture& picture, const std::string& text) {
    return std::search(picture.jpeg.begin(), picture.jpeg.end(), text.begin(), text.end()) !=
           picture.jpeg.end();
}

// Every kind a large photo comes in gets its web copy (long side 2048) and both thumbnails from
// one decode; a photo of 2048 pixels or less gets no copy, one smaller than twice the thumbnail
// no sharp thumbnail.
TEST(PhotoPicturesTest, WebCopyAndSharpThumbnailWhereThePhotoHasThePixels) {
    test::TempFolder folder;
    struct Case {
        const char* name;
        PixelSize photo;
        PixelSize web;    // {0, 0}: none
        PixelSize sharp;  // {0, 0}: none
        PixelSize thumbnail;
    };
    const Case cases[] = {
        {"wide.jpg", {3000, 2000}, {2048, 1365}, {320, 213}, {160, 107}},
        {"tall.png", {1000, 2500}, {819, 2048}, {128, 320}, {64, 160}},
        {"scan.bmp", {2100, 1000}, {2048, 975}, {320, 152}, {160, 76}},
        {"edge.jpg", {2048, 1536}, {0, 0}, {320, 240}, {160, 120}},
        {"small.webp", {1000, 750}, {0, 0}, {320, 240}, {160, 120}},
        {"tiny.jpg", {300, 200}, {0, 0}, {0, 0}, {160, 107}},
    };
    ThumbnailMaker maker;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.folder() + c.name;
        const std::string name = c.name;
        const VImage picture = name.ends_with(".bmp")
                                   ? test::solidPicture(c.photo.width, c.photo.height, {128, 128, 128})
                                   : test::rampPicture(c.photo.width, c.photo.height);
        if (name.ends_with(".jpg"))
            test::saveJpeg(picture, path);
        else if (name.ends_with(".bmp"))
            test::writeBytes(path, test::bmpFile(c.photo.width, c.photo.height, 128));
        else
            picture.write_to_file(path.c_str());
        const ThumbnailAndDisplayCopy made = maker.makePictures(path, {160, true, true});
        ASSERT_TRUE(made.thumbnail.ok()) << made.thumbnail.error;
        EXPECT_EQ(test::sizeOf(decoded(made.thumbnail)), c.thumbnail);
        if (c.sharp.width == 0)
            EXPECT_TRUE(made.sharpThumbnail.jpeg.empty());
        else
            EXPECT_EQ(test::sizeOf(decoded(made.sharpThumbnail)), c.sharp);
        if (c.web.width == 0) {
            EXPECT_TRUE(made.displayCopy.jpeg.empty());
            continue;
        }
        ASSERT_TRUE(made.displayCopy.ok()) << made.displayCopy.error;
        EXPECT_EQ(test::sizeOf(decoded(made.displayCopy)), c.web);
        // The copy is the photo: a ramp stays a ramp.
        const VImage web = decoded(made.displayCopy);
        const test::Rgb photoCorner = test::pixelAt(picture, c.photo.width - 1, c.photo.height - 1);
        EXPECT_LT(test::colourDistance(test::pixelAt(web, c.web.width - 1, c.web.height - 1), photoCorner),
                  12);
    }
}

// The web copy of a camera photo stands upright and carries nothing of the photo's metadata.
TEST(PhotoPicturesTest, WebCopyIsUprightWithoutMetadata) {
    test::TempFolder folder;
    const std::string path = folder.folder() + "camera.jpg";
    VImage picture = test::quadrantPicture(3000, 2000);
    picture.set("orientation", 6);
    picture.set("exif-ifd0-Make", "Camera");
    test::saveJpeg(picture, path);

    ThumbnailMaker maker;
    const ThumbnailAndDisplayCopy made = maker.makePictures(path, {160, true, true});
    ASSERT_TRUE(made.displayCopy.ok()) << made.displayCopy.error;
    const VImage web = decoded(made.displayCopy);
    EXPECT_EQ(test::sizeOf(web), (PixelSize{1365, 2048}));
    // Turned a quarter clockwise: the stored top left (red) is now at the top right.
    EXPECT_LT(test::colourDistance(test::pixelAt(web, 1300, 60), {255, 0, 0}), 40);
    EXPECT_LT(test::colourDistance(test::pixelAt(web, 60, 60), {0, 0, 255}), 40);
    EXPECT_EQ(test::sizeOf(decoded(made.thumbnail)), (PixelSize{107, 160}));
    for (const EncodedPicture* one : {&made.displayCopy, &made.thumbnail, &made.sharpThumbnail}) {
        EXPECT_FALSE(holds(*one, "Exif"));
        EXPECT_FALSE(holds(*one, "Camera"));
    }
}

}  // namespace
}  // namespace quillaby::imaging
