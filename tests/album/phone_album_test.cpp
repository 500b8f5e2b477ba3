#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "album/album_compiler.h"
#include "album/album_job.h"
#include "album/album_session.h"
#include "imaging/image_size.h"
#include "tests/album/album_test_support.h"

namespace quillaby::album {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::RecordingHost;
using test::TempFolder;
using test::writeJpeg;

imaging::PixelSize pixelSize(const std::string& path) {
    const auto size = imaging::readImageSize(path);
    return size ? *size : imaging::PixelSize{};
}

// A folder as a phone leaves it, made of the committed fixtures: the trio IMG_0001.{HEIC,MOV,JPG},
// an H.264 movie in Matroska, an HEVC movie and a WebP screenshot.
class PhoneAlbum : public ::testing::Test {
protected:
    PhoneAlbum() : m_app(test::makeApplicationFolder(m_temp.path())) {
        writeJpeg(m_app + "/AVI.jpg", 64, 48, 200);
        writeJpeg(m_app + "/MPEG.jpg", 48, 64, 220);
        fs::create_directories(phone());
        const std::string data = QUILLABY_TEST_DATA;
        const std::map<std::string, std::string> files = {
            {"heic-with-thumbnail.heic", "IMG_0001.HEIC"},
            {"rotated-90.mov", "IMG_0001.MOV"},
            {"whole.jpg", "IMG_0001.JPG"},
            {"h264-vorbis.mkv", "clip.mkv"},
            {"hevc-aac.mov", "hevc.mov"},
            {"quadrants.webp", "shot.webp"},
        };
        for (const auto& [from, to] : files) fs::copy_file(data + "/" + from, phone() + "/" + to);
    }

    std::string phone() const { return m_temp.path() + "/Photos/Phone"; }
    std::string page() const { return m_temp.path() + "/Photos/Album/Phone.htm"; }

    AlbumResult compile(bool update, bool newKinds = true, bool movieCopies = false, bool automated = true) {
        AlbumSession session(m_app);
        session.settings.automatedMode = automated;
        session.settings.newKinds = newKinds;
        session.settings.movieCopies = movieCopies;
        session.settings.webCopies = m_webCopies;
        EXPECT_TRUE(session.openFolder(phone(), m_host));
        AlbumJob job = albumJob(session);
        job.keepCurrentThumbnails = update;
        return compileAlbum(job, m_host);
    }

    // Every file under the phone folder's index folder with its modification time.
    std::map<std::string, long long> derivedFiles() const {
        std::map<std::string, long long> found;
        for (const auto& entry : fs::recursive_directory_iterator(phone() + "/index")) {
            struct stat info {};
            if (entry.is_regular_file() && ::stat(entry.path().c_str(), &info) == 0)
                found[fs::relative(entry.path(), phone()).string()] =
                    info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
        }
        return found;
    }

