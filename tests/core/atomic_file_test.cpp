/*
 * These tests check the atomic file writes. writeFileAtomically puts content, and then any late
 * content a callback gives, into a temporary file beside the target and renames it into place,
 * keeping the target's permissions and leaving nothing behind on failure.
 * removeAbandonedTemporaryFiles sweeps temporaries that no writer holds locked. StagedFile hands
 * out a path to write through and renames it over the target on commit. readSmallFile refuses
 * files that are too large or not regular. Local helpers write, read and list the temporary
 * folder, so each test can check exactly which names remain.
 */
#include "core/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/support/temp_folder.h"

namespace quillaby::core {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The names are sorted so that comparisons do not depend on directory order, and hidden names are
// included, which is how leftover temporaries would show.
std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicFileTest, ReplacesContentAndKeepsPermissions) {
    TempFolder temp;
    const std::string path = temp.path() + "/page.htm";
    // The old content is longer than the new, so a leftover tail would show if the file were
    // overwritten in place.
    writeFile(path, "a much longer earlier version of the page");
    ::chmod(path.c_str(), 0640);

    const Status written = writeFileAtomically(path, "new");
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(readFile(path), "new");
    struct stat info {};
    ::stat(path.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // Only the target remains: no temporary file is left beside it.
    EXPECT_EQ(entries(temp.path()), std::vector<std::string>{"page.htm"});
}

// Linux allows 255 bytes in a name; the temporary name must not make a long target unwritable.
TEST(AtomicFileTest, WritesTheLongestNamesTheFileSystemAllows) {
    TempFolder temp;
    // The names are 255 bytes, 250 + 4 = 254 bytes, and 83 three-byte characters (249 bytes; 252
    // would pass 251) plus ".jpg" = 253 bytes.
    for (const std::string& name : {std::string(255, 'a'), std::string(250, 'b') + ".htm", [] {
                                        std::string cjk;
                                        while (cjk.size() + 3 <= 251) cjk += "\xe5\x86\x99";  // 写
                                        return cjk + ".jpg";
                                    }()}) {
        const Status written = writeFileAtomically(temp.path() + "/" + name, "content");
        ASSERT_TRUE(written) << written.error();
        EXPECT_EQ(readFile(temp.path() + "/" + name), "content");
    }
    EXPECT_EQ(entries(temp.path()).size(), 3u);
}

TEST(AtomicFileTest, FailureLeavesTheOldFileAndNoTemporaryFile) {
    TempFolder temp;
    // A folder where the file should go: the rename fails after the content was written.
    fs::create_directories(temp.path() + "/page.htm/inside");
    Status written = writeFileAtomically(temp.path() + "/page.htm", "new");
    EXPECT_FALSE(written);
    EXPECT_NE(written.error().find("page.htm"), std::string::npos) << written.error();
    EXPECT_EQ(entries(temp.path()), std::vector<std::string>{"page.htm"});

    written = writeFileAtomically(temp.path() + "/missing/page.htm", "new");
    // A missing parent folder is reported with the system's own message.
    EXPECT_NE(written.error().find("No such file"), std::string::npos) << written.error();
}

// A file its owner made read-only is protected, whoever runs the program (root included).
// Late content is asked for until there is none, and lands in the file before it replaces the old.
TEST(AtomicFileTest, LateContentIsWrittenBeforeTheRename) {
    TempFolder temp;
    const std::string path = temp.path() + "/queue.ini";
    writeFile(path, "old");
    std::vector<std::string> late{"c", "b"};
    int asked = 0;
    // The callback runs until it returns an empty string: "b", then "c", then empty makes 3 calls
    // and "abc". Each call still reads "old", which shows the rename comes last.
    const Status written = writeFileAtomically(path, "a", [&] {
        ++asked;
        EXPECT_EQ(readFile(path), "old");
        if (late.empty()) return std::string();
        std::string next = late.back();
        late.pop_back();
        return next;
    });
    ASSERT_TRUE(written.ok()) << written.error();
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(readFile(path), "abc");
}

TEST(AtomicFileTest, ReadOnlyTargetIsNotReplaced) {
    TempFolder temp;
    const std::string path = temp.path() + "/info.txt";
    writeFile(path, "old");
    ::chmod(path.c_str(), 0444);
    const Status written = writeFileAtomically(path, "new");
    EXPECT_FALSE(written);
    EXPECT_NE(written.error().find("Permission denied"), std::string::npos) << written.error();
    EXPECT_EQ(readFile(path), "old");
    // Besides the refusal, no temporary file is left behind.
    EXPECT_EQ(entries(temp.path()), std::vector<std::string>{"info.txt"});
}

TEST(AtomicFileTest, ReadOnlyFolderIsRefused) {
    // Root ignores folder permissions, so the refusal cannot be observed.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write into read-only folders";
    TempFolder temp;
    const std::string path = temp.path() + "/info.txt";
    writeFile(path, "old");
    ::chmod(temp.path().c_str(), 0555);
    EXPECT_FALSE(writeFileAtomically(path, "new"));
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(entries(temp.path()), std::vector<std::string>{"info.txt"});
}

// What a killed writer left is removed; the temporary file of a writer at work (it holds its lock)
// and anything else stays.
TEST(AtomicFileTest, AbandonedTemporaryFilesAreRemovedAndOnesAtWorkKept) {
    TempFolder temp;
    const std::string folder = temp.path() + "/";
    // The expected lists show what the sweep keeps: a locked temporary, ".qb-short.tmp", a
    // non-.tmp name, a folder and ordinary files.
    for (const char* name :
         {".qb-abandoned0.tmp", ".qb-atwork0123.tmp", ".qb-short.tmp", "page.htm", ".qb-abandoned0.htm"})
        writeFile(folder + name, "x");
    fs::create_directory(folder + ".qb-folder0123.tmp");
    const int atWork = ::open((folder + ".qb-atwork0123.tmp").c_str(), O_RDONLY | O_CLOEXEC);
    // An exclusive flock is what marks a temporary as belonging to a writer at work.
    ASSERT_EQ(::flock(atWork, LOCK_EX), 0);

    removeAbandonedTemporaryFiles(temp.path());
    EXPECT_EQ(entries(temp.path()),
              (std::vector<std::string>{".qb-abandoned0.htm", ".qb-atwork0123.tmp", ".qb-folder0123.tmp",
                                        ".qb-short.tmp", "page.htm"}));
    ::close(atWork);
    // Once the lock is closed, the same name is swept. The folder is given with a slash here to
    // show that both forms work.
    removeAbandonedTemporaryFiles(folder);
    EXPECT_EQ(entries(temp.path()), (std::vector<std::string>{".qb-abandoned0.htm", ".qb-folder0123.tmp",
                                                              ".qb-short.tmp", "page.htm"}));
    removeAbandonedTemporaryFiles(temp.path() + "/missing");  // nothing to do, no failure
}

// A streamed file: written through its path (reopened by name, as a muxer does), renamed into
// place on commit; given up, it leaves the folder as it was.
TEST(AtomicFileTest, StagedFileReplacesOnCommitAndLeavesNothingWhenGivenUp) {
    TempFolder temp;
    const std::string target = temp.folder() + "movie.mp4";
    writeFile(target, "old");
    // The first pass gives up and the second commits, each starting from "old".
    for (const bool commit : {false, true}) {
        Result<std::unique_ptr<StagedFile>> staged = StagedFile::create(target);
        ASSERT_TRUE(staged) << staged.error();
        writeFile((*staged)->path(), "new content");
        EXPECT_EQ(readFile((*staged)->path()), "new content");
        EXPECT_EQ(readFile(target), "old");
        if (commit) {
            ASSERT_TRUE((*staged)->commit());
        }
        // Destroying the StagedFile leaves only movie.mp4, so an uncommitted temporary goes with
        // it.
        staged->reset();
        EXPECT_EQ(entries(temp.path()), std::vector<std::string>{"movie.mp4"});
        EXPECT_EQ(readFile(target), commit ? "new content" : "old");
    }
}

TEST(AtomicFileTest, ReadsOnlySmallRegularFiles) {
    TempFolder temp;
    const std::string small = temp.path() + "/small.txt";
    writeFile(small, "four");
    Result<std::string> read = readSmallFile(small, 4);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, "four");

    // A limit of 4 accepts the 4-byte file, while 3 refuses it.
    EXPECT_NE(readSmallFile(small, 3).error().find("larger than 3 bytes"), std::string::npos);
    EXPECT_NE(readSmallFile(temp.path(), 100).error().find("not a regular file"), std::string::npos);
    const std::string fifo = temp.path() + "/fifo.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_NE(readSmallFile(fifo, 100).error().find("not a regular file"), std::string::npos);
    // Directories, FIFOs and devices such as /dev/zero, which would never end, are refused as not
    // regular files.
    EXPECT_NE(readSmallFile("/dev/zero", 100).error().find("not a regular file"), std::string::npos);
    EXPECT_NE(readSmallFile(temp.path() + "/missing", 100).error().find("No such file"), std::string::npos);
}

}  // namespace
}  // namespace quillaby::core
