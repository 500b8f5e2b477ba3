// The PNG chunk walk: what it refuses before libpng would buffer what a chunk claims, and what it
// leaves to the decoder.

#include "imaging/png_chunks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "imaging/photo_decoder.h"
#include "tests/imaging/imaging_test_support.h"

namespace quillaby::imaging {
namespace {

using Bytes = std::vector<unsigned char>;

// A small whole PNG: signature, IHDR (ending at byte 33), IDAT, IEND.
Bytes smallPng() {
    VipsBlob* blob = test::quadrantPicture(32, 24).pngsave_buffer();
    size_t length = 0;
    const auto* data = static_cast<const unsigned char*>(
        vips_area_get_data(VIPS_AREA(blob), &length, nullptr, nullptr, nullptr));
    Bytes png(data, data + length);
    vips_area_unref(VIPS_AREA(blob));
    return png;
}

constexpr size_t kAfterHeader = 33;

void putLength(Bytes& png, size_t at, uint32_t length) {
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<unsigned char>(length >> (24 - 8 * i));
}

// A chunk of `type` holding `body` (with a CRC of zeros), inserted after IHDR.
Bytes withChunk(Bytes png, const char* type, const Bytes& body) {
    Bytes chunk(8);
    putLength(chunk, 0, static_cast<uint32_t>(body.size()));
    std::copy(type, type + 4, chunk.begin() + 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    chunk.insert(chunk.end(), 4, 0);
    png.insert(png.begin() + kAfterHeader, chunk.begin(), chunk.end());
    return png;
}

// The same with its length field then claiming `claimed`.
Bytes withClaim(const char* type, uint32_t claimed) {
    Bytes png = withChunk(smallPng(), type, Bytes{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0, 'x'});
    putLength(png, kAfterHeader, claimed);
    return png;
}

struct Case {
    const char* name;
    std::function<Bytes()> file;
    const char* refusal;  // part of the reason; nullptr: left to the decoder
};

const Case kCases[] = {
    {"whole", smallPng, nullptr},
    {"text beside the picture", [] { return withChunk(smallPng(), "tEXt", Bytes(5000, 'a')); }, nullptr},
    {"zTXt claims 2 GB", [] { return withClaim("zTXt", 0x7ffffff0); },
     "damaged: its zTXt chunk claims 2147483632 bytes, more than the file holds"},
    {"tEXt claims 2 GB", [] { return withClaim("tEXt", 0x7ffffff0); }, "its tEXt chunk claims 2147483632"},
    {"iTXt claims 2 GB", [] { return withClaim("iTXt", 0x7ffffff0); }, "its iTXt chunk claims 2147483632"},
    {"sPLT claims 2 GB", [] { return withClaim("sPLT", 0x7ffffff0); }, "its sPLT chunk claims 2147483632"},
    {"a length no chunk can have", [] { return withClaim("IDAT", 0x80000000); },
     "damaged: its IDAT chunk claims 2147483648 bytes, more than a PNG chunk can hold"},
    {"one chunk past the cap",
     [] { return withChunk(smallPng(), "zTXt", Bytes(PngChunks::kAncillaryCap + 1)); },
     "refused: its zTXt chunk holds 9 MB, more than the 8 MB allowed"},
    {"chunks together past the cap",
     [] {
         Bytes png = smallPng();
         for (int i = 0; i < 5; ++i) png = withChunk(png, "iCCP", Bytes(7 << 20));
         return png;
     },
     "refused: its chunks beside the picture hold more than the 32 MB allowed"},
    // Pixel data is streamed: a file cut inside it is the decoder's, which shows what it can.
    {"cut inside the picture data",
     [] {
         Bytes png = smallPng();
         png.resize(png.size() - 40);
         return png;
     },
     nullptr},
    {"no PNG", [] { return Bytes{'G', 'I', 'F', '8', '9', 'a'}; }, nullptr},
};

TEST(PngChunksTest, RefusesWhatAChunkClaimsBeyondTheFileOrTheCaps) {
    for (const Case& row : kCases) {
        SCOPED_TRACE(row.name);
        const Bytes png = row.file();
        const auto refusal = PngChunks::refusal(png.data(), png.size());
        if (!row.refusal) {
            EXPECT_FALSE(refusal) << *refusal;
            continue;
        }
        ASSERT_TRUE(refusal);
        EXPECT_NE(refusal->find(row.refusal), std::string::npos) << *refusal;
    }
}

// The 2 GB claim never reaches libpng: the decode fails at once with the walk's reason (libpng
// took seconds and gigabytes to find out).
TEST(PngChunksTest, PhotoDecoderRefusesBeforeLibpngSeesTheBytes) {
    const Bytes png = withClaim("zTXt", 0x7ffffff0);
    const DecodedPhoto photo = decodePhotoBytes({reinterpret_cast<const char*>(png.data()), png.size()}, 160);
    EXPECT_FALSE(photo.ok());
    EXPECT_NE(photo.error.find("its zTXt chunk claims"), std::string::npos) << photo.error;
    const Bytes whole = withChunk(smallPng(), "tEXt", Bytes(100, 'a'));
    EXPECT_TRUE(decodePhotoBytes({reinterpret_cast<const char*>(whole.data()), whole.size()}, 160).ok());
}

}  // namespace
}  // namespace quillaby::imaging
