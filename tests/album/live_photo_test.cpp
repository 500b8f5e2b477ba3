/*
 * Tests how a still is paired with its motion movie, first through the name rule in stillOf and
 * the closing note from locationNote. The LiveAlbum fixture then makes whole album runs over a
 * copied folder of fixtures. Each run is built in a fresh temporary folder and compiled once or
 * twice. The tests then read the written page, the files under index and the messages the host
 * recorded. They check that a motion gets no cell or thumbnail of its own and that its browser
 * copy drops metadata. They also check that the originals stay unchanged byte for byte.
 */
#include <gtest/gtest.h>
extern "C" {
#include <libavformat/avformat.h>
}

#include <filesystem>
#include <map>
#include <utility>

#include "album/album_compiler.h"
#include "album/album_job.h"
#include "album/album_session.h"
#include "album/live_photos.h"
#include "imaging/photo_metadata.h"
#include "movies/movie_file.h"
#include "tests/album/album_test_support.h"

namespace quillaby::album {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::RecordingHost;
using test::TempFolder;

TEST(LivePhotoNames, AMovieIsAStillsMotionOnlyByItsStemAndKind) {
    struct Case {
        const char* movie;
        std::vector<std::string> photos;
        std::optional<size_t> still;
    };
    // The table expects the index of the first still whose stem matches the movie's stem, ignoring
    // case, with the stem being everything before the last dot. So "a" is not the stem of
    // "a.b.jpg", and IMG_1 does not match IMG_10.
    const Case cases[] = {
        {"IMG_0500.MOV", {"IMG_0499.HEIC", "IMG_0500.HEIC"}, 1},
        {"img_0500.mov", {"IMG_0500.JPG"}, 0},
        {"IMG_0500.MOV", {"IMG_0500.HEIC", "IMG_0500.JPG"}, 0},  // the first in list order
        {"a.b.mp4", {"a.b.jpg"}, 0},
        {"a.mp4", {"a.b.jpg"}, std::nullopt},
        {"IMG_1.MOV", {"IMG_10.JPG"}, std::nullopt},
        {"a.avi", {"a.jpg"}, std::nullopt},  // the classic movies are never a motion
        {"a.mpg", {"a.jpg"}, std::nullopt},
        {"a.mkv", {"b.jpg"}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(stillOf(c.movie, c.photos), c.still) << c.movie;
}

TEST(LivePhotoNames, TheLocationNoteCountsPhotos) {
    // Zero photos give an empty note, so a run with no located photo adds nothing; one photo and
    // several photos take singular and plural wording.
    EXPECT_EQ(locationNote(0), "");
    EXPECT_EQ(locationNote(1), "1 photo carries its location; the album links the original.");
    EXPECT_EQ(locationNote(3), "3 photos carry their location; the album links the originals.");
}

// A phone's folder: an HEVC live pair, a motion photo, a photo with its location, and a photo and
// a movie of one stem that is too long to be its motion.
class LiveAlbum : public ::testing::Test {
protected:
    // m_temp is declared before m_app, so the temporary folder already exists when its path is
    // used to build the application folder here.
    LiveAlbum() : m_app(test::makeApplicationFolder(m_temp.path())) {
        test::writeJpeg(m_app + "/AVI.jpg", 64, 48, 200);
        test::writeJpeg(m_app + "/MPEG.jpg", 48, 64, 220);
        fs::create_directories(folder());
        const std::string data = QUILLABY_TEST_DATA;
        // This is a vector of pairs, not a map, because whole.jpg is the source of two targets and
        // a map keyed by source would keep only one of them.
        const std::vector<std::pair<std::string, std::string>> files = {
            {"whole.jpg", "IMG_0500.JPG"},
            {"hevc-aac.mov", "IMG_0500.MOV"},
            {"whole.jpg", "IMG_0600.JPG"},
            {"black-start.mp4", "IMG_0600.MP4"},
            {"motion-photo.jpg", "PXL_1.jpg"},
            {"gps.jpg", "where.jpg"},
            // Five seconds, but tied to its still by Apple's content identifier.
            {"live-identified.jpg", "IMG_0700.JPG"},
            {"live-identified.mov", "IMG_0700.MOV"},
        };
        // copy_file with default options throws if the target exists, so each test depends on
        // getting its own fresh temporary folder.
        for (const auto& [from, to] : files) fs::copy_file(data + "/" + from, folder() + "/" + to);
    }

    std::string folder() const { return m_temp.path() + "/Photos/Live"; }
    std::string page() const { return m_temp.path() + "/Photos/Album/Live.htm"; }

    // When automated is false, the run asks its closing question through m_host.
    AlbumResult compile(bool newKinds = true, bool automated = true, bool update = false) {
        AlbumSession session(m_app);
        session.settings.automatedMode = automated;
        session.settings.newKinds = newKinds;
        session.settings.movieCopies = false;  // a motion's copy is made all the same
        EXPECT_TRUE(session.openFolder(folder(), m_host));
        AlbumJob job = albumJob(session);
        job.keepCurrentThumbnails = update;
        return compileAlbum(job, m_host);
    }

    // Every file the album made beside the photos, with its modification time.
    std::map<std::string, long long> madeFiles() const {
        // Keys are absolute paths and values are raw write-time ticks, so two maps compare equal
        // only if no file was added, removed or rewritten.
        std::map<std::string, long long> found;
        for (const auto& entry : fs::recursive_directory_iterator(folder() + "/index"))
            if (entry.is_regular_file())
                found[entry.path().string()] = entry.last_write_time().time_since_epoch().count();
        return found;
    }

    TempFolder m_temp;
    std::string m_app;
    RecordingHost m_host;
};

TEST_F(LiveAlbum, AStillAndItsMotionAreOneItem) {
    const AlbumResult result = compile();
    ASSERT_TRUE(result.completed()) << result.reason;
    EXPECT_EQ(result.failedPictures, 0);
    const std::string html = readFile(page());

    // The HEVC motion plays through its H.264 copy; the motion photo's movie is taken out.
    for (const char* cell :
         {R"(<a href="../Live/IMG_0500.JPG" data-motion="../Live/index/web/IMG_0500.MOV.mp4"><img )",
          R"(<a class="motion" href="../Live/index/web/IMG_0500.MOV.mp4" title=)",
          R"(<a href="../Live/PXL_1.jpg" data-motion="../Live/index/web/PXL_1.jpg.mp4"><img )",
          R"(<a href="../Live/IMG_0700.JPG" data-motion="../Live/index/web/IMG_0700.MOV.mp4"><img )",
          R"(<a href="../Live/IMG_0600.JPG"><img )", R"(<a href="../Live/IMG_0600.MP4" data-movie><img )"})
        EXPECT_NE(html.find(cell), std::string::npos) << cell << "\n" << html;
    // A quote right after the name would mean an href or src pointing at the original motion
    // movie.
    EXPECT_EQ(html.find("IMG_0500.MOV\""), std::string::npos) << "the motion has a cell of its own";
    EXPECT_FALSE(test::exists(folder() + "/index/IMG_0500.MOV.jpg"));
    EXPECT_NE(html.find("6 images, created with"), std::string::npos);

    // The HEVC motion is transcoded, so its copy under index/web reports H.264.
    const auto copy = movies::MovieFile::open(folder() + "/index/web/IMG_0500.MOV.mp4");
    ASSERT_TRUE(copy) << copy.error();
    EXPECT_EQ((*copy)->facts().videoCodec, "h264");
    EXPECT_EQ((*copy)->facts().link, movies::MovieLink::Original);
    const auto carried = movies::MovieFile::open(folder() + "/index/web/PXL_1.jpg.mp4");
    ASSERT_TRUE(carried) << carried.error();
    EXPECT_EQ((*carried)->facts().link, movies::MovieLink::Original);
    // There is exactly one copy per motion; the unpaired IMG_0600.MP4 gets none.
    EXPECT_EQ(test::folderEntries(folder() + "/index/web"),
              (std::vector<std::string>{"IMG_0500.MOV.mp4", "IMG_0700.MOV.mp4", "PXL_1.jpg.mp4"}));
    // Taking the movie out of the motion photo leaves the original file unchanged.
    EXPECT_EQ(readFile(folder() + "/PXL_1.jpg"),
              readFile(std::string(QUILLABY_TEST_DATA) + "/motion-photo.jpg"));
}

TEST_F(LiveAlbum, ASecondUpdateMakesNoMotionAgain) {
    ASSERT_TRUE(compile().completed());
    const auto first = madeFiles();
    // The update must neither make a thumbnail nor touch any file, yet the page must still link
    // the motion copy that the first run made.
    const AlbumResult again = compile(true, true, true);
    ASSERT_TRUE(again.completed()) << again.reason;
    EXPECT_EQ(again.thumbnailsMade, 0);
    EXPECT_EQ(madeFiles(), first);
    EXPECT_NE(readFile(page()).find(R"(data-motion="../Live/index/web/PXL_1.jpg.mp4")"), std::string::npos);
}

TEST_F(LiveAlbum, LocationsAreToldAndNeverCopied) {
    // Not automated, so the closing note goes both into the question that is asked and into the
    // final main status.
    const AlbumResult result = compile(true, false);
    ASSERT_TRUE(result.completed()) << result.reason;
    const std::string note = "1 photo carries its location; the album links the original.";
    EXPECT_NE(result.closingNote.find(note), std::string::npos) << result.closingNote;
    ASSERT_FALSE(m_host.mainStatuses.empty());
    EXPECT_TRUE(m_host.mainStatuses.back().starts_with("Album created! ")) << m_host.mainStatuses.back();
    ASSERT_EQ(m_host.questions.size(), 1u);
    EXPECT_NE(m_host.questions[0].find(note), std::string::npos) << m_host.questions[0];
    // The original keeps it; what the album made carries none.
    EXPECT_EQ(readFile(folder() + "/where.jpg"), readFile(std::string(QUILLABY_TEST_DATA) + "/gps.jpg"));
    // The thumbnail must carry no location when parsed and no Exif marker anywhere in its bytes.
    const auto thumbnail = imaging::readPhotoMetadata(folder() + "/index/where.jpg");
    ASSERT_TRUE(thumbnail);
    EXPECT_FALSE(thumbnail->location);
    EXPECT_EQ(readFile(folder() + "/index/where.jpg").find("Exif"), std::string::npos);
    // The motion's copy keeps none of its movie's metadata: neither its place nor its identifier.
    const auto copy = movies::MovieFile::open(folder() + "/index/web/IMG_0700.MOV.mp4");
    ASSERT_TRUE(copy) << copy.error();
    const AVDictionaryEntry* tag = nullptr;
    // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry; passing the previous entry back
    // steps through the dictionary until it returns null.
    while ((tag = av_dict_get((*copy)->format()->metadata, "", tag, AV_DICT_IGNORE_SUFFIX)))
        EXPECT_EQ(std::string(tag->key).find("location"), std::string::npos) << tag->key << "=" << tag->value;
    EXPECT_EQ(imaging::movieContentIdentifier(**copy), "");
    // The original motion movie stays byte-identical to its fixture.
    EXPECT_EQ(readFile(folder() + "/IMG_0700.MOV"),
              readFile(std::string(QUILLABY_TEST_DATA) + "/live-identified.mov"));
}

TEST_F(LiveAlbum, TheClassicKindsPairNothing) {
    // With newKinds off, nothing is paired and no index/web folder is made, yet the location note
    // is still given.
    const AlbumResult result = compile(false);
    ASSERT_TRUE(result.completed());
    EXPECT_EQ(result.closingNote, "1 photo carries its location; the album links the original.");
    const std::string html = readFile(page());
    EXPECT_EQ(html.find("motion"), std::string::npos) << html;
    EXPECT_FALSE(test::exists(folder() + "/index/web"));
    EXPECT_TRUE(m_host.warnings.empty());
}

}  // namespace
}  // namespace quillaby::album
