/*
 * Tests the eighteen-line settings file. `formatSettingsFile` writes a `SettingsSnapshot` as text,
 * and `saveSettingsFile` puts it on disk. `loadSettingsFile` reads it back into `album::Settings`,
 * passing the window position, skin folder and current folder to a `SettingsFileListener` instead.
 * A load reports `firstRun`, the count of lines applied and the lines that could not be used,
 * which keep their defaults; `settingsLoadNote` turns those into a message. Most cases start from
 * `kDefaultFile` and change one line with `withLine`.
 */
#include "services/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "tests/album/album_test_support.h"

namespace quillaby::services {
namespace {

using album::test::readFile;
using album::test::TempFolder;
using album::test::writeFile;

// Remembers what reached beyond the settings; can refuse the skin or the folder.
class RecordingListener : public services::SettingsFileListener {
public:
    // One entry per listener call, in the order the load makes them.
    std::vector<std::string> calls;
    bool acceptSkin = true;

    void windowLeft(double pixels) override { calls.push_back("left " + number(pixels)); }
    void windowTop(double pixels) override { calls.push_back("top " + number(pixels)); }
    bool skinFolder(const std::string& folder) override {
        calls.push_back("skin " + folder);
        return acceptSkin;
    }
    bool currentFolder(const std::string& path) override {
        calls.push_back("folder " + path);
        return true;
    }

private:
    // Uses stream output, so 120 prints as "120" and 12.5 as "12.5".
    static std::string number(double value) {
        std::ostringstream text;
        text << value;
        return text.str();
    }
};

const std::string kDefaultFile =
    "Quillaby Initialisation File\r\n\r\n\r\n 120 \r\n 90 \r\n 160 \r\n 320 \r\n 6 \r\n 3 "
    "\r\nTrue\r\nTrue\r\nTrue\r\n"
    "/opt/quillaby/Skins/~Default/\r\n/home/me/Photos/Trip\r\nFalse\r\nTrue\r\nFalse\r\nTrue\r\n";

services::SettingsSnapshot defaultSnapshot() {
    services::SettingsSnapshot snapshot;
    snapshot.settings = album::defaultSettings("/opt/quillaby");
    snapshot.windowLeft = 120;
    snapshot.windowTop = 90;
    snapshot.currentFolder = "/home/me/Photos/Trip";
    return snapshot;
}

// The default file with line `number` (1-based) replaced.
std::string withLine(int number, const std::string& text) {
    std::string file = kDefaultFile;
    size_t start = 0;
    // Skips `number` - 1 line ends. For number 6 it skips five and lands on " 160 ".
    for (int i = 1; i < number; ++i) start = file.find("\r\n", start) + 2;
    // Replaces only the text up to the next CR LF, so the line end stays.
    file.replace(start, file.find("\r\n", start) - start, text);
    return file;
}

TEST(SettingsFileTest, WritesTheEighteenLines) {
    EXPECT_EQ(services::formatSettingsFile(defaultSnapshot()), kDefaultFile);

    services::SettingsSnapshot odd = defaultSnapshot();
    odd.windowLeft = -8;
    odd.windowTop = 12.5;
    odd.settings.addFileNames = false;
    odd.settings.automatedMode = true;
    const std::string text = services::formatSettingsFile(odd);
    // A minus sign takes the place of the leading space: "-8 ", but " 12.5 ".
    EXPECT_NE(text.find("\r\n-8 \r\n 12.5 \r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("True\r\nTrue\r\nFalse\r\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("True\r\nTrue\r\nFalse\r\nTrue\r\n"));
}

TEST(SettingsFileTest, SavedFileReadsBackEverySetting) {
    TempFolder temp;
    const std::string path = services::settingsFilePath(temp.path(), "quillaby");
    EXPECT_EQ(path, temp.path() + "/quillaby.ini");
    // The file is named after the program with its extension dropped: "quillaby.bin" gives
    // "quillaby.ini".
    EXPECT_EQ(services::settingsFilePath("/opt/quillaby", "quillaby.bin"), "/opt/quillaby/quillaby.ini");
    services::SettingsSnapshot snapshot = defaultSnapshot();
    // The fields follow the order of the checks below: sizes, counts, three booleans, the skin,
    // then the four newer booleans.
    snapshot.settings = {200, 400, 4, 2, false, true, false, "/skins/Blue/", true, false, true, false};
    const core::Status saved = services::saveSettingsFile(path, snapshot);
    ASSERT_TRUE(saved) << saved.error();

    album::Settings settings = album::defaultSettings("/opt/quillaby");
    RecordingListener listener;
    const services::SettingsFileLoad load = services::loadSettingsFile(path, settings, listener);
    EXPECT_FALSE(load.firstRun);
    EXPECT_EQ(load.linesApplied, 18);
    EXPECT_EQ(settings.thumbnailSize, 200);
    EXPECT_EQ(settings.indexImageSize, 400.0f);
    EXPECT_EQ(settings.photosPerRow, 4);
    EXPECT_EQ(settings.albumsPerRow, 2);
    EXPECT_FALSE(settings.autoThumbnails);
    EXPECT_TRUE(settings.autoIndex);
    EXPECT_FALSE(settings.addFileNames);
    EXPECT_EQ(settings.skinFolder, "/skins/Blue/");
    EXPECT_TRUE(settings.automatedMode);
    EXPECT_FALSE(settings.newKinds);
    EXPECT_TRUE(settings.movieCopies);
    EXPECT_FALSE(settings.webCopies);
    // Window, skin and folder lines reach only the listener, in file order.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"left 120", "top 90", "skin /skins/Blue/",
                                                        "folder /home/me/Photos/Trip"}));
}

