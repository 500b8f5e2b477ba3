#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "album/album_compiler.h"
#include "album/album_job.h"
#include "album/album_session.h"
#include "album/album_thumbnails.h"
#include "tests/album/album_test_support.h"
#include "tests/support/file_clock.h"

namespace quillaby::album {
namespace {

namespace fs = std::filesystem;
using quillaby::test::waitForFileClockPast;
using test::readFile;
using test::RecordingHost;
using test::TempFolder;
using test::writeFile;
using test::writeJpeg;

// A JPEG stored 80 x 60 whose EXIF orientation (6) turns it upright to 60 x 80.
void writeTurnedJpeg(const std::string& path, unsigned char grey) {
    writeJpeg(path, 80, 60, grey);
    // "Exif\0\0", a big-endian TIFF header, and IFD0 with the one entry 0x0112 = 6 (SHORT).
    const std::string body = std::string("Exif\0\0MM\0*\0\0\0\x08\0\x01", 16) +
                             std::string("\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 12) + std::string(4, '\0');
    const size_t length = body.size() + 2;
    std::string jpeg = readFile(path);
    jpeg.insert(
        2, std::string("\xff\xe1", 2) + static_cast<char>(length >> 8) + static_cast<char>(length) + body);
    writeFile(path, jpeg);
}

// A 24-bit BMP of one grey level.
void writeBmp(const std::string& path, int width, int height, unsigned char grey) {
    const int rowBytes = (width * 3 + 3) & ~3;
    const int pixelBytes = rowBytes * height;
    std::string bmp = "BM";
    // File header and BITMAPINFOHEADER: {value, bytes} in little-endian order.
    const std::pair<int, int> fields[] = {
        {54 + pixelBytes, 4}, {0, 4},    {54, 4},   {40, 4}, {width, 4}, {height, 4}, {1, 2}, {24, 2}, {0, 4},
        {pixelBytes, 4},      {2835, 4}, {2835, 4}, {0, 4},  {0, 4}};
    for (const auto& [value, bytes] : fields)
        for (int i = 0; i < bytes; ++i) bmp += static_cast<char>(value >> (8 * i));
    bmp.append(static_cast<size_t>(rowBytes) * height, static_cast<char>(grey));
    writeFile(path, bmp);
}

// Sets a file's modification time to a day in 2001, as `cp -p` of an old copy would; its
// status-change time becomes now.
void setOldModificationTime(const std::string& path) {
    const timespec times[2] = {{978350400, 0}, {978350400, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// What tells a rewritten file from one left alone: a rewrite writes a new file and renames it.
struct Identity {
    ino_t inode;
    timespec modified;
    bool operator==(const Identity& other) const {
        return inode == other.inode && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

// The thumbnails of a folder (its subfolders, of sharp thumbnails and copies, left out).
std::map<std::string, Identity> identities(const std::string& folder) {
    std::map<std::string, Identity> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        struct stat info {};
        if (entry.is_regular_file() && ::stat(entry.path().c_str(), &info) == 0)
            found[entry.path().filename().string()] = {info.st_ino, info.st_mtim};
    }
    return found;
}

// Every file under a folder with its content.
std::map<std::string, std::string> contents(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root).string()] = readFile(entry.path());
    return files;
}

// The paths whose contents differ between two snapshots, or that only one of them holds.
std::vector<std::string> differences(const std::map<std::string, std::string>& left,
                                     const std::map<std::string, std::string>& right) {
    std::vector<std::string> differ;
    for (const auto& [path, content] : left) {
        const auto other = right.find(path);
        if (other == right.end() || other->second != content) differ.push_back(path);
    }
    for (const auto& [path, content] : right)
        if (!left.count(path)) differ.push_back(path);
    return differ;
}

// A collection Photos with an album folder Trip, and the application folder (its movie
// placeholders are 64 x 48 and 48 x 64).
class UpdateFixture : public ::testing::Test {
protected:
    UpdateFixture() : m_app(test::makeApplicationFolder(m_temp.path())) {
        writeJpeg(m_app + "/AVI.jpg", 64, 48, 200);
        writeJpeg(m_app + "/MPEG.jpg", 48, 64, 220);
    }

    std::string collection() const { return m_temp.path() + "/Photos"; }
    std::string trip() const { return collection() + "/Trip"; }

    // Four photos (one turned by its EXIF orientation), a bitmap and a movie.
    void fillTrip() const {
        writeJpeg(trip() + "/a.jpg", 80, 60, 40);
        writeJpeg(trip() + "/b.jpg", 60, 80, 80);
        writeJpeg(trip() + "/c.jpg", 100, 100, 120);
        writeTurnedJpeg(trip() + "/r.jpg", 160);
        writeBmp(trip() + "/d.bmp", 40, 30, 180);
        writeFile(trip() + "/clip.avi", "RIFF");
    }

    // The Trip folder's job as the CLI makes it: thumbnails, album page and album index, no
    // question.
    AlbumJob job(bool update, int thumbnailSize) {
        AlbumSession session(m_app);
        session.settings.automatedMode = true;
        session.settings.thumbnailSize = thumbnailSize;
        EXPECT_TRUE(session.openFolder(trip(), m_host));
        AlbumJob job = albumJob(session);
        job.keepCurrentThumbnails = update;
        return job;
    }
    AlbumResult compile(bool update, int thumbnailSize) {
        return compileAlbum(job(update, thumbnailSize), m_host);
    }

    TempFolder m_temp;
    std::string m_app;
    RecordingHost m_host;
};

struct UpdateCase {
    const char* name;
    // Applied before the first full run, and between it and the update.
    std::function<void(const std::string&trip, const std::string&app)> before, change;
    int thumbnailSize;             // of the second run
    std::set<std::string> remade;  // the thumbnail files the update writes
    int made;
    int kept;
    bool indexImageRemade = false;
};

void PrintTo(const UpdateCase& row, std::ostream* out) { *out << row.name; }

class ThumbnailUpdateTest : public UpdateFixture, public ::testing::WithParamInterface<UpdateCase> {};

// A full run, a change, then an update: it writes only the thumbnails in `remade`, and every file
// it leaves is byte for byte what a full run then writes.
TEST_P(ThumbnailUpdateTest, MakesWhatIsNotCurrentAndWritesWhatAFullRunWrites) {
    const UpdateCase& row = GetParam();
    fillTrip();
    if (row.before) row.before(trip(), m_app);
    waitForFileClockPast(m_temp.path());
    ASSERT_TRUE(compile(false, 160).ok());
    const auto before = identities(trip() + "/index");
    const auto indexImagesBefore = identities(collection() + "/Album/img");
    if (row.change) row.change(trip(), m_app);

    const AlbumResult updated = compile(true, row.thumbnailSize);
    ASSERT_TRUE(updated.ok()) << updated.reason;
    EXPECT_EQ(updated.thumbnailsMade, row.made);
    EXPECT_EQ(updated.thumbnailsKept, row.kept);
    std::set<std::string> written;
    for (const auto& [name, identity] : identities(trip() + "/index")) {
        const auto old = before.find(name);
        if (old == before.end() || !(old->second == identity)) written.insert(name);
    }
    EXPECT_EQ(written, row.remade);
    EXPECT_EQ(!(identities(collection() + "/Album/img").at("Trip.jpg") == indexImagesBefore.at("Trip.jpg")),
              row.indexImageRemade);

    const auto afterUpdate = contents(collection());
    ASSERT_TRUE(compile(false, row.thumbnailSize).ok());
    EXPECT_EQ(differences(afterUpdate, contents(collection())), std::vector<std::string>{});
}

const std::set<std::string> kEveryThumbnail{"a.jpg", "b.jpg", "c.jpg", "clip.jpg", "d.jpg", "r.jpg"};

void editPhoto(const std::string& trip, const std::string&) { writeJpeg(trip + "/b.jpg", 60, 80, 90); }
// The same size and an old modification time: only the status-change time tells.
void replaceByOlderCopy(const std::string& trip, const std::string&) {
    writeJpeg(trip + "/c.jpg", 100, 100, 130);
    setOldModificationTime(trip + "/c.jpg");
}
// The deleted photo's thumbnail stays, as after a full run.
void deleteOneAddAnother(const std::string& trip, const std::string&) {
    fs::remove(trip + "/a.jpg");
    writeJpeg(trip + "/n.jpg", 70, 70, 60);
}
// Cut inside the picture data: the header still reads, the end-of-image marker is gone.
void truncateThumbnail(const std::string& trip, const std::string&) {
    fs::resize_file(trip + "/index/b.jpg", fs::file_size(trip + "/index/b.jpg") - 16);
}
// a.bmp (the same size, another grey) beside a.jpg, and clip.jpg beside clip.avi, share thumbnails.
void addSharers(const std::string& trip, const std::string&) {
    writeBmp(trip + "/a.bmp", 80, 60, 250);
    writeJpeg(trip + "/clip.jpg", 64, 48, 10);
}
// p.png, and then p.png.jpg whose usual thumbnail name is p.png's: p.png moves to p.png.jpeg.
// (JPEG bytes under a PNG's name: the name's kind gives the thumbnail's name, the bytes decode
// as they are.) Both are the same size, so only the names tell the thumbnails apart.
void addNewKindPhoto(const std::string& trip, const std::string&) { writeJpeg(trip + "/p.png", 80, 60, 70); }
void addPhotoNamedAfterIt(const std::string& trip, const std::string&) {
    writeJpeg(trip + "/p.png.jpg", 80, 60, 230);
}
void addBothColliders(const std::string& trip, const std::string& app) {
    addNewKindPhoto(trip, app);
    addPhotoNamedAfterIt(trip, app);
}
// p.png gets its usual name back, whose file holds the removed photo's thumbnail.
void removePhotoNamedAfterIt(const std::string& trip, const std::string&) { fs::remove(trip + "/p.png.jpg"); }
// The album's details name another photo for the index image.
void chooseIndexImage(const std::string& trip, const std::string&) {
    std::string details = readFile(trip + "/info.txt");
    const size_t third = details.find("\r\n", details.find("\r\n") + 2) + 2;
    details.replace(third, details.find("\r\n", third) - third, "c.jpg");
    writeFile(trip + "/info.txt", details);
}
void redrawPlaceholder(const std::string&, const std::string& app) {
    writeJpeg(app + "/AVI.jpg", 64, 48, 90);
}
// A photo of the placeholder's size, so its thumbnail has the size a movie's would have.
void addPlaceholderSizedPhoto(const std::string& trip, const std::string&) {
    writeJpeg(trip + "/old.jpg", 64, 48, 30);
}
void movieInPlaceOfPhoto(const std::string& trip, const std::string&) {
    fs::remove(trip + "/old.jpg");
    writeFile(trip + "/old.avi", "RIFF");
}

// A shared name remakes its whole group, so the last of each wins as in a full run.
INSTANTIATE_TEST_SUITE_P(
    Changes, ThumbnailUpdateTest,
    ::testing::Values(
        UpdateCase{"NothingChanged", {}, {}, 160, {}, 0, 6},
        UpdateCase{"PhotoEdited", {}, editPhoto, 160, {"b.jpg"}, 1, 5},
        UpdateCase{"PhotoReplacedByAnOlderCopy", {}, replaceByOlderCopy, 160, {"c.jpg"}, 1, 5},
        UpdateCase{"PhotoDeletedAnotherAdded", {}, deleteOneAddAnother, 160, {"n.jpg"}, 1, 5, true},
        UpdateCase{"IndexImageChosen", {}, chooseIndexImage, 160, {}, 0, 6, true},
        UpdateCase{"ThumbnailSizeChanged", {}, {}, 120, kEveryThumbnail, 6, 0},
        UpdateCase{"ThumbnailTruncated", {}, truncateThumbnail, 160, {"b.jpg"}, 1, 5},
        UpdateCase{"ThumbnailNameShared", addSharers, {}, 160, {"a.jpg", "clip.jpg"}, 4, 4},
        UpdateCase{"MoviePlaceholderChanged", {}, redrawPlaceholder, 160, {"clip.jpg"}, 1, 5},
        UpdateCase{
            "NamesCollide", addNewKindPhoto, addPhotoNamedAfterIt, 160, {"p.png.jpeg", "p.png.jpg"}, 2, 6},
        UpdateCase{"CollisionGone", addBothColliders, removePhotoNamedAfterIt, 160, {"p.png.jpg"}, 1, 6},
        UpdateCase{
            "MovieInPlaceOfAPhoto", addPlaceholderSizedPhoto, movieInPlaceOfPhoto, 160, {"old.jpg"}, 1, 6}),
    [](const ::testing::TestParamInfo<UpdateCase>& row) { return std::string(row.param.name); });

// A picture whose usual thumbnail name another's file also gets has a thumbnail of its own, and
// the page links each picture to its own.
TEST_F(UpdateFixture, CollidingNamesGetThumbnailsOfTheirOwn) {
    fillTrip();
    addBothColliders(trip(), m_app);
    const AlbumResult made = compile(false, 160);
    ASSERT_TRUE(made.ok()) << made.reason;
    const std::string index = trip() + "/index/";
    ASSERT_TRUE(test::exists(index + "p.png.jpeg"));
    ASSERT_TRUE(test::exists(index + "p.png.jpg"));
    EXPECT_NE(readFile(index + "p.png.jpeg"), readFile(index + "p.png.jpg"));
    const std::string page = readFile(collection() + "/Album/Trip.htm");
    EXPECT_NE(page.find("index/p.png.jpeg"), std::string::npos);
    EXPECT_NE(page.find("index/p.png.jpg"), std::string::npos);
    // The colliding one's thumbnail is its own picture: what a folder without the other gives.
    const std::string own = readFile(index + "p.png.jpeg");
    fs::remove(trip() + "/p.png.jpg");
    ASSERT_TRUE(compile(false, 160).ok());
    EXPECT_EQ(readFile(index + "p.png.jpg"), own);
    EXPECT_FALSE(test::exists(index + "p.png.jpeg")) << "the distinct name is swept";
}

// The index image (of a.jpg, current) is kept too.
TEST_F(UpdateFixture, ProgressCountsOnlyThePicturesMade) {
    fillTrip();
    waitForFileClockPast(m_temp.path());
    ASSERT_TRUE(compile(false, 160).ok());
    writeJpeg(trip() + "/b.jpg", 60, 80, 90);
    writeJpeg(trip() + "/c.jpg", 100, 100, 130);

    const AlbumJob update = job(true, 160);
    RecordingHost host;
    const core::JobResult result = createThumbnails(update, host);
    ASSERT_TRUE(result.ok()) << result.reason;
    EXPECT_EQ(host.percents, (std::vector<int>{0, 50, 100}));
    EXPECT_EQ(host.statuses,
              (std::vector<std::string>{"Creating Thumbnails...", "Creating Thumbnails... 2 to make, 4 kept",
                                        "Creating Thumbnails... b.jpg", "Creating Thumbnails... c.jpg"}));
    EXPECT_EQ(host.mainStatuses, (std::vector<std::string>{"Thumbnails created!"}));
}

TEST_F(UpdateFixture, WithoutUpdateEveryThumbnailIsWrittenAgain) {
    fillTrip();
    waitForFileClockPast(m_temp.path());
    ASSERT_TRUE(compile(false, 160).ok());
    const auto before = identities(trip() + "/index");
    const AlbumResult again = compile(false, 160);
    ASSERT_TRUE(again.ok()) << again.reason;
    EXPECT_EQ(again.thumbnailsMade, 6);
    EXPECT_EQ(again.thumbnailsKept, 0);
    const auto after = identities(trip() + "/index");
    ASSERT_EQ(after.size(), kEveryThumbnail.size());
    for (const auto& [name, identity] : after) EXPECT_FALSE(identity == before.at(name)) << name;
}

}  // namespace
}  // namespace quillaby::album
