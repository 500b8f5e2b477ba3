#include "shell/queue_file.h"

// How a take keeps the lines of writers that do not lock.
//
// Quillaby processes hold the lock file for every append and take, so among them a take sees the
// whole file and nothing changes until it is done. Another program may still append at any
// moment; such a writer opens the file by its name with O_APPEND, writes a whole line with one
// write() and closes it. The take must not drop such a line, whenever it lands:
//
//  1. The take reads the file from its own descriptor and remembers how many bytes it has read.
//  2. It writes what stays (the rest, or nothing) to a temporary file (core/atomic_file.h). After
//     each sync that writer asks for bytes that reached the old file past what was read, and
//     writes them too; the rename follows the first empty answer, microseconds later. With nothing
//     to keep, the file is deleted right after a look that found nothing new.
//  3. A writer that opened the old file before the rename may still write to it. The take keeps
//     reading the old file (it still holds it) until no process has it open for writing: a read
//     lease (F_SETLEASE) is granted only then, and while it is held a new writer waits for its
//     release, which the take sees as a pending break and answers by looking again.
//  4. What came that late was written before anything its writer wrote to the new file, so it is
//     put right after the text the take published, ahead of lines appended since, by one more
//     replacement of the new file, which is then drained the same way. This ends at the first
//     round that finds nothing late; a few rounds at most, in practice one.
//
// What is left: without leases (a file owned by another user, a network file system) step 3 is a
// single last look, so a writer that opened the file before the rename and writes after that look
// loses its line; and a writer that keeps the file open for more than two seconds gets no further
// wait. A writer that appends a line in several write() calls may see it split.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include "core/atomic_file.h"
#include "core/system_error.h"

