/*
 * Checks the album layer's path and name rules against real scratch folders and plain strings. It
 * covers which files count as photos or movies and in what order, case-blind path resolution,
 * thumbnail and placeholder names, and the full path layout derived from an image folder. It also
 * covers the way back from an album page to its folder, folder path normalising, and dates spelt
 * by folder names. Each test builds its own TempFolder or works on strings, so no state passes
 * between tests. Table rows stream their input on failure, so a failing row names itself.
 */
#include "album/album_layout.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "album/folder_date_title.h"
#include "core/file_system.h"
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
    std::filesystem::create_directory(temp.path() + "/folder.jpg");

    // ASSERT rather than EXPECT, because the next line dereferences the listing and a failed
    // Result has none.
    const auto photos = core::listFiles(temp.path(), photoPatterns());
    ASSERT_TRUE(photos);
    EXPECT_EQ(*photos, (std::vector<std::string>{".jpg", "A.jpg", "a.jpg", "b.JPG", "c.jpeg", "d.gif",
                                                 "e.BMP", "h.Jpeg"}));
    // The default movie kinds here are only mpg, avi and mpeg; p.mp4 needs the phone kinds.
    EXPECT_EQ(*core::listFiles(temp.path(), moviePatterns()),
              (std::vector<std::string>{"m.MPG", "n.avi", "o.mpeg"}));
}

// With the phone kinds on, their photos and movies join the lists, letter case ignored.
TEST(WorkspaceTest, ListsThePhoneKindsWhenAskedTo) {
    TempFolder temp;
    for (const char* name : {"a.jpg", "IMG_0001.HEIC", "b.heif", "c.AVIF", "d.webp", "Screen.PNG", "e.tif",
                             "IMG_0001.MOV", "f.mp4", "g.M4V", "h.webm", "i.mkv", "j.3gp", "k.avi", "l.flv"})
        writeFile(temp.path() + "/" + name, "x");
    // photoPatterns(true) adds heif, heic, avif, webp and png but not tif. IMG_0001.HEIC lands
    // after d.webp because case is ignored and i follows d.
    EXPECT_EQ(
        *core::listFiles(temp.path(), photoPatterns(true)),
        (std::vector<std::string>{"a.jpg", "b.heif", "c.AVIF", "d.webp", "IMG_0001.HEIC", "Screen.PNG"}));
    // moviePatterns(true) adds mp4, m4v, webm, mkv, mov and 3gp and keeps avi, while flv stays
    // out.
    EXPECT_EQ(
        *core::listFiles(temp.path(), moviePatterns(true)),
        (std::vector<std::string>{"f.mp4", "g.M4V", "h.webm", "i.mkv", "IMG_0001.MOV", "j.3gp", "k.avi"}));
    // Without the flag, only a.jpg of these files matches.
    EXPECT_EQ(*core::listFiles(temp.path(), photoPatterns()), (std::vector<std::string>{"a.jpg"}));
}

TEST(WorkspaceTest, MissingFolderCannotBeListed) {
    TempFolder temp;
    const auto listing = core::listFiles(temp.path() + "/nowhere", photoPatterns());
    // A missing folder yields a failed Result whose error text names the path asked for.
    EXPECT_FALSE(listing);
    EXPECT_NE(listing.error().find("nowhere"), std::string::npos);
}

