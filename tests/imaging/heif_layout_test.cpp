// What the boxes of a HEIF file say a decode really makes, against what its ispe box states.

#include "imaging/heif_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/imaging/imaging_test_support.h"

namespace quillaby::imaging {
namespace {

std::vector<unsigned char> fixture(const std::string& name) {
    return test::readBytes(std::string(QUILLABY_TEST_DATA) + "/" + name);
}

// The file with its first ispe box saying 64 x 64.
std::vector<unsigned char> stating64(std::vector<unsigned char> file) {
    const unsigned char ispe[] = {'i', 's', 'p', 'e'};
    const auto at = std::search(file.begin(), file.end(), std::begin(ispe), std::end(ispe));
    const unsigned char size[] = {0, 0, 0, 64, 0, 0, 0, 64};
    std::copy(std::begin(size), std::end(size), at + 8);
    return file;
}

TEST(HeifLayoutTest, CodedSizeOutweighsTheStatedOne) {
    struct Case {
        const char* name;
        std::vector<unsigned char> file;
        uint64_t pixels;
    };
    const Case cases[] = {
        // From the AV1 sequence header.
        {"avif-coded-8192-states-64.avif", fixture("avif-coded-8192-states-64.avif"), uint64_t{8192} * 8192},
        // From the HEVC sequence parameter set.
        {"heic stating 64 x 64", stating64(fixture("heic-without-thumbnail.heic")), 640 * 480},
        {"heic as it is", fixture("heic-without-thumbnail.heic"), 640 * 480},
        {"avif with alpha", fixture("avif-alpha.avif"), 320 * 240},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const auto layout = HeifLayout::read(row.file.data(), row.file.size());
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->decodedPixels(layout->primaryItem()), row.pixels);
    }
    const std::string text = "not a HEIF file at all";
    EXPECT_FALSE(HeifLayout::read(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

}  // namespace
}  // namespace quillaby::imaging
