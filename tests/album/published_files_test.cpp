// What an album run publishes into CollectionFolder/Album/img/: the folder's own index image and
// the files inside the chosen styles' resource folders, nothing that a path or a link in a
// collection's files could point to elsewhere, and no copy readable by more people than its source.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "album/album_compiler.h"
#include "album/album_job.h"
#include "album/album_session.h"
#include "album/album_thumbnails.h"
#include "imaging/image_size.h"
#include "tests/album/album_test_support.h"
#include "tests/support/recording_host.h"

namespace quillaby::album {
namespace {

namespace fs = std::filesystem;
using test::folderEntries;
using test::RecordingHost;
using test::TempFolder;
using test::writeFile;
using test::writeJpeg;

// Each test sets up a temporary application folder, a Photos collection, and a Private folder
// whose files no run may publish into Photos/Album/img.
class PublishedFilesTest : public ::testing::Test {
protected:
    // m_temp is declared first, so its folder exists before the other paths are built from it.
    PublishedFilesTest()
        : m_app(test::makeApplicationFolder(m_temp.path())),
          m_photos(m_temp.path() + "/Photos"),
          m_private(m_temp.path() + "/Private") {
        // What must never be published: a portrait photo (an index image made from it is 160 x 320)
        // and two private files.
        writeJpeg(m_private + "/secret.jpg", 300, 600);
        writeFile(m_private + "/id_rsa", "PRIVATE KEY");
        writeFile(m_private + "/shadow", "root:x");
        ::chmod((m_private + "/shadow").c_str(), 0640);
    }

    // A style of the collection, Photos/HTML/<name>.htm, with an empty resource folder.
    std::string localStyle(const std::string& name) {
        // Writes the style page and creates its empty resource folder, then returns that folder so
        // a case can fill it or replace it.
        writeFile(m_photos + "/HTML/" + name + ".htm", test::markerStyle());
        fs::create_directories(m_photos + "/HTML/" + name);
        return m_photos + "/HTML/" + name;
    }
    // Keeps only the nine permission bits, or returns 0 when stat fails, so 0 also means the file
    // is absent.
    static mode_t mode(const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
    }

