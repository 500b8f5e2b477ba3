/*
 * Each write goes to a hidden temporary file beside the target, created with O_EXCL under a fresh
 * name. writeFileAtomically fills that file, fsyncs it, closes it and renames it over the target,
 * then fsyncs the folder. readWholeFile loads a file in 64 KiB reads, and copyFileAtomically
 * chains the two, so a copy holds the whole source in memory. FileDescriptor closes whatever
 * descriptor is still open on an early return, and its close() lets the write path see a failing
 * close before the rename.
 */
#include "album/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>

#include "album/workspace.h"

namespace quillaby::album {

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
        // Marks the descriptor gone so the destructor does not close it a second time, even when
        // ::close failed.
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

// Loops because write may store fewer bytes than asked. An interrupted call is retried; any other
// error returns false with errno left for the caller to report.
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

// The folder to fsync after the rename: "a/b.txt" gives "a", "/b.txt" gives "/", and a bare
// "b.txt" gives "." for the working folder.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A hidden name beside the target that no listing pattern ("*.htm", "*.txt") matches.
std::string temporaryName(const std::string& path) {
    // The counter keeps names from one process apart, and the pid keeps them apart from other
    // processes. For "a/b.htm" the result is "a/.b.htm.<pid>-<n>-<r>.part".
    static std::atomic<unsigned> counter{0};
    static thread_local std::mt19937 random{std::random_device{}()};
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + name + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(random() % 1000000) + ".part";
}

}  // namespace

bool writeFileAtomically(const std::string& path, std::string_view content, std::string* error) {
    auto fail = [&](int errnum) {
        if (error) *error = systemError("Cannot write", path, errnum);
        return false;
    };

    std::string temporary;
    int fd = -1;
    // With O_EXCL, open fails with EEXIST rather than reuse an existing file, so a clash just
    // draws a new name. Any other error ends at once, and after 100 clashes the write fails as
    // EEXIST.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = temporaryName(path);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return fail(errno);
    }
    if (fd < 0) return fail(EEXIST);
    FileDescriptor file(fd);

    // Closes before unlinking; the close result is ignored since an error is already being
    // reported.
    auto discard = [&](int errnum) {
        file.close();
        ::unlink(temporary.c_str());
        return fail(errnum);
    };

    struct stat old {};
    // A replaced regular file passes its permission bits, special bits included, to the new one; a
    // new target keeps the mode from open. A failing fchmod is ignored.
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(file.get(), old.st_mode & 07777);

    if (!writeAll(file.get(), content)) return discard(errno);
    // The data is flushed before the rename, so the new name cannot point at content not yet on
    // disk.
    if (::fsync(file.get()) != 0) return discard(errno);
    // A failing close counts as a failed write; errno is saved before unlink can change it.
    if (file.close() != 0) {
        const int errnum = errno;
        ::unlink(temporary.c_str());
        return fail(errnum);
    }
    // rename swaps the target in one step, so readers see the old or the new file; on failure only
    // the temporary file is removed.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int errnum = errno;
        ::unlink(temporary.c_str());
        return fail(errnum);
    }
    // Make the rename itself durable; a failure here cannot undo the write, so it is not reported.
    const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

// content is cleared first, so after a failure it holds only what was read before the error.
bool readWholeFile(const std::string& path, std::string& content, std::string* error) {
    content.clear();
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        if (error) *error = systemError("Cannot read", path, errno);
        return false;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            if (error) *error = systemError("Cannot read", path, errno);
            return false;
        }
        // A read of zero bytes is the end of the file; an empty file gives true with empty
        // content.
        if (got == 0) return true;
        content.append(buffer, static_cast<size_t>(got));
    }
}

bool copyFileAtomically(const std::string& source, const std::string& target, std::string* error) {
    std::string content;
    if (!readWholeFile(source, content, error)) return false;
    return writeFileAtomically(target, content, error);
}

}  // namespace quillaby::album
