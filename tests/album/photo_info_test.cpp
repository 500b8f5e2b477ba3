#include "album/photo_info.h"

#include <gtest/gtest.h>

#include "tests/album/album_test_support.h"
#include "tests/album/fake_job_host.h"

namespace quillaby::album {
namespace {

using test::readFile;
using test::TempFolder;
using test::writeFile;

TEST(PhotoInfoTest, DescriptionRule) {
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

TEST(PhotoInfoTest, WritesFourLinesAsTheyStandAndReadsThemBack) {
    TempFolder temp;
    const std::string path = temp.path() + "/info.txt";
    const PhotoInfo info{"  Trip & more ", "Day one<br>Day two", "IMG 01.jpg", "/p/HTML/~Default.htm"};
    std::string error;
    ASSERT_TRUE(writePhotoInfo(path, info, &error)) << error;
    EXPECT_EQ(readFile(path), "  Trip & more \r\nDay one<br>Day two\r\nIMG 01.jpg\r\n/p/HTML/~Default.htm\r\n");

    const PhotoInfoRead read = readPhotoInfo(path);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.lines, (std::vector<std::string>{info.title, info.description, info.indexImageSource,
                                                    info.stylePath}));
}

TEST(PhotoInfoTest, ReadingStopsAtTheFirstMissingLine) {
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
        const PhotoInfoRead read = readPhotoInfo(temp.path() + "/info.txt");
        EXPECT_TRUE(read.exists && read.ok);
        EXPECT_EQ(read.lines, lines) << content;
    }
    TempFolder temp;
    EXPECT_FALSE(readPhotoInfo(temp.path() + "/info.txt").exists);
}

TEST(PhotoInfoTest, DefaultTitle) {
    test::FakeJobHost host;
    EXPECT_EQ(defaultAlbumTitle("20011207", host), "Friday, December 07, 2001");
    EXPECT_EQ(defaultAlbumTitle("20011207 Zoo", host), "Friday, December 07, 2001");
    EXPECT_EQ(defaultAlbumTitle("Zoo", host), "Zoo");
    EXPECT_EQ(defaultAlbumTitle("2001 Trip", host), "2001 Trip");
}

}  // namespace
}  // namespace quillaby::album
