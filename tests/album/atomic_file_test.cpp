/*
 * Checks writeFileAtomically in real scratch folders. New content replaces the old and the
 * permission bits are kept. No temporary file is left behind, whether the write succeeds or fails,
 * and failures leave the old content untouched with an error naming the path or the system reason.
 */
#include "album/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/album/album_test_support.h"

namespace quillaby::album {
namespace {

using test::folderEntries;
using test::readFile;
using test::TempFolder;
using test::writeFile;

TEST(AtomicFileTest, ReplacesContentAndKeepsPermissions) {
    TempFolder temp;
    const std::string path = temp.path() + "/page.htm";
    // The old content is longer than the new, so an in-place overwrite would leave a tail behind;
    // reading back exactly "new" shows the file was wholly replaced.
    writeFile(path, "a much longer earlier version of the page");
    ::chmod(path.c_str(), 0640);

    std::string error;
    ASSERT_TRUE(writeFileAtomically(path, "new", &error)) << error;
    EXPECT_EQ(readFile(path), "new");
    struct stat info {};
    ::stat(path.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // Only page.htm remains, so the temporary file was renamed over it rather than left beside it.
    EXPECT_EQ(folderEntries(temp.path()), std::vector<std::string>{"page.htm"});
}

TEST(AtomicFileTest, FailureLeavesTheOldFileAndNoTemporaryFile) {
    TempFolder temp;
    // A folder where the file should go: the rename fails after the content was written.
    std::filesystem::create_directories(temp.path() + "/page.htm/inside");
    std::string error;
    EXPECT_FALSE(writeFileAtomically(temp.path() + "/page.htm", "new", &error));
    EXPECT_NE(error.find("page.htm"), std::string::npos) << error;
    EXPECT_EQ(folderEntries(temp.path()), std::vector<std::string>{"page.htm"});

    // With the parent folder missing, the error carries the system message.
    EXPECT_FALSE(writeFileAtomically(temp.path() + "/missing/page.htm", "new", &error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

TEST(AtomicFileTest, ReadOnlyFolderIsRefused) {
    // Root ignores folder permissions, so the refusal below could not happen.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write into read-only folders";
    TempFolder temp;
    const std::string path = temp.path() + "/info.txt";
    writeFile(path, "old");
    ::chmod(temp.path().c_str(), 0555);
    std::string error;
    EXPECT_FALSE(writeFileAtomically(path, "new", &error));
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(folderEntries(temp.path()), std::vector<std::string>{"info.txt"});
}

}  // namespace
}  // namespace quillaby::album
