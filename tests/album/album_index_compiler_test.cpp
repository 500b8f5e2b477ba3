/*
 * Tests for compiling a photo collection's index page. Each test builds a temporary application
 * folder and a Photos collection, opens the Trip album in an AlbumSession, writes album pages
 * under Photos/Album/ and runs the index compile through a recording host. The checks cover the
 * written index.htm with its date masked, the progress and status reports, the resources copied
 * into img/, and the lock file kept in Album/. The bracketed numbers in expected pages are the
 * markers that the style written by the test support puts out.
 */
#include "album/album_index_compiler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>

#include "album/album_session.h"
#include "core/file_lock.h"
#include "tests/album/album_test_support.h"
#include "tests/support/recording_host.h"

namespace quillaby::album {
namespace {

using test::exists;
using test::readFile;
using test::RecordingHost;
using test::TempFolder;
using test::writeFile;
using test::writeJpeg;

class AlbumIndexCompilerTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so m_temp exists before m_app uses its path,
    // and m_session gets the finished application folder.
    AlbumIndexCompilerTest()
        : m_app(test::makeApplicationFolder(m_temp.path())),
          m_photos(m_temp.path() + "/Photos"),
          m_album(m_photos + "/Album/"),
          m_session(m_app) {
        // Puts a photo in the Trip album, which every compile opens first.
        writeFile(m_photos + "/Trip/a.jpg", "x");
    }

    // Opens Trip again on each call, so one test can compile several times, as the HOME loop does.
    core::JobResult compile() {
        EXPECT_TRUE(m_session.openFolder(m_photos + "/Trip", m_host));
        return test::compileIndex(m_session, m_host);
    }
    // The creation date is masked as DATE so the expected text does not depend on the day of the
    // run.
    std::string index() const { return test::maskDate(readFile(m_album + "index.htm")); }
    // Builds the expected link for one album. The stem keeps the dot, so "A.htm" gives "A." and
    // the image becomes img\A.jpg.
    static std::string cell(const std::string& page, int w, int h) {
        const std::string stem = page.substr(0, page.size() - 3);
        return "<a href=\"" + page + "\"><img src=\"img\\" + stem + "jpg\" width=\"" + std::to_string(w) +
               "\" height=\"" + std::to_string(h) + "\" alt=\"" + page +
               "\" align=\"middle\" border=\"0\"></a>";
    }

    TempFolder m_temp;
    std::string m_app;
    std::string m_photos;
    std::string m_album;
    AlbumSession m_session;
    RecordingHost m_host;
};

TEST_F(AlbumIndexCompilerTest, ListsTheAlbumsWithTheirTitlesAndDates) {
    // The first line is the title, used for both page title and title. The second line is the
    // description.
    writeFile(m_photos + "/info.txt", "Our photos\r\nAll of them\r\n\r\n");
    // Written out of order, to show that the index sorts the pages itself. The index pages, the
    // "~" page and the .txt file are all left out, which leaves 4 albums.
    for (const char* page :
         {"c.htm", "b.htm", "A.htm", "20011207.htm", "index.htm", "INDEX.HTM", "~old.htm", "notes.txt"})
        writeFile(m_album + page, "album page");
    // Only album A has an image, so only its cell is 320 by 240. The others get 50 by 40.
    writeJpeg(m_album + "img/A.jpg", 320, 240);
    writeFile(m_photos + "/A/info.txt", "Alpha\r\n");
    writeFile(m_photos + "/b/info.txt", "\r\nline two\r\n");  // empty title: the album name
    writeFile(m_photos + "/20011207/info.txt", "Zoo\r\n");    // title and date
    // Larger than an info.txt may be: its first line is all the index reads.
    writeFile(m_photos + "/c/info.txt", "Sea\r\n" + std::string((4 << 20) + 1, 'x'));
    // With 2 per row and 4 albums, [5] separates albums within a row, [7] starts the next row and
    // [9] closes the table.
    m_session.settings.albumsPerRow = 2;

    const core::JobResult result = compile();
    ASSERT_TRUE(result.ok()) << result.reason;
    EXPECT_EQ(index(), "[0]Our photos[1]Our photos[2]All of them[3]" + cell("20011207.htm", 50, 40) +
                           "[4]Zoo<br>Friday, December 07, 2001[5]" + cell("A.htm", 320, 240) +
                           "[4]Alpha[7]" + cell("b.htm", 50, 40) + "[4]b[5]" + cell("c.htm", 50, 40) +
                           "[4]Sea[9]\r\n4 albums, created with Quillaby on DATE[10]\r\n\r\n\r\n");
    // One step per album out of 4, plus the starting 0.
    EXPECT_EQ(m_host.percents, (std::vector<int>{0, 25, 50, 75, 100}));
    EXPECT_EQ(m_host.statuses.front(), "Compiling Album Index... initialising...");
    // The first album status names the first page in sorted order.
    EXPECT_EQ(m_host.statuses[1], "Compiling Album Index...20011207.htm");
    EXPECT_EQ(m_host.mainStatuses.back(), "Album created!");
    EXPECT_EQ(readFile(m_album + "img/b.gif"), "GIF89a");
}

TEST_F(AlbumIndexCompilerTest, FiveAlbumsTwoPerRow) {
    // For five albums at two per row, the separators run 5,7,5,7 before the final [9].
    for (const char* page : {"1.htm", "2.htm", "3.htm", "4.htm", "5.htm"}) writeFile(m_album + page, "x");
    m_session.settings.albumsPerRow = 2;
    ASSERT_TRUE(compile().ok());
    const std::string page = index();
    static const std::regex marker(R"(\[(5|7)\])");
    std::string breaks;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), marker); it != std::sregex_iterator(); ++it)
        breaks += (*it)[1].str();
    EXPECT_EQ(breaks, "5757");
}