// A style path written by hand or on another system may differ in letter case anywhere.
TEST(WorkspaceTest, ResolvesEveryPartOfAPathIgnoringCase) {
    TempFolder temp;
    std::filesystem::create_directories(temp.path() + "/App/HTML/Classic");
    writeFile(temp.path() + "/App/HTML/Classic.htm", "x");
    writeFile(temp.path() + "/App/HTML/Classic/Classic.htm", "folder, not the style");
    const std::string root = temp.path();
    // Each part that exists is matched to its on-disk spelling, and doubled slashes and "." are
    // dropped. If any part has no match, the match would be a folder, or the path ends in a slash,
    // the input comes back unchanged rather than partly corrected. An empty path stays empty.
    const std::pair<std::string, std::string> cases[] = {
        {root + "/App/HTML/Classic.htm", root + "/App/HTML/Classic.htm"},
        {root + "/App/HTML/classic.HTM", root + "/App/HTML/Classic.htm"},
        {root + "/app/html/classic.htm", root + "/App/HTML/Classic.htm"},
        {root + "//APP/./html/CLASSIC.htm", root + "/App/HTML/Classic.htm"},
        {root + "/app/html/missing.htm", root + "/app/html/missing.htm"},
        {root + "/app/html/classic", root + "/app/html/classic"},  // a folder is no style
        {root + "/app/html/classic.htm/", root + "/app/html/classic.htm/"},
        {"", ""},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(core::resolveIgnoringCase(path), expected) << path;
}

// Classic kinds and other names swap their last extension for .jpg. So my.trip.bmp keeps its inner
// dot, and Trip.htm and Clip.avi become .jpg too. A name with no extension, or one ending in a
// dot, just gains jpg.
TEST(WorkspaceTest, DerivedNames) {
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
        // The thumbnail path is the layout's index/ folder plus the derived name, so it always
        // sits inside the image folder.
        EXPECT_EQ(thumbnailPath(albumLayout("/p/Trip/"), name), std::string("/p/Trip/index/") + derived)
            << name;
    }
    // A movie placeholder is the upper-cased extension plus .jpg in the given folder, so every AVI
    // movie shares /app/AVI.jpg.
    EXPECT_EQ(moviePlaceholderPath("/app", "Clip.AVI"), "/app/AVI.jpg");
    EXPECT_EQ(moviePlaceholderPath("/app", "party.mpeg"), "/app/MPEG.jpg");
}

// Every path of an album's layout, in one list: the image folder's own, then its collection's.
std::vector<std::string> described(const AlbumLayout& layout) {
    std::vector<std::string> fields = {layout.imageFolder,     layout.folderName,    layout.infoFile,
                                       layout.thumbnailFolder, layout.thumbnailLink, layout.webFolder};
    // Collection entries are appended only when the layout has a collection, so a layout without
    // one describes just seven entries.
    if (const auto& c = layout.collection)
        fields.insert(fields.end(),
                      {c->folder, c->infoFile, c->styleFolder, c->albumFolder, c->imgFolder, c->imgLink,
                       c->pageName, c->albumPage, c->indexPage, c->indexImage, c->lockFile});
    // The index-page flag becomes a phrase so each table row reads as a sentence.
    fields.push_back(albumPageIsIndexPage(layout) ? "its page is the index page" : "an album page");
    return fields;
}

// A trailing or doubled slash gives the same layout, and the folder name carries no slash. The
// collection is the image folder's parent: pages go in its Album/ folder, and the album's index
// image is Album/img/<name>.jpg. The imgLink uses a backslash. For INDEX, Album/INDEX.htm and
// Album/index.htm differ only in case, and that case alone is flagged as the index page.
TEST(WorkspaceTest, LayoutOfAnAlbum) {
    const std::vector<std::string> trip = {
        "/Photos/Trip/", "Trip", "/Photos/Trip/info.txt", "/Photos/Trip/index/", "index/",
        "/Photos/Trip/index/web/",
        // the collection
        "/Photos/", "/Photos/info.txt", "/Photos/HTML/", "/Photos/Album/", "/Photos/Album/img/", "img\\",
        "Trip.htm", "/Photos/Album/Trip.htm", "/Photos/Album/index.htm", "/Photos/Album/img/Trip.jpg",
        "/Photos/Album/.quillaby.lock", "an album page"};
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"/Photos/Trip", trip},
        {"/Photos/Trip//", trip},
        {"/Trip",
         {"/Trip/", "Trip", "/Trip/info.txt", "/Trip/index/", "index/", "/Trip/index/web/", "/", "/info.txt",
          "/HTML/", "/Album/", "/Album/img/", "img\\", "Trip.htm", "/Album/Trip.htm", "/Album/index.htm",
          "/Album/img/Trip.jpg", "/Album/.quillaby.lock", "an album page"}},
        {"/Photos/INDEX",
         {"/Photos/INDEX/", "INDEX", "/Photos/INDEX/info.txt", "/Photos/INDEX/index/", "index/",
          "/Photos/INDEX/index/web/", "/Photos/", "/Photos/info.txt", "/Photos/HTML/", "/Photos/Album/",
          "/Photos/Album/img/", "img\\", "INDEX.htm", "/Photos/Album/INDEX.htm", "/Photos/Album/index.htm",
          "/Photos/Album/img/INDEX.jpg", "/Photos/Album/.quillaby.lock", "its page is the index page"}},
        // No collection: the root, and the top folder of a mounted file system.
        {"/", {"/", "", "/info.txt", "/index/", "index/", "/index/web/", "an album page"}},
        {"/proc/",
         {"/proc/", "proc", "/proc/info.txt", "/proc/index/", "index/", "/proc/index/web/", "an album page"}},
    };
    for (const auto& [folder, fields] : cases) EXPECT_EQ(described(albumLayout(folder)), fields) << folder;
}

