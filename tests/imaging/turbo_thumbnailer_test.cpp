/*
 * Tests TurboThumbnailer on its own. The fixture opens a PictureFile from the temporary folder and
 * passes it, the long side, an EncodedPicture to fill and a MemoryGate to make(), which returns an
 * Outcome. One test measures quality by PSNR against a Lanczos-3 reduction of libvips' full,
 * upright decode. The other checks which kinds of file are made, made with a warning, or failed.
 */
#include "imaging/turbo_thumbnailer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/pixel_size.h"
#include "imaging/picture_file.h"
#include "tests/imaging/imaging_test_support.h"

namespace quillaby::imaging {
namespace {

using vips::VImage;

// Mean squared difference over all pixels and bands, in float, turned into decibels against a peak
// of 255. Identical pictures give 99 instead of dividing by zero. For example, an MSE of 6.5 gives
// about 40 dB. Both images must have the same size and bands.
double psnr(const VImage& a, const VImage& b) {
    const double mse = ((a.cast(VIPS_FORMAT_FLOAT) - b.cast(VIPS_FORMAT_FLOAT)).pow(2)).avg();
    return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99;
}

class TurboThumbnailerTest : public ::testing::Test {
protected:
    TurboThumbnailer::Outcome make(const std::string& name, int longSide) {
        // Cleared first, so error and warning belong to this call only.
        m_picture = {};
        // A file that fails to open is only recorded; make() still runs on it.
        if (!m_file.open(m_folder.folder() + name)) ADD_FAILURE() << name << ": " << m_file.error();
        return m_turbo.make(m_file, longSide, m_picture, m_gate);
    }

    test::TempFolder m_folder;
    TurboThumbnailer m_turbo;
    core::MemoryGate m_gate;
    PictureFile m_file;
    EncodedPicture m_picture;
};

// Whatever the DCT scale, the orientation and the ratio, the thumbnail matches a Lanczos-3
// reduction of the full, upright decode: the right picture, upright, without aliasing.
TEST_F(TurboThumbnailerTest, MatchesAFilteredFullDecode) {
    struct Case {
        PixelSize stored;
        int orientation;
        int longSide;
    };
    // From the 1/8 DCT scale (the first two) up to the full decode and an enlargement.
    const Case cases[] = {
        {{1200, 900}, 1, 64},   {{1200, 900}, 6, 64},  {{899, 1201}, 3, 100}, {{1200, 900}, 8, 320},
        {{1000, 1000}, 5, 160}, {{1203, 301}, 7, 160}, {{640, 480}, 2, 320},  {{300, 200}, 4, 160},
        {{600, 400}, 1, 160},   {{100, 50}, 1, 160},   {{3001, 7}, 1, 160},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored.width) + "x" + std::to_string(c.stored.height) +
                     " orientation " + std::to_string(c.orientation) + " at " + std::to_string(c.longSide));
        VImage stored = test::photoLikePicture(c.stored.width, c.stored.height).copy();
        stored.set("orientation", c.orientation);
        // Quality 95 keeps the JPEG loss small against the 35 dB bar.
        test::saveJpeg(stored, m_folder.folder() + "p.jpg", 95);

        ASSERT_EQ(make("p.jpg", c.longSide), TurboThumbnailer::Outcome::Made) << m_picture.error;
        const VImage thumb = VImage::new_from_buffer(m_picture.jpeg.data(), m_picture.jpeg.size(), "");
        EXPECT_EQ(thumb.get_typeof("exif-data"), 0u);
        const VImage upright = test::load(m_folder.folder() + "p.jpg").autorot();
        ASSERT_EQ(test::sizeOf(thumb), core::fitLongSide(test::sizeOf(upright), c.longSide));
        // Otherwise the reduce factors are the exact ratio on each axis; for example, an upright
        // 1200x900 reduced to 64x48 is shrunk by 18.75 both ways.
        if (thumb.width() >= upright.width()) continue;  // enlarged: no reduction to compare with
        const VImage reference =
            upright.reduce(double(upright.width()) / thumb.width(), double(upright.height()) / thumb.height(),
                           VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3));
        const double db = psnr(thumb, reference);
        // 35 dB means a mean squared error under about 20.6 per sample.
        EXPECT_GT(db, 35.0);
    }
}

// CMYK and foreign profiles stay on the fast path (their colours are checked through
// ThumbnailMaker); a cut file gives what could be read and a warning; what libjpeg cannot read
// fails with its reason.
TEST_F(TurboThumbnailerTest, OutcomeByKindOfFile) {
    test::saveJpeg((VImage::black(64, 48, VImage::option()->set("bands", 4)) + 30)
                       .cast(VIPS_FORMAT_UCHAR)
                       .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_CMYK)),
                   m_folder.folder() + "cmyk.jpg");
    const auto profile = test::swappedPrimariesProfile();
    VImage tagged = test::solidPicture(64, 48, {255, 0, 0}).copy();
    tagged.set("icc-profile-data", nullptr, const_cast<unsigned char*>(profile.data()), profile.size());
    test::saveJpeg(tagged, m_folder.folder() + "profile.jpg");
    test::saveJpeg(test::photoLikePicture(800, 600), m_folder.folder() + "whole.jpg");
    auto bytes = test::readBytes(m_folder.folder() + "whole.jpg");
    // Keeps 7/10 of the file.
    bytes.resize(bytes.size() * 7 / 10);
    test::writeBytes(m_folder.folder() + "truncated.jpg", bytes);
    // Six bytes of a GIF signature; the error must say it is not a JPEG.
    test::writeBytes(m_folder.folder() + "not-a-jpeg.jpg", {'G', 'I', 'F', '8', '9', 'a'});

    EXPECT_EQ(make("cmyk.jpg", 160), TurboThumbnailer::Outcome::Made);
    EXPECT_EQ(make("profile.jpg", 160), TurboThumbnailer::Outcome::Made);
    EXPECT_EQ(make("not-a-jpeg.jpg", 160), TurboThumbnailer::Outcome::Failed);
    EXPECT_NE(m_picture.error.find("not a JPEG"), std::string::npos) << m_picture.error;
    EXPECT_EQ(make("truncated.jpg", 160), TurboThumbnailer::Outcome::Made);
    EXPECT_EQ(m_picture.warning, "damaged: the picture ends early; the thumbnail shows what could be read");
    // The whole file comes last: an empty warning also shows the truncated file's warning did not
    // carry over.
    EXPECT_EQ(make("whole.jpg", 160), TurboThumbnailer::Outcome::Made);
    EXPECT_TRUE(m_picture.warning.empty());
}

}  // namespace
}  // namespace quillaby::imaging