TEST(SettingsFileTest, LineValues) {
    struct Case {
        int line;
        std::string text;
        bool accepted;
        int thumbnailSize;
        float indexImageSize;
        bool autoThumbnails;
    };
    // Numbers round halves to the even neighbour (200.5 gives 200, 201.5 gives 202, 2.5 gives 2).
    // "1e2" and -8 are taken, and 32767 is the largest thumbnail size; 32767.5 rounds past it and
    // is refused. Booleans accept True or False in any case, or a number where 0 is false and -1
    // true. The header line and the empty lines accept anything.
    const Case cases[] = {
        {6, " 200 ", true, 200, 320, true},
        {6, "200", true, 200, 320, true},
        {6, "200.5", true, 200, 320, true},  // halves go to the even neighbour
        {6, "201.5", true, 202, 320, true},
        {6, " -8 ", true, -8, 320, true},  // no range check
        {6, "1e2", true, 100, 320, true},
        {6, "32767", true, 32767, 320, true},
        {6, "32768", false, 160, 320, true},  // beyond 16 bits: the default stays
        {6, "32767.5", false, 160, 320, true},
        {6, "big", false, 160, 320, true},
        {6, "", false, 160, 320, true},
        {6, "1 2", false, 160, 320, true},
        {6, "inf", false, 160, 320, true},
        {6, std::string(" 16\0", 4) + "0 ", false, 160, 320, true},
        {7, " 320.7 ", true, 160, 321, true},
        {7, "2.5", true, 160, 2, true},
        {10, "false", true, 160, 320, false},
        {10, "FALSE", true, 160, 320, false},
        {10, " 0 ", true, 160, 320, false},
        {10, "-1", true, 160, 320, true},
        {10, "yes", false, 160, 320, true},
        {16, "maybe", false, 160, 320, true},
        {1, "anything at all", true, 160, 320, true},
        {3, "x", true, 160, 320, true},
        {18, "maybe", false, 160, 320, true},
    };
    for (const Case& c : cases) {
        TempFolder temp;
        writeFile(temp.path() + "/q.ini", withLine(c.line, c.text));
        album::Settings settings = album::defaultSettings("/opt/quillaby");
        RecordingListener listener;
        const services::SettingsFileLoad load =
            services::loadSettingsFile(temp.path() + "/q.ini", settings, listener);
        const std::string label = "line " + std::to_string(c.line) + " \"" + c.text + "\"";
        // A refused line lowers the count to 17 and is the one line listed as replaced.
        EXPECT_EQ(load.linesApplied, c.accepted ? 18 : 17) << label;
        EXPECT_EQ(load.replacedLines, c.accepted ? std::vector<int>{} : std::vector<int>{c.line}) << label;
        EXPECT_EQ(settings.thumbnailSize, c.thumbnailSize) << label;
        EXPECT_EQ(settings.indexImageSize, c.indexImageSize) << label;
        EXPECT_EQ(settings.autoThumbnails, c.autoThumbnails) << label;
        // A bad line costs only itself: the lines after it are read.
        EXPECT_EQ(listener.calls.size(), 4u) << label;
        EXPECT_EQ(settings.movieCopies, false) << label;
        // The note is empty exactly when no line was replaced.
        EXPECT_EQ(settingsLoadNote(load).empty(), c.accepted) << label;
    }
}

