/*
 * Checks QueueFile, which hands out the first line of a queue file and then either rewrites the
 * rest or removes the file. Each test makes a fresh temporary folder, writes the queue file
 * directly, calls takeFirstLine or append, and reads the file back. The table pins down line ends:
 * CRLF, LF and a lone CR all end a line. Further tests cover a lock held on the ".lock" file
 * beside the queue, a queue file made read-only, and a writer that appends to the old file after a
 * take has replaced it.
 */
#include "shell/queue_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <thread>

#include "tests/album/album_test_support.h"

namespace quillaby::shell {
namespace {

using album::test::exists;
using album::test::readFile;
using album::test::TempFolder;
using album::test::writeFile;

// An empty optional means the case expects the file to be removed, not rewritten.
std::optional<std::string> kGone;  // the queue file does not exist

// One table row: content is written first, keepRest goes to takeFirstLine, line is the expected
// result, and left is the expected file text or kGone.
struct TakeCase {
    const char* name;
    std::string content;
    bool keepRest;
    std::string line;
    std::optional<std::string> left;
};

TEST(QueueFileTest, TakesTheFirstLineAndKeepsOrDropsTheRest) {
    // With keepRest false, everything after the first line is dropped and the file removed. Kept
    // text in CRLF form stays as it is, but "/a\n/b\n" and "/a\r/b" both leave "/b\r\n", so the
    // rest comes back with CRLF ends. An empty file yields an empty line, not nullopt, and is
    // removed.
    const std::vector<TakeCase> cases = {
        {"three lines, automated", "/a\r\n/b\r\n/c\r\n", true, "/a", "/b\r\n/c\r\n"},
        {"three lines, not automated", "/a\r\n/b\r\n/c\r\n", false, "/a", kGone},
        {"last line", "/a\r\n", true, "/a", kGone},
        {"last line without its line end", "/a", true, "/a", kGone},
        {"empty file", "", true, "", kGone},
        {"empty only line", "\r\n", false, "", kGone},
        {"empty first line", "\r\n/b\r\n", true, "", "/b\r\n"},
        {"empty line inside", "/a\r\n\r\n/c\r\n", true, "/a", "\r\n/c\r\n"},
        {"lines from echo", "/a\n/b\n", true, "/a", "/b\r\n"},
        {"lone CR", "/a\r/b", true, "/a", "/b\r\n"},
        {"spaces kept", "/My Photos/Trip \r\n/b\r\n", true, "/My Photos/Trip ", "/b\r\n"},
    };
    for (const TakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case, so no queue file is left over from the previous row.
        TempFolder folder;
        const QueueFile queue(queueFilePath(folder.path()));
        writeFile(queue.path(), c.content);
        EXPECT_EQ(queue.takeFirstLine(c.keepRest), c.line);
        if (c.left) {
            EXPECT_EQ(readFile(queue.path()), *c.left);
        } else {
            EXPECT_FALSE(exists(queue.path()));
        }
    }
}

// Without a file the result is nullopt, unlike an empty file, which gives an empty line.
TEST(QueueFileTest, NothingToTakeWithoutAFile) {
    TempFolder folder;
    EXPECT_EQ(QueueFile(queueFilePath(folder.path())).takeFirstLine(true), std::nullopt);
}

// append creates the file and ends each line with CRLF, keeping a trailing slash. The third take
// finds no file because the second take removed it.
TEST(QueueFileTest, AppendsLinesInOrderCreatingTheFile) {
    TempFolder folder;
    const QueueFile queue(queueFilePath(folder.path()));
    ASSERT_TRUE(queue.append("/Photos/Holiday/").ok());
    ASSERT_TRUE(queue.append("/Photos/Trip").ok());
    EXPECT_EQ(readFile(queue.path()), "/Photos/Holiday/\r\n/Photos/Trip\r\n");
    EXPECT_EQ(queue.takeFirstLine(true), "/Photos/Holiday/");
    EXPECT_EQ(queue.takeFirstLine(true), "/Photos/Trip");
    EXPECT_EQ(queue.takeFirstLine(true), std::nullopt);
}

TEST(QueueFileTest, ATakeWhileAnotherProcessHoldsTheLockTakesNothing) {
    TempFolder folder;
    const QueueFile queue(queueFilePath(folder.path()));
    writeFile(queue.path(), "/a\r\n");
    // The lock sits beside the queue, at its path plus ".lock"; O_CREAT makes it whether or not
    // QueueFile already has.
    const int lock = ::open((queue.path() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(lock, 0);
    // flock locks belong to the open file description, so this one stands for another process.
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    // While the lock is held, the take returns nothing and leaves the file as it was; once the
    // descriptor is closed, the same call succeeds.
    EXPECT_EQ(queue.takeFirstLine(true), std::nullopt);
    EXPECT_EQ(readFile(queue.path()), "/a\r\n");
    ::close(lock);
    EXPECT_EQ(queue.takeFirstLine(true), "/a");
}

TEST(QueueFileTest, AQueueFileThatCannotBeReplacedGivesItsLineAgain) {
    TempFolder folder;
    const QueueFile queue(queueFilePath(folder.path()));
    writeFile(queue.path(), "/a\r\n/b\r\n");
    ::chmod(queue.path().c_str(), 0444);
    // The line is returned even though the file keeps its text, so a later take would give "/a"
    // again.
    EXPECT_EQ(queue.takeFirstLine(true), "/a");
    EXPECT_EQ(readFile(queue.path()), "/a\r\n/b\r\n");
}

// Whether this file system grants a read lease: F_SETLEASE fails when it does not, and it also
// fails on a failed open with fd -1. The lease is dropped and the probe removed either way.
bool leasesWork(const std::string& folder) {
    const std::string probe = folder + "/lease-probe";
    writeFile(probe, "");
    const int fd = ::open(probe.c_str(), O_RDONLY | O_CLOEXEC);
    const bool works = ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    ::close(fd);
    ::unlink(probe.c_str());
    return works;
}

ino_t inodeOf(int fd) {
    struct stat info {};
    ::fstat(fd, &info);
    return info.st_ino;
}

// True once the queue file is another file than the one `fd` holds, or gone.
bool replaced(const std::string& path, int fd) {
    // A failed stat counts as replaced, since the file is gone.
    struct stat info {};
    return ::stat(path.c_str(), &info) != 0 || info.st_ino != inodeOf(fd);
}

// A writer without the lock opened the file before the take replaced it and writes afterwards,
// while a second one already appended to the new file: the late line is kept, ahead of the newer.
TEST(QueueFileTest, ALineWrittenToTheReplacedFileIsKeptInItsPlace) {
    TempFolder folder;
    if (!leasesWork(folder.path())) GTEST_SKIP() << "no file leases on this file system";
    // Both modes run in one folder; the unlink at the end of each pass lets the next start fresh.
    for (const bool keepRest : {true, false}) {
        SCOPED_TRACE(keepRest ? "automated" : "not automated");
        const QueueFile queue(queueFilePath(folder.path()));
        writeFile(queue.path(), "/a\r\n/b\r\n");
        // Opened before the take, so this descriptor keeps referring to the old file once the path
        // is replaced.
        const int early = ::open(queue.path().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(early, 0);

        std::optional<std::string> taken;
        // The take runs on its own thread so this thread can write while it is still running; the
        // spin waits until the path names a different inode or nothing.
        std::thread take([&] { taken = queue.takeFirstLine(keepRest); });
        while (!replaced(queue.path(), early)) std::this_thread::yield();
        // O_CREAT because, when not automated, the take may have left no file at the path.
        const int later = ::open(queue.path().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_EQ(::write(later, "/newer\n", 7), 7);
        ::close(later);
        // Written after "/newer", yet expected ahead of it in the final file.
        ASSERT_EQ(::write(early, "/late\n", 6), 6);
        ::close(early);
        take.join();

        EXPECT_EQ(taken, "/a");
        // The late and newer lines keep their LF ends, and "/b" stays only when the rest is kept.
        EXPECT_EQ(readFile(queue.path()), keepRest ? "/b\r\n/late\n/newer\n" : "/late\n/newer\n");
        ::unlink(queue.path().c_str());
    }
}

}  // namespace
}  // namespace quillaby::shell
