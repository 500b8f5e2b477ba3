#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// A short hidden name beside the target that no listing pattern ("*.htm", "*.jpg") matches.
std::string temporaryName(const std::string& path) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static thread_local std::mt19937 random{std::random_device{}()};
    std::string name = ".qb-";
    for (int i = 0; i < 10; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    const size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name + ".tmp";
}

}  // namespace

Status writeFileAtomically(const std::string& path, std::string_view content) {
    return writeFileAtomically(path, content, {});
}

Status writeFileAtomically(const std::string& path, std::string_view content,
                           const std::function<std::string()>& lateContent) {
    auto fail = [&](int errnum) { return Failure{systemError("Cannot write", path, errnum)}; };

    struct stat old {};
    const bool replacing = ::stat(path.c_str(), &old) == 0;
    if (replacing && S_ISREG(old.st_mode) && (old.st_mode & S_IWUSR) == 0) return fail(EACCES);

    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = temporaryName(path);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return fail(errno);
    }
    if (fd < 0) return fail(EEXIST);
    FileDescriptor file(fd);

    auto discard = [&](int errnum) {
        file.close();
        ::unlink(temporary.c_str());
        return fail(errnum);
    };

    if (replacing && S_ISREG(old.st_mode)) ::fchmod(file.get(), old.st_mode & 07777);
    if (!writeAll(file.get(), content)) return discard(errno);
    if (::fsync(file.get()) != 0) return discard(errno);
    // Asked after each sync, so that nothing slow lies between its last empty answer and the rename.
    while (lateContent) {
        const std::string late = lateContent();
        if (late.empty()) break;
        if (!writeAll(file.get(), late)) return discard(errno);
        if (::fsync(file.get()) != 0) return discard(errno);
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
    // Make the rename itself durable; a failure here cannot undo the write, so it is not reported.
    const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

Result<std::string> readSmallFile(const std::string& path, size_t maxBytes) {
    auto fail = [&](int errnum) { return Failure{systemError("Cannot read", path, errnum)}; };
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) return fail(errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return fail(errno);
    if (!S_ISREG(info.st_mode)) return Failure{"Cannot read " + path + ": not a regular file"};
    if (static_cast<unsigned long long>(info.st_size) > maxBytes)
        return Failure{"Cannot read " + path + ": the file is larger than " + std::to_string(maxBytes) + " bytes"};

    std::string content;
    content.resize(static_cast<size_t>(info.st_size));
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

Status copyFileAtomically(const std::string& source, const std::string& target) {
    // Style resources (CSS, pictures, scripts) are small; a huge one is refused, not copied.
    constexpr size_t kMaxResourceBytes = size_t{256} << 20;
    Result<std::string> content = readSmallFile(source, kMaxResourceBytes);
    if (!content) return Failure{content.error()};
    return writeFileAtomically(target, *content);
}

}  // namespace quillaby::core
