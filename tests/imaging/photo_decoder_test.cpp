// The phone-photo fixtures of tests/data (made by make_photos.sh) through the one photo decoder:
// size, orientation and colour of what each gives, and what a damaged or oversized one says.

#include "imaging/photo_decoder.h"

#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/atomic_file.h"
#include "core/pixel_size.h"
#include "imaging/photo_thumbnailer.h"
#include "imaging/thumbnail_maker.h"
#include "tests/imaging/imaging_test_support.h"

namespace quillaby::imaging {
namespace {

using test::Rgb;

constexpr Rgb kRed{220, 30, 30}, kGreen{30, 200, 30}, kBlue{30, 30, 220}, kYellow{230, 220, 30};
constexpr Rgb kWhite{255, 255, 255};

std::string fixture(const std::string& name) { return std::string(QUILLABY_TEST_DATA) + "/" + name; }

Rgb pixelOf(const DecodedPhoto& photo, double fx, double fy) {
    const int x = static_cast<int>(fx * photo.width), y = static_cast<int>(fy * photo.height);
    const unsigned char* p = &photo.rgb[(static_cast<size_t>(y) * photo.width + x) * 3];
    return {double(p[0]), double(p[1]), double(p[2])};
}

struct Case {
    const char* file;
    int longSide;
    PixelSize full;
    PixelSize decoded;
    bool fromEmbeddedThumbnail;
    Rgb topLeft, topRight, bottomLeft, bottomRight;
    double tolerance;
};

const Case kCases[] = {
    // The embedded thumbnail (320 x 240) serves up to its own size, the photo beyond it.
    {"heic-with-thumbnail.heic", 160, {640, 480}, {160, 120}, true, kRed, kGreen, kBlue, kYellow, 24},
    {"heic-with-thumbnail.heic", 320, {640, 480}, {320, 240}, true, kRed, kGreen, kBlue, kYellow, 24},
    {"heic-with-thumbnail.heic", 400, {640, 480}, {400, 300}, false, kRed, kGreen, kBlue, kYellow, 24},
    {"heic-without-thumbnail.heic", 160, {640, 480}, {160, 120}, false, kRed, kGreen, kBlue, kYellow, 24},
    // Never enlarged.
    {"heic-without-thumbnail.heic", 2048, {640, 480}, {640, 480}, false, kRed, kGreen, kBlue, kYellow, 24},
    // irot: turned a quarter clockwise; imir: mirrored left to right, the thumbnail as well.
    {"heic-rotated-90.heic", 160, {480, 640}, {120, 160}, false, kBlue, kRed, kYellow, kGreen, 24},
    {"heic-mirrored-with-thumbnail.heic",
     160,
     {640, 480},
     {160, 120},
     true,
     kGreen,
     kRed,
     kYellow,
     kBlue,
     24},
    {"heic-mirrored-with-thumbnail.heic",
     640,
     {640, 480},
     {640, 480},
     false,
     kGreen,
     kRed,
     kYellow,
     kBlue,
     24},
    // Transparent bottom half on white.
    {"avif-alpha.avif", 160, {320, 240}, {160, 120}, false, kRed, kGreen, kWhite, kWhite, 24},
    {"quadrants.webp", 160, {320, 240}, {160, 120}, false, kRed, kGreen, kBlue, kYellow, 24},
    // 16 bits per sample: the high byte counts (0xC350 is 195, not 0x50).
    {"png-16-bit.png",
     64,
     {64, 48},
     {64, 48},
     false,
     {195, 39, 117},
     {195, 39, 117},
     {195, 39, 117},
     {195, 39, 117},
     1},
    // A palette with a transparent entry: the colours of the palette, white where transparent.
    {"png-palette-transparent.png",
     32,
     {64, 48},
     {32, 24},
     false,
     kWhite,
     kWhite,
     {0x30, 0x80, 0xc0},
     {0x30, 0x80, 0xc0},
     2},
};

TEST(PhotoDecoderTest, EachKindGivesItsUprightColours) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.longSide));
        const DecodedPhoto photo = decodePhoto(fixture(c.file), c.longSide);
        ASSERT_TRUE(photo.ok()) << photo.error;
        EXPECT_EQ(photo.warning, "");
        EXPECT_EQ(photo.fullSize, c.full);
        EXPECT_EQ((PixelSize{photo.width, photo.height}), c.decoded);
        EXPECT_EQ(photo.fromEmbeddedThumbnail, c.fromEmbeddedThumbnail);
        ASSERT_EQ(photo.rgb.size(), size_t(photo.width) * photo.height * 3);
        const std::pair<std::pair<double, double>, Rgb> spots[] = {{{0.2, 0.2}, c.topLeft},
                                                                   {{0.8, 0.2}, c.topRight},
                                                                   {{0.2, 0.8}, c.bottomLeft},
                                                                   {{0.8, 0.8}, c.bottomRight}};
        for (const auto& [at, expected] : spots)
            EXPECT_LE(test::colourDistance(pixelOf(photo, at.first, at.second), expected), c.tolerance)
                << "at " << at.first << "," << at.second;
    }
}