// A collection inside the home folder is named from "~": the published page names no user.
TEST_F(AlbumIndexCompilerTest, WithoutDetailsTheCollectionPathIsTheTitle) {
    // The album folder exists but is empty, so the page reports 0 albums.
    std::filesystem::create_directories(m_album);
    // HOME is saved here and restored after the loop, so the other tests see the environment
    // unchanged.
    const char* before = std::getenv("HOME");
    const std::string saved = before ? before : "";
    // With HOME elsewhere, the title is the full collection path. With HOME set to the temp folder
    // (trailing slash included), the title becomes ~/Photos/.
    for (const auto& [home, title] : {std::pair{std::string("/nowhere"), m_photos + "/"},
                                      std::pair{m_temp.path() + "/", std::string("~/Photos/")}}) {
        ::setenv("HOME", home.c_str(), 1);
        ASSERT_TRUE(compile().ok());
        EXPECT_EQ(index(), "[0]" + title + "[1]" + title +
                               "[2][3][9]\r\n0 albums, created with Quillaby on "
                               "DATE[10]\r\n\r\n\r\n")
            << home;
    }
    if (before)
        ::setenv("HOME", saved.c_str(), 1);
    else
        ::unsetenv("HOME");
}

TEST_F(AlbumIndexCompilerTest, DetailsStyleIsUsedAndItsResourcesCopied) {
    // A style that holds only placeholders, so the output shows exactly what each one expands to.
    writeFile(m_photos + "/HTML/Index.htm",
              "<{INSERT Page Title}{INSERT Title}{INSERT Description}"
              "{INSERT First Photo}{INSERT First Description}{INSERT Next Photo}"
              "{INSERT Last Description in Row}{INSERT New Row Photo}"
              "{INSERT Last Description in Table}{INSERT Album Information}>");
    // The style's resource folder sits beside Index.htm under the style's own stem, and its
    // contents go to img/.
    writeFile(m_photos + "/HTML/Index/index.css", "css");
    // The fourth line of info.txt names the style the index uses.
    writeFile(m_photos + "/info.txt", "T\r\nD\r\n\r\n" + m_photos + "/HTML/Index.htm\r\n");
    std::filesystem::create_directories(m_album);
    ASSERT_TRUE(compile().ok());
    EXPECT_EQ(index(), "<TTD\r\n0 albums, created with Quillaby on DATE>\r\n\r\n\r\n");
    EXPECT_EQ(readFile(m_album + "img/index.css"), "css");
    // a.css would come from the default style's resources, so its absence shows that the default
    // style was not used.
    EXPECT_FALSE(exists(m_album + "img/a.css"));
}

