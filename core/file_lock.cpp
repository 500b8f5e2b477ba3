#include "core/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include "core/system_error.h"

namespace quillaby::core {

namespace {

// Short enough that a waiter follows a quick holder closely, long enough to cost nothing.
constexpr std::chrono::milliseconds kRetryInterval{5};

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

Result<FileLock> FileLock::acquire(const std::string& path, AtRelease atRelease,
                                   const std::function<bool()>& keepWaiting) {
    auto fail = [&](int errnum) { return Failure{systemError("Cannot lock", path, errnum)}; };
    for (;;) {
        // O_NOFOLLOW: a link planted under the lock's name does not make a file elsewhere.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) return fail(errno);
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int errnum = errno;
            if (errnum == EINTR) continue;
            if (errnum != EWOULDBLOCK) {
                ::close(fd);
                return fail(errnum);
            }
            if (!keepWaiting()) {
                ::close(fd);
                return Failure{"Cannot lock " + path + ": another process holds it"};
            }
            std::this_thread::sleep_for(kRetryInterval);
        }
        // The lock of a file its last holder removed guards nothing: lock the path afresh.
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && sameFile(held, named))
            return FileLock(fd, path, atRelease);
        ::close(fd);
    }
}

FileLock::FileLock(int fd, std::string path, AtRelease atRelease)
    : m_fd(fd), m_path(std::move(path)), m_atRelease(atRelease) {}

FileLock::FileLock(FileLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)), m_atRelease(other.m_atRelease) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
        m_atRelease = other.m_atRelease;
    }
    return *this;
}

FileLock::~FileLock() { release(); }

void FileLock::release() {
    if (m_fd < 0) return;
    // Removed while still held, so nobody locks the old file believing it to be the path's.
    if (m_atRelease == AtRelease::RemoveFile) ::unlink(m_path.c_str());
    ::close(m_fd);
    m_fd = -1;
}

}  // namespace quillaby::core
