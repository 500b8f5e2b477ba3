/*
 * Tests the eighteen-line settings file: formatSettingsFile writes it, saveSettingsFile stores it,
 * and loadSettingsFile reads it into album::Settings, passing window position, skin folder and
 * current folder to a SettingsFileListener. Files are built from kDefaultFile, the exact text the
 * default snapshot formats to, by replacing one line with withLine or by cutting the file short.
 * Reading goes line by line. A line that cannot be read stops it, linesApplied counts the lines
 * before the stop, and later lines keep the caller's values and reach no listener. A missing file
 * is the first run.
 */
#include "shell/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "tests/album/album_test_support.h"

namespace quillaby::shell {
namespace {

using album::test::readFile;
using album::test::TempFolder;
using album::test::writeFile;

// Remembers what reached beyond the settings; can refuse the skin or the folder.
class RecordingListener : public SettingsFileListener {
public:
    // One entry per listener call, in call order, e.g. "left 120".
    std::vector<std::string> calls;
    // False makes skinFolder refuse, which stops the reading.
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
    // Default stream formatting: 120 gives "120" and 12.5 gives "12.5".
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

// Formats to exactly kDefaultFile.
SettingsSnapshot defaultSnapshot() {
    SettingsSnapshot snapshot;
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
    for (int i = 1; i < number; ++i) start = file.find("\r\n", start) + 2;
    file.replace(start, file.find("\r\n", start) - start, text);
    return file;
}

TEST(SettingsFileTest, WritesTheEighteenLines) {
    EXPECT_EQ(formatSettingsFile(defaultSnapshot()), kDefaultFile);

    // A negative number takes the place of the leading space: -8 is written "-8 ", while 12.5
    // becomes " 12.5 ".
    SettingsSnapshot odd = defaultSnapshot();
    odd.windowLeft = -8;
    odd.windowTop = 12.5;
    odd.settings.addFileNames = false;
    odd.settings.automatedMode = true;
    const std::string text = formatSettingsFile(odd);
    EXPECT_NE(text.find("\r\n-8 \r\n 12.5 \r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("True\r\nTrue\r\nFalse\r\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("True\r\nTrue\r\nFalse\r\nTrue\r\n"));
}

TEST(SettingsFileTest, SavedFileReadsBackEverySetting) {
    TempFolder temp;
    // The folder plus the name with ".ini", any extension dropped: "quillaby.bin" gives
    // "quillaby.ini".
    const std::string path = settingsFilePath(temp.path(), "quillaby");
    EXPECT_EQ(path, temp.path() + "/quillaby.ini");
    EXPECT_EQ(settingsFilePath("/opt/quillaby", "quillaby.bin"), "/opt/quillaby/quillaby.ini");
    SettingsSnapshot snapshot = defaultSnapshot();
    // In field order: sizes 200 and 400, 4 and 2 per row, then the three flags, skin folder,
    // automated mode, new kinds, movie copies and web copies.
    snapshot.settings = {200, 400, 4, 2, false, true, false, "/skins/Blue/", true, false, true, false};
    const core::Status saved = saveSettingsFile(path, snapshot);
    ASSERT_TRUE(saved) << saved.error();

    album::Settings settings = album::defaultSettings("/opt/quillaby");
    RecordingListener listener;
    const SettingsFileLoad load = loadSettingsFile(path, settings, listener);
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
    // Listeners are called in file order; the folder comes from the snapshot's currentFolder.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"left 120", "top 90", "skin /skins/Blue/",
                                                        "folder /home/me/Photos/Trip"}));
}

TEST(SettingsFileTest, LineValues) {
    struct Case {
        int line;
        std::string text;
        int linesApplied;  // 18 when the line is accepted
        int thumbnailSize;
        float indexImageSize;
        bool autoThumbnails;
    };
    const Case cases[] = {
        {6, " 200 ", 18, 200, 320, true},   {6, "200", 18, 200, 320, true},
        {6, "200.5", 18, 200, 320, true},  // halves go to the even neighbour
        {6, "201.5", 18, 202, 320, true},   {6, " -8 ", 18, -8, 320, true},  // no range check
        {6, "1e2", 18, 100, 320, true},     {6, "32767", 18, 32767, 320, true},
        {6, "32768", 5, 160, 320, true},  // beyond 16 bits: reading stops here
        {6, "32767.5", 5, 160, 320, true},  {6, "big", 5, 160, 320, true},
        {6, "", 5, 160, 320, true},         {6, "1 2", 5, 160, 320, true},
        {6, "inf", 5, 160, 320, true},      {7, " 320.7 ", 18, 160, 321, true},
        {7, "2.5", 18, 160, 2, true},       {10, "false", 18, 160, 320, false},
        {10, "FALSE", 18, 160, 320, false}, {10, " 0 ", 18, 160, 320, false},
        {10, "-1", 18, 160, 320, true},     {10, "yes", 9, 160, 320, true},
        {16, "maybe", 15, 160, 320, true},  {1, "anything at all", 18, 160, 320, true},
        {3, "x", 18, 160, 320, true},       {18, "maybe", 17, 160, 320, true},
    };
    // A new folder, settings and listener per case, so nothing carries over between rows.
    for (const Case& c : cases) {
        TempFolder temp;
        writeFile(temp.path() + "/q.ini", withLine(c.line, c.text));
        album::Settings settings = album::defaultSettings("/opt/quillaby");
        RecordingListener listener;
        const SettingsFileLoad load = loadSettingsFile(temp.path() + "/q.ini", settings, listener);
        const std::string label = "line " + std::to_string(c.line) + " \"" + c.text + "\"";
        EXPECT_EQ(load.linesApplied, c.linesApplied) << label;
        EXPECT_EQ(settings.thumbnailSize, c.thumbnailSize) << label;
        EXPECT_EQ(settings.indexImageSize, c.indexImageSize) << label;
        EXPECT_EQ(settings.autoThumbnails, c.autoThumbnails) << label;
        // A stop keeps the defaults of every later line, and their listeners are not called.
        if (c.linesApplied < 17) {
            EXPECT_EQ(settings.skinFolder, "/opt/quillaby/Skins/~Default/") << label;
            EXPECT_EQ(listener.calls.size(), c.line > 14 ? 4u : c.line > 5 ? 2u : 0u) << label;
        }
    }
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
    const SettingsFileLoad load = loadSettingsFile(temp.path() + "/q.ini", settings, listener);
    EXPECT_EQ(load.linesApplied, 10);
    EXPECT_EQ(settings.thumbnailSize, 200);
    EXPECT_FALSE(settings.autoThumbnails);
    EXPECT_TRUE(settings.autoIndex);
    EXPECT_FALSE(settings.automatedMode);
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
    EXPECT_EQ(loadSettingsFile(temp.path() + "/q.ini", settings, listener).linesApplied, 15);
    EXPECT_FALSE(settings.newKinds);  // untouched: the caller's defaults stay
    EXPECT_TRUE(settings.movieCopies);

    writeFile(temp.path() + "/q.ini", file);
    EXPECT_EQ(loadSettingsFile(temp.path() + "/q.ini", settings, listener).linesApplied, 18);
    EXPECT_FALSE(settings.newKinds);
    EXPECT_FALSE(settings.movieCopies);
}

TEST(SettingsFileTest, RefusedSkinStopsTheReading) {
    TempFolder temp;
    writeFile(temp.path() + "/q.ini", withLine(15, "True"));
    album::Settings settings = album::defaultSettings("/opt/quillaby");
    RecordingListener listener;
    listener.acceptSkin = false;
    EXPECT_EQ(loadSettingsFile(temp.path() + "/q.ini", settings, listener).linesApplied, 12);
    EXPECT_EQ(listener.calls.back(), "skin /opt/quillaby/Skins/~Default/");
    EXPECT_FALSE(settings.automatedMode);
}

TEST(SettingsFileTest, MissingFileIsTheFirstRun) {
    TempFolder temp;
    album::Settings settings = album::defaultSettings("/opt/quillaby");
    RecordingListener listener;
    const SettingsFileLoad load = loadSettingsFile(temp.path() + "/quillaby.ini", settings, listener);
    EXPECT_TRUE(load.firstRun);
    EXPECT_EQ(load.linesApplied, 0);
    EXPECT_TRUE(listener.calls.empty());
}

TEST(SettingsFileTest, FailedSaveIsReported) {
    TempFolder temp;
    // The save fails because the subfolder "gone" does not exist, and the error names the file.
    const core::Status saved = saveSettingsFile(temp.path() + "/gone/quillaby.ini", defaultSnapshot());
    EXPECT_FALSE(saved);
    EXPECT_NE(saved.error().find("quillaby.ini"), std::string::npos) << saved.error();
}

}  // namespace
}  // namespace quillaby::shell
