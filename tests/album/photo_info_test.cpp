/*
 * Tests reading and writing a folder's info file: four CRLF-ended lines holding the title,
 * description, index image source and style path. It also tests turning a typed description into
 * stored HTML, and the default titles built from a folder's name and path. Reading returns an
 * outer result that fails on an unreadable path, and an inner optional that is empty when no file
 * exists.
 */
#include "album/photo_info.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/album/album_test_support.h"
#include "tests/support/recording_host.h"

namespace quillaby::album {
namespace {

using test::readFile;
using test::TempFolder;
using test::writeFile;

TEST(PhotoInfoTest, DescriptionRule) {
    // CRLF and a lone CR each become <br>, while a lone LF is dropped. Converting twice must give
    // the same text as converting once.
    const std::pair<const char*, const char*> cases[] = {
        {"Day one\r\nDay two", "Day one<br>Day two"},
        {"a\rb", "a<br>b"},
        {"a\nb", "ab"},
        {"\r\n\r\n", "<br><br>"},
        {"Day one<br>Day two", "Day one<br>Day two"},
        {"", ""},
    };
    for (const auto& [typed, stored] : cases) {
        EXPECT_EQ(descriptionToHtml(typed), stored) << typed;
        EXPECT_EQ(descriptionToHtml(descriptionToHtml(typed)), stored) << typed;
    }
}

std::vector<std::string> lines(const PhotoInfo& info) {
    return {info.title, info.description, info.indexImageSource, info.stylePath};
}

// lineCount tells how many lines the file held, so the fields past it are cut off before
// comparing.
std::vector<std::string> presentLines(const PhotoInfo& info) {
    std::vector<std::string> all = lines(info);
    all.resize(static_cast<size_t>(info.lineCount));
    return all;
}

TEST(PhotoInfoTest, WritesFourLinesAsTheyStandAndReadsThemBack) {
    TempFolder temp;
    const std::string path = temp.path() + "/info.txt";
    // Leading and trailing spaces and a bare ampersand are written as they stand; every line, the
    // last one included, ends in CRLF.
    const PhotoInfo info{"  Trip & more ", "Day one<br>Day two", "IMG 01.jpg", "/p/HTML/~Default.htm"};
    const core::Status written = writePhotoInfo(path, info);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(readFile(path),
              "  Trip & more \r\nDay one<br>Day two\r\nIMG 01.jpg\r\n/p/HTML/~Default.htm\r\n");

    const auto read = readPhotoInfo(path);
    ASSERT_TRUE(read && *read);
    EXPECT_EQ(lines(**read), (std::vector<std::string>{info.title, info.description, info.indexImageSource,
                                                       info.stylePath}));
}

// Nothing written can break the file's lines: the next read would take the description's second
// line for the index image and drop the style.
TEST(PhotoInfoTest, LineBreaksNeverSplitTheFile) {
    TempFolder temp;
    const std::string path = temp.path() + "/info.txt";
    // In the title, each CRLF, lone LF and lone CR becomes one space, as the trailing CR shows; in
    // the description, CRLF becomes <br>.
    ASSERT_TRUE(writePhotoInfo(path, {"Day 1\r\nDay 2\nDay 3\r", "one\r\ntwo", "a.jpg", "/s.htm"}));
    EXPECT_EQ(readFile(path), "Day 1 Day 2 Day 3 \r\none<br>two\r\na.jpg\r\n/s.htm\r\n");

    // A break in the index image name refuses the whole write, and the file from the previous
    // write is left as it was.
    const core::Status refused = writePhotoInfo(path, {"T", "", "evil\r\nname.jpg", ""});
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.error().find("line break"), std::string::npos) << refused.error();
    EXPECT_EQ(readFile(path), "Day 1 Day 2 Day 3 \r\none<br>two\r\na.jpg\r\n/s.htm\r\n");
}

TEST(PhotoInfoTest, ReadingStopsAtTheFirstMissingLine) {
    // A lone CR ends a line but a lone LF does not. The last line needs no break, and lines past
    // the fourth are ignored.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"Zoo\r\n", {"Zoo"}},
        {"Zoo", {"Zoo"}},
        {"Zoo\r\n\r\n", {"Zoo", ""}},
        {"", {}},
        {"a\rb\nc\r\nd\r\ne\r\n", {"a", "b\nc", "d", "e"}},
        {"1\r\n2\r\n3\r\n4\r\n5\r\n", {"1", "2", "3", "4"}},
    };
    for (const auto& [content, lines] : cases) {
        TempFolder temp;
        writeFile(temp.path() + "/info.txt", content);
        const auto read = readPhotoInfo(temp.path() + "/info.txt");
        ASSERT_TRUE(read && *read) << content;
        EXPECT_EQ(presentLines(**read), lines) << content;
    }
    TempFolder temp;
    const auto missing = readPhotoInfo(temp.path() + "/info.txt");
    ASSERT_TRUE(missing);
    EXPECT_FALSE(*missing);
    // A folder of that name, or a device, is no file to read.
    std::filesystem::create_directory(temp.path() + "/info.txt");
    EXPECT_FALSE(readPhotoInfo(temp.path() + "/info.txt"));
    EXPECT_FALSE(readPhotoInfo("/dev/zero"));
}

