/*
 * Tests `QueueFile`, a file of folder lines that other processes append to and a server takes from
 * one line at a time. A take reports its kind (Line, Nothing, Busy, Refused or Failed) with the
 * line or a message, and a line it hands out stays held. `append` ends each line with CR LF,
 * creating the file if needed. `reclaimAbandoned` hands back lines left held by a server that
 * stopped. `leftToTake` reads the file from the offset `QueueRecord` has recorded, so the tests
 * see what remains without taking it.
 */
#include "services/queue_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "services/queue_record.h"
#include "tests/album/album_test_support.h"

namespace quillaby::services {
namespace {

using album::test::exists;
using album::test::readFile;
using album::test::TempFolder;
using album::test::writeFile;

// Used as the expected leftover when a take has removed the queue file; it reads apart from the
// nullopt for "no line handed out".
std::optional<std::string> kGone;  // the queue file does not exist

// The line a take hands out; nullopt when it hands out none.
std::optional<std::string> takeLine(const services::QueueFile& queue, bool keepRest) {
    services::QueueTake taken = queue.take(keepRest);
    // Nothing, Busy, Refused and Failed all map to nullopt, so each case compares a single
    // optional.
    if (taken.kind != services::QueueTake::Kind::Line) return std::nullopt;
    return taken.line;
}

// What is left to take: the queue file from its recorded offset on.
std::optional<std::string> leftToTake(const services::QueueFile& queue) {
    if (!exists(queue.path())) return kGone;
    const int fd = ::open(queue.path().c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    ::fstat(fd, &info);
    // `takenOffset` gets the open descriptor and its stat and gives the byte offset already taken.
    // The text from there on is what later takes would see.
    const off_t offset = services::QueueRecord(queue.path()).takenOffset(fd, info);
    ::close(fd);
    return readFile(queue.path()).substr(static_cast<size_t>(offset));
}

struct TakeCase {
    const char* name;
    std::string content;
    bool keepRest;
    std::optional<std::string> line;
    std::optional<std::string> left;
};

TEST(QueueFileTest, TakesTheFirstLineAndKeepsOrDropsTheRest) {
    // With `keepRest` true, the rest of the file stays for later takes. With it false, the file is
    // removed after the first line, as it is after the last line in either mode. "\n" alone and a
    // lone "\r" end a line just as "\r\n" does, and trailing spaces stay part of the line.
    const std::vector<TakeCase> cases = {
        {"three lines, automated", "/a\r\n/b\r\n/c\r\n", true, "/a", "/b\r\n/c\r\n"},
        {"CR LF across a read's end", std::string(65535, 'x') + "\r\n/b\r\n", true, std::string(65535, 'x'),
         "/b\r\n"},
        {"three lines, not automated", "/a\r\n/b\r\n/c\r\n", false, "/a", kGone},
        {"last line", "/a\r\n", true, "/a", kGone},
        {"last line without its line end", "/a", true, "/a", kGone},
        {"empty file", "", true, std::nullopt, kGone},
        {"empty only line", "\r\n", false, "", kGone},
        {"empty first line", "\r\n/b\r\n", true, "", "/b\r\n"},
        {"empty line inside", "/a\r\n\r\n/c\r\n", true, "/a", "\r\n/c\r\n"},
        {"lines from echo", "/a\n/b\n", true, "/a", "/b\n"},
        {"lone CR", "/a\r/b", true, "/a", "/b"},
        {"spaces kept", "/My Photos/Trip \r\n/b\r\n", true, "/My Photos/Trip ", "/b\r\n"},
    };
    for (const TakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // A fresh folder per case, so no record or lock file carries over from the case before.
        const services::QueueFile queue(services::queueFilePath(folder.path()));
        writeFile(queue.path(), c.content);
        EXPECT_EQ(takeLine(queue, c.keepRest), c.line);
        EXPECT_EQ(leftToTake(queue), c.left);
    }
}

TEST(QueueFileTest, NothingToTakeWithoutAFile) {
    TempFolder folder;
    // A missing queue file means an empty queue, not a failure.
    EXPECT_EQ(services::QueueFile(services::queueFilePath(folder.path())).take(true).kind,
              services::QueueTake::Kind::Nothing);
}

TEST(QueueFileTest, AppendsLinesInOrderCreatingTheFile) {
    TempFolder folder;
    const services::QueueFile queue(services::queueFilePath(folder.path()));
    ASSERT_TRUE(queue.append("/Photos/Holiday/").ok());
    ASSERT_TRUE(queue.append("/Photos/Trip").ok());
    // `append` ends each line with CR LF. The takes below return the lines in append order, then
    // nullopt once all are taken.
    EXPECT_EQ(readFile(queue.path()), "/Photos/Holiday/\r\n/Photos/Trip\r\n");
    EXPECT_EQ(takeLine(queue, true), "/Photos/Holiday/");
    EXPECT_EQ(takeLine(queue, true), "/Photos/Trip");
    EXPECT_EQ(takeLine(queue, true), std::nullopt);
}

TEST(QueueFileTest, ATakeWhileAnotherProcessHoldsTheLockTakesNothing) {
    TempFolder folder;
    const services::QueueFile queue(services::queueFilePath(folder.path()));
    writeFile(queue.path(), "/a\r\n");
    // The lock is the queue path plus ".lock". Opening it on a separate descriptor and taking an
    // exclusive flock plays another process holding the queue.
    const int lock = ::open((queue.path() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(lock, 0);
    // flock locks belong to the open file description, so this one stands for another process.
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    EXPECT_EQ(queue.take(true).kind, services::QueueTake::Kind::Busy);
    // A Busy take neither hands out the line nor changes the file.
    EXPECT_EQ(readFile(queue.path()), "/a\r\n");
    ::close(lock);
    // Once the lock is released, the same line is still first.
    EXPECT_EQ(takeLine(queue, true), "/a");
}

// A script under `exec 3>>queue.ini` keeps the file open between its lines: none is lost.
TEST(QueueFileTest, AWriterThatKeepsTheFileOpenLosesNothing) {
    for (const bool keepRest : {true, false}) {
        SCOPED_TRACE(keepRest ? "automated" : "not automated");
        TempFolder folder;
        const services::QueueFile queue(services::queueFilePath(folder.path()));
        writeFile(queue.path(), "/a\r\n/b\r\n");
        const int writer = ::open(queue.path().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        EXPECT_EQ(takeLine(queue, keepRest), "/a");
        // Written after the first take, through a descriptor opened before it. In the
        // not-automated pass the "/b" present at take time was dropped, yet this later "/c" is
        // still handed out.
        ASSERT_EQ(::write(writer, "/c\n", 3), 3);
        if (keepRest) {
            EXPECT_EQ(takeLine(queue, true), "/b");
        }
        EXPECT_EQ(takeLine(queue, keepRest), "/c");
        EXPECT_EQ(takeLine(queue, keepRest), std::nullopt);
        EXPECT_TRUE(exists(queue.path()));  // still open for writing: kept
        ASSERT_EQ(::write(writer, "/d\n", 3), 3);
        ::close(writer);
        EXPECT_EQ(takeLine(queue, keepRest), "/d");
        // With the writer closed, taking its last line removes the file.
        EXPECT_FALSE(exists(queue.path()));
    }
}

struct FaultCase {
    const char* name;
    std::function<void(const std::string& queuePath)> make;
    services::QueueTake::Kind kind;
    std::string messagePart;              // found in the message
    std::optional<std::string> nextLine;  // what the next take hands out, once the fault is gone
};

// Queue faults: each either refuses one line and goes on with the next, or serves nothing and says why.
TEST(QueueFileTest, QueueFaults) {
    // Builds a maker that writes the given text as the queue file.
    auto lines = [](std::string text) { return [text](const std::string& path) { writeFile(path, text); }; };
    // Control bytes are refused with the byte shown as a \x escape, and a line that is only a NUL
    // is named as control. Lines over `kMaxLineBytes` are refused as too long. These refused lines
    // are skipped and the next take gets "/ok". A symbolic link, a FIFO, a linked lock file or an
    // unwritable take record fail instead, and nothing is taken.
    const std::vector<FaultCase> cases = {
        {"NUL in a line", lines(std::string("/a\0b\r\n/ok\r\n", 9)), services::QueueTake::Kind::Refused,
         "\\x00", "/ok"},
        {"a line of NUL only", lines(std::string("\0\r\n/ok\r\n", 7)), services::QueueTake::Kind::Refused,
         "control", "/ok"},
        {"TAB", lines("/a\tb\n/ok\n"), services::QueueTake::Kind::Refused, "\\x09", "/ok"},
        {"ESC", lines("/a\x1b[2Jb\n/ok\n"), services::QueueTake::Kind::Refused, "\\x1b", "/ok"},
        {"too long", lines(std::string(services::QueueFile::kMaxLineBytes + 1, 'x') + "\n/ok\n"),
         services::QueueTake::Kind::Refused, "longer than", "/ok"},
        {"a sparse gigabyte",
         [](const std::string& path) {
             writeFile(path, "");
             // `off_t{1} << 30` is 1073741824. Extending the empty file to that size gives one
             // line of that many zero bytes, which must be refused for its length.
             ASSERT_EQ(::truncate(path.c_str(), off_t{1} << 30), 0);
             const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
             ASSERT_EQ(::write(fd, "\n/ok\n", 5), 5);
             ::close(fd);
         },
         services::QueueTake::Kind::Refused, "longer than", "/ok"},
        {"a symbolic link",
         [](const std::string& path) {
             writeFile(path + ".secret", "/secret/line\n");
             // The queue path becomes a link to a file whose line contains "secret"; the check
             // below makes sure the message does not echo it.
             ASSERT_EQ(::symlink((path + ".secret").c_str(), path.c_str()), 0);
         },
         services::QueueTake::Kind::Failed, "symbolic link", std::nullopt},
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         services::QueueTake::Kind::Failed, "not a regular file", std::nullopt},
        {"the lock a symbolic link",
         [](const std::string& path) {
             writeFile(path, "/a\n");
             // The lock path is a link to a file that does not exist; the check below makes sure
             // locking did not create it.
             ASSERT_EQ(::symlink((path + ".elsewhere").c_str(), (path + ".lock").c_str()), 0);
         },
         services::QueueTake::Kind::Failed, "Cannot lock", std::nullopt},
        {"the take cannot be recorded",
         [](const std::string& path) {
             writeFile(path, "/a\n/b\n");
             // A non-empty directory stands where the take record is written, so recording fails.
             // `nextLine` "/a" shows the line was not lost, once the directory is removed below.
             ASSERT_EQ(::mkdir((path + ".taken").c_str(), 0700), 0);
             writeFile(path + ".taken/x", "");
         },
         services::QueueTake::Kind::Failed, "Cannot write", "/a"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const services::QueueFile queue(services::queueFilePath(folder.path()));
        c.make(queue.path());
        services::QueueTake taken = queue.take(true);
        EXPECT_EQ(taken.kind, c.kind);
        EXPECT_NE(taken.message.find(c.messagePart), std::string::npos) << taken.message;
        // No fault hands out a line, and none leaves one held.
        EXPECT_TRUE(taken.line.empty());
        EXPECT_EQ(taken.message.find("secret"), std::string::npos) << taken.message;
        EXPECT_FALSE(exists(queue.path() + ".elsewhere"));
        EXPECT_FALSE(taken.held.holding());
        // Once the fault is gone (or the refused line taken), the queue goes on where it was.
        if (std::filesystem::is_directory(queue.path() + ".taken"))
            std::filesystem::remove_all(queue.path() + ".taken");
        // Faults that stay in place (nextLine nullopt) have no follow-up take.
        if (c.nextLine) {
            EXPECT_EQ(takeLine(queue, true), c.nextLine);
        }
    }
}

// A server killed during an album leaves its line held: the next server takes it again, once.
TEST(QueueFileTest, ALineLeftHeldIsTakenOnceMore) {
    TempFolder folder;
    const services::QueueFile queue(services::queueFilePath(folder.path()));
    writeFile(queue.path(), "/a\n/b\n");
    services::QueueTake first = queue.take(true);
    ASSERT_EQ(first.kind, services::QueueTake::Kind::Line);
    // A line whose server still holds it is not abandoned, so nothing is reclaimed.
    EXPECT_TRUE(queue.reclaimAbandoned().empty());  // its server is at work on it
    first.held.keepForNextServer();                 // as a kill would leave it

    std::vector<services::QueueTake> again = queue.reclaimAbandoned();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].kind, services::QueueTake::Kind::Line);
    EXPECT_EQ(again[0].line, "/a");
    again[0].held.keepForNextServer();

    // A line reclaimed once and left held again comes back Refused, with the line quoted in the
    // message. After that it is gone, so a line cannot be handed out more than twice.
    std::vector<services::QueueTake> dropped = queue.reclaimAbandoned();
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].kind, services::QueueTake::Kind::Refused);
    EXPECT_NE(dropped[0].message.find("\"/a\""), std::string::npos) << dropped[0].message;
    EXPECT_TRUE(queue.reclaimAbandoned().empty());

    // An album that ends lets its line go.
    EXPECT_EQ(takeLine(queue, true), "/b");
    EXPECT_TRUE(queue.reclaimAbandoned().empty());
    // Taking the last line removes the file, held record and all.
    EXPECT_FALSE(exists(queue.path()));
}

// A kill between holding a line and recording its take: the line is still queued and comes once.
TEST(QueueFileTest, ALineHeldButNotRecordedComesInItsTurn) {
    TempFolder folder;
    const services::QueueFile queue(services::queueFilePath(folder.path()));
    writeFile(queue.path(), "/a\n");
    struct stat info {};
    ASSERT_EQ(::stat(queue.path().c_str(), &info), 0);
    // Holds "/a" against this file's device and inode without going through `take`, so no take is
    // recorded. `reclaimAbandoned` then has nothing to hand back, and the ordinary take delivers
    // the line exactly once.
    auto held = services::HeldQueueLine::hold(queue.path(), "/a", 1, {info.st_dev, info.st_ino, 3});
    ASSERT_TRUE(held.ok());
    held->keepForNextServer();
    EXPECT_TRUE(queue.reclaimAbandoned().empty());
    EXPECT_EQ(takeLine(queue, true), "/a");
    EXPECT_TRUE(queue.reclaimAbandoned().empty());
}

}  // namespace
}  // namespace quillaby::services