    TempFolder m_temp;
    std::string m_app;
    RecordingHost m_host;
    bool m_webCopies = true;
};

TEST_F(PhoneAlbum, EveryKindGetsItsThumbnailAndTheLinkABrowserCanFollow) {
    const AlbumResult result = compile(false);
    ASSERT_TRUE(result.completed()) << result.reason;
    EXPECT_EQ(result.failedPictures, 0);

    // Distinct thumbnails for the two stills of the trio (its two-second movie is the HEIC's
    // motion, with no cell of its own), the copies for browsers in index/web/.
    std::vector<std::string> names;
    for (const auto& [name, time] : derivedFiles()) names.push_back(name);
    // Sharp thumbnails for the photos of twice the thumbnail's size or more (the 320-pixel
    // screenshot just makes it); no web copy for photos of 2048 pixels or less.
    EXPECT_EQ(names,
              (std::vector<std::string>{
                  "index/2x/IMG_0001.HEIC.jpg", "index/2x/IMG_0001.jpg", "index/2x/shot.webp.jpg",
                  "index/IMG_0001.HEIC.jpg", "index/IMG_0001.jpg", "index/clip.mkv.jpg", "index/hevc.mov.jpg",
                  "index/shot.webp.jpg", "index/web/IMG_0001.HEIC.jpg", "index/web/clip.mkv.mp4"}));

    const std::string html = readFile(page());
    for (const char* link :
         {// HEIC: its display copy, with a small link to the original.
          // with the H.264 movie of the same stem as its motion, played as it is.
          R"(<a href="../Phone/index/web/IMG_0001.HEIC.jpg" data-motion="../Phone/IMG_0001.MOV"><img )"
          R"(src="../Phone/index/IMG_0001.HEIC.jpg")",
          R"(<a class="original" href="../Phone/IMG_0001.HEIC" download>original</a> <a class="motion" )"
          R"(href="../Phone/IMG_0001.MOV" title="Live photo: press and hold the photo to play">LIVE</a>)",
          // H.264 in Matroska: its remux, played in place.
          R"(<a href="../Phone/index/web/clip.mkv.mp4" data-movie><img src="../Phone/index/clip.mkv.jpg")",
          // HEVC does not play in a browser, so it is not played in place.
          R"(<a href="../Phone/hevc.mov"><img)",
          R"(<a href="../Phone/IMG_0001.JPG"><img src="../Phone/index/IMG_0001.jpg")",
          R"(<a href="../Phone/shot.webp"><img src="../Phone/index/shot.webp.jpg")"})
        EXPECT_NE(html.find(link), std::string::npos) << link << "\n" << html;
    EXPECT_EQ(html.find("index/IMG_0001.MOV.jpg"), std::string::npos);
    EXPECT_NE(html.find("5 images, created with"), std::string::npos);
    // The run says that a movie plays only outside a browser, and what copies would cost, as it
    // ends (in the status line of this run without question), not in a message in its midst.
    EXPECT_EQ(result.moviesOutsideBrowser, 1);
    EXPECT_TRUE(result.closingNote.starts_with("1 movie plays only outside a browser")) << result.closingNote;
    EXPECT_NE(result.closingNote.find("CPU-second"), std::string::npos) << result.closingNote;
    EXPECT_EQ(m_host.mainStatuses.back(), "Album created! " + result.closingNote);
    for (const std::string& warning : m_host.warnings)
        EXPECT_EQ(warning.find("only outside a browser"), std::string::npos) << warning;
}

// A run that asks its closing question says it there, in words that fit the question's box.
TEST_F(PhoneAlbum, TheClosingQuestionSaysWhichMoviesPlayOnlyOutsideABrowser) {
    ASSERT_TRUE(compile(false, true, false, false).completed());
    ASSERT_EQ(m_host.questions.size(), 1u);
    EXPECT_TRUE(m_host.questions[0].ends_with(
        "/Album/Phone.htm\n\n1 movie plays only outside a browser; the options can make copies.\n\n"
        "Would you like to view it now?"))
        << m_host.questions[0];
    EXPECT_TRUE(m_host.warnings.empty());
    EXPECT_TRUE(m_host.informations.empty());
}

TEST_F(PhoneAlbum, BrowserCopiesAreLinkedWhenAskedFor) {
    const AlbumResult result = compile(false, true, true);
    ASSERT_TRUE(result.completed());
    EXPECT_EQ(result.closingNote, "");
    EXPECT_TRUE(test::exists(phone() + "/index/web/hevc.mov.mp4"));
    EXPECT_NE(readFile(page()).find(R"(<a href="../Phone/index/web/hevc.mov.mp4" data-movie>)"),
              std::string::npos);
    for (const std::string& warning : m_host.warnings)
        EXPECT_EQ(warning.find("only outside a browser"), std::string::npos);
}

TEST_F(PhoneAlbum, SecondUpdateRemakesNothing) {
    ASSERT_TRUE(compile(false, true, true).completed());
    const auto first = derivedFiles();
    const AlbumResult again = compile(true, true, true);
    ASSERT_TRUE(again.completed()) << again.reason;
    EXPECT_EQ(again.thumbnailsMade, 0);
    EXPECT_EQ(again.thumbnailsKept, 5);
    EXPECT_EQ(derivedFiles(), first);
}

// A photo larger than the viewer needs gets a web copy from the decode that makes its thumbnails;
// the page tells the viewer of it and of the sharp thumbnail, and the cell stays as it was.
TEST_F(PhoneAlbum, LargePhotosGetWebCopiesThatThePageTellsTheViewerOf) {
    writeJpeg(phone() + "/big & wide.jpg", 2400, 1600);
    const AlbumResult result = compile(false);
    ASSERT_TRUE(result.completed()) << result.reason;
    EXPECT_EQ(result.failedPictures, 0);
    const std::string copy = phone() + "/index/web/big & wide.jpg.jpg";
    ASSERT_TRUE(test::exists(copy));
    EXPECT_EQ(pixelSize(copy), (imaging::PixelSize{2048, 1365}));
    EXPECT_EQ(pixelSize(phone() + "/index/2x/big & wide.jpg"), (imaging::PixelSize{320, 213}));
    EXPECT_EQ(pixelSize(phone() + "/index/big & wide.jpg"), (imaging::PixelSize{160, 107}));
    EXPECT_FALSE(test::exists(phone() + "/index/web/IMG_0001.JPG.jpg"));

    const std::string html = readFile(page());
    EXPECT_NE(
        html.find(
            R"(<a href="../Phone/big & wide.jpg"><img src="../Phone/index/big & wide.jpg" width="160")"),
        std::string::npos)
        << html;
    const std::string data = R"(<script type="application/json" id="quillaby-pictures">{)";
    ASSERT_NE(html.find(data), std::string::npos) << html;
    EXPECT_NE(
        html.find(R"("../Phone/big \u0026 wide.jpg":{"web":"../Phone/index/web/big \u0026 wide.jpg.jpg",)"
                  R"("x2":"../Phone/index/2x/big \u0026 wide.jpg"})"),
        std::string::npos)
        << html;
    // The HEIC's cell links its display copy already: the viewer learns only of its sharp thumbnail.
    EXPECT_NE(
        html.find(R"("../Phone/index/web/IMG_0001.HEIC.jpg":{"x2":"../Phone/index/2x/IMG_0001.HEIC.jpg"})"),
        std::string::npos);

    // Kept by an update; swept with their photo.
    const auto first = derivedFiles();
    const AlbumResult again = compile(true);
    EXPECT_EQ(again.thumbnailsMade, 0);
    EXPECT_EQ(derivedFiles(), first);
    fs::remove(phone() + "/big & wide.jpg");
    ASSERT_TRUE(compile(true).completed());
    EXPECT_FALSE(test::exists(copy));
    EXPECT_FALSE(test::exists(phone() + "/index/2x/big & wide.jpg"));
    EXPECT_TRUE(test::exists(phone() + "/index/web/IMG_0001.HEIC.jpg"));
    EXPECT_TRUE(test::exists(phone() + "/index/web/clip.mkv.mp4"));
}

TEST_F(PhoneAlbum, WebCopiesSwitchedOffAreNeitherMadeNorLinked) {
    writeJpeg(phone() + "/big.jpg", 2400, 1600);
    m_webCopies = false;
    ASSERT_TRUE(compile(false).completed());
    EXPECT_FALSE(test::exists(phone() + "/index/web/big.jpg.jpg"));
    EXPECT_TRUE(test::exists(phone() + "/index/2x/big.jpg"));
    EXPECT_EQ(readFile(page()).find(R"("web":)"), std::string::npos);
}

TEST_F(PhoneAlbum, ClassicKindsOnlyListNothingNewer) {
    ASSERT_TRUE(compile(false, false).completed());
    std::vector<std::string> names;
    for (const auto& [name, time] : derivedFiles()) names.push_back(name);
    EXPECT_EQ(names, std::vector<std::string>{"index/IMG_0001.jpg"});
    const std::string html = readFile(page());
    EXPECT_EQ(html.find("HEIC"), std::string::npos);
    EXPECT_EQ(html.find("original"), std::string::npos);
    EXPECT_EQ(html.find("data-movie"), std::string::npos);
    EXPECT_EQ(html.find("quillaby-pictures"), std::string::npos);
}

}  // namespace
}  // namespace quillaby::album
