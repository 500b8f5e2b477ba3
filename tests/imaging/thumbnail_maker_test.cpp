/*
 * Exercises ThumbnailMaker end to end. Each test writes source pictures into a temporary folder
 * with libvips, asks make() for a JPEG with a given long side, decodes the returned bytes back
 * into a VImage, and compares size, pixels or colour with what libvips gives for the source. The
 * fixture keeps the encoded bytes in a member because the decoded image is read from that buffer.
 * Cases cover sizing, EXIF orientation, conversion to sRGB, animation, and damaged or undecodable
 * files, including the warning and error text make() reports.
 */
#include "imaging/thumbnail_maker.h"

#include <gtest/gtest.h>

#include "core/pixel_size.h"
#include "tests/imaging/imaging_test_support.h"

namespace quillaby::imaging {
namespace {

using test::Rgb;
using vips::VImage;

class ThumbnailMakerTest : public ::testing::Test {
protected:
    // Joins by plain concatenation, so the folder string must already end in a separator.
    std::string file(const std::string& name) const { return m_folder.folder() + name; }

    // A failed make() only records a failure and still decodes the empty JPEG, so the caller's own
    // expectations fail as well. m_bytes is replaced on every call, so an image returned earlier
    // must not be used after the next call.
    VImage thumbnailOf(const std::string& path, int longSide) {
        const EncodedPicture picture = m_maker.make(path, longSide);
        if (!picture.ok()) ADD_FAILURE() << path << ": " << picture.error;
        m_bytes = picture.jpeg;
        return VImage::new_from_buffer(m_bytes.data(), m_bytes.size(), "");
    }

    test::TempFolder m_folder;
    ThumbnailMaker m_maker;
    std::vector<unsigned char> m_bytes;
};

// Every aspect ratio and both sizes, through a JPEG and through a lossless format; small pictures
// are enlarged.
TEST_F(ThumbnailMakerTest, SizeFollowsTheLongerSide) {
    // Landscape, portrait, square, both 2:1 shapes, thin strips, a near-square whose height wins
    // by one pixel, and a single pixel. The expected size is whatever core::fitLongSide gives, so
    // this checks agreement with that helper rather than fixed numbers.
    const PixelSize sources[] = {{1600, 1200}, {1200, 1600}, {700, 700}, {100, 50}, {50, 100},
                                 {2000, 301},  {17, 900},    {333, 334}, {1, 1}};
    for (const PixelSize source : sources) {
        const VImage picture = test::photoLikePicture(source.width, source.height);
        // Both files are overwritten for every source, so each pass reads only the current source.
        test::saveJpeg(picture, file("p.jpg"));
        picture.pngsave(file("p.png").c_str());
        for (const char* name : {"p.jpg", "p.png"}) {
            // At 320 the 100x50, 50x100 and 1x1 sources are enlarged. At 16 every source except
            // 1x1 is reduced.
            for (int longSide : {160, 320, 16}) {
                EXPECT_EQ(test::sizeOf(thumbnailOf(file(name), longSide)),
                          core::fitLongSide(source, longSide))
                    << name << " " << source.width << "x" << source.height << " at " << longSide;
            }
        }
    }
}

// Each EXIF orientation gives the upright picture, as libvips' own rotation of the full picture.
TEST_F(ThumbnailMakerTest, HonoursEveryExifOrientation) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
        // copy() gives the image a copy of its own before set() writes metadata onto it.
        VImage stored = test::quadrantPicture(480, 320).copy();
        stored.set("orientation", orientation);
        test::saveJpeg(stored, file("o.jpg"));
        // The reference is the saved file reloaded and turned by autorot, so JPEG loss affects the
        // reference and the thumbnail alike.
        const VImage upright = test::load(file("o.jpg")).autorot();
        const VImage thumb = thumbnailOf(file("o.jpg"), 160);
        // ASSERT stops at the first wrong size, because the sampling below relies on matching
        // proportions.
        ASSERT_EQ(test::sizeOf(thumb), core::fitLongSide(test::sizeOf(upright), 160))
            << "orientation " << orientation;
        EXPECT_EQ(thumb.get_typeof("exif-data"), 0u) << "metadata must be stripped";
        // Points at 20% and 80% of each side land in the four quarters, away from the middle lines
        // and the borders, so a wrong flip or turn shows as a large colour distance.
        for (auto [fx, fy] : {std::pair{0.2, 0.2}, {0.8, 0.2}, {0.2, 0.8}, {0.8, 0.8}}) {
            const Rgb expected =
                test::pixelAt(upright, int(fx * upright.width()), int(fy * upright.height()));
            const Rgb actual = test::pixelAt(thumb, int(fx * thumb.width()), int(fy * thumb.height()));
            EXPECT_LT(test::colourDistance(expected, actual), 40)
                << "orientation " << orientation << " at " << fx << "," << fy;
        }
    }
}

