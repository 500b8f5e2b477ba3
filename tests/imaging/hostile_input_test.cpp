// The hostile fixtures of tests/data (made by make_hostile.sh), each named after what it breaks:
// what a thumbnail run makes of each, what it says, and the most memory each may take.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/pixel_size.h"
#include "imaging/thumbnail_generator.h"
#include "imaging/thumbnail_maker.h"
#include "tests/imaging/imaging_test_support.h"

namespace quillaby::imaging {
namespace {

namespace fs = std::filesystem;

enum class Gives {
    Thumbnail,        // a thumbnail, nothing said
    WhatCouldBeRead,  // a thumbnail of the part that could be read, and a warning
    Substitute,       // nothing can be decoded: the damaged-photo picture, and a failure
    Refusal,          // too large to decode within the memory budget: the same, with the size
};

struct Fixture {
    const char* file;
    Gives gives;
    const char* message;  // part of the warning or the failure's reason
    long peakMegabytes;   // of a process that makes only this thumbnail
};

constexpr const char* kEndsEarly = "damaged: the picture ends early; the thumbnail shows what could be read";
constexpr const char* kCorrupt =
    "damaged: the picture holds corrupt data; the thumbnail shows what could be read";

const Fixture kFixtures[] = {
    {"whole.jpg", Gives::Thumbnail, "", 64},
    {"progressive.jpg", Gives::Thumbnail, "", 64},
    {"truncated-at-half.jpg", Gives::WhatCouldBeRead, kEndsEarly, 64},
    {"restart-corrupt.jpg", Gives::WhatCouldBeRead, kCorrupt, 64},
    {"progressive-cut-in-first-scan.jpg", Gives::WhatCouldBeRead, kEndsEarly, 64},
    {"truncated.gif", Gives::WhatCouldBeRead, kEndsEarly, 64},
    {"truncated.bmp", Gives::WhatCouldBeRead, kEndsEarly, 64},
    {"header-only.jpg", Gives::Substitute, "the file holds no picture data that can be read", 64},
    {"empty.jpg", Gives::Substitute, "the file is empty", 64},
    {"text-as.jpg", Gives::Substitute, "not a picture file that can be read", 64},
    {"garbage.jpg", Gives::Substitute, "not a JPEG that can be read", 64},
    {"header-only.bmp", Gives::Substitute, "the file holds no picture data that can be read", 64},
    {"claims-65000.bmp", Gives::Substitute, "the file holds no picture data that can be read", 64},
    {"bomb-65000.jpg", Gives::Refusal, "refused: the picture is 65000 x 65000 pixels", 64},
    {"bomb-progressive-65000.jpg", Gives::Refusal, "refused: the picture is 65000 x 65000 pixels", 64},
    {"bomb-gif-16000.gif", Gives::Refusal, "refused: the picture is 16000 x 16000 pixels", 64},
    {"bomb-png-65000.jpg", Gives::Refusal, "refused: the picture is 65000 x 65000 pixels", 64},
    {"bomb-rle8-7000.bmp", Gives::Refusal, "refused: the picture is 7000 x 7000 pixels", 64},
    // Kinds that are no photo's under a photo's name reach no decoder at all.
    {"pcx-named.jpg", Gives::Substitute, "not a picture file that can be read", 64},
    {"sgi-named.jpg", Gives::Substitute, "not a picture file that can be read", 64},
};

std::string fixturePath(const std::string& name) { return std::string(QUILLABY_TEST_DATA) + "/" + name; }

struct ProbeResult {
    bool made = false;
    std::string message;
    long peakKilobytes = 0;
};

// Makes one thumbnail in a process of its own (thumbnail_probe), which reports its peak memory.
ProbeResult probe(const std::string& path, int longSide) {
    const std::string command =
        std::string("'") + QUILLABY_THUMBNAIL_PROBE + "' '" + path + "' " + std::to_string(longSide);
    ProbeResult result;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    char line[4096] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    ::pclose(pipe);
    if (!read) return result;
    std::string text(line);
    const auto first = text.find('\t');
    const auto second = text.find('\t', first + 1);
    if (first == std::string::npos || second == std::string::npos) return result;
    result.made = text.substr(0, first) == "made";
    result.message = text.substr(first + 1, second - first - 1);
    result.peakKilobytes = std::stol(text.substr(second + 1));
    return result;
}

std::string describe(const Fixture& fixture) { return fixture.file; }

// One thumbnail run over every fixture: the run completes, damaged photos that can be read in
// part are reported as damaged and get their own thumbnail, the rest are reported, counted and get the
// damaged-photo picture, so the album page never shows a broken picture.
TEST(HostileInput, EachFixtureGivesWhatItShould) {
    test::TempFolder root;
    const std::string imageFolder = root.folder() + "Trip/";
    auto thumbnailOf = [&](const std::string& name) {
        return imageFolder + "index/" + name.substr(0, name.rfind('.')) + ".jpg";
    };
    ThumbnailJob job;
    job.thumbnailFolder = imageFolder + "index/";
    job.damagedPlaceholder = std::string(QUILLABY_RESOURCES) + "/damaged.jpg";
    fs::create_directories(imageFolder);
    for (const Fixture& fixture : kFixtures) {
        fs::copy_file(fixturePath(fixture.file), imageFolder + fixture.file);
        job.photos.push_back({fixture.file, imageFolder + fixture.file, thumbnailOf(fixture.file), "", ""});
    }
    const std::vector<unsigned char> substitute = ThumbnailMaker().make(job.damagedPlaceholder, 160).jpeg;
    ASSERT_FALSE(substitute.empty());

    test::RecordingHost host;
    const core::JobResult result = createThumbnails(job, host);

    EXPECT_TRUE(result.completed());
    int failures = 0;
    for (const Fixture& fixture : kFixtures) {
        SCOPED_TRACE(describe(fixture));
        const std::string path = imageFolder + fixture.file;
        const std::string thumbnail = thumbnailOf(fixture.file);
        ASSERT_TRUE(fs::exists(thumbnail)) << "every photo has a thumbnail";
        const bool substituted = test::readBytes(thumbnail) == substitute;
        const auto damage = host.damageWarnings.find(path);
        const bool warned = damage != host.damageWarnings.end() && damage->second == fixture.message;
        const auto reason = host.failureReasons.find(path);
        const bool failed = reason != host.failureReasons.end();
        switch (fixture.gives) {
            case Gives::Thumbnail:
                EXPECT_FALSE(substituted || failed);
                EXPECT_EQ(damage, host.damageWarnings.end());
                break;
            case Gives::WhatCouldBeRead:
                EXPECT_FALSE(substituted || failed);
                EXPECT_TRUE(warned) << "no warning \"" << fixture.message << "\"";
                break;
            case Gives::Substitute:
            case Gives::Refusal:
                ++failures;
                EXPECT_TRUE(substituted);
                ASSERT_TRUE(failed);
                EXPECT_NE(reason->second.find(fixture.message), std::string::npos) << reason->second;
                break;
        }
    }
    EXPECT_EQ(result.failedPictures, failures);
}

// Each fixture alone in a process: the same outcome, and a peak that shows nothing was
// allocated for the sizes the headers claim.
TEST(HostileInput, NoFixtureTakesMuchMemory) {
    for (const Fixture& fixture : kFixtures) {
        SCOPED_TRACE(describe(fixture));
        const ProbeResult result = probe(fixturePath(fixture.file), 160);
        ASSERT_GT(result.peakKilobytes, 0) << "the probe did not report";
        EXPECT_EQ(result.made, fixture.gives == Gives::Thumbnail || fixture.gives == Gives::WhatCouldBeRead);
        EXPECT_NE(result.message.find(fixture.message), std::string::npos) << result.message;
        EXPECT_LT(result.peakKilobytes, fixture.peakMegabytes * 1024);
    }
}

// Real sizes of camera photos and scans, made here rather than committed: each stays well within
// the memory the whole process may take.
TEST(HostileInput, LargePicturesStayWithinTheirMemory) {
    test::TempFolder folder;
    struct Large {
        std::string file;
        int longSide;
        long peakMegabytes;
    };
    std::vector<Large> pictures;
    // 24 megapixels, progressive: only its first scans are read, for the thumbnail and the
    // index image alike.
    const std::string progressive = folder.folder() + "progressive-24mp.jpg";
    test::rampPicture(6000, 4000)
        .jpegsave(progressive.c_str(), vips::VImage::option()->set("Q", 90)->set("interlace", true));
    pictures.push_back({progressive, 160, 100});
    pictures.push_back({progressive, 320, 100});
    // 100 megapixels, baseline.
    const std::string baseline = folder.folder() + "baseline-100mp.jpg";
    test::rampPicture(12288, 8192).jpegsave(baseline.c_str(), vips::VImage::option()->set("Q", 90));
    pictures.push_back({baseline, 160, 150});
    // A 24-megapixel scan as a 24-bit bitmap.
    const std::string bitmap = folder.folder() + "scan-24mp.bmp";
    test::writeBytes(bitmap, test::bmpFile(6000, 4000, 0x60));
    pictures.push_back({bitmap, 160, 150});

    for (const Large& picture : pictures) {
        SCOPED_TRACE(picture.file + " at " + std::to_string(picture.longSide));
        const ProbeResult result = probe(picture.file, picture.longSide);
        EXPECT_TRUE(result.made) << result.message;
        EXPECT_TRUE(result.message.empty()) << result.message;
        EXPECT_LT(result.peakKilobytes, picture.peakMegabytes * 1024);
    }
}

// A picture cut short while it is read (another program rewriting it) is a damaged photo, never a
// fault: no decoder may map a file that can shrink under it.
TEST(HostileInput, PictureCutShortWhileReadIsNoFault) {
    test::TempFolder folder;
    const std::string original = folder.folder() + "noise.gif";
    vips::VImage::gaussnoise(1200, 900)
        .cast(VIPS_FORMAT_UCHAR)
        .bandjoin(
            {vips::VImage::black(1200, 900), vips::VImage::gaussnoise(1200, 900).cast(VIPS_FORMAT_UCHAR)})
        .gifsave(original.c_str());
    const auto bytes = test::readBytes(original);
    std::mt19937 random(7);
    ThumbnailMaker maker;
    for (int round = 0; round < 12; ++round) {
        const std::string path = folder.folder() + "cut.gif";
        test::writeBytes(path, bytes);
        const auto delay = std::chrono::microseconds(random() % 40000);
        std::thread cutter([&] {
            std::this_thread::sleep_for(delay);
            ASSERT_EQ(::truncate(path.c_str(), off_t(bytes.size() / 3)), 0);
        });
        const EncodedPicture picture = maker.make(path, 160);
        cutter.join();
        EXPECT_TRUE(picture.ok() || !picture.error.empty());
    }
}

// The header and first scan of a progressive photo followed by 200 GB of nothing (a sparse
// file): only what a picture of its size could need is read, and the thumbnail shows the scan.
TEST(HostileInput, SparseProgressiveJpegIsReadOnlyAsFarAsItsSizeCouldNeed) {
    test::TempFolder folder;
    const auto whole = test::readBytes(fixturePath("progressive.jpg"));
    const unsigned char sos[] = {0xff, 0xda};
    const auto first = std::search(whole.begin(), whole.end(), std::begin(sos), std::end(sos));
    const auto second = std::search(first + 2, whole.end(), std::begin(sos), std::end(sos));
    ASSERT_NE(second, whole.end());
    const std::string path = folder.folder() + "sparse.jpg";
    test::writeBytes(path, {whole.begin(), second});
    if (::truncate(path.c_str(), off_t{200} << 30) != 0) GTEST_SKIP() << "no sparse files here";
    const ProbeResult result = probe(path, 160);
    EXPECT_TRUE(result.made);
    EXPECT_EQ(result.message, kEndsEarly);
    EXPECT_LT(result.peakKilobytes, 64 * 1024);
}

// A cancelled maker reads nothing more, whatever the kind, so a cancel reaches a worker at once.
TEST(HostileInput, CancelledMakerReadsNothing) {
    std::atomic<bool> cancelled{true};
    ThumbnailMaker maker;
    maker.setCancelFlag(&cancelled);
    for (const char* name : {"whole.jpg", "progressive.jpg", "truncated.gif", "truncated.bmp"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(maker.make(fixturePath(name), 160).ok());
    }
    cancelled = false;
    EXPECT_TRUE(maker.make(fixturePath("whole.jpg"), 160).ok());
}

}  // namespace
}  // namespace quillaby::imaging