TEST(PhotoInfoTest, DefaultTitle) {
    test::RecordingHost host;
    // A name that begins with eight digits is read as year, month and day and turned into the
    // host's long date; "2001 Trip" does not count.
    EXPECT_EQ(defaultAlbumTitle("20011207", host), "Friday, December 07, 2001");
    EXPECT_EQ(defaultAlbumTitle("20011207 Zoo", host), "Friday, December 07, 2001");
    EXPECT_EQ(defaultAlbumTitle("Zoo", host), "Zoo");
    EXPECT_EQ(defaultAlbumTitle("2001 Trip", host), "2001 Trip");
    // Kept as the name reads but for what could become markup.
    EXPECT_EQ(defaultAlbumTitle("R&D", host), "R&D");
    // Angle brackets and quotes are escaped, while an ampersand is kept even before #65;.
    EXPECT_EQ(defaultAlbumTitle("a<b>\"c\" &#65;", host), "a&lt;b&gt;&quot;c&quot; &#65;");
}

TEST(PhotoInfoTest, DefaultIndexTitleNamesNoUser) {
    struct Case {
        const char* folder;
        std::vector<std::string> homes;
        const char* title;
    };
    // A home is replaced by ~ only at a path boundary, so /home/alice2 stays as it is. A trailing
    // slash on the home is allowed, any listed home may match, and "/" and "" never match. The
    // rest is escaped, the ampersand included.
    const Case cases[] = {
        {"/home/alice/Pictures/Trips/", {"/home/alice"}, "~/Pictures/Trips/"},
        {"/home/alice/Pictures/Trips/", {"/home/alice/"}, "~/Pictures/Trips/"},
        {"/home/alice/", {"/home/alice"}, "~/"},
        {"/data/alice/Trips/", {"/home/alice", "/data/alice"}, "~/Trips/"},  // home behind a link
        {"/home/alice2/Trips/", {"/home/alice"}, "/home/alice2/Trips/"},
        {"/srv/photos/", {"/home/alice"}, "/srv/photos/"},
        {"/srv/photos/", {"/"}, "/srv/photos/"},
        {"/srv/photos/", {""}, "/srv/photos/"},
        {"/srv/photos/", {}, "/srv/photos/"},
        {"/home/alice/<b>&amp;/", {"/home/alice"}, "~/&lt;b&gt;&amp;amp;/"},
    };
    for (const Case& c : cases) EXPECT_EQ(defaultIndexTitle(c.folder, c.homes), c.title) << c.folder;
}

}  // namespace
}  // namespace quillaby::album