namespace quillaby::shell {

namespace {

constexpr const char* kLineEnd = "\r\n";
// How long a take waits for writers that still hold a replaced queue file open.
constexpr auto kWriterWait = std::chrono::seconds(2);
constexpr auto kWriterPoll = std::chrono::milliseconds(1);
// Rounds of step 4; each needs a writer that raced the previous one.
constexpr int kMaxRounds = 20;

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// The advisory lock every Quillaby process takes around its work on the queue file.
Descriptor lockQueue(const std::string& queuePath, bool wait) {
    Descriptor lock(::open((queuePath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (!lock.valid()) return lock;
    int result;
    do {
        result = ::flock(lock.get(), LOCK_EX | (wait ? 0 : LOCK_NB));
    } while (result != 0 && errno == EINTR);
    if (result != 0) lock.reset();
    return lock;
}

// Reads fd from offset to its end into `into`, moving offset on. False at a read error, with
// what was read before it kept.
bool readFrom(int fd, off_t& offset, std::string& into) {
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return got == 0;
        into.append(buffer, static_cast<size_t>(got));
        offset += got;
    }
}

// For late bytes: a read error there ends the look, as if nothing more had come.
std::string readMore(int fd, off_t& offset) {
    std::string bytes;
    (void)readFrom(fd, offset, bytes);
    return bytes;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

core::Status appendBytes(const std::string& path, std::string_view bytes) {
    Descriptor file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    if (!file.valid()) return core::Failure{core::systemError("Cannot write", path, errno)};
    if (!writeAll(file.get(), bytes) || ::fdatasync(file.get()) != 0)
        return core::Failure{core::systemError("Cannot write", path, errno)};
    return {};
}

size_t lineEndLength(const std::string& text, size_t at) {
    if (at >= text.size()) return 0;
    if (text[at] == '\r') return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    return text[at] == '\n' ? 1 : 0;
}

}  // namespace

SplitQueue splitFirstLine(const std::string& content) {
    SplitQueue split;
    size_t end = content.find_first_of("\r\n");
    if (end == std::string::npos) end = content.size();
    split.first = content.substr(0, end);
    size_t start = end + lineEndLength(content, end);
    while (start < content.size()) {
        size_t stop = content.find_first_of("\r\n", start);
        if (stop == std::string::npos) stop = content.size();
        split.rest.append(content, start, stop - start).append(kLineEnd);
        start = stop + lineEndLength(content, stop);
    }
    return split;
}

namespace {

// Step 3: what reaches the replaced file until no process has it open for writing.
std::string drainReplaced(int fd, off_t& offset) {
    // A writer that opens the file while the lease is held breaks it, which raises SIGIO unless
    // another signal is named; SIGURG is ignored unless a program asks for it.
    ::fcntl(fd, F_SETSIG, SIGURG);
    const auto deadline = std::chrono::steady_clock::now() + kWriterWait;
    std::string late;
    for (;;) {
        late += readMore(fd, offset);
        if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
            late += readMore(fd, offset);
            const bool writerWaiting = ::fcntl(fd, F_GETLEASE) != F_RDLCK;
            ::fcntl(fd, F_SETLEASE, F_UNLCK);
            if (!writerWaiting) return late;
        } else if (errno != EAGAIN) {
            return late + readMore(fd, offset);  // no leases here
        }
        if (std::chrono::steady_clock::now() >= deadline) return late + readMore(fd, offset);
        std::this_thread::sleep_for(kWriterPoll);
    }
}

// Opens the live queue file for reading, creating it empty when it does not exist.
Descriptor openLive(const std::string& path) {
    Descriptor live(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (live.valid() || errno != ENOENT) return live;
    Descriptor created(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (!created.valid()) return created;
    created.reset();
    return Descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

// Steps 2 to 4: makes the queue file hold `keep`, then whatever others append. live is the file
// as it was read, its first `offset` bytes dealt with.
core::Status replaceQueue(const std::string& path, Descriptor live, off_t offset, std::string keep) {
    std::string carried;  // late lines of the round before, held only here
    for (int round = 0; round < kMaxRounds; ++round) {
        std::string published = keep + readMore(live.get(), offset);
        core::Status written;
        if (published.empty()) {
            if (::unlink(path.c_str()) != 0 && errno != ENOENT)
                written = core::Failure{core::systemError("Cannot delete", path, errno)};
        } else {
            written = core::writeFileAtomically(path, published, [&] {
                std::string more = readMore(live.get(), offset);
                published += more;
                return more;
            });
        }
        // The file read in this round stays as it was; only the carried lines need a place.
        if (!written) return carried.empty() ? written : appendBytes(path, carried);

        carried = drainReplaced(live.get(), offset);
        if (carried.empty()) return {};

        live = openLive(path);
        if (!live.valid()) return appendBytes(path, carried);
        offset = 0;
        std::string current;
        if (!readFrom(live.get(), offset, current)) return appendBytes(path, carried);
        const size_t ours = current.starts_with(published) ? published.size() : 0;
        keep = current.substr(0, ours) + carried + current.substr(ours);
    }
    return carried.empty() ? core::Status() : appendBytes(path, carried);
}

}  // namespace

std::string queueFilePath(const std::string& applicationFolder) { return applicationFolder + "/queue.ini"; }

QueueFile::QueueFile(std::string path) : m_path(std::move(path)) {}

core::Status QueueFile::append(const std::string& line) const {
    const Descriptor lock = lockQueue(m_path, true);
    if (!lock.valid()) return core::Failure{core::systemError("Cannot lock", m_path + ".lock", errno)};
    return appendBytes(m_path, line + kLineEnd);
}

std::optional<std::string> QueueFile::takeFirstLine(bool keepRest) const {
    // Most ticks find no queue: one look, without making and locking the lock file.
    if (::access(m_path.c_str(), F_OK) != 0 && errno == ENOENT) return std::nullopt;
    const Descriptor lock = lockQueue(m_path, false);
    if (!lock.valid()) return std::nullopt;
    // O_NONBLOCK: a FIFO put in the file's place must not hang the tick.
    Descriptor file(::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.valid()) return std::nullopt;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;

    off_t offset = 0;
    std::string content;
    if (!readFrom(file.get(), offset, content)) return std::nullopt;
    SplitQueue split = splitFirstLine(content);
    // A failure leaves the file as it was; the line is taken again next time.
    (void)replaceQueue(m_path, std::move(file), offset, keepRest ? std::move(split.rest) : std::string());
    return std::move(split.first);
}

}  // namespace quillaby::shell