// Colour as people see it: CMYK is converted (white paper stays white, not inverted), an embedded
// profile is honoured, grey stays grey, transparency shows white.
TEST_F(ThumbnailMakerTest, ConvertsColourToSrgb) {
    // Adds the ink values to a black four-band image, casts to 8 bits and tags it CMYK. No ink,
    // {0,0,0,0}, is expected to come back white.
    auto cmyk = [](std::vector<double> inks) {
        return (VImage::black(64, 48, VImage::option()->set("bands", 4)) + inks)
            .cast(VIPS_FORMAT_UCHAR)
            .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_CMYK));
    };
    test::saveJpeg(cmyk({0, 0, 0, 0}), file("cmyk-white.jpg"));
    test::saveJpeg(cmyk({255, 0, 0, 0}), file("cmyk-cyan.jpg"));
    // Progressive ones, large enough to take the first-scans path at 1/8 scale.
    const auto progressive = [] { return VImage::option()->set("Q", 95)->set("interlace", true); };
    // resize(10) makes the 64x48 picture 640x480.
    cmyk({255, 0, 0, 0}).resize(10).jpegsave(file("cmyk-progressive.jpg").c_str(), progressive());
    test::solidPicture(640, 480, {128, 128, 128})
        .colourspace(VIPS_INTERPRETATION_B_W)
        .jpegsave(file("grey-progressive.jpg").c_str(), progressive());
    // Expected back as 90,120,160 within 12, so the round trip through the CMYK conversion must be
    // undone.
    test::saveJpeg(test::solidPicture(64, 48, {90, 120, 160}).icc_transform("cmyk"),
                   file("cmyk-profile.jpg"));

    // With the primaries swapped in the attached profile, pure red pixels are expected to come out
    // blue.
    const auto profile = test::swappedPrimariesProfile();
    VImage tagged = test::solidPicture(64, 48, {255, 0, 0}).copy();
    tagged.set("icc-profile-data", nullptr, const_cast<unsigned char*>(profile.data()), profile.size());
    test::saveJpeg(tagged, file("swapped-profile.jpg"));

    test::saveJpeg(test::solidPicture(64, 48, {128, 128, 128}).colourspace(VIPS_INTERPRETATION_B_W),
                   file("grey.jpg"));
    // bandjoin(0.0) adds an alpha band of 0, so every pixel is fully transparent and must show as
    // white.
    VImage seeThrough = test::solidPicture(64, 48, {0, 0, 0})
                            .bandjoin(0.0)
                            .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    // PNG bytes under a .jpg name are expected white like the others, so the file is recognised by
    // its content, not its extension.
    seeThrough.pngsave(file("png-named.jpg").c_str());
    seeThrough.gifsave(file("clear.gif").c_str());
    test::writeBytes(file("scan.bmp"), test::bmpFile(64, 48, 0x50));

    struct Case {
        const char* name;
        Rgb expected;
        double tolerance;
    };
    // Tolerances are colour distances: tight for grey and white, wide for pure inks and swapped
    // primaries, whose exact sRGB values depend on the conversion.
    const Case cases[] = {
        {"cmyk-white.jpg", {255, 255, 255}, 12},
        {"cmyk-cyan.jpg", {0, 160, 230}, 70},
        {"cmyk-profile.jpg", {90, 120, 160}, 12},
        {"swapped-profile.jpg", {0, 0, 255}, 70},
        {"grey.jpg", {128, 128, 128}, 4},
        {"png-named.jpg", {255, 255, 255}, 2},
        {"cmyk-progressive.jpg", {0, 160, 230}, 70},
        {"grey-progressive.jpg", {128, 128, 128}, 4},
        {"clear.gif", {255, 255, 255}, 2},
        {"scan.bmp", {0x50, 0x50, 0x50}, 3},
    };
    for (const auto& c : cases) {
        // A 4:3 source at long side 40 gives about 40x30, so (20,15) is near its centre.
        const VImage thumb = thumbnailOf(file(c.name), 40);
        // Three bands: alpha and single-band grey must both be gone.
        EXPECT_EQ(thumb.bands(), 3) << c.name;
        EXPECT_LE(test::colourDistance(test::pixelAt(thumb, 20, 15), c.expected), c.tolerance) << c.name;
    }
}

