/*
 * Helpers shared by the imaging tests: a gtest environment that starts libvips before any test,
 * and makers of synthetic pictures. The colour pictures are built from vips operations and end as
 * 8-bit images tagged sRGB. There are also byte-level writers of a 24-bit BMP and of an ICC
 * profile with red and blue swapped, plus small readers for loading, sizing, sampling and
 * comparing pixels.
 */
#include "tests/imaging/imaging_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "imaging/vips_runtime.h"

namespace quillaby::imaging::test {

using vips::VImage;

namespace {

// The tests use libvips directly to make and read fixtures; start it the way the program does
// (cache off) before any test runs, or a file rewritten under one name is read from the cache.
class ImagingEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setVipsProgramName("imaging-tests");
        ASSERT_TRUE(startVips());
    }
};

// Registering during static initialisation makes the environment run before the first test; gtest
// owns and deletes it, and the pointer is kept only so the call happens.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ImagingEnvironment);

}  // namespace

VImage solidPicture(int width, int height, Rgb colour) {
    // Three black bands plus a per-band constant give the colour, so {255, 0, 0} yields pure red;
    // the cast and the sRGB tag make savers treat it as an 8-bit colour picture.
    return (VImage::black(width, height, VImage::option()->set("bands", 3)) +
            std::vector<double>(colour.begin(), colour.end()))
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

VImage quadrantPicture(int width, int height) {
    // Right and bottom halves take the remainder, so odd sizes are covered exactly: width 301
    // gives 150 + 151. Red is top left, green top right, blue bottom left, yellow bottom right.
    const int halfWidth = width / 2;
    const int halfHeight = height / 2;
    VImage top =
        solidPicture(halfWidth, halfHeight, {255, 0, 0})
            .join(solidPicture(width - halfWidth, halfHeight, {0, 255, 0}), VIPS_DIRECTION_HORIZONTAL);
    VImage bottom = solidPicture(halfWidth, height - halfHeight, {0, 0, 255})
                        .join(solidPicture(width - halfWidth, height - halfHeight, {255, 255, 0}),
                              VIPS_DIRECTION_HORIZONTAL);
    return top.join(bottom, VIPS_DIRECTION_VERTICAL);
}

VImage photoLikePicture(int width, int height) {
    // Band 0 of xyz holds each pixel's x coordinate, band 1 its y.
    VImage xy = VImage::xyz(width, height);
    VImage x = xy[0];
    VImage y = xy[1];
    // Ripples and stripes a few pixels wide, in brightness: detail that aliases when a picture is
    // scaled down without a low-pass filter. (vips' sin and cos take degrees.)
    VImage detail = (x * 20.0).sin() * (y * 12.0).cos() * 30 + (x * 109.0 + y * 74.0).sin() * 25;
    // Each channel is a smooth gradient, red 40 to 200 across the width, plus the same detail of
    // at most 55 either way.
    VImage red = x * (160.0 / width) + 40 + detail;
    VImage green = y * (140.0 / height) + 60 + detail;
    VImage blue = (x + y) * (100.0 / (width + height)) + 90 + detail;
    return VImage::bandjoin(std::vector<VImage>{red, green, blue})
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

VImage rampPicture(int width, int height) {
    VImage xy = VImage::xyz(width, height);
    // Both ramps run from 0 at the left or top edge toward 255 at the far edge; blue is their
    // mean.
    VImage x = xy[0] * (255.0 / width);
    VImage y = xy[1] * (255.0 / height);
    return VImage::bandjoin(std::vector<VImage>{x, y, (x + y) * 0.5})
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

void saveJpeg(const VImage& picture, const std::string& path, int quality) {
    // strip false keeps metadata such as an orientation set on the picture.
    picture.jpegsave(path.c_str(), VImage::option()->set("Q", quality)->set("strip", false));
}

std::vector<unsigned char> bmpFile(int32_t width, int32_t height, unsigned char grey) {
    // BMP rows are padded to a multiple of 4 bytes: width 301 needs 903 bytes, padded to 904.
    const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    // A negative height marks top-down rows, so the byte count uses its absolute value.
    const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(height < 0 ? -height : height);
    std::vector<unsigned char> bytes;
    auto put = [&bytes](uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
    };
    // A 14-byte file header follows, then a 40-byte info header, all little-endian. Pixels start
    // at offset 54, with 1 plane, 24 bits, no compression and 2835 pixels per metre.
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
    // Every pixel byte, padding included, is the one grey value.
    bytes.resize(bytes.size() + pixelBytes, grey);
    return bytes;
}

namespace {

// Big-endian, as ICC profiles are, unlike the BMP writer above.
void put32(std::vector<unsigned char>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

void putText(std::vector<unsigned char>& out, const char* text) {
    for (const char* c = text; *c; ++c) out.push_back(static_cast<unsigned char>(*c));
}

// s15Fixed16: 0.9642 * 65536 = 63189.6 rounds to 63190; going through int32 lets negative values
// wrap to two's complement.
uint32_t fixed16(double value) {
    return static_cast<uint32_t>(static_cast<int32_t>(std::lround(value * 65536)));
}

// Four signature bytes, 4 reserved zero bytes, then X, Y and Z: 20 bytes.
std::vector<unsigned char> xyzTag(double x, double y, double z) {
    std::vector<unsigned char> tag;
    putText(tag, "XYZ ");
    put32(tag, 0);
    put32(tag, fixed16(x));
    put32(tag, fixed16(y));
    put32(tag, fixed16(z));
    return tag;
}

}  // namespace

// rXYZ holds sRGB's blue and bXYZ its red, so a value in the red channel means blue under this
// profile and the reverse; a converter that honours the profile swaps them.
std::vector<unsigned char> swappedPrimariesProfile() {
    // Tags of an ICC version 2 display profile; the primaries are sRGB's, adapted to D50.
    std::vector<std::pair<const char*, std::vector<unsigned char>>> tags;
    std::vector<unsigned char> desc;
    putText(desc, "desc");
    put32(desc, 0);
    const char name[] = "Swapped primaries";
    put32(desc, sizeof name);
    desc.insert(desc.end(), name, name + sizeof name);
    // A v2 text description ends with empty Unicode (4 + 4 bytes) and ScriptCode (2 + 1 + 67
    // bytes) parts.
    desc.insert(desc.end(), 4 + 4 + 2 + 1 + 67, 0);
    tags.emplace_back("desc", desc);
    tags.emplace_back("wtpt", xyzTag(0.9642, 1.0, 0.8249));
    tags.emplace_back("rXYZ", xyzTag(0.1431, 0.0606, 0.7141));  // sRGB's blue
    tags.emplace_back("gXYZ", xyzTag(0.3851, 0.7169, 0.0971));
    tags.emplace_back("bXYZ", xyzTag(0.4360, 0.2225, 0.0139));  // sRGB's red
    std::vector<unsigned char> curve;
    putText(curve, "curv");
    put32(curve, 0);
    put32(curve, 1);
    // A curve with one entry is a u8Fixed8 gamma: 0x0233 is 2 + 51/256, about 2.2; two zero bytes
    // pad it to 4.
    curve.insert(curve.end(), {0x02, 0x33, 0, 0});  // gamma 2.2
    for (const char* name3 : {"rTRC", "gTRC", "bTRC"}) tags.emplace_back(name3, curve);

    std::vector<unsigned char> table;
    std::vector<unsigned char> data;
    // Tag data starts after the 128-byte header, the 4-byte tag count and 12 bytes per tag: 7 tags
    // give 216.
    const uint32_t dataStart = 128 + 4 + 12 * static_cast<uint32_t>(tags.size());
    put32(table, static_cast<uint32_t>(tags.size()));
    for (auto& [signature, bytes] : tags) {
        while (bytes.size() % 4) bytes.push_back(0);
        putText(table, signature);
        put32(table, dataStart + static_cast<uint32_t>(data.size()));
        put32(table, static_cast<uint32_t>(bytes.size()));
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    std::vector<unsigned char> profile;
    // The profile's total size, then CMM 0, version 2.1.0, class monitor, data RGB, connection
    // space XYZ.
    put32(profile, dataStart + static_cast<uint32_t>(data.size()));
    put32(profile, 0);
    put32(profile, 0x02100000);
    putText(profile, "mntrRGB XYZ ");
    profile.insert(profile.end(), 12, 0);  // date
    putText(profile, "acsp");
    profile.insert(profile.end(), 4 + 4 + 4 + 4 + 8 + 4, 0);
    for (double v : {0.9642, 1.0, 0.8249}) put32(profile, fixed16(v));
    // The zeroed platform, flags, maker, model, attributes and intent plus the D50 illuminant end
    // at byte 80; the rest of the header is zero.
    profile.resize(128, 0);
    profile.insert(profile.end(), table.begin(), table.end());
    profile.insert(profile.end(), data.begin(), data.end());
    return profile;
}

VImage load(const std::string& path) { return VImage::new_from_file(path.c_str()); }

Rgb pixelAt(const VImage& picture, int x, int y) {
    const std::vector<double> values = picture.getpoint(x, y);
    Rgb rgb{};
    // Pictures with fewer than three bands repeat their last band, so a grey pixel reads as equal
    // red, green and blue.
    for (size_t i = 0; i < 3; ++i) rgb[i] = values[std::min(i, values.size() - 1)];
    return rgb;
}

PixelSize sizeOf(const VImage& picture) { return {picture.width(), picture.height()}; }

double colourDistance(const Rgb& a, const Rgb& b) {
    double worst = 0;
    // The largest single-channel difference: (30, 30, 220) against (40, 25, 200) gives 20.
    for (size_t i = 0; i < 3; ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

}  // namespace quillaby::imaging::test
