// A cancel reaches a decode in progress: a HEIF grid stops within a tile, and a thumbnail run ends
// long before the decode it interrupted would have.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "imaging/heif_decoder.h"
#include "imaging/thumbnail_generator.h"
#include "tests/imaging/imaging_test_support.h"

namespace quillaby::imaging {
namespace {

using Bytes = std::vector<unsigned char>;
using Clock = std::chrono::steady_clock;

void put16(Bytes& out, uint32_t value) {
    out.push_back(static_cast<unsigned char>(value >> 8));
    out.push_back(static_cast<unsigned char>(value));
}
void put32(Bytes& out, uint32_t value) {
    put16(out, value >> 16);
    put16(out, value & 0xFFFF);
}
uint32_t get32(const Bytes& bytes, size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
           bytes[at + 3];
}
void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

Bytes box(const char* type, const Bytes& payload, int version = -1, uint32_t flags = 0) {
    Bytes out;
    put32(out, static_cast<uint32_t>(payload.size() + 8 + (version >= 0 ? 4 : 0)));
    out.insert(out.end(), type, type + 4);
    if (version >= 0) put32(out, static_cast<uint32_t>(version) << 24 | flags);
    append(out, payload);
    return out;
}

// The whole box (header included) of the first box of this type, found by its name.
Bytes firstBox(const Bytes& file, const char* type) {
    for (size_t at = 4; at + 4 <= file.size(); ++at)
        if (std::equal(type, type + 4, file.begin() + static_cast<long>(at))) {
            const uint32_t size = get32(file, at - 4);
            return Bytes(file.begin() + static_cast<long>(at) - 4,
                         file.begin() + static_cast<long>(at - 4 + size));
        }
    return {};
}

// A HEIF grid picture of columns x rows copies of the one tile of a single-picture HEIC (as a
// phone stores a photo in 512 x 512 tiles, here all the same).
Bytes gridOf(const Bytes& single, uint32_t columns, uint32_t rows) {
    const Bytes hvcC = firstBox(single, "hvcC"), ispe = firstBox(single, "ispe"),
                hdlr = firstBox(single, "hdlr");
    const Bytes iloc = firstBox(single, "iloc");  // version 0, 4-byte offsets and lengths, one extent
    const uint32_t tileStart = get32(iloc, 20) + get32(iloc, 26), tileLength = get32(iloc, 30);
    const Bytes tile(single.begin() + tileStart, single.begin() + tileStart + tileLength);
    const uint32_t width = get32(ispe, 12) * columns, height = get32(ispe, 16) * rows;
    const uint32_t tiles = columns * rows, grid = tiles + 1;

    Bytes gridIspe, description, infos, references, associations;
    put32(gridIspe, width);
    put32(gridIspe, height);
    description = {0, 0, static_cast<unsigned char>(rows - 1), static_cast<unsigned char>(columns - 1)};
    put16(description, width);
    put16(description, height);
    put16(infos, grid);
    put16(references, grid);
    put16(references, tiles);
    put32(associations, grid);
    for (uint32_t id = 1; id <= tiles; ++id) {
        Bytes info;
        put16(info, id);
        put16(info, 0);
        append(info, {'h', 'v', 'c', '1', 0});
        append(infos, box("infe", info, 2, 1));
        put16(references, id);
        put16(associations, id);
        append(associations, {2, 0x81, 0x02});  // hvcC (essential), the tile's size
    }
    Bytes gridInfo;
    put16(gridInfo, grid);
    put16(gridInfo, 0);
    append(gridInfo, {'g', 'r', 'i', 'd', 0});
    append(infos, box("infe", gridInfo, 2));
    put16(associations, grid);
    append(associations, {1, 0x03});  // the grid's size
    Bytes primary;
    put16(primary, grid);
    Bytes properties = hvcC;
    append(properties, ispe);
    append(properties, box("ispe", gridIspe, 0));

    auto metaAt = [&](uint32_t dataStart) {
        Bytes locations = {0x44, 0x40};
        put16(locations, grid);
        for (uint32_t id = 1; id <= grid; ++id) {
            put16(locations, id);
            put16(locations, id == grid ? 1 : 0);  // the grid's description is in idat
            put16(locations, 0);
            put32(locations, id == grid ? 0 : dataStart);
            put16(locations, 1);
            put32(locations, 0);
            put32(locations, id == grid ? static_cast<uint32_t>(description.size()) : tileLength);
        }
        Bytes meta = hdlr;
        append(meta, box("pitm", primary, 0));
        append(meta, box("iloc", locations, 1));
        append(meta, box("iinf", infos, 0));
        append(meta, box("iref", box("dimg", references), 0));
        Bytes itemProperties = box("ipco", properties);
        append(itemProperties, box("ipma", associations, 0));
        append(meta, box("iprp", itemProperties));
        append(meta, box("idat", description));
        Bytes file = firstBox(single, "ftyp");
        append(file, box("meta", meta, 0));
        return file;
    };
    Bytes file = metaAt(static_cast<uint32_t>(metaAt(0).size() + 8));
    append(file, box("mdat", tile));
    return file;
}

Bytes grid8x8() {
    return gridOf(test::readBytes(std::string(QUILLABY_TEST_DATA) + "/heic-without-thumbnail.heic"), 8, 8);
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(DecodeCancelTest, AHeifGridStopsWithinATile) {
    const Bytes file = grid8x8();
    const std::string_view bytes(reinterpret_cast<const char*>(file.data()), file.size());
    ASSERT_TRUE(decodeHeif(bytes, 320).ok());  // the decoder's libraries loaded
    auto start = Clock::now();
    const DecodedPhoto whole = decodeHeif(bytes, 320);
    const double wholeSeconds = secondsSince(start);
    ASSERT_TRUE(whole.ok()) << whole.error;
    EXPECT_EQ(whole.fullSize.width, 5120);
    EXPECT_EQ(whole.fullSize.height, 3840);

    // Cancelled a third of the way, it ends long before the whole decode would.
    std::atomic<bool> cancel{false};
    start = Clock::now();
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::duration<double>(wholeSeconds / 3));
        cancel.store(true);
    });
    const DecodedPhoto stopped = decodeHeif(bytes, 320, &cancel);
    const double stoppedSeconds = secondsSince(start);
    canceller.join();
    EXPECT_FALSE(stopped.ok());
    EXPECT_LT(stoppedSeconds, wholeSeconds * 0.8) << "the whole decode took " << wholeSeconds << " s";
}