TEST_F(ThumbnailMakerTest, AnimationGivesItsFirstFrame) {
    // Two 60x40 frames are stacked into a 60x80 strip; page-height 40 tells gifsave that every 40
    // rows are one frame.
    VImage frames = test::solidPicture(60, 40, {255, 0, 0})
                        .join(test::solidPicture(60, 40, {0, 0, 255}), VIPS_DIRECTION_VERTICAL)
                        .copy();
    frames.set("page-height", 40);
    frames.gifsave(file("anim.gif").c_str());
    const VImage thumb = thumbnailOf(file("anim.gif"), 90);
    // Only the first frame, 60x40 at long side 90, gives 90x60; the whole strip would be taller
    // than wide.
    EXPECT_EQ(test::sizeOf(thumb), (PixelSize{90, 60}));
    EXPECT_LE(test::colourDistance(test::pixelAt(thumb, 45, 30), {255, 0, 0}), 30);
}

// A photo cut short gives the thumbnail of what could be read, the rest grey, with a warning;
// through our JPEG reader and through libvips alike. A file with nothing decodable gives none.
TEST_F(ThumbnailMakerTest, DamagedFileGivesWhatCouldBeRead) {
    const VImage source = test::photoLikePicture(800, 600);
    test::saveJpeg(source, file("whole.jpg"));
    source.pngsave(file("whole.png").c_str());
    for (const char* name : {"whole.jpg", "whole.png"}) {
        SCOPED_TRACE(name);
        // The whole file's thumbnail is the reference for the cut one.
        const VImage expected = thumbnailOf(file(name), 160);
        const auto bytes = test::readBytes(file(name));
        const std::string cut = file(std::string("cut-") + name);
        // Keeps the first 6/10 of the bytes, e.g. 6000 of 10000; the cast gives the iterator a
        // signed offset.
        test::writeBytes(cut, {bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() * 6 / 10)});
        const EncodedPicture picture = m_maker.make(cut, 160);
        ASSERT_TRUE(picture.ok()) << picture.error;
        EXPECT_EQ(picture.warning, "damaged: the picture ends early; the thumbnail shows what could be read");
        m_bytes = picture.jpeg;
        const VImage thumb = VImage::new_from_buffer(m_bytes.data(), m_bytes.size(), "");
        ASSERT_EQ(test::sizeOf(thumb), test::sizeOf(expected));
        // Row 10 is near the top, which both formats store first, so it must match the whole
        // file's thumbnail.
        for (int x : {10, 80, 150})
            EXPECT_LT(test::colourDistance(test::pixelAt(thumb, x, 10), test::pixelAt(expected, x, 10)), 16)
                << x;
        if (std::string(name) == "whole.jpg") {  // libjpeg leaves what it could not read grey
            EXPECT_LT(test::colourDistance(test::pixelAt(thumb, 80, 115), {128, 128, 128}), 12);
        }
    }
    // A whole file carries no warning, which ties the warning to the damage.
    EXPECT_TRUE(m_maker.make(file("whole.jpg"), 160).warning.empty());

    const auto whole = test::readBytes(file("whole.jpg"));
    // 700 bytes keeps the start of the JPEG but too little to decode. Together with an empty file,
    // filler bytes and a path that does not exist, each case must fail and leave jpeg empty.
    test::writeBytes(file("header-only.jpg"), {whole.begin(), whole.begin() + 700});
    test::writeBytes(file("empty.jpg"), {});
    test::writeBytes(file("garbage.jpg"), std::vector<unsigned char>(5000, 0x5a));
    for (const char* name : {"header-only.jpg", "empty.jpg", "garbage.jpg", "missing.jpg"}) {
        const EncodedPicture picture = m_maker.make(file(name), 160);
        EXPECT_FALSE(picture.ok()) << name;
        EXPECT_TRUE(picture.jpeg.empty()) << name;
    }
}

}  // namespace
}  // namespace quillaby::imaging
