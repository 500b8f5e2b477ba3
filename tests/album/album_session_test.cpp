/*
 * Drives AlbumSession::openFolder against a scratch application folder and a Photos collection. It
 * checks what the session fills in: title, description, sorted photos and the chosen photo, the
 * index image source, and the chosen style with its path. A RecordingHost captures the status
 * messages openFolder reports. Several tests open folders in sequence on one session, because the
 * style chosen while opening one folder carries on to the next.
 */
#include "album/album_session.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/album/album_test_support.h"
#include "tests/support/recording_host.h"

namespace quillaby::album {
namespace {

using test::RecordingHost;
using test::TempFolder;
using test::writeFile;

// m_temp is declared before m_app and m_photos, whose initializers read its path. Members are
// built in declaration order, so moving it below them would read a folder not yet made.
class AlbumSessionTest : public ::testing::Test {
protected:
    AlbumSessionTest()
        : m_app(test::makeApplicationFolder(m_temp.path())), m_photos(m_temp.path() + "/Photos") {}

    std::string installedDefault() const { return m_app + "/HTML/~Default.htm"; }
    // Makes a photo folder with the given files.
    std::string folder(const std::string& name,
                       std::initializer_list<const char*> files = {"b.jpg", "a.jpg"}) {
        const std::string path = m_photos + "/" + name;
        std::filesystem::create_directories(path);
        for (const char* file : files) writeFile(path + "/" + file, "x");
        return path;
    }
    // Index -1 means no style is chosen, and styleChoices() must not be indexed then, so an empty
    // name stands in.
    std::string selectedName(const AlbumSession& session) const {
        return session.selectedStyleIndex() < 0 ? ""
                                                : session.styleChoices()[session.selectedStyleIndex()].name;
    }