// A host that asks for a cancel once a given time has passed since the run started.
class TimedHost : public test::RecordingHost {
public:
    explicit TimedHost(double seconds)
        : m_until(Clock::now() +
                  std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds))) {}
    bool cancelRequested() const override { return Clock::now() >= m_until; }

private:
    Clock::time_point m_until;
};

// A thumbnail run whose one photo takes long to decode: cancelled a third of the way, it ends long
// before the decode would have.
TEST(DecodeCancelTest, ACancelledRunDoesNotWaitForTheDecode) {
    test::TempFolder temp;
    test::writeBytes(temp.folder() + "grid.heic", grid8x8());
    ThumbnailJob job;
    job.thumbnailFolder = temp.folder() + "index/";
    job.photos.push_back(
        {"grid.heic", temp.folder() + "grid.heic", job.thumbnailFolder + "grid.jpg", "", ""});

    test::RecordingHost first;
    ASSERT_TRUE(createThumbnails(job, first).completed());  // the decoder's libraries loaded
    auto start = Clock::now();
    test::RecordingHost whole;
    ASSERT_TRUE(createThumbnails(job, whole).completed());
    const double wholeSeconds = secondsSince(start);

    TimedHost host(wholeSeconds / 3);
    start = Clock::now();
    EXPECT_EQ(createThumbnails(job, host).status, core::JobResult::Status::Cancelled);
    EXPECT_LT(secondsSince(start), wholeSeconds * 0.8) << "the whole run took " << wholeSeconds << " s";
}

}  // namespace
}  // namespace quillaby::imaging
