#include "core/file_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>

#include "tests/support/temp_folder.h"

namespace quillaby::core {
namespace {

using test::TempFolder;

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Another FileLock on the path, giving up at once when it is taken.
bool lockIsFree(const std::string& path) {
    return FileLock::acquire(path, FileLock::AtRelease::KeepFile, [] { return false; }).ok();
}

TEST(FileLockTest, HeldLockKeepsOthersWaitingUntilReleased) {
    TempFolder temp;
    for (const auto atRelease : {FileLock::AtRelease::KeepFile, FileLock::AtRelease::RemoveFile}) {
        const std::string path = temp.path() + "/.lock";
        auto held = FileLock::acquire(path, atRelease, [] { return false; });
        ASSERT_TRUE(held) << held.error();
        EXPECT_TRUE(exists(path));

        int waits = 0;
        const auto refused =
            FileLock::acquire(path, FileLock::AtRelease::KeepFile, [&] { return ++waits < 3; });
        EXPECT_FALSE(refused);
        EXPECT_EQ(waits, 3);
        EXPECT_EQ(refused.error(), "Cannot lock " + path + ": another process holds it");

        held->release();
        EXPECT_EQ(exists(path), atRelease == FileLock::AtRelease::KeepFile);
        EXPECT_TRUE(lockIsFree(path));
        ::unlink(path.c_str());
    }
}

// A waiter that gets the lock of the file its holder removed on release must not take that for
// the path's lock: a third comer would make a new file and lock it too.
TEST(FileLockTest, WaiterOfARemovedFileLocksThePathAfresh) {
    TempFolder temp;
    const std::string path = temp.path() + "/.lock";
    std::optional<FileLock> first;
    first.emplace(FileLock::acquire(path, FileLock::AtRelease::RemoveFile, [] { return false; }).value());

    auto second = FileLock::acquire(path, FileLock::AtRelease::RemoveFile, [&] {
        first.reset();  // lets go and removes the file while the second holds it open
        return true;
    });
    ASSERT_TRUE(second) << second.error();
    EXPECT_TRUE(exists(path));
    EXPECT_FALSE(lockIsFree(path));
}

TEST(FileLockTest, FolderThatCannotHoldTheLockFileIsAReason) {
    TempFolder temp;
    const std::string path = temp.path() + "/missing/.lock";
    const auto lock = FileLock::acquire(path, FileLock::AtRelease::RemoveFile, [] { return true; });
    ASSERT_FALSE(lock);
    EXPECT_EQ(lock.error(), "Cannot lock " + path + ": No such file or directory");
}

}  // namespace
}  // namespace quillaby::core
