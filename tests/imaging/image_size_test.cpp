#include "imaging/image_size.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/imaging/imaging_test_support.h"

namespace quillaby::imaging {
namespace {

using vips::VImage;

// A 24-bit BMP; a negative height stores the rows top-down.
std::vector<unsigned char> bmpFile(int32_t width, int32_t height) {
    const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(height < 0 ? -height : height);
    std::vector<unsigned char> bytes;
    auto put = [&bytes](uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
    };
    bytes.push_back('B');
    bytes.push_back('M');
    put(54 + pixelBytes, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(static_cast<uint32_t>(width), 4);
    put(static_cast<uint32_t>(height), 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(pixelBytes, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    bytes.resize(bytes.size() + pixelBytes, 0x80);
    return bytes;
}

TEST(ReadImageSize, ReadsEveryFormatFromItsHeader) {
    ASSERT_TRUE(initImaging("imaging-tests"));
    test::TempFolder folder;
    auto file = [&](const char* name) { return folder.path() + name; };

    const VImage picture = test::photoLikePicture(301, 199);
    test::saveJpeg(picture, file("plain.jpg"));
    picture.jpegsave(file("progressive.jpg").c_str(), VImage::option()->set("interlace", true));
    VImage rotated = picture.copy();
    rotated.set("orientation", 6);  // the stored size is reported, not the upright one
    test::saveJpeg(rotated, file("orientation-6.jpg"));
    picture.pngsave(file("p.png").c_str());
    picture.pngsave(file("png-named.jpg").c_str());
    picture.gifsave(file("p.gif").c_str());
    test::writeBytes(file("bottom-up.bmp"), bmpFile(301, 199));
    test::writeBytes(file("top-down.bmp"), bmpFile(301, -199));
    picture.tiffsave(file("p.tif").c_str());  // no parser of ours: read through libvips

    for (const char* name : {"plain.jpg", "progressive.jpg", "orientation-6.jpg", "p.png", "png-named.jpg", "p.gif",
                             "bottom-up.bmp", "top-down.bmp", "p.tif"}) {
        EXPECT_EQ(readImageSize(file(name)), (PixelSize{301, 199})) << name;
    }

    const auto whole = test::readBytes(file("plain.jpg"));
    test::writeBytes(file("empty.jpg"), {});
    test::writeBytes(file("garbage.jpg"), std::vector<unsigned char>(3000, 0xff));
    test::writeBytes(file("cut-before-size.jpg"), {whole.begin(), whole.begin() + 20});
    for (const char* name : {"missing.jpg", "empty.jpg", "garbage.jpg", "cut-before-size.jpg"})
        EXPECT_EQ(readImageSize(file(name)), std::nullopt) << name;
}

}  // namespace
}  // namespace quillaby::imaging
