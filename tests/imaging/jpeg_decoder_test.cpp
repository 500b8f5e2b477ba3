#include "imaging/jpeg_decoder.h"

#include <gtest/gtest.h>

#include <cmath>

#include "imaging/picture_file.h"
#include "tests/imaging/imaging_test_support.h"

namespace quillaby::imaging {
namespace {

using vips::VImage;

double psnr(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    const double mse = sum / static_cast<double>(a.size());
    return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99;
}

class JpegDecoderTest : public ::testing::Test {
protected:
    // The picture decoded at 1/8 scale, from its first scans or from every scan.
    std::vector<unsigned char> decodeEighth(const std::string& path, bool firstScans,
                                            JpegDecoder::Plan* used = nullptr) {
        EXPECT_TRUE(m_file.open(path));
        m_file.head(64 << 10);
        EXPECT_TRUE(m_decoder.readHeader(m_file)) << m_decoder.error();
        const JpegDecoder::Frame frame = m_decoder.frame();
        const int width = (frame.width + 7) / 8;
        const int height = (frame.height + 7) / 8;
        const JpegDecoder::Plan plan = m_decoder.plan(width, height, width, height, firstScans);
        EXPECT_EQ(plan.denominator, 8);
        EXPECT_EQ(plan.mode, firstScans ? JpegDecoder::Mode::DcOnly : JpegDecoder::Mode::AllCoefficients);
        if (used) *used = plan;
        EXPECT_EQ(m_decoder.decode(plan), JpegDecoder::Status::Decoded) << m_decoder.error();
        return m_decoder.pixels();
    }

    void saveProgressive(const std::string& path, int quality, bool subsample) {
        test::photoLikePicture(1203, 901).jpegsave(
            path.c_str(),
            VImage::option()
                ->set("Q", quality)
                ->set("interlace", true)
                ->set("subsample_mode", subsample ? VIPS_FOREIGN_SUBSAMPLE_ON : VIPS_FOREIGN_SUBSAMPLE_OFF));
    }

    test::TempFolder m_folder;
    PictureFile m_file;
    JpegDecoder m_decoder;
};

// The first scans of a progressive JPEG hold its 1/8-scale picture: what libjpeg's progression
// sends first (every coefficient but its lowest bit) comes within a fraction of a level of the
// decode of every scan, in a fraction of the memory.
TEST_F(JpegDecoderTest, FirstScansMatchADecodeOfEveryCoefficient) {
    for (int quality : {75, 90, 95}) {
        for (bool subsample : {true, false}) {
            SCOPED_TRACE("quality " + std::to_string(quality) + (subsample ? " 4:2:0" : " 4:4:4"));
            const std::string path = m_folder.folder() + "p.jpg";
            saveProgressive(path, quality, subsample);
            JpegDecoder::Plan firstPlan;
            JpegDecoder::Plan wholePlan;
            const auto first = decodeEighth(path, true, &firstPlan);
            EXPECT_EQ(m_decoder.damage(), Damage::None);
            const auto whole = decodeEighth(path, false, &wholePlan);
            ASSERT_EQ(first.size(), whole.size());
            EXPECT_GT(psnr(first, whole), 44.0);
            EXPECT_LT(firstPlan.bytes, wholePlan.bytes * 3 / 5);
        }
    }
}

// A 1/8-scale decode reads no further than its scans: a file cut after them decodes whole and
// without damage, while reading every scan meets the cut.
TEST_F(JpegDecoderTest, FirstScansReadNoFurther) {
    const std::string path = m_folder.folder() + "p.jpg";
    saveProgressive(path, 90, true);
    const auto bytes = test::readBytes(path);
    const std::string cut = m_folder.folder() + "cut.jpg";
    test::writeBytes(cut, {bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() * 6 / 10)});

    const auto fromWhole = decodeEighth(path, true);
    const auto fromCut = decodeEighth(cut, true);
    EXPECT_EQ(m_decoder.damage(), Damage::None);
    EXPECT_EQ(fromCut, fromWhole);
    decodeEighth(cut, false);
    EXPECT_EQ(m_decoder.damage(), Damage::EndsEarly);
}

}  // namespace
}  // namespace quillaby::imaging
