/*
 * These tests pin down how the album workspace finds and names files. They cover listing photos
 * and movies by pattern in file-name order, deriving thumbnail and movie-placeholder paths, and
 * finding the collection, album page and index page of an image folder. They also cover folder
 * path normalizing, the file-name order itself, and reading a date from a folder name that starts
 * with eight digits. Each test builds its input as literal tables or files in a temporary folder
 * and calls the free functions directly, so no state passes between tests.
 */
#include "album/workspace.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "album/folder_date_title.h"
#include "tests/album/album_test_support.h"

namespace quillaby::album {
namespace {

using test::TempFolder;
using test::writeFile;

TEST(WorkspaceTest, ListsMatchingFilesIgnoringCaseInFileNameOrder) {
    TempFolder temp;
    for (const char* name : {"b.JPG", "a.jpg", "A.jpg", "c.jpeg", "d.gif", "e.BMP", "f.png", "g.jpg.txt",
                             "h.Jpeg", "m.MPG", "n.avi", "o.mpeg", "p.mp4", ".jpg"})
        writeFile(temp.path() + "/" + name, "x");
    // The folder named folder.jpg is missing from the expected list, so a directory is not listed
    // even when its name matches.
    std::filesystem::create_directory(temp.path() + "/folder.jpg");

    const auto photos = listFiles(temp.path(), photoPatterns());
    ASSERT_TRUE(photos);
    // Traced order: ".jpg" comes first because '.' sorts before letters, and "A.jpg" precedes
    // "a.jpg" because names equal without case fall back to bytes. g.jpg.txt is not matched, and
    // f.png is left out while the phone kinds are off.
    EXPECT_EQ(*photos, (std::vector<std::string>{".jpg", "A.jpg", "a.jpg", "b.JPG", "c.jpeg", "d.gif",
                                                 "e.BMP", "h.Jpeg"}));
    // Without the phone kinds, p.mp4 is not a movie.
    EXPECT_EQ(*listFiles(temp.path(), moviePatterns()),
              (std::vector<std::string>{"m.MPG", "n.avi", "o.mpeg"}));
}

// With the phone kinds on, their photos and movies join the lists, letter case ignored.
TEST(WorkspaceTest, ListsThePhoneKindsWhenAskedTo) {
    TempFolder temp;
    for (const char* name : {"a.jpg", "IMG_0001.HEIC", "b.heif", "c.AVIF", "d.webp", "Screen.PNG", "e.tif",
                             "IMG_0001.MOV", "f.mp4", "g.M4V", "h.webm", "i.mkv", "j.3gp", "k.avi", "l.flv"})
        writeFile(temp.path() + "/" + name, "x");
    // e.tif stays out even with the phone kinds on, and "IMG_0001.HEIC" sorts before "Screen.PNG"
    // because case is ignored.
    EXPECT_EQ(
        *listFiles(temp.path(), photoPatterns(true)),
        (std::vector<std::string>{"a.jpg", "b.heif", "c.AVIF", "d.webp", "IMG_0001.HEIC", "Screen.PNG"}));
    // l.flv is not a movie kind. "i.mkv" precedes "IMG_0001.MOV" because the second characters
    // compare as '.' against 'm'.
    EXPECT_EQ(
        *listFiles(temp.path(), moviePatterns(true)),
        (std::vector<std::string>{"f.mp4", "g.M4V", "h.webm", "i.mkv", "IMG_0001.MOV", "j.3gp", "k.avi"}));
    EXPECT_EQ(*listFiles(temp.path(), photoPatterns()), (std::vector<std::string>{"a.jpg"}));
}

TEST(WorkspaceTest, MissingFolderCannotBeListed) {
    TempFolder temp;
    const auto listing = listFiles(temp.path() + "/nowhere", photoPatterns());
    EXPECT_FALSE(listing);
    // The error names the folder that could not be listed.
    EXPECT_NE(listing.error().find("nowhere"), std::string::npos);
}

TEST(WorkspaceTest, DerivedNames) {
    // Classic kinds lose their last extension for ".jpg", even an empty one ("x."), and their
    // letter case with it ("IMG_01.JPEG").
    const std::pair<const char*, const char*> cases[] = {
        {"IMG_01.JPEG", "IMG_01.jpg"},
        {"a.gif", "a.jpg"},
        {"a.jpg", "a.jpg"},
        {"my.trip.bmp", "my.trip.jpg"},
        {"noext", "noext.jpg"},
        {"Trip.htm", "Trip.jpg"},
        {"Clip.avi", "Clip.jpg"},
        {"x.", "x.jpg"},
        // The phone kinds keep their whole name, so a photo, its movie and an edit beside them
        // get three thumbnails.
        {"IMG_0001.HEIC", "IMG_0001.HEIC.jpg"},
        {"IMG_0001.MOV", "IMG_0001.MOV.jpg"},
        {"IMG_0001.JPG", "IMG_0001.jpg"},
        {"s.png", "s.png.jpg"},
        {"clip.mkv", "clip.mkv.jpg"},
    };
    for (const auto& [name, derived] : cases) {
        EXPECT_EQ(thumbnailName(name), derived) << name;
        // The thumbnail goes into the index subfolder of the image folder, which is given with its
        // trailing slash.
        EXPECT_EQ(thumbnailPath("/p/Trip/", name), std::string("/p/Trip/index/") + derived) << name;
    }
    // The placeholder is chosen by the movie's extension in upper case, from the application
    // folder.
    EXPECT_EQ(moviePlaceholderPath("/app", "Clip.AVI"), "/app/AVI.jpg");
    EXPECT_EQ(moviePlaceholderPath("/app", "party.mpeg"), "/app/MPEG.jpg");
}

TEST(WorkspaceTest, FoldersOfAnAlbum) {
    struct Case {
        const char* imageFolder;
        const char* collection;  // nullptr: none
        const char* page;
        const char* index;
    };
    // The collection is the image folder's parent, and the pages lie in its Album folder, with the
    // page named after the image folder. A folder with no parent ("/") or at the top of a mount
    // gets no collection and empty page paths.
    const Case cases[] = {
        {"/Photos/Trip/", "/Photos/", "/Photos/Album/Trip.htm", "/Photos/Album/index.htm"},
        {"/Photos/Trip", "/Photos/", "/Photos/Album/Trip.htm", "/Photos/Album/index.htm"},
        {"/Photos/2001 Trip/", "/Photos/", "/Photos/Album/2001 Trip.htm", "/Photos/Album/index.htm"},
        {"/Trip/", "/", "/Album/Trip.htm", "/Album/index.htm"},
        {"/", nullptr, "", ""},
        {"/proc/", nullptr, "", ""},  // the top folder of a mounted file system
    };
    for (const Case& c : cases) {
        const auto collection = collectionFolder(c.imageFolder);
        ASSERT_EQ(collection.has_value(), c.collection != nullptr) << c.imageFolder;
        if (collection) {
            EXPECT_EQ(*collection, c.collection);
        }
        EXPECT_EQ(albumPagePath(c.imageFolder), c.page);
        EXPECT_EQ(albumIndexPagePath(c.imageFolder), c.index);
    }
}

TEST(WorkspaceTest, NormalFolderPaths) {
    EXPECT_EQ(normalFolderPath("/Photos/Trip/"), "/Photos/Trip");
    // The folders need not exist: "." and ".." are resolved within the path itself.
    EXPECT_EQ(normalFolderPath("/Photos/./Zoo/../Trip"), "/Photos/Trip");
    // The root keeps its single slash, and folderWithSlash does not double it.
    EXPECT_EQ(normalFolderPath("/"), "/");
    EXPECT_EQ(folderWithSlash("/"), "/");
    EXPECT_EQ(folderWithSlash("/Photos/Trip"), "/Photos/Trip/");
}

TEST(WorkspaceTest, FileNameOrderIgnoresCaseThenUsesBytes) {
    EXPECT_TRUE(core::fileNameLess("A.htm", "b.htm"));
    EXPECT_TRUE(core::fileNameLess("b.htm", "C.htm"));
    // "A.jpg" and "a.jpg" are equal without case, so the bytes decide, and 'A' (0x41) is less than
    // 'a' (0x61).
    EXPECT_TRUE(core::fileNameLess("A.jpg", "a.jpg"));
    EXPECT_FALSE(core::fileNameLess("a.jpg", "A.jpg"));
    EXPECT_FALSE(core::fileNameLess("a.jpg", "a.jpg"));
    // A name that is a prefix of another sorts first.
    EXPECT_TRUE(core::fileNameLess("a", "a.jpg"));
}

TEST(FolderDateTest, FolderNamesThatSpellADate) {
    struct Case {
        const char* name;
        std::optional<core::CalendarDate> date;
    };
    // 2000 is a leap year because it is divisible by 400, and 1900 is not because it is divisible
    // by 100. Month 13, day 0, April 31 and year 0000 are all rejected.
    const Case cases[] = {
        {"20011207", core::CalendarDate{2001, 12, 7}},
        {"20011207 Zoo", core::CalendarDate{2001, 12, 7}},
        {"20000229", core::CalendarDate{2000, 2, 29}},
        {"20010229", std::nullopt},  // not a leap year
        {"19000229", std::nullopt},
        {"20011301", std::nullopt},
        {"20011200", std::nullopt},
        {"20010431", std::nullopt},
        {"2001120", std::nullopt},  // seven characters
        {"2001 Trip", std::nullopt},
        {"Holidays", std::nullopt},
        {"2001-12-07", std::nullopt},
        {"00001207", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(folderDate(c.name), c.date) << c.name;
}

}  // namespace
}  // namespace quillaby::album
