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
    // The picture decoded at 1/8 scale, DC-only or from every scan.
    std::vector<unsigned char> decodeEighth(const std::string& path, bool dcOnly,
                                            JpegDecoder::Plan* used = nullptr) {
        EXPECT_TRUE(m_file.open(path));
        m_file.head(64 << 10);
        EXPECT_TRUE(m_decoder.readHeader(m_file)) << m_decoder.error();
        const JpegDecoder::Frame frame = m_decoder.frame();
        const int width = (frame.width + 7) / 8;
        const int height = (frame.height + 7) / 8;
        const JpegDecoder::Plan plan = m_decoder.plan(width, height, width, height, dcOnly);
        EXPECT_EQ(plan.denominator, 8);
        EXPECT_EQ(plan.mode, dcOnly ? JpegDecoder::Mode::DcOnly : JpegDecoder::Mode::WholeFile);
        if (used) *used = plan;
        EXPECT_EQ(m_decoder.decode(plan), JpegDecoder::Status::Decoded) << m_decoder.error();
        EXPECT_EQ(m_decoder.damage(), Damage::None);
        return m_decoder.pixels();
    }

    test::TempFolder m_folder;
    PictureFile m_file;
    JpegDecoder m_decoder;
};

// The first scans of a progressive JPEG hold its 1/8-scale picture: what libjpeg's default
// progression sends first (every DC coefficient but its lowest bit) comes within a small fraction
// of a level of the decode of every scan, at a fraction of the memory.
TEST_F(JpegDecoderTest, DcOnlyDecodeMatchesTheWholeFile) {
    for (int quality : {75, 90, 95}) {
        for (bool subsample : {true, false}) {
            SCOPED_TRACE("quality " + std::to_string(quality) + (subsample ? " 4:2:0" : " 4:4:4"));
            const std::string path = m_folder.path() + "p.jpg";
            test::photoLikePicture(1203, 901).jpegsave(
                path.c_str(), VImage::option()
                                  ->set("Q", quality)
                                  ->set("interlace", true)
                                  ->set("subsample_mode",
                                        subsample ? VIPS_FOREIGN_SUBSAMPLE_ON : VIPS_FOREIGN_SUBSAMPLE_OFF));
            JpegDecoder::Plan dcPlan;
            JpegDecoder::Plan wholePlan;
            const auto dc = decodeEighth(path, true, &dcPlan);
            const auto whole = decodeEighth(path, false, &wholePlan);
            ASSERT_EQ(dc.size(), whole.size());
            const double db = psnr(dc, whole);
            std::printf("q%d %s: %.2f dB, %zu vs %zu bytes\n", quality, subsample ? "420" : "444", db,
                        dcPlan.bytes, wholePlan.bytes);
            EXPECT_GT(db, 40);
            EXPECT_LT(dcPlan.bytes * 4, wholePlan.bytes);
        }
    }
}

}  // namespace
}  // namespace quillaby::imaging
