/*
 * Checks readAlbumStyle, which cuts a style file into eleven text segments at its placeholders,
 * taken in kStylePlaceholders order. It also checks the fall back to the installed ~Default.htm.
 * letterStyle builds a style whose segments are single letters, so a wrong cut shows at once.
 * readStyleText writes raw bytes to a scratch style.htm and reads it with an application folder in
 * the same scratch root.
 */
#include "album/album_style.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/album/album_test_support.h"

namespace quillaby::album {
namespace {

using test::TempFolder;
using test::writeFile;

// "a{INSERT Page Title}b{INSERT Title}c ... j{INSERT Album Information}k" with other separators.
std::string letterStyle(const std::string& lineBreak = "") {
    std::string style = "a";
    // Segment k+1 starts with the letter after placeholder k, so the letters run a to k. A
    // lineBreak placed before each letter puts a line end at the start of every later segment.
    for (size_t k = 0; k < kStylePlaceholders.size(); ++k)
        style += std::string(kStylePlaceholders[k]) + lineBreak + static_cast<char>('b' + k);
    return style;
}

core::Result<AlbumStyle> readStyleText(const TempFolder& temp, const std::string& bytes) {
    writeFile(temp.path() + "/style.htm", bytes);
    return readAlbumStyle(temp.path() + "/style.htm", temp.path() + "/app");
}

// The style is one line, so only the last segment gets a line end, the CR LF every line is given.
TEST(AlbumStyleTest, OneLineStyleCutsIntoElevenSegments) {
    TempFolder temp;
    const core::Result<AlbumStyle> read = readStyleText(temp, letterStyle());
    ASSERT_TRUE(read) << read.error();
    const std::array<std::string, 11> expected{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k\r\n"};
    EXPECT_EQ(read->segments.text, expected);
}

TEST(AlbumStyleTest, LineEnds) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string head;  // segment 0
        std::string tail;  // segment 10
    };
    // Lone CR ends a line and becomes CR LF, but a lone LF does not. So in "lf only" the whole
    // file is one line, and only its end gains CR LF, giving "k\ny\n\r\n". Blank lines before the
    // placeholder line all join segment 0.
    const Case cases[] = {
        // CR LF and lone CR end lines; a lone LF stays inside its line; every line gets CR LF.
        {"crlf", "x\r\n" + letterStyle() + "\r\ny\r\n", "x\r\na", "k\r\ny\r\n"},
        {"lone cr", "x\r" + letterStyle() + "\ry", "x\r\na", "k\r\ny\r\n"},
        {"lf only", "x\n" + letterStyle() + "\ny\n", "x\na", "k\ny\n\r\n"},
        {"blank lines", "\r\n\r\n" + letterStyle(), "\r\n\r\na", "k\r\n"},
    };
    for (const Case& c : cases) {
        TempFolder temp;
        const core::Result<AlbumStyle> read = readStyleText(temp, c.bytes);
        ASSERT_TRUE(read) << c.name << ": " << read.error();
        EXPECT_EQ(read->segments.text[0], c.head) << c.name;
        EXPECT_EQ(read->segments.text[10], c.tail) << c.name;
    }
    TempFolder temp;
    const core::Result<AlbumStyle> split = readStyleText(temp, letterStyle("\r\n"));
    ASSERT_TRUE(split);
    // With a CR LF after each placeholder, segment 1 starts with that line end, followed by its
    // letter.
    EXPECT_EQ(split->segments.text[1], "\r\nb");
}

TEST(AlbumStyleTest, StylesThatCannotBeCut) {
    std::string lowerCase = letterStyle();
    // 14 is the length of "{INSERT Title}", so the whole placeholder is replaced with its
    // lower-case form.
    lowerCase.replace(lowerCase.find("{INSERT Title}"), 14, "{insert title}");
    std::string missing = letterStyle();
    // 19 is the length of "{INSERT Next Photo}", so that placeholder is removed entirely.
    missing.erase(missing.find("{INSERT Next Photo}"), 19);
    std::string swapped =
        "a{INSERT Title}b{INSERT Page Title}" + letterStyle().substr(letterStyle().find("c"));
    std::string unclosed = letterStyle();
    unclosed.replace(unclosed.find("{INSERT Title}"), 14, "{INSERT Title");

    // Placeholders must match case, all be present, come in order and be closed, and an empty file
    // or a lone line end has none. Each failure's error names the style file.
    const std::pair<const char*, std::string> cases[] = {
        {"lower case", lowerCase}, {"missing", missing}, {"out of order", swapped},
        {"unclosed", unclosed},    {"empty file", ""},   {"only a line end", "\r\n"},
    };
    for (const auto& [name, bytes] : cases) {
        TempFolder temp;
        const core::Result<AlbumStyle> read = readStyleText(temp, bytes);
        EXPECT_FALSE(read) << name;
        EXPECT_NE(read.error().find("style.htm"), std::string::npos) << name << ": " << read.error();
    }
}

TEST(AlbumStyleTest, PlaceholderAgainAfterItsUseIsOrdinaryText) {
    TempFolder temp;
    std::string style = letterStyle();
    // Once a placeholder has been used, only the next one in order splits the text. A second Title
    // inside segment 2 stays as plain text.
    style.insert(style.find("{INSERT Description}"), "{INSERT Title}");  // again, within segment 2
    const core::Result<AlbumStyle> read = readStyleText(temp, style);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->segments.text[2], "c{INSERT Title}");
}

TEST(AlbumStyleTest, EmptyOrMissingPathFallsBackToTheDefaultStyle) {
    TempFolder temp;
    const std::string app = temp.path() + "/app";
    writeFile(app + "/HTML/~Default.htm", letterStyle());
    // An empty path, a missing file and a folder all fall back to <app>/HTML/~Default.htm, and
    // path reports the fallback actually read.
    for (const std::string& path : {std::string(), temp.path() + "/gone.htm", temp.path()}) {
        const core::Result<AlbumStyle> read = readAlbumStyle(path, app);
        EXPECT_TRUE(read) << path;
        EXPECT_EQ(read->path, app + "/HTML/~Default.htm");
    }
    std::filesystem::remove(app + "/HTML/~Default.htm");
    // Once the default is gone too, reading fails and the error names ~Default.htm.
    const core::Result<AlbumStyle> read = readAlbumStyle("", app);
    EXPECT_FALSE(read);
    EXPECT_NE(read.error().find("~Default.htm"), std::string::npos) << read.error();
}

TEST(AlbumStyleTest, ResourceFolder) {
    EXPECT_EQ(styleResourceFolder("/app/HTML/~Default.htm"), "/app/HTML/~Default/");
    EXPECT_EQ(styleResourceFolder("/p/HTML/my.blue.htm"), "/p/HTML/my.blue/");
    EXPECT_EQ(styleResourceFolder("/p/v1.0/plain"), "/p/v1.0/plain/");
}

}  // namespace
}  // namespace quillaby::album