// A NUL in a number and a skin path without its slash: each line keeps its default, every other
// line is read, and the note names the lines, not their text.
TEST(SettingsFileTest, BadLinesAreReplacedAndTheRestKept) {
    TempFolder temp;
    std::string file = withLine(6, std::string(" 2\x1b]0;T\a0\0 ", 10));
    file = file.substr(0, file.find("/opt/quillaby/Skins/~Default/")) + "/opt/quillaby/Skins/~Default" +
           file.substr(file.find("/opt/quillaby/Skins/~Default/") + 29);
    const std::string lastThree = "False\r\nTrue\r\nFalse\r\n";
    file.replace(file.rfind(lastThree), lastThree.size(), "True\r\nFalse\r\nTrue\r\n");
    writeFile(temp.path() + "/q.ini", file);
    album::Settings settings = album::defaultSettings("/opt/quillaby");
    RecordingListener listener;
    listener.acceptSkin = false;
    const SettingsFileLoad load = loadSettingsFile(temp.path() + "/q.ini", settings, listener);
    EXPECT_EQ(load.replacedLines, (std::vector<int>{6, 13}));
    EXPECT_EQ(settings.thumbnailSize, 160);
    EXPECT_TRUE(settings.automatedMode);
    EXPECT_FALSE(settings.newKinds);
    EXPECT_TRUE(settings.movieCopies);
    // The folder line after the refused skin still reaches the listener.
    EXPECT_EQ(listener.calls.back(), "folder /home/me/Photos/Trip");
    EXPECT_EQ(settingsLoadNote(load),
              "Settings file: line 6 (thumbnail size) and line 13 (skin folder) could not be used and keep "
              "their defaults.");
}

// An editor writes through a link; so do we, and the link stays a link.
TEST(SettingsFileTest, SaveWritesThroughASymbolicLink) {
    TempFolder temp;
    std::filesystem::create_directory(temp.path() + "/dotfiles");
    writeFile(temp.path() + "/dotfiles/quillaby.ini", "old");
    std::filesystem::create_symlink("dotfiles/quillaby.ini", temp.path() + "/quillaby.ini");
    ASSERT_TRUE(saveSettingsFile(temp.path() + "/quillaby.ini", defaultSnapshot()));
    EXPECT_TRUE(std::filesystem::is_symlink(temp.path() + "/quillaby.ini"));
    // The link stays a link and its target gets the new text.
    EXPECT_EQ(readFile(temp.path() + "/dotfiles/quillaby.ini"), kDefaultFile);
}

TEST(SettingsFileTest, ShortFileKeepsTheDefaultsOfMissingLines) {
    TempFolder temp;
    std::string file = withLine(10, "False");
    file.replace(file.find(" 160 "), 5, " 200 ");
    size_t end = 0;
    for (int i = 0; i < 10; ++i) end = file.find("\r\n", end) + 2;
    writeFile(temp.path() + "/q.ini", file.substr(0, end));

    album::Settings settings = album::defaultSettings("/opt/quillaby");
    RecordingListener listener;
    const services::SettingsFileLoad load =
        services::loadSettingsFile(temp.path() + "/q.ini", settings, listener);
    EXPECT_EQ(load.linesApplied, 10);
    EXPECT_EQ(settings.thumbnailSize, 200);
    EXPECT_FALSE(settings.autoThumbnails);
    EXPECT_TRUE(settings.autoIndex);
    EXPECT_FALSE(settings.automatedMode);
    // Lines after the tenth keep their defaults, and the skin and folder lines never reach the
    // listener.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"left 120", "top 90"}));
}

TEST(SettingsFileTest, FileOfFifteenLinesReadsTheNewerSettingsAsDefaults) {
    TempFolder temp;
    const std::string file = withLine(16, "False");
    size_t end = 0;
    for (int i = 0; i < 15; ++i) end = file.find("\r\n", end) + 2;
    writeFile(temp.path() + "/q.ini", file.substr(0, end));

    album::Settings settings = album::defaultSettings("/opt/quillaby");
    settings.newKinds = false;
    settings.movieCopies = true;
    RecordingListener listener;
    EXPECT_EQ(services::loadSettingsFile(temp.path() + "/q.ini", settings, listener).linesApplied, 15);
    EXPECT_FALSE(settings.newKinds);  // untouched: the caller's defaults stay
    EXPECT_TRUE(settings.movieCopies);

    writeFile(temp.path() + "/q.ini", file);
    EXPECT_EQ(services::loadSettingsFile(temp.path() + "/q.ini", settings, listener).linesApplied, 18);
    EXPECT_FALSE(settings.newKinds);
    EXPECT_FALSE(settings.movieCopies);
}

TEST(SettingsFileTest, MissingFileIsTheFirstRun) {
    TempFolder temp;
    album::Settings settings = album::defaultSettings("/opt/quillaby");
    RecordingListener listener;
    const services::SettingsFileLoad load =
        services::loadSettingsFile(temp.path() + "/quillaby.ini", settings, listener);
    // A missing file is a first run: nothing is applied and the listener gets no call.
    EXPECT_TRUE(load.firstRun);
    EXPECT_EQ(load.linesApplied, 0);
    EXPECT_TRUE(listener.calls.empty());
}

TEST(SettingsFileTest, FailedSaveIsReported) {
    TempFolder temp;
    const core::Status saved =
        services::saveSettingsFile(temp.path() + "/gone/quillaby.ini", defaultSnapshot());
    EXPECT_FALSE(saved);
    EXPECT_NE(saved.error().find("quillaby.ini"), std::string::npos) << saved.error();
}

}  // namespace
}  // namespace quillaby::services
