/*
 * Tests the JPEG header parser on files built in memory. Chosen APP1 EXIF and APP2 ICC segments go
 * after the start marker, ahead of the tables, frame and scan of a small picture that libvips
 * saved with its metadata stripped. The tests check the frame size and component count, the
 * orientation in both TIFF byte orders, how ICC chunks are reassembled and judged, and that data
 * which is not a whole header gives no result.
 */
#include "imaging/jpeg_header.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/imaging/imaging_test_support.h"

namespace quillaby::imaging {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes segment(unsigned char marker, const Bytes& body) {
    // The two length bytes, high byte first, count themselves plus the body: a 30-byte body gives
    // 0x00 0x20.
    Bytes out{0xff, marker, static_cast<unsigned char>((body.size() + 2) >> 8),
              static_cast<unsigned char>((body.size() + 2) & 0xff)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// An APP1 EXIF segment whose IFD0 holds only the orientation tag, in either byte order.
Bytes exifSegment(int orientation, bool bigEndian) {
    Bytes body{'E', 'x', 'i', 'f', 0, 0};
    const Bytes motorola{'M',  'M',  0, 42, 0, 0, 0, 8, 0, 1,
                         0x01, 0x12, 0, 3,  0, 0, 0, 1, 0, static_cast<unsigned char>(orientation),
                         0,    0,    0, 0,  0, 0};
    const Bytes intel{'I',
                      'I',
                      42,
                      0,
                      8,
                      0,
                      0,
                      0,
                      1,
                      0,
                      0x12,
                      0x01,
                      3,
                      0,
                      1,
                      0,
                      0,
                      0,
                      static_cast<unsigned char>(orientation),
                      0,
                      0,
                      0,
                      0,
                      0,
                      0,
                      0};
    const Bytes& tiff = bigEndian ? motorola : intel;
    body.insert(body.end(), tiff.begin(), tiff.end());
    return segment(0xe1, body);
}

// Each APP2 chunk holds the ICC_PROFILE identifier with its closing zero, then this chunk's
// sequence number and the chunk count, then its share of the profile.
Bytes iccChunk(int sequence, int count, const Bytes& data) {
    Bytes body{'I',
               'C',
               'C',
               '_',
               'P',
               'R',
               'O',
               'F',
               'I',
               'L',
               'E',
               0,
               static_cast<unsigned char>(sequence),
               static_cast<unsigned char>(count)};
    body.insert(body.end(), data.begin(), data.end());
    return segment(0xe2, body);
}

// SOI, the given segments, then the real tables, frame and scan of a small JPEG.
Bytes withSegments(const std::vector<Bytes>& segments) {
    // Built once for the whole file; stripping keeps libvips from adding metadata segments of its
    // own, so the parser sees only the given ones.
    static const Bytes plain = [] {
        test::TempFolder folder;
        test::photoLikePicture(37, 23).jpegsave((folder.folder() + "p.jpg").c_str(),
                                                vips::VImage::option()->set("strip", true));
        return test::readBytes(folder.folder() + "p.jpg");
    }();
    Bytes out{0xff, 0xd8};
    for (const auto& s : segments) out.insert(out.end(), s.begin(), s.end());
    // Skipping two bytes drops the saved file's own start marker, so the result holds only one.
    out.insert(out.end(), plain.begin() + 2, plain.end());
    return out;
}

TEST(JpegHeader, ReadsFrameAndOrientationInBothByteOrders) {
    for (bool bigEndian : {false, true}) {
        // 0 and 9 lie outside 1 to 8 and must read as 1, the upright default.
        for (int orientation : {1, 3, 6, 8, 0, 9}) {
            const Bytes file = withSegments({exifSegment(orientation, bigEndian)});
            const auto header = JpegHeader::parse(file.data(), file.size());
            ASSERT_TRUE(header) << orientation;
            EXPECT_EQ(header->width, 37);
            EXPECT_EQ(header->height, 23);
            EXPECT_EQ(header->components, 3);
            EXPECT_EQ(header->orientation, orientation >= 1 && orientation <= 8 ? orientation : 1)
                << "big endian " << bigEndian << " orientation " << orientation;
        }
    }
}

TEST(JpegHeader, ReassemblesTheProfileAndJudgesIt) {
    const Bytes swapped = test::swappedPrimariesProfile();
    // The two halves become two chunks.
    const Bytes firstHalf(swapped.begin(), swapped.begin() + swapped.size() / 2);
    const Bytes secondHalf(swapped.begin() + swapped.size() / 2, swapped.end());
    // Chunks stored out of order are put back by their sequence numbers.
    const Bytes file = withSegments({iccChunk(2, 2, secondHalf), iccChunk(1, 2, firstHalf)});
    const auto header = JpegHeader::parse(file.data(), file.size());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->iccProfile, swapped);
    EXPECT_TRUE(header->hasForeignProfile());

    Bytes srgb = swapped;  // the same layout, described as sRGB
    const std::string from = "Swapped primaries";
    // Both names are 17 characters long, so the copy changes only the description text, in place;
    // since nothing else differs, the foreign judgement turns on that text.
    auto at = std::search(srgb.begin(), srgb.end(), from.begin(), from.end());
    ASSERT_NE(at, srgb.end());
    const std::string to = "sRGB IEC61966-2.1";
    std::copy(to.begin(), to.end(), at);
    const Bytes srgbFile = withSegments({iccChunk(1, 1, srgb)});
    EXPECT_FALSE(JpegHeader::parse(srgbFile.data(), srgbFile.size())->hasForeignProfile());

    // A file without any profile is not foreign either.
    const Bytes bare = withSegments({});
    EXPECT_FALSE(JpegHeader::parse(bare.data(), bare.size())->hasForeignProfile());
}

TEST(JpegHeader, RejectsWhatIsNotAWholeHeader) {
    const Bytes file = withSegments({exifSegment(6, false)});
    // No header for empty bytes, a start marker alone, a cut copy of the EXIF file, or a PNG
    // signature.
    const std::vector<Bytes> broken = {
        {},
        {0xff, 0xd8},
        Bytes(file.begin(), file.begin() + 40),  // ends inside the EXIF segment
        Bytes{0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a},
    };
    for (const auto& bytes : broken)
        EXPECT_FALSE(JpegHeader::parse(bytes.data(), bytes.size())) << bytes.size();
}

}  // namespace
}  // namespace quillaby::imaging
