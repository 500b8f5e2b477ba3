/*
 * Tests BmpReader on bitmaps written byte by byte in common layouts. For each layout and size, it
 * checks that the reader accepts the header and that ThumbnailMaker yields a thumbnail of the
 * fitted size whose four quadrants keep their colours. quadrantBitmap builds each file in order: a
 * file header, an info header of the layout's size, optional mask words, a palette, then rows
 * padded to four bytes, bottom row first unless topDown. packed scales an 8-bit channel into a
 * mask's bits. A run-length compressed bitmap must be declined.
 */
#include "imaging/bmp_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/pixel_size.h"
#include "imaging/picture_file.h"
#include "imaging/thumbnail_maker.h"
#include "tests/imaging/imaging_test_support.h"

namespace quillaby::imaging {
namespace {

using test::Rgb;
using vips::VImage;

const Rgb kRed{255, 0, 0};
const Rgb kGreen{0, 255, 0};
const Rgb kBlue{0, 0, 255};
const Rgb kYellow{255, 255, 0};
const Rgb kWhite{255, 255, 255};

// How one bitmap is laid out.
struct Layout {
    const char* name;
    int bits;
    uint32_t headerSize;   // 12 (OS/2 core), 40, 108 or 124
    uint32_t compression;  // 0 plain, 3 bit fields
    // Red, green, blue and alpha masks, used to pack 16- and 32-bit pixels and written into
    // headers larger than 40 bytes.
    std::array<uint32_t, 4> masks;
    // Written as a negative height, so the core 12-byte header never stores it.
    bool topDown;
    bool transparentCorner;  // the top left quadrant fully transparent
};

// Appends the value's low bytes little-endian, e.g. put(out, 0x1234, 2) adds 0x34 then 0x12.
void put(std::vector<unsigned char>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Rescales an 8-bit value to the width of the mask's run of bits, rounding, and shifts it into
// place. E.g. 255 in 0xf800: shift 11, top 31, (255 * 31 + 127) / 255 = 31, giving 0xf800; 128
// gives 16.
uint32_t packed(uint32_t value8, uint32_t mask) {
    // An empty mask, such as no alpha, adds nothing; without this check the loop below would never
    // find a set bit.
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const uint32_t top = mask >> shift;
    return ((value8 * top + 127) / 255) << shift;
}

// A bitmap of four quadrants (red, green / blue, yellow) written the way `layout` says; a 1-bit
// one is red above and blue below.
std::vector<unsigned char> quadrantBitmap(const Layout& layout, int width, int height) {
    const std::vector<Rgb> palette = {kRed, kGreen, kBlue, kYellow};
    auto index = [&](int x, int y) {
        const bool right = x >= width / 2;
        const bool bottom = y >= height / 2;
        // One-bit pictures use only two colours, split at half height.
        if (layout.bits == 1) return bottom ? 1 : 0;
        return (bottom ? 2 : 0) + (right ? 1 : 0);
    };
    const std::vector<Rgb> colours = layout.bits == 1 ? std::vector<Rgb>{kRed, kBlue} : palette;
    const bool core = layout.headerSize == 12;
    // Paletted depths carry all 2^bits entries, e.g. 256 for 8 bits, the unused ones black.
    const uint32_t paletteEntries = layout.bits <= 8 ? (1u << layout.bits) : 0;
    // A 40-byte header with bit fields is followed by three mask words; larger headers hold the
    // masks inside.
    const uint32_t maskBytes = layout.compression == 3 && layout.headerSize == 40 ? 12 : 0;
    // Pixel data start, e.g. 8 bits with a 40-byte header: 14 + 40 + 256 * 4 = 1078.
    const uint32_t offset = 14 + layout.headerSize + maskBytes + paletteEntries * (core ? 3 : 4);
    // Rows round up to whole 4-byte words, e.g. 61 pixels at 24 bits is 183 bytes of data padded
    // to 184.
    const uint32_t stride = (static_cast<uint32_t>(width) * layout.bits + 31) / 32 * 4;

    std::vector<unsigned char> out{'B', 'M'};
    // Total file size.
    put(out, offset + stride * height, 4);
    put(out, 0, 4);
    put(out, offset, 4);
    put(out, layout.headerSize, 4);
    if (core) {
        put(out, width, 2);
        put(out, height, 2);
        put(out, 1, 2);
        put(out, layout.bits, 2);
    } else {
        put(out, width, 4);
        // A negative height, cast to its two's complement, marks rows stored top first.
        put(out, static_cast<uint32_t>(layout.topDown ? -height : height), 4);
        put(out, 1, 2);
        put(out, layout.bits, 2);
        put(out, layout.compression, 4);
        put(out, stride * height, 4);
        // Resolution of 2835 pixels per metre on both axes.
        put(out, 2835, 4);
        put(out, 2835, 4);
        put(out, paletteEntries, 4);
        put(out, 0, 4);
        if (layout.headerSize > 40) {
            for (uint32_t mask : layout.masks) put(out, mask, 4);
            // Pads the rest of a 108- or 124-byte header with zeros.
            out.resize(14 + layout.headerSize, 0);  // colour space and the rest: zero
        } else if (maskBytes) {
            for (int i = 0; i < 3; ++i) put(out, layout.masks[i], 4);
        }
    }
    for (uint32_t i = 0; i < paletteEntries; ++i) {
        const Rgb colour = i < colours.size() ? colours[i] : Rgb{0, 0, 0};
        // Palette entries are blue, green, red, with a fourth zero byte except in core headers.
        out.push_back(static_cast<unsigned char>(colour[2]));
        out.push_back(static_cast<unsigned char>(colour[1]));
        out.push_back(static_cast<unsigned char>(colour[0]));
        if (!core) out.push_back(0);
    }
    for (int row = 0; row < height; ++row) {
        // Picks which picture row goes into this file row.
        const int y = layout.topDown ? row : height - 1 - row;
        std::vector<unsigned char> line(stride, 0);
        for (int x = 0; x < width; ++x) {
            const int i = index(x, y);
            const Rgb colour = colours[static_cast<size_t>(i)];
            if (layout.bits <= 8) {
                const int perByte = 8 / layout.bits;
                // Packs indices from the high bits down, e.g. 4 bits at x = 1 shifts by 8 - 4 * 2
                // = 0, the low nibble.
                line[x / perByte] |= static_cast<unsigned char>(i << (8 - layout.bits * (x % perByte + 1)));
            } else if (layout.bits == 24) {
                line[3 * x] = static_cast<unsigned char>(colour[2]);
                line[3 * x + 1] = static_cast<unsigned char>(colour[1]);
                line[3 * x + 2] = static_cast<unsigned char>(colour[0]);
            } else {
                // Only the red quadrant turns transparent, and only when the layout asks for it.
                const uint32_t alpha = layout.transparentCorner && i == 0 ? 0 : 255;
                const uint32_t value = packed(uint32_t(colour[0]), layout.masks[0]) |
                                       packed(uint32_t(colour[1]), layout.masks[1]) |
                                       packed(uint32_t(colour[2]), layout.masks[2]) |
                                       packed(alpha, layout.masks[3]);
                // Stores the packed pixel little-endian, so with the bgrx masks blue comes first.
                for (int b = 0; b < layout.bits / 8; ++b)
                    line[size_t(x) * (layout.bits / 8) + b] = static_cast<unsigned char>(value >> (8 * b));
            }
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

// Every kind of bitmap the reader takes gives the right picture, upright and in its colours,
// whatever its width's padding.
TEST(BmpReader, ReadsEveryCommonLayout) {
    const std::array<uint32_t, 4> rgb555{0x7c00, 0x03e0, 0x001f, 0};
    const std::array<uint32_t, 4> rgb565{0xf800, 0x07e0, 0x001f, 0};
    const std::array<uint32_t, 4> bgrx{0xff0000, 0xff00, 0xff, 0};
    const std::array<uint32_t, 4> argb{0xff0000, 0xff00, 0xff, 0xff000000};
    // The 5-5-5 and bgrx rows use compression 0, so their masks go unwritten; they match the masks
    // the format assumes when none are given, and only guide the packing.
    const Layout layouts[] = {
        {"24 bits", 24, 40, 0, {}, false, false},
        {"24 bits, top down", 24, 40, 0, {}, true, false},
        {"24 bits, OS/2 header", 24, 12, 0, {}, false, false},
        {"32 bits", 32, 40, 0, bgrx, false, false},
        {"32 bits with alpha", 32, 124, 3, argb, false, true},
        {"16 bits 5-5-5", 16, 40, 0, rgb555, false, false},
        {"16 bits 5-6-5", 16, 40, 3, rgb565, false, false},
        {"8 bits", 8, 40, 0, {}, false, false},
        {"4 bits", 4, 40, 0, {}, true, false},
        {"1 bit", 1, 108, 0, {}, false, false},
    };
    test::TempFolder folder;
    ThumbnailMaker maker;
    for (const Layout& layout : layouts) {
        // 61x47 gives rows that need padding and quadrant borders off centre.
        for (auto [width, height] : {std::pair{240, 180}, {61, 47}}) {
            SCOPED_TRACE(std::string(layout.name) + " " + std::to_string(width) + "x" +
                         std::to_string(height));
            const std::string path = folder.folder() + "scan.bmp";
            test::writeBytes(path, quadrantBitmap(layout, width, height));
            PictureFile file;
            ASSERT_TRUE(file.open(path));
            BmpReader reader;
            ASSERT_TRUE(reader.readHeader(file)) << "declined";

            const EncodedPicture picture = maker.make(path, 160);
            ASSERT_TRUE(picture.ok()) << picture.error;
            EXPECT_TRUE(picture.warning.empty()) << picture.warning;
            const VImage thumb = VImage::new_from_buffer(picture.jpeg.data(), picture.jpeg.size(), "");
            EXPECT_EQ(test::sizeOf(thumb), core::fitLongSide({width, height}, 160));
            const int w = thumb.width();
            const int h = thumb.height();
            const bool twoColours = layout.bits == 1;
            // A transparent corner is expected to come out white in the JPEG thumbnail.
            const Rgb expected[] = {layout.transparentCorner ? kWhite : kRed, twoColours ? kRed : kGreen,
                                    kBlue, twoColours ? kBlue : kYellow};
            // Sampling at 20% and 80% keeps clear of the quadrant borders, where scaling blends
            // colours.
            const std::pair<double, double> spots[] = {{0.2, 0.2}, {0.8, 0.2}, {0.2, 0.8}, {0.8, 0.8}};
            for (int i = 0; i < 4; ++i) {
                const Rgb actual = test::pixelAt(thumb, int(spots[i].first * w), int(spots[i].second * h));
                // A distance of under 24 allows for JPEG's colour loss.
                EXPECT_LT(test::colourDistance(actual, expected[i]), 24) << "quadrant " << i;
            }
        }
    }
}

// Compressed bitmaps are left to the general reader, which still makes their picture.
TEST(BmpReader, DeclinesWhatItDoesNotRead) {
    test::TempFolder folder;
    const std::string path = folder.folder() + "rle.bmp";
    auto bytes = quadrantBitmap({"8 bits", 8, 40, 0, {}, false, false}, 64, 48);
    // Offset 30 = 14 + 4 + 4 + 4 + 2 + 2 is the low byte of the compression field.
    bytes[30] = 1;  // RLE8
    test::writeBytes(path, bytes);
    PictureFile file;
    ASSERT_TRUE(file.open(path));
    EXPECT_FALSE(BmpReader().readHeader(file));
}

}  // namespace
}  // namespace quillaby::imaging
