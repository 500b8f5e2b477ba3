/*
 * Checks that readImageSize reports 301 x 199 for one picture saved in every readable kind, and
 * that each unreadable file gives an error naming it. The kinds include PNG under a .jpg name,
 * bottom-up and top-down bitmaps, AVIF, and the three WebP layouts (lossy, lossless, and extended
 * with alpha and metadata). A TIFF, a kind that is not read, must fail like a missing, empty,
 * all-0xff or cut-short file.
 */
#include "imaging/image_size.h"

#include <gtest/gtest.h>

#include "tests/imaging/imaging_test_support.h"

namespace quillaby::imaging {
namespace {

using vips::VImage;

TEST(ReadImageSize, ReadsEveryFormatFromItsHeader) {
    test::TempFolder folder;
    auto file = [&](const char* name) { return folder.folder() + name; };

    const VImage picture = test::photoLikePicture(301, 199);
    test::saveJpeg(picture, file("plain.jpg"));
    picture.jpegsave(file("progressive.jpg").c_str(), VImage::option()->set("interlace", true));
    VImage rotated = picture.copy();
    rotated.set("orientation", 6);  // the stored size is reported, not the upright one
    test::saveJpeg(rotated, file("orientation-6.jpg"));
    picture.pngsave(file("p.png").c_str());
    // PNG bytes under a .jpg name: the size has to come from what the file holds, not from its
    // name.
    picture.pngsave(file("png-named.jpg").c_str());
    picture.gifsave(file("p.gif").c_str());
    test::writeBytes(file("bottom-up.bmp"), test::bmpFile(301, 199));
    // A negative BMP height stores rows top-down; the size must still come out as 199.
    test::writeBytes(file("top-down.bmp"), test::bmpFile(301, -199));
    picture.webpsave(file("lossy.webp").c_str());
    picture.webpsave(file("lossless.webp").c_str(), VImage::option()->set("lossless", true));
    VImage alpha = picture.bandjoin(255);
    alpha.set("exif-ifd0-Orientation", "1");
    alpha.webpsave(file("extended.webp").c_str());  // VP8X: alpha and metadata
    // No parser of ours: its size comes from libvips' loader, reading the file from memory.
    picture.heifsave(file("p.avif").c_str(),
                     VImage::option()->set("compression", VIPS_FOREIGN_HEIF_COMPRESSION_AV1));
    picture.tiffsave(file("p.tif").c_str());  // not a kind of ours

    for (const char* name :
         {"plain.jpg", "progressive.jpg", "orientation-6.jpg", "p.png", "png-named.jpg", "p.gif",
          "bottom-up.bmp", "top-down.bmp", "lossy.webp", "lossless.webp", "extended.webp", "p.avif"}) {
        const auto size = readImageSize(file(name));
        ASSERT_TRUE(size) << name << ": " << size.error();
        EXPECT_EQ(*size, (PixelSize{301, 199})) << name;
    }

    const auto whole = test::readBytes(file("plain.jpg"));
    test::writeBytes(file("empty.jpg"), {});
    test::writeBytes(file("garbage.jpg"), std::vector<unsigned char>(3000, 0xff));
    // Only 20 bytes of a real JPEG, too few to reach the size it states.
    test::writeBytes(file("cut-before-size.jpg"), {whole.begin(), whole.begin() + 20});
    // missing.jpg is never written. Each message must contain the file's name, so it can be traced
    // to the file.
    for (const char* name : {"missing.jpg", "empty.jpg", "garbage.jpg", "cut-before-size.jpg", "p.tif"})
        EXPECT_NE(readImageSize(file(name)).error().find(name), std::string::npos) << name;
}

}  // namespace
}  // namespace quillaby::imaging