// The link back to the index page, marked as the album pages' own, is left out of the index page
// itself (every part so marked, with the line it stood on), not hidden after the page shows.
TEST_F(AlbumIndexCompilerTest, LeavesOutTheAlbumPagesOwnParts) {
    // The first line is marked out as a whole and goes with its line break. The inline "x" goes
    // too, so the output matches the unmarked style's output.
    writeFile(m_photos + "/HTML/Index.htm",
              "<!--album-page--><a href=\"index.htm\">All albums</a><!--/album-page-->\n"
              "<{INSERT Page Title}<!--album-page-->x<!--/album-page-->{INSERT Title}{INSERT Description}"
              "{INSERT First Photo}{INSERT First Description}{INSERT Next Photo}"
              "{INSERT Last Description in Row}{INSERT New Row Photo}"
              "{INSERT Last Description in Table}{INSERT Album Information}>");
    writeFile(m_photos + "/HTML/Index/index.css", "css");
    writeFile(m_photos + "/info.txt", "T\r\nD\r\n\r\n" + m_photos + "/HTML/Index.htm\r\n");
    std::filesystem::create_directories(m_album);
    ASSERT_TRUE(compile().ok());
    EXPECT_EQ(index(), "<TTD\r\n0 albums, created with Quillaby on DATE>\r\n\r\n\r\n");
}

TEST_F(AlbumIndexCompilerTest, FailuresWriteNoIndex) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        core::JobResult::Status status;
        const char* reasonMentions;
    };
    // Each case either stops or cancels, and each names in its reason the file or folder it
    // concerns.
    const Case cases[] = {
        {"no album folder", [] {}, core::JobResult::Status::Stopped, "Album"},
        {"no noimage.jpg",
         [this] {
             writeFile(m_album + "Trip.htm", "x");
             std::filesystem::remove(m_app + "/noimage.jpg");
         },
         core::JobResult::Status::Stopped, "noimage.jpg"},
        {"style without placeholders",
         [this] {
             writeFile(m_album + "Trip.htm", "x");
             writeFile(m_app + "/HTML/~Default.htm", "plain page");
         },
         core::JobResult::Status::Stopped, "~Default.htm"},
        {"cancel",
         [this] {
             writeFile(m_album + "Trip.htm", "x");
             // Cancel is asked for after two percent reports, once the compile has started on an
             // album.
             m_host.cancelAfterPercents = 2;
         },
         core::JobResult::Status::Cancelled, "Cancelled"},
    };
    for (const Case& c : cases) {
        // Every case starts from the same state: no album folder, a fresh host, the marker default
        // style and a 50 by 40 noimage.jpg. This way no case inherits another's changes.
        std::filesystem::remove_all(m_album);
        // A fresh host is needed because the cancel case sets cancelAfterPercents on the shared
        // one.
        m_host = RecordingHost();
        writeFile(m_app + "/HTML/~Default.htm", test::markerStyle());
        test::writeJpeg(m_app + "/noimage.jpg", 50, 40);
        c.arrange();
        const core::JobResult result = compile();
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_NE(result.reason.find(c.reasonMentions), std::string::npos) << c.name << ": " << result.reason;
        // Neither index.htm nor img/ may be left behind, whichever way the run ended.
        EXPECT_FALSE(exists(m_album + "index.htm")) << c.name;
        EXPECT_FALSE(exists(m_album + "img")) << c.name;
    }
}

TEST_F(AlbumIndexCompilerTest, ResourcesComeFromTheStyleThatWasRead) {
    writeFile(m_album + "Trip.htm", "x");
    // A style path naming no file: the default style is read, and so are its resources copied,
    // never a folder beside the missing file.
    writeFile(m_photos + "/Private/key", "secret");
    writeFile(m_photos + "/info.txt", "T\r\nD\r\n\r\n" + m_photos + "/Private.htm\r\n");
    ASSERT_TRUE(compile().ok());
    // The title and description still come from info.txt, although the style named there is
    // missing.
    EXPECT_TRUE(index().starts_with("[0]T[1]T[2]D[3]"));
    EXPECT_TRUE(exists(m_album + "img/a.css"));
    EXPECT_FALSE(exists(m_album + "img/key"));

    // A style without resource folder (inline CSS) has nothing to copy, and the compile goes on.
    std::filesystem::remove_all(m_album + "img");
    std::filesystem::remove(m_album + "index.htm");
    // Bare.htm has no Bare/ folder beside it, so no img/ should be created.
    writeFile(m_photos + "/HTML/Bare.htm", "bare" + test::markerStyle());
    writeFile(m_photos + "/info.txt", "T\r\nD\r\n\r\n" + m_photos + "/HTML/Bare.htm\r\n");
    const core::JobResult result = compile();
    EXPECT_TRUE(result.ok()) << result.reason;
    EXPECT_EQ(m_host.mainStatuses.back(), "Album created!");
    EXPECT_TRUE(index().starts_with("bare[0]T"));
    EXPECT_FALSE(exists(m_album + "img"));
}

