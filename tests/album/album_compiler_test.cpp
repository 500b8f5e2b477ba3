/*
 * Runs album compiling end to end on real files in a temporary folder. Each test lays out a Photos
 * collection and an application folder, opens a folder in an AlbumSession, and runs a job through
 * test::compile or a job function. A RecordingHost records the percents, statuses, warnings,
 * questions and every event in order. The checks read back the written album page, index.htm and
 * the folder's info.txt. They also check what a run leaves behind when it stops, is cancelled, or
 * meets unreadable, damaged or oddly named input.
 */
#include "album/album_compiler.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>

#include "album/album_index_compiler.h"
#include "album/album_index_image.h"
#include "album/album_job.h"
#include "album/album_session.h"
#include "album/album_thumbnails.h"
#include "tests/album/album_test_support.h"
#include "tests/support/recording_host.h"

namespace quillaby::album {
namespace {

using test::exists;
using test::folderEntries;
using test::readFile;
using test::RecordingHost;
using test::TempFolder;
using test::writeFile;
using test::writeJpeg;

class AlbumCompilerTest : public ::testing::Test {
protected:
    // m_temp is declared before m_app and m_photos, so it is built first and its path exists by
    // the time they are made from it; reordering the fields would break this.
    AlbumCompilerTest()
        : m_app(test::makeApplicationFolder(m_temp.path())), m_photos(m_temp.path() + "/Photos") {}

    // Opens a folder of the collection with automated settings: no thumbnails, no index, no question.
    AlbumSession& open(const std::string& name, std::initializer_list<const char*> files) {
        const std::string path = m_photos + "/" + name;
        std::filesystem::create_directories(path);
        // The files hold text, not pictures: with thumbnails off, the page is made from the file
        // names alone.
        for (const char* file : files) writeFile(path + "/" + file, "not decoded by the page");
        // Each call replaces the session, so a reference returned earlier is dangling after the
        // next open.
        m_session = std::make_unique<AlbumSession>(m_app);
        m_session->settings.autoThumbnails = false;
        m_session->settings.autoIndex = false;
        m_session->settings.automatedMode = true;
        // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(m_session->openFolder(path, m_host));
        return *m_session;
    }
    std::string page(const std::string& name) const { return readFile(m_photos + "/Album/" + name + ".htm"); }
    // The segments 5 and 7 between the cells, e.g. "5 7".
    static std::string rowBreaks(const std::string& page) {
        // Only the markers [5] and [7] are collected. For "[3]a[4]a[5]b[4]b[7]c[4]c[9]" the result
        // is "5 7": [5] parts cells within a row, and [7] closes a full row before the next.
        static const std::regex marker(R"(\[(5|7)\])");
        std::string breaks;
        for (auto it = std::sregex_iterator(page.begin(), page.end(), marker); it != std::sregex_iterator();
             ++it)
            breaks += (breaks.empty() ? "" : " ") + (*it)[1].str();
        return breaks;
    }

