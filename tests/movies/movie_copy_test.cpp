// Remuxes and browser copies: what they write opens as a browser-playable MP4, and what is
// stopped or fails leaves no file.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "movies/av_handles.h"
#include "movies/movie_file.h"
#include "movies/movie_remux.h"
#include "movies/movie_transcoder.h"
#include "tests/support/temp_folder.h"

namespace quillaby::movies {
namespace {

namespace fs = std::filesystem;

// Test data lives under the folder the build passes as QUILLABY_TEST_DATA.
std::string fixture(const std::string& name) { return std::string(QUILLABY_TEST_DATA) + "/" + name; }

// File names only, in directory order, which is unspecified; the callers compare against a single
// name.
std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// The picture's packets, in file order.
std::vector<std::vector<uint8_t>> picturePackets(const std::string& path) {
    // A file that fails to open records a failure and gives no packets.
    auto file = MovieFile::open(path);
    EXPECT_TRUE(file) << file.error();
    std::vector<std::vector<uint8_t>> packets;
    if (!file) return packets;
    PacketPtr packet(av_packet_alloc());
    // Reads packets of every stream but keeps only the picture stream's bytes; each packet is
    // unreferenced so the one packet object can be reused.
    while (av_read_frame((*file)->format(), packet.get()) >= 0) {
        if (packet->stream_index == (*file)->videoStream())
            packets.emplace_back(packet->data, packet->data + packet->size);
        av_packet_unref(packet.get());
    }
    return packets;
}

TEST(MovieCopyTest, RemuxCopiesThePictureAndConvertsOtherSound) {
    quillaby::test::TempFolder temp;
    const std::string target = temp.folder() + "h264-vorbis.mkv.mp4";
    // The fixture's name says Vorbis and the target is expected to carry AAC, so the sound is
    // reported as Converted.
    auto remuxed = remuxMovie(fixture("h264-vorbis.mkv"), target);
    ASSERT_TRUE(remuxed) << remuxed.error();
    EXPECT_EQ(*remuxed, SoundHandling::Converted);

    auto file = MovieFile::open(target);
    ASSERT_TRUE(file) << file.error();
    const MovieFacts& facts = (*file)->facts();
    EXPECT_EQ(facts.container, "mp4");
    EXPECT_EQ(facts.videoCodec, "h264");
    EXPECT_EQ(facts.audioCodec, "aac");
    EXPECT_EQ(facts.link, MovieLink::Original);
    EXPECT_NEAR(facts.seconds, 2.0, 0.1);
    // Not re-encoded: the same packets, byte for byte.
    const auto before = picturePackets(fixture("h264-vorbis.mkv"));
    EXPECT_EQ(picturePackets(target), before);
    // Twenty packets shows the comparison is not between two empty lists.
    EXPECT_EQ(before.size(), 20u);
}

TEST(MovieCopyTest, BrowserCopyIsH264KeepingRotationAndAacSound) {
    quillaby::test::TempFolder temp;
    const std::string target = temp.folder() + "hevc-aac.mov.mp4";
    std::vector<int> percents;
    auto copy =
        makeBrowserCopy(fixture("hevc-aac.mov"), target, [&](int percent) { percents.push_back(percent); });
    ASSERT_TRUE(copy) << copy.error();
    EXPECT_EQ(copy->size, (core::PixelSize{160, 90}));
    EXPECT_EQ(copy->sound, SoundHandling::Copied);
    ASSERT_FALSE(percents.empty());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), 100);
    EXPECT_GT(percents.size(), 3u);

    auto file = MovieFile::open(target);
    ASSERT_TRUE(file) << file.error();
    const MovieFacts& facts = (*file)->facts();
    EXPECT_EQ(facts.videoCodec, "h264");
    EXPECT_EQ(facts.audioCodec, "aac");
    // The rotation of 90 is expected to be kept in the copy.
    EXPECT_EQ(facts.rotation, 90);
    EXPECT_EQ(facts.link, MovieLink::Original);
    EXPECT_NEAR(facts.seconds, 2.0, 0.1);
    EXPECT_EQ(picturePackets(target).size(), 20u);
}

TEST(MovieCopyTest, BrowserCopySizeStaysWithin1080p) {
    struct Case {
        core::PixelSize coded, copy;
    };
    // Expected: the long side is held to 1920 and the short side to 1080, keeping the ratio, with
    // even sizes. 4096x2160 scaled by 1920/4096 is 1920x1012.5, expected 1012; 7680x100 gives 25,
    // expected 24; 1920x1440 is scaled by 1080/1440 to 1440x1080; 321x181 becomes 320x180 and 1x1
    // becomes 2x2.
    const Case cases[] = {
        {{3840, 2160}, {1920, 1080}}, {{2160, 3840}, {1080, 1920}}, {{1920, 1440}, {1440, 1080}},
        {{4096, 2160}, {1920, 1012}}, {{640, 480}, {640, 480}},     {{321, 181}, {320, 180}},
        {{1920, 1080}, {1920, 1080}}, {{7680, 100}, {1920, 24}},    {{1, 1}, {2, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(browserCopySize(c.coded), c.copy) << c.coded.width << " x " << c.coded.height;
}

// Stopped at its first progress report, a copy leaves the folder as it was: the old file whole,
// no new file, no temporary one.
TEST(MovieCopyTest, CancelledOrFailedCopiesLeaveNoFile) {
    quillaby::test::TempFolder temp;
    const std::string old = temp.folder() + "old.mp4";
    fs::copy_file(fixture("short.mp4"), old);
    std::atomic<bool> cancel{false};
    // Raises the flag at the first progress report, so each job stops after it has started.
    auto stop = [&](int) { cancel = true; };
    // The target is the existing old.mp4: a cancelled copy must leave it whole.
    auto copy = makeBrowserCopy(fixture("hevc-aac.mov"), old, stop, &cancel);
    ASSERT_FALSE(copy);
    EXPECT_NE(copy.error().find("cancelled"), std::string::npos) << copy.error();
    // Cleared so the remux starts unstopped and is stopped by its own first report.
    cancel = false;
    auto remuxed = remuxMovie(fixture("h264-vorbis.mkv"), temp.folder() + "new.mp4", stop, &cancel);
    ASSERT_FALSE(remuxed);
    EXPECT_NE(remuxed.error().find("cancelled"), std::string::npos) << remuxed.error();
    // An audio-only source cannot be remuxed and a truncated one cannot be copied; neither may
    // leave a file.
    EXPECT_FALSE(remuxMovie(fixture("audio-only.mp4"), temp.folder() + "sound.mp4"));
    EXPECT_FALSE(makeBrowserCopy(fixture("truncated.mp4"), temp.folder() + "cut.mp4"));

    // A single entry shows that none of the four jobs left a temporary or partial file.
    EXPECT_EQ(entries(temp.path()), std::vector<std::string>{"old.mp4"});
    EXPECT_EQ(fs::file_size(old), fs::file_size(fixture("short.mp4")));
}

}  // namespace
}  // namespace quillaby::movies
