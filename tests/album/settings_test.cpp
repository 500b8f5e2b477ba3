#include "album/settings.h"

#include <gtest/gtest.h>

#include <limits>

#include "album/album_job.h"
#include "album/album_session.h"
#include "tests/album/album_test_support.h"

namespace quillaby::album {
namespace {

// Sizes keep to their ranges; counts per row stand as read, but for none at all.
TEST(SettingsTest, WorkSettingsBringSizesIntoTheirRangesAndCountsUpToOne) {
    struct Case {
        int thumbnailSize;
        float indexImageSize;
        int photosPerRow;
        int albumsPerRow;
        int thumbnailWanted;
        float indexWanted;
        int photosWanted;
        int albumsWanted;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {160, 320, 6, 3, 160, 320, 6, 3},      // the defaults stand
        {16, 16, 1, 1, 16, 16, 1, 1},          // the lower ends stand
        {640, 640, 24, 24, 640, 640, 24, 24},  // the upper ends stand
        {32767, 32767, 32767, 32767, 640, 640, 32767, 32767},
        {0, 0, 0, 0, 16, 16, 1, 1},
        {-32768, -5, -1, -32768, 16, 16, 1, 1},
        {15, 15.5F, 25, 30, 16, 16, 25, 30},
        {200, 320.7F, 7, 2, 200, 320.7F, 7, 2},  // a fraction inside the range is rounded later
        {160, nan, 6, 3, 160, 16, 6, 3},
        {160, std::numeric_limits<float>::infinity(), 6, 3, 160, 640, 6, 3},
    };
    for (const Case& c : cases) {
        Settings read = defaultSettings("/app");
        read.thumbnailSize = c.thumbnailSize;
        read.indexImageSize = c.indexImageSize;
        read.photosPerRow = c.photosPerRow;
        read.albumsPerRow = c.albumsPerRow;
        const Settings work = workSettings(read);
        const std::string row = std::to_string(c.thumbnailSize) + " " + std::to_string(c.indexImageSize) +
                                " " + std::to_string(c.photosPerRow) + " " + std::to_string(c.albumsPerRow);
        EXPECT_EQ(work.thumbnailSize, c.thumbnailWanted) << row;
        EXPECT_EQ(work.indexImageSize, c.indexWanted) << row;
        EXPECT_EQ(work.photosPerRow, c.photosWanted) << row;
        EXPECT_EQ(work.albumsPerRow, c.albumsWanted) << row;
        EXPECT_EQ(work.skinFolder, read.skinFolder) << row;
    }
}

// The job works with the values it can use; the session (what the options dialog shows and the
// settings file keeps) holds what was read.
TEST(SettingsTest, JobsWorkWithClampedValuesWhileTheSessionKeepsItsOwn) {
    test::TempFolder temp;
    AlbumSession session(test::makeApplicationFolder(temp.path()));
    session.settings.thumbnailSize = 32767;
    session.settings.indexImageSize = -4;
    session.settings.photosPerRow = 0;
    session.settings.albumsPerRow = 99;
    const AlbumJob job = albumJob(session);
    EXPECT_EQ(job.settings.thumbnailSize, 640);
    EXPECT_EQ(job.settings.indexImageSize, 16);
    EXPECT_EQ(job.settings.photosPerRow, 1);
    EXPECT_EQ(job.settings.albumsPerRow, 99);
    EXPECT_EQ(session.settings.thumbnailSize, 32767);
    EXPECT_EQ(session.settings.indexImageSize, -4);
    EXPECT_EQ(session.settings.photosPerRow, 0);
    EXPECT_EQ(session.settings.albumsPerRow, 99);
}

}  // namespace
}  // namespace quillaby::album