    TempFolder m_temp;
    std::string m_app;
    std::string m_photos;
    RecordingHost m_host;
    std::unique_ptr<AlbumSession> m_session;
};

TEST_F(AlbumCompilerTest, WritesThePageCellByCell) {
    AlbumSession& session = open("Trip", {"a.jpg", "b.jpg", "c.jpg"});
    // b gets a portrait thumbnail so the page must take each cell's size from its own thumbnail
    // file.
    writeJpeg(m_photos + "/Trip/index/a.jpg", 160, 120);
    writeJpeg(m_photos + "/Trip/index/b.jpg", 90, 160);
    session.settings.photosPerRow = 2;
    session.title = "Our <i>trip</i>";
    session.description = "Day one<br>Day two";

    const core::JobResult result = test::compile(session, m_host);
    ASSERT_TRUE(result.ok()) << result.reason;
    const auto cell = [](const char* name, int w, int h) {
        return "<a href=\"../Trip/" + std::string(name) + "\"><img src=\"../Trip/index/" +
               std::string(name).substr(0, 2) + "jpg\" width=\"" + std::to_string(w) + "\" height=\"" +
               std::to_string(h) + "\" alt=\"" + name + "\" align=\"middle\" border=\"0\"></a>";
    };
    // The title and description keep their markup as typed. c.jpg has no thumbnail file and takes
    // the 160 by 120 box. The footer counts the three images and ends in CRLF lines.
    EXPECT_EQ(test::maskDate(page("Trip")),
              "[0]Trip[1]Our <i>trip</i>[2]Day one<br>Day two[3]" + cell("a.jpg", 160, 120) + "[4]a.jpg[5]" +
                  cell("b.jpg", 90, 160) + "[4]b.jpg[7]" + cell("c.jpg", 160, 120) +
                  "[4]c.jpg[9]\r\n3 images, created with Quillaby on DATE[10]\r\n\r\n\r\n");
    // One report at the start, then 100 * done / 3 truncated for each cell: 33, 66, 100.
    EXPECT_EQ(m_host.percents, (std::vector<int>{0, 33, 66, 100}));
    // One status for each cell, then one for each HTML resource copied into the album.
    EXPECT_EQ(m_host.statuses,
              (std::vector<std::string>{"Compiling Album... initialising...", "Compiling Album...a.jpg",
                                        "Compiling Album...b.jpg", "Compiling Album...c.jpg",
                                        "Copying HTML Resource...a.css", "Copying HTML Resource...b.gif"}));
    EXPECT_EQ(m_host.mainStatuses.back(), "Album created!");
    // info.txt keeps the title, the description, the index image source (the first photo here) and
    // the style path, one CRLF line each.
    EXPECT_EQ(readFile(m_photos + "/Trip/info.txt"),
              "Our <i>trip</i>\r\nDay one<br>Day two\r\na.jpg\r\n" + m_app + "/HTML/~Default.htm\r\n");
    EXPECT_EQ(session.selectedStyle, m_app + "/HTML/~Default.htm");
}

TEST_F(AlbumCompilerTest, RowBreaks) {
    struct Case {
        int photosPerRow;
        int photos;
        int movies;
        std::string breaks;
    };
    // More than the options dialog offers: rows of 30, as the settings file or the command line say.
    std::string rowOf30;
    for (int i = 0; i < 29; ++i) rowOf30 += "5 ";
    // Traces: 3 per row with 5 photos and 2 movies makes seven cells, giving rows a b c / d e f /
    // g. A row of 0 behaves like a row of 1. Rows of 30 with 32 photos give 29 separators, a row
    // end, then one separator.
    const Case cases[] = {
        {2, 3, 0, "5 7"},         {1, 3, 0, "7 7"}, {24, 10, 0, "5 5 5 5 5 5 5 5 5"}, {6, 1, 0, ""},
        {3, 5, 2, "5 5 7 5 5 7"}, {0, 2, 0, "7"},   {30, 32, 0, rowOf30 + "7 5"},
    };
    for (const Case& c : cases) {
        TempFolder temp;
        const std::string folder = temp.path() + "/Trip";
        for (int i = 0; i < c.photos; ++i) writeFile(folder + "/p" + std::to_string(10 + i) + ".jpg", "x");
        for (int i = 0; i < c.movies; ++i) writeFile(folder + "/m" + std::to_string(i) + ".avi", "x");
        // A session of its own rather than open(), because each case has its own temporary folder
        // and its Album folder is written beside Trip there.
        AlbumSession session(m_app);
        session.settings.photosPerRow = c.photosPerRow;
        session.settings.autoThumbnails = false;
        session.settings.autoIndex = false;
        session.settings.automatedMode = true;
        ASSERT_TRUE(session.openFolder(folder, m_host));
        ASSERT_TRUE(test::compile(session, m_host).ok());
        const std::string written = readFile(temp.path() + "/Album/Trip.htm");
        EXPECT_EQ(rowBreaks(written), c.breaks) << c.photosPerRow << " per row, " << c.photos << " photos";
        // Movies count among the images in the footer.
        EXPECT_NE(written.find("[9]\r\n" + std::to_string(c.photos + c.movies) +
                               " images, created with Quillaby on "),
                  std::string::npos);
    }
}

TEST_F(AlbumCompilerTest, MoviesFollowThePhotosWithTheDefaultBox) {
    // x.txt is neither photo nor movie and is left out of the count of 3.
    AlbumSession& session = open("20011207", {"a.jpg", "b.jpg", "clip.avi", "x.txt"});
    writeJpeg(m_photos + "/20011207/index/clip.jpg", 99, 99);  // never looked at
    session.settings.thumbnailSize = 200;                      // 200 x 150.6...
    session.settings.addFileNames = false;
    ASSERT_TRUE(test::compile(session, m_host).ok());
    const std::string written = page("20011207");
    // A folder named as a date gives a date as the page title and the default title; the
    // description is empty.
    EXPECT_TRUE(written.starts_with("[0]Friday, December 07, 2001[1]Friday, December 07, 2001[2][3]"));
    // With file names off, each caption is empty. The movie comes after both photos and takes the
    // default 200 by 150 box, not its 99 by 99 thumbnail.
    EXPECT_NE(written.find(
                  "[4][5]<a href=\"../20011207/clip.avi\"><img src=\"../20011207/index/clip.jpg\" "
                  "width=\"200\" height=\"150\" alt=\"clip.avi\" align=\"middle\" border=\"0\"></a>[4][9]"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("3 images"), std::string::npos);
}

TEST_F(AlbumCompilerTest, OddNamesCannotChangeTheMarkupOrTheLink) {
    AlbumSession& session = open("Trip #2", {"a & b#1?.jpg", "say \"<hi>\".jpg"});
    ASSERT_TRUE(test::compile(session, m_host).ok());
    const std::string written = page("Trip #2");
    // '#' in the folder name stays as typed in the title.
    EXPECT_TRUE(written.starts_with("[0]Trip #2[1]Trip #2[2][3]")) << written;
    // In links, '#' becomes %23 and '?' becomes %3F, so neither can start a fragment or a query;
    // '&' and the space stay as they are in both href and alt.
    EXPECT_NE(written.find(
                  "<a href=\"../Trip %232/a & b%231%3F.jpg\"><img src=\"../Trip %232/index/a & b%231%3F.jpg\""
                  " width=\"160\" height=\"120\" alt=\"a & b#1?.jpg\""),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("[4]a & b#1?.jpg[5]"), std::string::npos);
    // Quotes and angle brackets in a name become entities in the alt text and in the caption.
    EXPECT_NE(written.find("alt=\"say &quot;&lt;hi&gt;&quot;.jpg\""), std::string::npos);
    EXPECT_NE(written.find("[4]say &quot;&lt;hi&gt;&quot;.jpg[9]"), std::string::npos);
}

TEST_F(AlbumCompilerTest, FolderWithoutPhotosIsReportedAndNothingIsWritten) {
    // A movie alone counts as no images: the run stops before making the Album folder or info.txt.
    AlbumSession& session = open("Empty", {"clip.avi"});
    const core::JobResult result = test::compile(session, m_host);
    EXPECT_EQ(result.status, core::JobResult::Status::Stopped);
    EXPECT_TRUE(result.userInformed);
    EXPECT_EQ(m_host.informations,
              std::vector<std::string>{
                  "No images were found in the current directory.\r\r"
                  "Please select the directory the images are in before compiling your album."});
    EXPECT_FALSE(exists(m_photos + "/Album"));
    EXPECT_FALSE(exists(m_photos + "/Empty/info.txt"));
}

TEST_F(AlbumCompilerTest, RootFolderHasNoCollectionToPutAnAlbumIn) {
    AlbumSession session(m_app);
    ASSERT_TRUE(session.openFolder("/", m_host));
    // /Album may already exist on the machine, so the check is only that the run did not change
    // it.
    const bool albumBefore = exists("/Album");
    // Both the album and the index job are refused with the same warning.
    const core::JobResult results[] = {test::compile(session, m_host), test::compileIndex(session, m_host)};
    for (const core::JobResult& result : results) {
        EXPECT_EQ(result.status, core::JobResult::Status::Stopped);
        EXPECT_TRUE(result.userInformed);
    }
    EXPECT_EQ(m_host.warnings,
              std::vector<std::string>(2, "Albums can only be made for a folder inside another folder."));
    EXPECT_EQ(exists("/Album"), albumBefore);
    EXPECT_FALSE(exists("/info.txt"));
}

// Its page would be the album index page; a thumbnail folder ("Trip/index/") opened as an album
// is the common way to meet one.
TEST_F(AlbumCompilerTest, FolderNamedIndexIsRefusedAndNothingIsWritten) {
    // Each spelling is refused. Each folder is removed at the end of its pass, so the next
    // spelling starts with only its own a.jpg, which the check at its end confirms.
    for (const std::string name : {"index", "INDEX", "Index"}) {
        AlbumSession& session = open(name, {"a.jpg"});
        // Thumbnails and the index are turned on so that a run that went on would write into the
        // folder or replace index.htm, which the checks below would see.
        session.settings.autoThumbnails = true;
        session.settings.autoIndex = true;
        writeFile(m_photos + "/Album/index.htm", "the index page");
        m_host.warnings.clear();
        const core::JobResult result = test::compile(session, m_host);
        EXPECT_EQ(result.status, core::JobResult::Status::Stopped) << name;
        EXPECT_TRUE(result.userInformed) << name;
        EXPECT_EQ(m_host.warnings,
                  std::vector<std::string>{"The folder \"" + name +
                                           "\" cannot be made into an album: its page, " + name +
                                           ".htm, would replace the album index page index.htm. "
                                           "Rename the folder to make an album of it."});
        // The earlier index.htm stays unchanged, and nothing is written beside it.
        EXPECT_EQ(folderEntries(m_photos + "/Album"), std::vector<std::string>{"index.htm"}) << name;
        EXPECT_EQ(readFile(m_photos + "/Album/index.htm"), "the index page");
        EXPECT_EQ(folderEntries(m_photos + "/" + name), std::vector<std::string>{"a.jpg"}) << name;
        std::filesystem::remove_all(m_photos + "/" + name);
    }
    // A name that only begins so is an album like any other.
    AlbumSession& session = open("index2", {"a.jpg"});
    // A name that merely begins with "index" compiles as usual.
    EXPECT_TRUE(test::compile(session, m_host).completed());
    EXPECT_TRUE(exists(m_photos + "/Album/index2.htm"));
}

TEST_F(AlbumCompilerTest, CancelKeepsTheEarlierPage) {
    AlbumSession& session = open("Trip", {"a.jpg", "b.jpg", "c.jpg"});
    writeFile(m_photos + "/Album/Trip.htm", "earlier page");
    // The host cancels at its second percent report, after the first cell. The earlier page
    // survives, no other file is left in Album, and no closing status or question follows.
    m_host.cancelAfterPercents = 2;  // 0 and the first item
    const core::JobResult result = test::compile(session, m_host);
    EXPECT_EQ(result.status, core::JobResult::Status::Cancelled);
    EXPECT_EQ(page("Trip"), "earlier page");
    EXPECT_EQ(folderEntries(m_photos + "/Album"), std::vector<std::string>{"Trip.htm"});
    EXPECT_TRUE(m_host.mainStatuses.empty());
    EXPECT_TRUE(m_host.questions.empty());
}

TEST_F(AlbumCompilerTest, CancelDuringTheIndexEndsOnlyTheIndex) {
    AlbumSession& session = open("Trip", {"a.jpg"});
    session.settings.autoIndex = true;
    // Cancelling inside the index step leaves the finished album page and its closing status in
    // place; only index.htm is missing.
    m_host.cancelAfterPercents = 4;  // album 0, 100; index 0, first album
    const core::JobResult result = test::compile(session, m_host);
    EXPECT_TRUE(result.completed()) << result.reason;
    EXPECT_TRUE(exists(m_photos + "/Album/Trip.htm"));
    EXPECT_FALSE(exists(m_photos + "/Album/index.htm"));
    EXPECT_EQ(m_host.mainStatuses.back(), "Album created!");
}

TEST_F(AlbumCompilerTest, UnwritablePageStopsWithItsPathAndLeavesNoPartialFile) {
    AlbumSession& session = open("Trip", {"a.jpg"});
    // A folder in place of the page makes the write fail. The reason names the path, and Album
    // holds nothing but that folder.
    std::filesystem::create_directories(m_photos + "/Album/Trip.htm");
    const core::JobResult result = test::compile(session, m_host);
    EXPECT_EQ(result.status, core::JobResult::Status::Stopped);
    EXPECT_NE(result.reason.find(m_photos + "/Album/Trip.htm"), std::string::npos) << result.reason;
    EXPECT_EQ(folderEntries(m_photos + "/Album"), std::vector<std::string>{"Trip.htm"});
    EXPECT_TRUE(m_host.mainStatuses.empty());
}

TEST_F(AlbumCompilerTest, ReadOnlyFolderStopsBeforeAnythingIsWritten) {
    // The root user ignores permission bits, so the folder would not be read-only for it.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write into read-only folders";
    AlbumSession& session = open("Trip", {"a.jpg"});
    ::chmod((m_photos + "/Trip").c_str(), 0555);
    const core::JobResult result = test::compile(session, m_host);
    EXPECT_EQ(result.status, core::JobResult::Status::Stopped);
    // The failure is reported by info.txt's name and no Album folder appears, so info.txt in the
    // photo folder is written before anything in Album.
    EXPECT_NE(result.reason.find("info.txt"), std::string::npos) << result.reason;
    EXPECT_EQ(folderEntries(m_photos + "/Trip"), std::vector<std::string>{"a.jpg"});
    EXPECT_FALSE(exists(m_photos + "/Album"));
}

TEST_F(AlbumCompilerTest, StyleThatCannotBeCutStopsBeforeAnythingIsWritten) {
    // A style holding only one placeholder cannot be cut into the page's segments. The run stops,
    // names the style file, and writes neither Album nor info.txt.
    writeFile(m_app + "/HTML/~Default.htm", "{insert page title}");
    AlbumSession& session = open("Trip", {"a.jpg"});
    const core::JobResult result = test::compile(session, m_host);
    EXPECT_EQ(result.status, core::JobResult::Status::Stopped);
    EXPECT_NE(result.reason.find("~Default.htm"), std::string::npos) << result.reason;
    EXPECT_FALSE(exists(m_photos + "/Album"));
    EXPECT_FALSE(exists(m_photos + "/Trip/info.txt"));
}

TEST_F(AlbumCompilerTest, UnreadableThumbnailStopsAndThePageIsNotWritten) {
    AlbumSession& session = open("Trip", {"a.jpg", "b.jpg"});
    // With thumbnails off, an existing thumbnail that is not a picture stops the run and the page
    // is not written. A broken source photo while thumbnails are being made only counts as a
    // failure.
    writeFile(m_photos + "/Trip/index/b.jpg", "not a picture");
    const core::JobResult result = test::compile(session, m_host);
    EXPECT_EQ(result.status, core::JobResult::Status::Stopped);
    EXPECT_NE(result.reason.find("index/b.jpg"), std::string::npos) << result.reason;
    EXPECT_FALSE(exists(m_photos + "/Album/Trip.htm"));
}

TEST_F(AlbumCompilerTest, ResourcesAreCopiedOnceAndNeverOverwritten) {
    AlbumSession& session = open("Trip", {"a.jpg"});
    // An a.css already in img is kept. b.gif, which is not there yet, is copied.
    writeFile(m_photos + "/Album/img/a.css", "the collection's own");
    ASSERT_TRUE(test::compile(session, m_host).ok());
    EXPECT_EQ(readFile(m_photos + "/Album/img/a.css"), "the collection's own");
    EXPECT_EQ(readFile(m_photos + "/Album/img/b.gif"), "GIF89a");
    EXPECT_EQ(m_host.statuses.back(), "Copying HTML Resource...b.gif");
}

TEST_F(AlbumCompilerTest, WithoutAChosenStyleNothingIsWritten) {
    AlbumSession& session = open("Trip", {"a.jpg"});
    // No style is chosen. Every automatic step is turned on and automated mode is off, to show
    // that none of them runs and no question is asked.
    session.selectStyle(-1);
    session.settings.autoThumbnails = true;
    session.settings.autoIndex = true;
    session.settings.automatedMode = false;
    const core::JobResult result = test::compile(session, m_host);
    EXPECT_EQ(result.status, core::JobResult::Status::Stopped);
    EXPECT_NE(result.reason.find("No album style is chosen"), std::string::npos) << result.reason;
    EXPECT_FALSE(exists(m_photos + "/Album"));
    EXPECT_EQ(folderEntries(m_photos + "/Trip"), std::vector<std::string>{"a.jpg"});
    EXPECT_TRUE(m_host.mainStatuses.empty());
    EXPECT_TRUE(m_host.questions.empty());
    EXPECT_EQ(session.selectedStyle, "");
}

// A folder's name is text wherever it reaches a page, and a link made from it stays a path. The
// title made from it is kept as the name reads, but for what could become markup.
TEST_F(AlbumCompilerTest, NamesBecomeTextAndLinksNeverAScheme) {
    struct Case {
        std::string folder;
        std::string pageTitle;  // the album page's page title, from the name
        std::string title;      // the default title: the title box, info.txt and the page's title
        std::string indexLink;  // the index page's cell
    };
    const std::string script = "<img src=x onerror=document.title='XSS1'>";
    const std::string scriptText = "&lt;img src=x onerror=document.title='XSS1'&gt;";
    // The script name turns its angle brackets into entities everywhere. The javascript: name gets
    // "./" before its links, so a browser reads a relative path, not a scheme. "R&D" keeps its &
    // in the title, but the page title and the link escape it. A name already holding "&lt;" has
    // its & escaped in the page title and the link, while the title keeps "&lt;" and escapes only
    // the quotes.
    const Case cases[] = {
        {"Trip", "Trip", "Trip", "<a href=\"Trip.htm\"><img src=\"img\\Trip.jpg\""},
        {script, scriptText, scriptText,
         "<a href=\"" + scriptText + ".htm\"><img src=\"img\\" + scriptText + ".jpg\""},
        {"javascript:document.title='PWNED';x=window", "javascript:document.title='PWNED';x=window",
         "javascript:document.title='PWNED';x=window",
         "<a href=\"./javascript:document.title='PWNED';x=window.htm\"><img "
         "src=\"./img\\javascript:document.title='PWNED';x=window.jpg\""},
        {"R&D", "R&amp;D", "R&D", "<a href=\"R&amp;D.htm\"><img src=\"img\\R&amp;D.jpg\""},
        {"a&lt;b \"x\"", "a&amp;lt;b &quot;x&quot;", "a&lt;b &quot;x&quot;",
         "<a href=\"a&amp;lt;b &quot;x&quot;.htm\">"},
    };
    for (const Case& c : cases) {
        AlbumSession& session = open(c.folder, {"a.jpg"});
        EXPECT_EQ(session.title, c.title) << c.folder;
        session.settings.autoIndex = true;
        ASSERT_TRUE(test::compile(session, m_host).ok()) << c.folder;
        const std::string written = page(c.folder);
        // [1] is the title as the title box holds it, and the first cell's link starts with "../".
        EXPECT_TRUE(written.starts_with("[0]" + c.pageTitle + "[1]" + c.title + "[2][3]<a href=\"../"))
            << written;
        const std::string index = readFile(m_photos + "/Album/index.htm");
        EXPECT_NE(index.find(c.indexLink), std::string::npos) << c.folder;
        EXPECT_NE(index.find("[4]" + c.title + "[9]"), std::string::npos) << index;
        // What the page was made from is kept in the same form: a second run shows the same.
        AlbumSession again(m_app);
        ASSERT_TRUE(again.openFolder(m_photos + "/" + c.folder, m_host));
        EXPECT_EQ(again.title, c.title);
        // Photos is removed so the next case starts without this case's Album folder and
        // index.htm.
        std::filesystem::remove_all(m_photos);
    }
}

// A file the run could not read is never replaced: every job of the folder stops first.
TEST_F(AlbumCompilerTest, UnreadableInfoFileStopsEveryJobBeforeAnythingIsWritten) {
    const std::string info = m_photos + "/Trip/info.txt";
    const std::vector<std::pair<const char*, std::function<void()>>> files = {
        {"larger than 4 MB", [&] { writeFile(info, std::string(5 << 20, 'x')); }},
        {"a folder", [&] { std::filesystem::create_directories(info); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(info.c_str(), 0600), 0); }},
    };
    using Job = std::function<core::JobResult(const AlbumJob&, RecordingHost&)>;
    const std::vector<std::pair<const char*, Job>> jobs = {
        {"album", [](const AlbumJob& job, RecordingHost& host) { return compileAlbum(job, host); }},
        {"thumbnails", [](const AlbumJob& job, RecordingHost& host) { return createThumbnails(job, host); }},
        {"index image", [](const AlbumJob& job, RecordingHost& host) { return setIndexImage(job, host); }},
    };
    for (const auto& [kind, make] : files) {
        for (const auto& [command, run] : jobs) {
            // Photos is removed at the end of each pass, so the photo is written again every time.
            writeJpeg(m_photos + "/Trip/a.jpg", 64, 48);
            make();
            struct stat before {};
            // Inode and size are taken before the job and compared after it, to show info.txt was
            // neither replaced nor rewritten.
            ASSERT_EQ(::lstat(info.c_str(), &before), 0);
            RecordingHost host;
            AlbumSession session(m_app);
            ASSERT_TRUE(session.openFolder(m_photos + "/Trip", host));
            // Opening already reports the problem on the status line, and the session's
            // detailsError names the file.
            EXPECT_EQ(host.mainStatuses, std::vector<std::string>{"The photo information cannot be read."});
            EXPECT_NE(session.detailsError().find("info.txt"), std::string::npos) << session.detailsError();

            const core::JobResult result = run(albumJob(session), host);
            const std::string what = std::string(kind) + ", " + command;
            EXPECT_EQ(result.status, core::JobResult::Status::Stopped) << what;
            EXPECT_TRUE(result.userInformed) << what;
            // One warning, naming the file, and the folder holds only the photo and the untouched
            // info.txt.
            ASSERT_EQ(host.warnings.size(), 1u) << what;
            EXPECT_NE(host.warnings[0].find("cannot be read, so nothing was made"), std::string::npos);
            EXPECT_NE(host.warnings[0].find(info), std::string::npos) << host.warnings[0];
            struct stat after {};
            ASSERT_EQ(::lstat(info.c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino) << what;
            EXPECT_EQ(after.st_size, before.st_size) << what;
            EXPECT_FALSE(exists(m_photos + "/Album")) << what;
            EXPECT_EQ(folderEntries(m_photos + "/Trip"), (std::vector<std::string>{"a.jpg", "info.txt"}))
                << what;
            std::filesystem::remove_all(m_photos);
        }
    }
}

// A photo whose name info.txt cannot hold is passed over as the default index image source.
TEST_F(AlbumCompilerTest, DefaultIndexImageSourceIsAPhotoInfoCanHold) {
    // A name holding a line feed or carriage return cannot be one CRLF line of info.txt, so d.jpg,
    // the third entry, is chosen.
    AlbumSession& session = open("Trip", {"a\nb.jpg", "a\rc.jpg", "d.jpg"});
    EXPECT_EQ(session.indexImageSource, "d.jpg");
    EXPECT_EQ(session.selectedPhoto(), 2);
    ASSERT_TRUE(test::compile(session, m_host).ok());
    // Title Trip, an empty description, d.jpg, then the style path.
    EXPECT_EQ(readFile(m_photos + "/Trip/info.txt"),
              "Trip\r\n\r\nd.jpg\r\n" + session.selectedStylePath() + "\r\n");
}

TEST_F(AlbumCompilerTest, ClosingQuestionOpensThePageOnYes) {
    // Each answer gets a fresh host and session. The question is asked once, and the page is
    // opened only on yes.
    for (bool yes : {true, false}) {
        RecordingHost host;
        host.answerYes = yes;
        AlbumSession& session = open("Trip", {"a.jpg"});
        session.settings.automatedMode = false;
        ASSERT_TRUE(test::compile(session, host).ok());
        EXPECT_EQ(host.questions,
                  std::vector<std::string>{"Your photo album has been created:\n\n/Photos/Album/"
                                           "Trip.htm\n\nWould you like to view it now?"});
        EXPECT_EQ(host.openedDocuments,
                  yes ? std::vector<std::string>{m_photos + "/Album/Trip.htm"} : std::vector<std::string>{});
    }
}

// Thumbnails are on by default here.
TEST_F(AlbumCompilerTest, MakesThumbnailsAndTheIndexWhenAsked) {
    const std::string trip = m_photos + "/Trip";
    writeJpeg(trip + "/wide.jpg", 640, 480);
    writeJpeg(trip + "/tall.jpg", 300, 600);
    writeFile(trip + "/broken.jpg", "not a picture");
    AlbumSession session(m_app);
    session.settings.automatedMode = true;
    ASSERT_TRUE(session.openFolder(trip, m_host));
    session.selectPhoto(2);  // wide.jpg makes the index image

    const core::JobResult result = test::compile(session, m_host);
    EXPECT_TRUE(result.completed()) << result.reason;
    EXPECT_EQ(result.failedPictures, 1);
    const std::string written = page("Trip");
    // Both thumbnails fit the 160 box with their aspect kept: 640 by 480 gives 160 by 120, and 300
    // by 600 gives 80 by 160.
    EXPECT_NE(written.find("index/tall.jpg\" width=\"80\" height=\"160\""), std::string::npos) << written;
    EXPECT_NE(written.find("index/wide.jpg\" width=\"160\" height=\"120\""), std::string::npos) << written;
    // broken.jpg makes no thumbnail and counts as the one failed picture, but its cell still gets
    // the 160 by 120 box.
    EXPECT_NE(written.find("index/broken.jpg\" width=\"160\" height=\"120\""), std::string::npos) << written;
    // The index image, made from wide.jpg, is 320 by 240.
    EXPECT_NE(readFile(m_photos + "/Album/index.htm")
                  .find("<a href=\"Trip.htm\"><img src=\"img\\Trip.jpg\" width=\"320\" "
                        "height=\"240\""),
              std::string::npos);
}

TEST_F(AlbumCompilerTest, FailedPicturesAreToldOnceAtTheEndAndTheAlbumIsNotCalledSimplyCreated) {
    const std::string trip = m_photos + "/Trip";
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) writeJpeg(trip + "/" + name, 64, 48);
    // A file named index where the thumbnail folder goes fails all four thumbnails; the folder at
    // the index image's path adds the fifth failure.
    writeFile(trip + "/index", "a file where the thumbnails go");
    // A folder where the index image goes.
    std::filesystem::create_directories(m_photos + "/Album/img/Trip.jpg");
    AlbumSession session(m_app);
    session.settings.automatedMode = false;
    ASSERT_TRUE(session.openFolder(trip, m_host));
    session.selectPhoto(0);

    const core::JobResult result = test::compile(session, m_host);
    EXPECT_TRUE(result.completed()) << result.reason;
    EXPECT_EQ(result.failedPictures, 5);
    // One message: the count, the first three by name with their cause (whatever order the writes
    // ended in), then the index image with its cause.
    ASSERT_EQ(m_host.warnings.size(), 1u);
    const std::string& told = m_host.warnings[0];
    EXPECT_TRUE(
        told.starts_with("4 of 4 pictures of the folder \"Trip\" have no thumbnail of their own:\n\n"
                         "a.jpg: Failed to save to JPG: index is a file, not a folder\n"
                         "b.jpg: Failed to save to JPG: index is a file, not a folder\n"
                         "c.jpg: Failed to save to JPG: index is a file, not a folder\n"))
        << told;
    // After three failures by name, the fourth is only counted; then the index image's own failure
    // follows.
    EXPECT_NE(told.find("\n... and 1 more.\n\nThe album's index image was not saved:\nFailed to save to JPG: "
                        "Cannot write " +
                        m_photos + "/Album/img/Trip.jpg"),
              std::string::npos)
        << told;
    EXPECT_EQ(m_host.mainStatuses.back(), "Album created! 5 pictures failed.");
    // Told at the run's end, just before its question, which says it short so as to fit its box.
    const auto warning = std::find(m_host.events.begin(), m_host.events.end(), "warning:" + told);
    ASSERT_NE(warning, m_host.events.end());
    // The warning comes after the index step has begun, so every failure is in it.
    EXPECT_TRUE(std::any_of(m_host.events.begin(), warning, [](const std::string& e) {
        return e.starts_with("status:Compiling Album Index");
    }));
    // The status line never calls the run simply created, not even from its index step, and has
    // the run's closing words by the time the failures are told.
    EXPECT_EQ(std::count(m_host.events.begin(), m_host.events.end(), "main:Album created!"), 0);
    // Searching back from the warning finds the last closing status before it, which must already
    // name the failures.
    const auto lastStatus = std::find_if(std::make_reverse_iterator(warning), m_host.events.rend(),
                                         [](const std::string& e) { return e.starts_with("main:"); });
    ASSERT_NE(lastStatus, m_host.events.rend());
    EXPECT_EQ(*lastStatus, "main:Album created! 5 pictures failed.");
    ASSERT_EQ(m_host.questions.size(), 1u);
    // The question carries only the short count, not the list.
    EXPECT_NE(m_host.questions[0].find("\n\n5 pictures failed.\n\nWould you like to view it now?"),
              std::string::npos)
        << m_host.questions[0];
}

// Pictures shown from what could be read of a damaged file open no box while the run goes on: the
// host's status line has each, and the run tells them once at its end with the failures, the
// count in its closing words. Damage alone is no failure. A host that told each picture in full
// (the command line) gets no second telling.
TEST_F(AlbumCompilerTest, DamagedPicturesAreToldOnceAtTheEndAndCountedInTheClosingWords) {
    struct Case {
        const char* what;
        bool withFailure;
        bool toldInFull;
        bool thumbnailsOnly;
    };
    const Case cases[] = {
        {"album, damaged only", false, false, false},
        {"album, damaged and failed", true, false, false},
        {"album, each told in full", false, true, false},
        {"thumbnails, damaged and failed", true, false, true},
    };
    // Path of the damaged sample files.
    const std::string data = QUILLABY_TEST_DATA;
    writeJpeg(m_app + "/MPEG.jpg", 64, 48);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string trip = m_photos + "/Trip";
        // The folder is removed and made again each case, since copy_file fails on a target that
        // exists.
        std::filesystem::remove_all(trip);
        std::filesystem::create_directories(trip);
        writeJpeg(trip + "/a.jpg", 64, 48);
        for (const char* name : {"b-cut.jpg", "c-cut.jpg"})
            std::filesystem::copy_file(data + "/truncated-at-half.jpg", trip + "/" + name);
        std::filesystem::copy_file(data + "/truncated.gif", trip + "/d-cut.gif");
        std::filesystem::copy_file(data + "/truncated.mp4", trip + "/clip.mp4");
        // e-broken.jpg is a failure, not damage: with it there are six pictures, one failed and
        // four damaged.
        if (c.withFailure) writeFile(trip + "/e-broken.jpg", "not a picture");
        RecordingHost host;
        host.damageToldInFull = c.toldInFull;
        AlbumSession session(m_app);
        session.settings.automatedMode = false;
        ASSERT_TRUE(session.openFolder(trip, host));

        const core::JobResult result =
            c.thumbnailsOnly ? createThumbnails(albumJob(session), host) : test::compile(session, host);
        EXPECT_TRUE(result.completed()) << result.reason;
        EXPECT_EQ(result.ok(), !c.withFailure);
        // b-cut, c-cut, d-cut.gif and clip.mp4 are damaged; a.jpg is whole.
        EXPECT_EQ(result.damagedPictures, 4);
        auto damaged = host.lines("damaged:");
        std::sort(damaged.begin(), damaged.end());
        EXPECT_EQ(damaged, (std::vector<std::string>{trip + "/b-cut.jpg", trip + "/c-cut.jpg",
                                                     trip + "/clip.mp4", trip + "/d-cut.gif"}));
        if (c.toldInFull) {
            // A host that told each damaged picture in full gets no warning at all.
            EXPECT_TRUE(host.warnings.empty()) << host.warnings[0];
        } else {
            // One message, after every picture was made.
            ASSERT_EQ(host.warnings.size(), 1u);
            const std::string& told = host.warnings[0];
            const std::string heading =
                "4 pictures of the folder \"Trip\" are damaged and show only what could be read:\n\n";
            const size_t at = told.find(heading);
            ASSERT_NE(at, std::string::npos) << told;
            // Without failures the damage heading opens the message. With one, the failure part
            // comes first and the damage part follows.
            EXPECT_EQ(at == 0, !c.withFailure) << told;
            EXPECT_EQ(told.starts_with("1 of 6 pictures of the folder \"Trip\" have no thumbnail"),
                      c.withFailure)
                << told;
            EXPECT_NE(
                told.find(
                    "cut.jpg: damaged: the picture ends early; the thumbnail shows what could be read\n"),
                std::string::npos)
                << told;
            // Three damaged pictures are named, and the fourth is only counted.
            EXPECT_TRUE(told.ends_with("\n... and 1 more.")) << told;
            const auto warning = std::find(host.events.begin(), host.events.end(), "warning:" + told);
            const auto lastDamage =
                std::find_if(host.events.rbegin(), host.events.rend(),
                             [](const std::string& e) { return e.starts_with("damaged:"); });
            // base() of the last damaged event's reverse iterator is one past it, so every damaged
            // report comes before the warning.
            EXPECT_LE(lastDamage.base() - host.events.begin(), warning - host.events.begin());
        }
        const std::string pictures =
            c.withFailure ? "1 picture failed, 4 are damaged" : "4 pictures are damaged";
        if (c.thumbnailsOnly) {
            // The thumbnails job has shorter closing words and asks no question.
            EXPECT_EQ(host.mainStatuses.back(), "Thumbnails created! 1 failed, 4 damaged.");
            continue;
        }
        EXPECT_EQ(host.mainStatuses.back(), "Album created! " + pictures + ".");
        ASSERT_EQ(host.questions.size(), 1u);
        EXPECT_NE(host.questions[0].find("\n\n" + pictures + ".\n\nWould you like to view it now?"),
                  std::string::npos)
            << host.questions[0];
        // The question to view the album is the run's last event.
        EXPECT_TRUE(host.events.back().starts_with("ask:"));
    }
}

}  // namespace
}  // namespace quillaby::album
