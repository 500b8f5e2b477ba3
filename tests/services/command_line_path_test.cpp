/*
 * Checks how a path given on the command line is turned into the folder to queue, and how split
 * arguments are joined back together. The test builds a tree of folders, photos and album pages
 * under a temporary folder. Each case is written with a leading "T" in place of that folder.
 * `expand` swaps the real folder into both the input and the expected result before they are
 * compared. The relative cases show that the second argument of `normaliseCommandLinePath` is the
 * base for paths without a leading slash.
 */
#include "services/command_line_path.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/album/album_test_support.h"

namespace quillaby::services {
namespace {

using album::test::TempFolder;
using album::test::writeFile;

struct Case {
    const char* name;
    std::string text;
    std::string queued;
};

// A leading "T", after an opening quote if any, stands for the temporary folder.
std::string expand(std::string text, const std::string& root) {
    // `at` is 1 when the text opens with a quote, so the placeholder is looked for just after it.
    // For example, "\"T/My Photos/Trip\"" gives `at` 1, and replacing one character there yields a
    // quote, then the root, then "/My Photos/Trip\"". An empty text or a lone quote makes the
    // compare fail, so nothing changes.
    const size_t at = !text.empty() && text[0] == '"' ? 1 : 0;
    // Only "T/" is replaced, so the relative cases such as "Photos/Holiday" stay relative.
    if (text.compare(at, 2, "T/") == 0) text.replace(at, 1, root);
    return text;
}

TEST(CommandLinePathTest, NormalisesToTheFolderToQueue) {
    TempFolder root;
    const std::string t = root.path();
    std::filesystem::create_directories(t + "/Photos/Holiday");
    std::filesystem::create_directories(t + "/Photos/Holiday.2023");
    std::filesystem::create_directories(t + "/My Photos/Trip");
    writeFile(t + "/Photos/Holiday/IMG_0001.jpg", "jpeg");
    writeFile(t + "/Photos/Album/Holiday.htm", "page");
    writeFile(t + "/Photos/Album/Holiday", "page without extension");
    writeFile(t + "/Photos/Album/Holiday.2023.htm", "page");
    writeFile(t + "/Photos/Album/Gone.htm", "page of a folder since removed");
    std::filesystem::create_directories(t + "/Albums/Rome");
    writeFile(t + "/Albums/Rome/IMG_1.jpg", "jpeg");

    // Photos and album pages lead to a folder with a trailing slash. A page under Album names a
    // sibling folder with only its last extension dropped ("Holiday.2023.htm" gives
    // "Holiday.2023/"). A page whose folder is gone leads to Album itself, and a missing folder
    // leads to its parent.
    const std::vector<Case> cases = {
        {"folder", "T/Photos/Holiday", "T/Photos/Holiday"},
        {"folder with trailing slash", "T/Photos/Holiday/", "T/Photos/Holiday/"},
        {"quoted folder", "\"T/Photos/Holiday\"", "T/Photos/Holiday"},
        {"quoted folder with a space", "\"T/My Photos/Trip\"", "T/My Photos/Trip"},
        {"unquoted words joined", "T/My Photos/Trip", "T/My Photos/Trip"},
        {"photo", "T/Photos/Holiday/IMG_0001.jpg", "T/Photos/Holiday/"},
        {"album page", "T/Photos/Album/Holiday.htm", "T/Photos/Holiday/"},
        {"album page name without a dot", "T/Photos/Album/Holiday", "T/Photos/Holiday/"},
        {"album page name with two dots", "T/Photos/Album/Holiday.2023.htm", "T/Photos/Holiday.2023/"},
        {"album page of a removed folder", "T/Photos/Album/Gone.htm", "T/Photos/Album/"},
        {"photo below a folder named like albums", "T/Albums/Rome/IMG_1.jpg", "T/Albums/Rome/"},
        {"missing photo", "T/Photos/Gone/IMG_0002.jpg", "T/Photos/Gone/"},
        {"missing folder", "T/Photos/Gone", "T/Photos/"},
        {"relative folder", "Photos/Holiday", "T/Photos/Holiday"},
        {"relative photo", "Photos/Holiday/IMG_0001.jpg", "T/Photos/Holiday/"},
        {"empty", "", ""},
        {"only a quote", "\"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(services::normaliseCommandLinePath(expand(c.text, t), t), expand(c.queued, t));
    }
}

TEST(CommandLinePathTest, ArgumentsJoinWithSingleSpaces) {
    EXPECT_EQ(services::commandLineText({}), "");
    // Arguments split at a space are joined with one space, so an unquoted path such as "/a/My
    // Photos" is whole again. An argument that already holds a space is kept as it is.
    EXPECT_EQ(services::commandLineText({"/a/My", "Photos"}), "/a/My Photos");
    EXPECT_EQ(services::commandLineText({"/a/b c"}), "/a/b c");
}

}  // namespace
}  // namespace quillaby::services