// The folder is the page's stem placed beside the page's folder, so Album/Trip.htm goes up past
// Album to /Trip/. Only the last dot splits off the extension, and a page with no extension keeps
// its whole name. A page in the root, or with no folder at all, has no folder above its own and
// gives no result.
TEST(WorkspaceTest, ImageFolderOfAnAlbumPage) {
    const std::pair<const char*, const char*> cases[] = {
        {"/Photos/Album/Trip.htm", "/Photos/Trip/"},
        {"/Album/Trip.htm", "/Trip/"},
        {"/Photos/Album/my.trip.htm", "/Photos/my.trip/"},
        {"/Photos/Album/noext", "/Photos/noext/"},
        {"/Trip.htm", nullptr},
        {"Trip.htm", nullptr},
    };
    for (const auto& [page, folder] : cases) {
        const auto found = imageFolderOfAlbumPage(page);
        // ASSERT first, so the value is read only when one was expected and found.
        ASSERT_EQ(found.has_value(), folder != nullptr) << page;
        if (found) {
            EXPECT_EQ(*found, folder);
        }
    }
}

// Trailing slashes go, and "." and ".." are resolved on the string, since /Photos/Zoo never exists
// here. The root stays "/" both ways, so folderWithSlash never doubles its slash.
TEST(WorkspaceTest, NormalFolderPaths) {
    EXPECT_EQ(normalFolderPath("/Photos/Trip/"), "/Photos/Trip");
    EXPECT_EQ(normalFolderPath("/Photos/./Zoo/../Trip"), "/Photos/Trip");
    EXPECT_EQ(normalFolderPath("/"), "/");
    EXPECT_EQ(folderWithSlash("/"), "/");
    EXPECT_EQ(folderWithSlash("/Photos/Trip"), "/Photos/Trip/");
}

// Names are compared ignoring case first. Only on a tie do raw bytes decide, where upper case
// sorts first ('A' is below 'a'). A prefix sorts before the longer name, and equal names are not
// less, as a strict order needs.
TEST(WorkspaceTest, FileNameOrderIgnoresCaseThenUsesBytes) {
    EXPECT_TRUE(core::fileNameLess("A.htm", "b.htm"));
    EXPECT_TRUE(core::fileNameLess("b.htm", "C.htm"));
    EXPECT_TRUE(core::fileNameLess("A.jpg", "a.jpg"));
    EXPECT_FALSE(core::fileNameLess("a.jpg", "A.jpg"));
    EXPECT_FALSE(core::fileNameLess("a.jpg", "a.jpg"));
    EXPECT_TRUE(core::fileNameLess("a", "a.jpg"));
}

// Only the first eight characters must be digits forming a real date, and text after them is
// allowed. Month 13, day 0, April 31 and year 0000 are refused. 2000 is a leap year but 1900 and
// 2001 are not, so 29 February only passes in 2000.
TEST(FolderDateTest, FolderNamesThatSpellADate) {
    struct Case {
        const char* name;
        std::optional<core::CalendarDate> date;
    };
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