// The style path of the collection's info.txt is matched ignoring letter case, as the album's is.
TEST_F(AlbumIndexCompilerTest, StylePathIgnoresLetterCase) {
    writeFile(m_album + "Trip.htm", "x");
    writeFile(m_photos + "/HTML/Blue.htm", "blue" + test::markerStyle());
    // The path differs from the file on disk only in letter case.
    writeFile(m_photos + "/info.txt", "T\r\nD\r\n\r\n" + m_photos + "/HTML/BLUE.HTM\r\n");
    ASSERT_TRUE(compile().ok());
    EXPECT_TRUE(index().starts_with("blue[0]T")) << index();
}

// A host that lets a test look on whenever the job reports its progress or lets events run.
class WatchingHost : public RecordingHost {
public:
    std::function<void(const std::string&)> onStatus;
    std::function<void()> onPump;

    // The base class records the text before the hook runs, so a hook can read it as
    // statuses.back().
    void setProgressStatus(const std::string& text) override {
        RecordingHost::setProgressStatus(text);
        if (onStatus) onStatus(text);
    }
    void pumpEvents() override {
        RecordingHost::pumpEvents();
        if (onPump) onPump();
    }
};

// Asks for the lock with a callback that always returns false. The tests read an empty result as
// the lock being held by someone else. The lock file is removed on release, which is why the tests
// can check that it is gone.
core::Result<core::FileLock> tryLock(const std::string& path) {
    return core::FileLock::acquire(path, core::FileLock::AtRelease::RemoveFile, [] { return false; });
}

// A sibling run that lists Album/ while this one is between its listing and its page would write
// an index without this run's album, or this run one without the sibling's.
TEST_F(AlbumIndexCompilerTest, HoldsTheCollectionLockFromListingToWritingThePage) {
    for (const char* page : {"A.htm", "B.htm"}) writeFile(m_album + page, "album page");
    const std::string lock = m_album + ".quillaby.lock";
    WatchingHost host;
    std::vector<std::string> heldDuring;
    // The lock is probed at each status report. Only the reports made while the compile holds the
    // lock are recorded.
    host.onStatus = [&](const std::string& status) {
        if (!tryLock(lock)) heldDuring.push_back(status);
    };
    ASSERT_TRUE(m_session.openFolder(m_photos + "/Trip", host));
    const core::JobResult result = test::compileIndex(m_session, host);
    ASSERT_TRUE(result.ok()) << result.reason;
    // The initialising report does not appear here, and each album report does, so the lock is
    // held from the listing through to the writing of the page.
    EXPECT_EQ(heldDuring,
              (std::vector<std::string>{"Compiling Album Index...A.htm", "Compiling Album Index...B.htm"}));
    EXPECT_FALSE(exists(lock));
    // Nothing is left in Album/ but the pages, img/ and the new index.
    EXPECT_EQ(test::folderEntries(m_album), (std::vector<std::string>{"A.htm", "B.htm", "img", "index.htm"}));
}

TEST_F(AlbumIndexCompilerTest, WaitsWhileAnotherRunHoldsTheLockAndCanBeCancelledThen) {
    writeFile(m_album + "A.htm", "album page");
    const std::string lock = m_album + ".quillaby.lock";
    std::optional<core::FileLock> otherRun;
    // No one holds the lock yet, so this acquire succeeds and stands in for a second run.
    otherRun.emplace(tryLock(lock).value());
    ASSERT_TRUE(m_session.openFolder(m_photos + "/Trip", m_host));

    RecordingHost cancelling(1);  // cancel asked for from the first percent on
    EXPECT_EQ(test::compileIndex(m_session, cancelling).status, core::JobResult::Status::Cancelled);
    EXPECT_FALSE(exists(m_album + "index.htm"));
    // The run was waiting on the lock when it saw the cancel.
    EXPECT_EQ(cancelling.statuses.back(), "Compiling Album Index... waiting for another run to finish...");

    WatchingHost waiting;
    int waits = 0;
    // Releases the other run's lock on the third pump made while waiting. This shows the compile
    // keeps pumping events while it waits and goes on once the lock is free.
    waiting.onPump = [&] {
        if (waiting.statuses.back().ends_with("waiting for another run to finish...") && ++waits == 3)
            otherRun.reset();
    };
    const core::JobResult result = test::compileIndex(m_session, waiting);
    ASSERT_TRUE(result.ok()) << result.reason;
    // Exactly three waiting pumps mean the compile stopped waiting as soon as the lock was
    // released.
    EXPECT_EQ(waits, 3);
    EXPECT_TRUE(exists(m_album + "index.htm"));
    EXPECT_FALSE(exists(lock));
}

}  // namespace
}  // namespace quillaby::album