// HEIC photos are reduced in the decoder's own YCbCr before they become RGB: at full size the
// pixels are libheif's own conversion, but for rounding and the chroma filtered where colours meet.
TEST(PhotoDecoderTest, HeicYcbcrPathMatchesLibheifConversion) {
    for (const char* name : {"heic-without-thumbnail.heic", "heic-rotated-90.heic"}) {
        SCOPED_TRACE(name);
        core::Result<std::string> file = core::readSmallFile(fixture(name), 1 << 20);
        ASSERT_TRUE(file);
        std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(),
                                                                       heif_context_free);
        ASSERT_EQ(heif_context_read_from_memory(context.get(), file->data(), file->size(), nullptr).code,
                  heif_error_Ok);
        heif_image_handle* handle = nullptr;
        ASSERT_EQ(heif_context_get_primary_image_handle(context.get(), &handle).code, heif_error_Ok);
        heif_image* image = nullptr;
        ASSERT_EQ(
            heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr).code,
            heif_error_Ok);
        int stride = 0;
        const uint8_t* expected = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
        const int width = heif_image_get_width(image, heif_channel_interleaved);
        const int height = heif_image_get_height(image, heif_channel_interleaved);

        const DecodedPhoto photo = decodePhotoBytes(*file, 1 << 20);
        ASSERT_TRUE(photo.ok()) << photo.error;
        ASSERT_EQ((PixelSize{photo.width, photo.height}), (PixelSize{width, height}));
        size_t far = 0, total = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width * 3; ++x) {
                const int difference = std::abs(int(photo.rgb[size_t(y) * width * 3 + x]) -
                                                int(expected[size_t(y) * stride + x]));
                total += static_cast<size_t>(difference);
                far += difference > 3;
            }
        const double values = double(width) * height * 3;
        EXPECT_LT(double(total) / values, 0.6);
        EXPECT_LT(double(far) / values, 0.05);  // a wrong matrix moves whole quadrants
        heif_image_release(image);
        heif_image_handle_release(handle);
    }
}

// A cut HEIC is reported as damaged, even when its embedded thumbnail is whole: it never passes
// for a photo that could be read.
TEST(PhotoDecoderTest, CutHeicIsReportedDamaged) {
    for (const char* name : {"heic-truncated.heic", "heic-truncated-with-thumbnail.heic"}) {
        for (int longSide : {160, 2048}) {
            const DecodedPhoto photo = decodePhoto(fixture(name), longSide);
            EXPECT_FALSE(photo.ok()) << name;
            EXPECT_NE(photo.error.find("damaged: the picture ends early"), std::string::npos) << photo.error;
            const EncodedPicture thumbnail = ThumbnailMaker().make(fixture(name), longSide);
            EXPECT_FALSE(thumbnail.ok()) << name;
        }
    }
}

// A header that claims more pixels than the memory budget allows is refused before decoding.
TEST(PhotoDecoderTest, OversizedHeicIsRefusedFromItsHeader) {
    core::Result<std::string> file = core::readSmallFile(fixture("heic-without-thumbnail.heic"), 1 << 20);
    ASSERT_TRUE(file);
    std::string bytes = *file;
    const size_t ispe = bytes.find("ispe");
    ASSERT_NE(ispe, std::string::npos);
    bytes.replace(ispe + 8, 8, std::string("\x00\x00\x4e\x20\x00\x00\x4e\x20", 8));  // 20000 x 20000
    const DecodedPhoto photo = decodePhotoBytes(bytes, 160);
    EXPECT_FALSE(photo.ok());
    EXPECT_NE(photo.error.find("refused: the picture is 20000 x 20000 pixels"), std::string::npos)
        << photo.error;
}

TEST(PhotoDecoderTest, NotAPictureSaysSo) {
    EXPECT_EQ(decodePhotoBytes("", 160).error, "the file is empty");
    EXPECT_FALSE(decodePhotoBytes("These are my holiday notes.", 160).ok());
    EXPECT_FALSE(decodePhoto(fixture("no-such-file.heic"), 160).ok());
}

// The album's thumbnail maker takes every new kind through this decoder: exact thumbnail sizes,
// small photos enlarged.
TEST(PhotoDecoderTest, ThumbnailMakerGivesExactSizes) {
    ThumbnailMaker maker;
    for (const char* name : {"heic-with-thumbnail.heic", "heic-rotated-90.heic", "avif-alpha.avif",
                             "quadrants.webp", "png-16-bit.png", "png-palette-transparent.png"}) {
        for (int longSide : {100, 160, 1000}) {
            const EncodedPicture picture = maker.make(fixture(name), longSide);
            ASSERT_TRUE(picture.ok()) << name << ": " << picture.error;
            const vips::VImage thumbnail =
                vips::VImage::new_from_buffer(picture.jpeg.data(), picture.jpeg.size(), "");
            const DecodedPhoto full = decodePhoto(fixture(name), 1 << 20);
            EXPECT_EQ(test::sizeOf(thumbnail), core::fitLongSide(full.fullSize, longSide))
                << name << " at " << longSide;
        }
    }
}

}  // namespace
}  // namespace quillaby::imaging