    TempFolder m_temp;
    std::string m_app;
    std::string m_photos;
    RecordingHost m_host;
};

// With no info.txt, a name spelling a date becomes a long date title with a zero-padded day. The
// first photo in name order is selected and becomes the index image, the installed ~Default.htm is
// chosen, and no status is reported.
TEST_F(AlbumSessionTest, FolderWithoutInfoGetsItsDatedTitleAndTheDefaults) {
    AlbumSession session(m_app);
    ASSERT_TRUE(session.openFolder(folder("20011207"), m_host));
    EXPECT_EQ(session.title, "Friday, December 07, 2001");
    EXPECT_EQ(session.description, "");
    EXPECT_EQ(session.photos(), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    EXPECT_EQ(session.selectedPhoto(), 0);
    EXPECT_EQ(session.indexImageSource, "a.jpg");
    EXPECT_EQ(session.selectedStylePath(), installedDefault());
    EXPECT_TRUE(m_host.mainStatuses.empty());
    EXPECT_EQ(session.imageFolder(), m_photos + "/20011207/");
    EXPECT_EQ(session.thumbnailFolder(), m_photos + "/20011207/index/");

    // A folder name that spells no date becomes the title as it stands.
    ASSERT_TRUE(session.openFolder(folder("Zoo"), m_host));
    EXPECT_EQ(session.title, "Zoo");
}

TEST_F(AlbumSessionTest, InfoFileFillsTheDetailsAndChoosesPhotoAndStyle) {
    const std::string other = m_photos + "/HTML/Blue.htm";
    writeFile(other, test::markerStyle());
    const std::string path = folder("Trip", {"a.jpg", "B.jpg", "b.jpg"});
    // Line 3 matches letter case exactly; line 4 in other letter case still finds its entry.
    writeFile(path + "/info.txt",
              "My trip\r\nDay one<br>Day two\r\nb.jpg\r\n" + m_photos + "/html/BLUE.HTM\r\n");

    AlbumSession session(m_app);
    ASSERT_TRUE(session.openFolder(path, m_host));
    EXPECT_EQ(session.title, "My trip");
    EXPECT_EQ(session.description, "Day one<br>Day two");
    EXPECT_EQ(session.selectedPhoto(), 2);
    EXPECT_EQ(session.indexImageSource, "b.jpg");
    EXPECT_EQ(session.selectedStylePath(), other);
    EXPECT_EQ(session.selectedStyle, m_photos + "/html/BLUE.HTM");
    EXPECT_EQ(m_host.mainStatuses, std::vector<std::string>{"Photo information found."});
}

TEST_F(AlbumSessionTest, ShortInfoFileKeepsThePreviousStylePath) {
    AlbumSession session(m_app);
    writeFile(m_photos + "/HTML/Blue.htm", test::markerStyle());
    const std::string trip = folder("Trip");
    writeFile(trip + "/info.txt", "Trip\r\n\r\n\r\n" + m_photos + "/HTML/Blue.htm\r\n");
    ASSERT_TRUE(session.openFolder(trip, m_host));

    // Only a title, and a line 3 that names no photo of the folder.
    const std::string zoo = folder("Zoo");
    writeFile(zoo + "/info.txt", "Zoo only\r\n");
    ASSERT_TRUE(session.openFolder(zoo, m_host));
    EXPECT_EQ(session.title, "Zoo only");
    EXPECT_EQ(session.description, "");
    EXPECT_EQ(selectedName(session), "Blue");

    const std::string party = folder("Party");
    writeFile(party + "/info.txt", "Party\r\n\r\ngone.jpg\r\n");
    ASSERT_TRUE(session.openFolder(party, m_host));
    EXPECT_EQ(session.selectedPhoto(), 0);  // the first photo, as for a folder without choice
    EXPECT_EQ(session.indexImageSource, "a.jpg");
    EXPECT_EQ(selectedName(session), "Blue");
}

// Each run uses its own TempFolder and application folder, so a collection default made in one run
// cannot leak into the next.
TEST_F(AlbumSessionTest, CollectionDefaultStyleIsPreferredAfterTheInstalledDefault) {
    for (bool collectionHasDefault : {true, false}) {
        TempFolder temp;
        const std::string app = test::makeApplicationFolder(temp.path());
        const std::string photos = temp.path() + "/Photos";
        for (const char* name : {"Trip", "Zoo"}) writeFile(photos + "/" + name + "/a.jpg", "x");
        if (collectionHasDefault) writeFile(photos + "/HTML/~Default.htm", test::markerStyle());

        AlbumSession session(app);
        ASSERT_TRUE(session.openFolder(photos + "/Trip", m_host));
        // The first folder finds the installed default and points the next one at its collection.
        EXPECT_EQ(session.selectedStylePath(), app + "/HTML/~Default.htm");
        // selectedStyle now names the collection's ~Default.htm, even in the run where that file
        // does not exist.
        EXPECT_EQ(session.selectedStyle, photos + "/HTML/~Default.htm");

        ASSERT_TRUE(session.openFolder(photos + "/Zoo", m_host));
        // Zoo uses the collection's default when the file exists and falls back to the installed
        // one otherwise. Both are named ~Default.
        EXPECT_EQ(session.selectedStylePath(),
                  collectionHasDefault ? photos + "/HTML/~Default.htm" : app + "/HTML/~Default.htm")
            << collectionHasDefault;
        EXPECT_EQ(selectedName(session), "~Default");
    }
}

// Installed styles come first, then those of the opened folder's collection, each group in file
// name order. Only .htm files count, in any case, so notes.txt is left out. The name is the file's
// stem.
TEST_F(AlbumSessionTest, StyleChoicesListInstalledThenLocalStyles) {
    writeFile(m_app + "/HTML/Blue.HTM", "x");
    writeFile(m_app + "/HTML/notes.txt", "x");
    writeFile(m_photos + "/HTML/~default.htm", "x");
    writeFile(m_photos + "/HTML/Blue.htm", "x");
    AlbumSession session(m_app);
    ASSERT_TRUE(session.openFolder(folder("Trip"), m_host));

    std::vector<std::string> choices;
    for (const StyleEntry& entry : session.styleChoices()) choices.push_back(entry.name + " " + entry.path);
    EXPECT_EQ(choices, (std::vector<std::string>{
                           "Blue " + m_app + "/HTML/Blue.HTM",
                           "~Default " + m_app + "/HTML/~Default.htm",
                           "Blue " + m_photos + "/HTML/Blue.htm",
                           "~default " + m_photos + "/HTML/~default.htm",
                       }));
    // The application folder itself offers no local styles.
    ASSERT_TRUE(session.openFolder(m_app, m_host));
    // Two installed styles, Blue and ~Default, and no collection entries.
    EXPECT_EQ(session.styleChoices().size(), 2u);
}

// Without an installed ~Default.htm nothing is chosen, even though Blue exists; no other style is
// picked instead.
TEST_F(AlbumSessionTest, NoDefaultStyleLeavesTheChoiceEmpty) {
    std::filesystem::remove(installedDefault());
    writeFile(m_app + "/HTML/Blue.htm", "x");
    AlbumSession session(m_app);
    ASSERT_TRUE(session.openFolder(folder("Trip"), m_host));
    EXPECT_EQ(session.selectedStyleIndex(), -1);
    EXPECT_EQ(session.selectedStylePath(), "");
}

// currentPath drops the trailing slash it was given. A failed open returns false and leaves the
// earlier folder and its photo list in place.
TEST_F(AlbumSessionTest, MissingFolderKeepsTheCurrentOne) {
    AlbumSession session(m_app);
    const std::string trip = folder("Trip");
    ASSERT_TRUE(session.openFolder(trip + "/", m_host));
    EXPECT_EQ(session.currentPath(), trip);
    EXPECT_FALSE(session.openFolder(m_photos + "/nowhere", m_host));
    EXPECT_EQ(session.currentPath(), trip);
    EXPECT_EQ(session.photos().size(), 2u);
}

}  // namespace
}  // namespace quillaby::album
