#include "core/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <random>

#include "core/system_error.h"

namespace quillaby::core {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now so that a failing close (a full disk on some file systems) is seen.
    int close() {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

bool writeAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        content.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

constexpr std::string_view kTemporaryPrefix = ".qb-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr size_t kTemporaryLetters = 10;

// A short hidden name beside the target that no listing pattern ("*.htm", "*.jpg") matches.
std::string temporaryName(const std::string& path) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static thread_local std::mt19937 random{std::random_device{}()};
    std::string name(kTemporaryPrefix);
    for (size_t i = 0; i < kTemporaryLetters; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    name += kTemporarySuffix;
    const size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name;
}

bool isTemporaryName(std::string_view name) {
    return name.size() == kTemporaryPrefix.size() + kTemporaryLetters + kTemporarySuffix.size() &&
           name.starts_with(kTemporaryPrefix) && name.ends_with(kTemporarySuffix);
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Gives the unnamed file fd a temporary name beside path; false with errno set when it cannot.
bool nameUnnamedFile(int fd, const std::string& path, std::string& temporary) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = temporaryName(path);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

// A named temporary file beside path, created and locked; -1 with errno set when none can be made.
int openNamedTemporary(const std::string& path, std::string& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = temporaryName(path);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        // Where the file system has no locks, no sweep can take the file either.
        if (::flock(fd, LOCK_EX) != 0) return fd;
        // A sweep may have taken the file between its making and its locking: then start again.
        struct stat made {};
        if (::fstat(fd, &made) != 0 || made.st_nlink > 0) return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

enum class Naming { Unnamed, Named };

// Unnamed files are named through /proc; without it (or where naming them is refused, found out
// once) every write goes straight to a named temporary file instead of writing its content twice.
std::atomic<bool> unnamedFilesUsable{::access("/proc/self/fd", X_OK) == 0};

// The write itself. The temporary file is locked from its making to its rename, so that a sweep of
// the folder (removeAbandonedTemporaryFiles) leaves it alone; an unnamed one gets its name only
// once its content is on disk, so a kill before that leaves nothing behind.
// Returns nullopt when an unnamed file cannot be had or named here: then the caller goes on with a
// named one.
// late holds what lateContent gave to an earlier attempt: it is written after content, and what
// lateContent gives now is added to it, so that a second attempt loses nothing already asked for.
std::optional<Status> writeThrough(Naming naming, const std::string& path, std::string_view content,
                                   const std::function<std::string()>& lateContent, std::string& late,
                                   const struct stat* old, mode_t newFileLimit) {
    auto fail = [&](int errnum) { return Failure{systemError("Cannot write", path, errnum)}; };

    std::string temporary;
    int fd = -1;
    if (naming == Naming::Unnamed) {
        fd = ::open(folderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return std::nullopt;
            return fail(errno);
        }
        ::flock(fd, LOCK_EX);  // no one else can see it yet: never waits
    } else {
        fd = openNamedTemporary(path, temporary);
        if (fd < 0) return fail(errno);
    }
    FileDescriptor file(fd);
    // Holds the lock after `file` is closed (to see a failing close) until the rename is done.
    FileDescriptor lock(::fcntl(fd, F_DUPFD_CLOEXEC, 0));

    auto discard = [&](int errnum) {
        file.close();
        if (!temporary.empty()) ::unlink(temporary.c_str());
        return fail(errnum);
    };

    if (old) {
        ::fchmod(file.get(), old->st_mode & 07777);
    } else if ((newFileLimit & 07777) != 07777) {
        struct stat made {};
        if (::fstat(file.get(), &made) != 0 || ::fchmod(file.get(), made.st_mode & newFileLimit & 07777) != 0)
            return discard(errno);
    }
    if (!writeAll(file.get(), content) || !writeAll(file.get(), late)) return discard(errno);
    if (::fsync(file.get()) != 0) return discard(errno);
    // Asked after each sync, so that nothing slow lies between its last empty answer and the rename.
    while (lateContent) {
        const std::string more = lateContent();
        if (more.empty()) break;
        late += more;
        if (!writeAll(file.get(), more)) return discard(errno);
        if (::fsync(file.get()) != 0) return discard(errno);
    }
    if (naming == Naming::Unnamed && !nameUnnamedFile(file.get(), path, temporary)) {
        const int errnum = errno;
        // No /proc to name it through: a named file can still be written, now and from now on.
        if (errnum == ENOENT || errnum == EPERM) {
            unnamedFilesUsable.store(false, std::memory_order_relaxed);
            return std::nullopt;
        }
        temporary.clear();
        return discard(errnum);
    }
    if (file.close() != 0) {
        const int errnum = errno;
        ::unlink(temporary.c_str());
        return fail(errnum);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int errnum = errno;
        ::unlink(temporary.c_str());
        return fail(errnum);
    }
    return Status{};
}

// newFileLimit: the permission bits a file that did not exist before may have at most.
Status writeFile(const std::string& path, std::string_view content,
                 const std::function<std::string()>& lateContent, mode_t newFileLimit) {
    struct stat old {};
    const bool replacing = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    if (replacing && (old.st_mode & S_IWUSR) == 0) return Failure{systemError("Cannot write", path, EACCES)};

    std::optional<Status> written;
    std::string late;
    if (unnamedFilesUsable.load(std::memory_order_relaxed))
        written = writeThrough(Naming::Unnamed, path, content, lateContent, late, replacing ? &old : nullptr,
                               newFileLimit);
    if (!written)
        written = writeThrough(Naming::Named, path, content, lateContent, late, replacing ? &old : nullptr,
                               newFileLimit);
    if (!*written) return *written;
    // Make the rename itself durable; a failure here cannot undo the write, so it is not reported.
    const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

}  // namespace

Status writeFileAtomically(const std::string& path, std::string_view content) {
    return writeFile(path, content, {}, 07777);
}

Status writeFileAtomically(const std::string& path, std::string_view content,
                           const std::function<std::string()>& lateContent) {
    return writeFile(path, content, lateContent, 07777);
}

Result<std::unique_ptr<StagedFile>> StagedFile::create(const std::string& target) {
    auto fail = [&](int errnum) { return Failure{systemError("Cannot write", target, errnum)}; };
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode) && (old.st_mode & S_IWUSR) == 0)
        return fail(EACCES);
    std::string temporary;
    int fd = -1;
    if (unnamedFilesUsable.load(std::memory_order_relaxed)) {
        // Read and write: the path under /proc opens with the access the file was made with.
        fd = ::open(folderOf(target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return fail(errno);
        if (fd >= 0) ::flock(fd, LOCK_EX);
    }
    if (fd < 0) {
        fd = openNamedTemporary(target, temporary);
        if (fd < 0) return fail(errno);
    }
    return std::unique_ptr<StagedFile>(new StagedFile(target, fd, std::move(temporary)));
}

StagedFile::StagedFile(std::string target, int fd, std::string temporary)
    : m_target(std::move(target)),
      m_fd(fd),
      m_temporary(std::move(temporary)),
      m_path(m_temporary.empty() ? "/proc/self/fd/" + std::to_string(fd) : m_temporary) {}

StagedFile::~StagedFile() {
    if (m_fd < 0) return;
    if (!m_temporary.empty()) ::unlink(m_temporary.c_str());
    ::close(m_fd);
}

Status StagedFile::commit() {
    auto fail = [&](int errnum) { return Failure{systemError("Cannot write", m_target, errnum)}; };
    if (m_fd < 0) return fail(EBADF);
    if (::fsync(m_fd) != 0) return fail(errno);
    if (m_temporary.empty() && !nameUnnamedFile(m_fd, m_target, m_temporary)) {
        m_temporary.clear();
        return fail(errno);
    }
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) return fail(errno);
    m_temporary.clear();
    ::close(m_fd);  // the lock goes with it, now that the temporary name is gone
    m_fd = -1;
    const int folder = ::open(folderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

void removeAbandonedTemporaryFiles(const std::string& folder) {
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return;
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    while (const dirent* entry = ::readdir(listing)) {
        if (!isTemporaryName(entry->d_name)) continue;
        const std::string path = prefix + entry->d_name;
        FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat held {
        }, named{};
        if (file.get() < 0 || ::fstat(file.get(), &held) != 0 || !S_ISREG(held.st_mode)) continue;
        // Locked: a writer is at work on it. Unlocked: its writer is gone.
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;
        if (::lstat(path.c_str(), &named) == 0 && sameFile(held, named)) ::unlink(path.c_str());
    }
    ::closedir(listing);
}

namespace {

enum class Larger { Refused, Cut };

// readSmallFile of an open file; info receives its fstat. A larger file is refused, or read as
// far as maxBytes.
Result<std::string> readSmallFile(const FileDescriptor& file, const std::string& path, size_t maxBytes,
                                  struct stat& info, Larger larger = Larger::Refused) {
    auto fail = [&](int errnum) { return Failure{systemError("Cannot read", path, errnum)}; };
    if (file.get() < 0) return fail(errno);
    if (::fstat(file.get(), &info) != 0) return fail(errno);
    if (!S_ISREG(info.st_mode)) return Failure{"Cannot read " + path + ": not a regular file"};
    if (static_cast<unsigned long long>(info.st_size) > maxBytes && larger == Larger::Refused)
        return Failure{"Cannot read " + path + ": the file is larger than " + std::to_string(maxBytes) +
                       " bytes"};

    std::string content;
    content.resize(std::min(maxBytes, static_cast<size_t>(info.st_size)));
    size_t done = 0;
    for (;;) {
        if (done == content.size()) {
            if (content.size() >= maxBytes) break;  // grew while being read: take what fits
            content.resize(std::min(maxBytes, content.size() + 65536));
        }
        const ssize_t got = ::read(file.get(), content.data() + done, content.size() - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    content.resize(done);
    return content;
}

}  // namespace

Result<std::string> readSmallFile(const std::string& path, size_t maxBytes) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused as no regular file.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    return readSmallFile(file, path, maxBytes, info);
}

Result<std::string> readFileStart(const std::string& path, size_t maxBytes) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    return readSmallFile(file, path, maxBytes, info, Larger::Cut);
}

Status copyFileAtomically(const std::string& source, const std::string& target) {
    // Style resources (CSS, pictures, scripts) are small; a huge one is refused, not copied.
    constexpr size_t kMaxResourceBytes = size_t{256} << 20;
    const FileDescriptor file(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    struct stat info {};
    Result<std::string> content = readSmallFile(file, source, kMaxResourceBytes, info);
    if (!content) return Failure{content.error()};
    // The copy may be published: it is never readable by more people than its source.
    return writeFile(target, *content, {}, info.st_mode & 0777);
}

}  // namespace quillaby::core
