#pragma once
// An advisory lock (flock) on a file that several processes share. While one FileLock on a path
// is held, no other is granted, in this process or another; a process that ends, even killed,
// lets go of its locks. The lock file is made when missing. It may be removed as the lock is let
// go, so that it lies about only while someone holds it: a waiter that then gets the lock of the
// removed file sees so and locks the path afresh.

#include <functional>
#include <string>

#include "core/result.h"

namespace quillaby::core {

class FileLock {
public:
    enum class AtRelease { KeepFile, RemoveFile };

    // Waits for the lock of path. While another holder has it, keepWaiting is asked between short
    // waits; when it says no, the wait ends with a failure. Failures read "Cannot lock <path>: <why>".
    static Result<FileLock> acquire(const std::string& path, AtRelease atRelease,
                                    const std::function<bool()>& keepWaiting);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // Lets go early; the destructor then does nothing.
    void release();

private:
    FileLock(int fd, std::string path, AtRelease atRelease);

    int m_fd = -1;
    std::string m_path;
    AtRelease m_atRelease = AtRelease::KeepFile;
};

}  // namespace quillaby::core