    TempFolder m_temp;
    std::string m_app;
    std::string m_photos;
    std::string m_private;
};

TEST_F(PublishedFilesTest, OnlyTheFolderAndTheStylesArePublished) {
    struct Case {
        const char* what;
        bool photos;                 // Trip holds landscape.jpg (an index image of 320 x 240)
        std::string source;          // the index-image source the job is given
        std::string collectionInfo;  // Photos/info.txt, "" for none
        std::function<void()> setUp;
        std::vector<std::string> published;  // Album/img/
        size_t warnings;
    };
    const std::string defaults = "a.css b.gif";
    // Every case with photos publishes Trip.jpg and the two default style files, whatever the
    // source. Each refused source, linked resource folder or outside link adds one warning, and a
    // relative style path adds none.
    const Case cases[] = {
        {"a source out of the folder, no photos", false, "../../Private/secret.jpg", "", [] {}, {}, 1},
        {"a source out of the folder",
         true,
         "../../Private/secret.jpg",
         "",
         [] {},
         {"Trip.jpg", "a.css", "b.gif"},
         1},
        {"an absolute source", true, m_private + "/secret.jpg", "", [] {}, {"Trip.jpg", "a.css", "b.gif"}, 1},
        {"a source in a subfolder",
         true,
         "sub/secret.jpg",
         "",
         [&] { fs::copy_file(m_private + "/secret.jpg", m_photos + "/Trip/sub/secret.jpg"); },
         {"Trip.jpg", "a.css", "b.gif"},
         1},
        {"a relative index style path, found in the working folder",
         true,
         "landscape.jpg",
         "Index\r\n\r\n\r\nEvil.htm\r\n",
         [&] {
             // The collection's info names Evil.htm by a relative path, and these files sit where
             // the changed working folder would find it; none of them may be published.
             writeFile(m_photos + "/Evil.htm", test::markerStyle());
             writeFile(m_photos + "/Evil/id_rsa", "PRIVATE KEY");
         },
         {"Trip.jpg", "a.css", "b.gif"},
         0},
        {"a style resource folder that is a link",
         true,
         "landscape.jpg",
         "Index\r\n\r\n\r\n" + m_photos + "/HTML/Evil.htm\r\n",
         [&] {
             fs::remove(localStyle("Evil"));
             // The resource folder is replaced by a link to Private, so following it would publish
             // the private files.
             fs::create_directory_symlink(m_private, m_photos + "/HTML/Evil");
         },
         {"Trip.jpg", "a.css", "b.gif"},
         1},
        {"links in a style resource folder",
         true,
         "landscape.jpg",
         "Index\r\n\r\n\r\n" + m_photos + "/HTML/Evil.htm\r\n",
         [&] {
             const std::string folder = localStyle("Evil");
             writeFile(folder + "/logo.css", "logo");
             // A relative link to a file inside the folder is published as alias.css. The absolute
             // link to shadow and the relative link that climbs to id_rsa are not.
             fs::create_symlink("logo.css", folder + "/alias.css");
             fs::create_symlink(m_private + "/shadow", folder + "/style.css");
             fs::create_symlink("../../../Private/id_rsa", folder + "/key");
         },
         {"Trip.jpg", "a.css", "alias.css", "b.gif", "logo.css"},
         1},
    };
    for (const Case& c : cases) {
        // Cleared each round so no case sees what an earlier one set up; Trip/sub is made every
        // time because one case copies into it.
        fs::remove_all(m_photos);
        if (c.photos) writeJpeg(m_photos + "/Trip/landscape.jpg", 640, 480);
        fs::create_directories(m_photos + "/Trip/sub");
        if (!c.collectionInfo.empty()) writeFile(m_photos + "/info.txt", c.collectionInfo);
        c.setUp();

        // The working folder holds what a relative path would find there.
        const fs::path working = fs::current_path();
        // Set back right after the run, so later cases start from the original working folder.
        fs::current_path(m_photos);
        RecordingHost host;
        AlbumSession session(m_app);
        session.settings.automatedMode = true;
        ASSERT_TRUE(session.openFolder(m_photos + "/Trip", host)) << c.what;
        session.indexImageSource = c.source;
        const AlbumJob job = albumJob(session);
        // With no photos there is nothing to compile, so only thumbnails are made, and then
        // nothing is published at all.
        const core::JobResult result = c.photos ? compileAlbum(job, host) : createThumbnails(job, host);
        fs::current_path(working);

        EXPECT_TRUE(result.completed()) << c.what << ": " << result.reason;
        EXPECT_EQ(folderEntries(m_photos + "/Album/img"), c.published) << c.what;
        EXPECT_EQ(host.warnings.size(), c.warnings) << c.what;
        if (c.photos) {
            const auto size = imaging::readImageSize(m_photos + "/Album/img/Trip.jpg");
            ASSERT_TRUE(size) << c.what;
            // Scaling 640 x 480 down to 320 x 240 shows the index image came from landscape.jpg,
            // whatever source was asked for.
            EXPECT_EQ(*size, (core::PixelSize{320, 240})) << c.what;
            // The folder's own info file records landscape.jpg as its index image source.
            EXPECT_NE(test::readFile(m_photos + "/Trip/info.txt").find("\r\nlandscape.jpg\r\n"),
                      std::string::npos)
                << c.what;
        }
    }
}

TEST_F(PublishedFilesTest, ACopyIsNeverMoreReadableThanItsSource) {
    const std::string folder = localStyle("Own");
    // Three sources, from owner-only to world-readable; each copy must grant no permission bit
    // that its source lacks.
    const std::pair<const char*, mode_t> files[] = {
        {"private.css", 0600}, {"group.css", 0640}, {"open.css", 0644}};
    for (const auto& [name, permissions] : files) {
        writeFile(folder + "/" + name, name);
        ::chmod((folder + "/" + name).c_str(), permissions);
    }
    writeFile(m_photos + "/info.txt", "Index\r\n\r\n\r\n" + m_photos + "/HTML/Own.htm\r\n");
    writeJpeg(m_photos + "/Trip/a.jpg", 64, 48);
    RecordingHost host;
    AlbumSession session(m_app);
    session.settings.automatedMode = true;
    ASSERT_TRUE(session.openFolder(m_photos + "/Trip", host));
    ASSERT_TRUE(compileAlbum(albumJob(session), host).ok());
    for (const auto& [name, permissions] : files) {
        const mode_t copied = mode(m_photos + "/Album/img/" + name);
        // Checked as nonzero first, so a missing copy cannot pass the mask test with 0.
        EXPECT_NE(copied, 0u) << name;
        // Bits that are in the copy but not in the source survive the mask: a 0640 source copied
        // as 0644 leaves 0004, and the check fails.
        EXPECT_EQ(copied & ~permissions, 0u) << name << " " << std::oct << copied;
    }
    // A page or picture the run makes itself keeps the usual permissions.
    EXPECT_EQ(mode(m_photos + "/Album/img/a.css") & 0444, mode(m_app + "/HTML/~Default/a.css") & 0444);
}

}  // namespace
}  // namespace quillaby::album
