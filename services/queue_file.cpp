#include "services/queue_file.h"

// How a take keeps the lines of writers that do not lock.
//
// Quillaby processes hold the lock file for every append and take, so among them a take sees the
// whole file and nothing changes until it is done. Another program may still append at any
// moment, with O_APPEND: a shell's `echo >>` opens the file for each line, a script under
// `exec 3>>queue.ini` keeps it open between lines.
//
//  1. Lines are taken in place. The queue file is not rewritten while lines remain: a take reads
//     one line at the offset its record gives (queue_record.h), holds the line when it goes to an
//     album (held_queue_line.h) and then records the offset past it. Only after that record is
//     on disk is the line handed out; a crash before it leaves the line to be taken again.
//  2. Once everything is taken the file is removed, but only when no process holds it open for
//     writing (a read lease, F_SETLEASE, is granted only then). Otherwise it stays, with its
//     record, and the writer's next lines are taken from it.
//  3. A writer may open the file just as it is removed. The take keeps reading the removed file
//     until no process holds it open for writing (a new writer waits for the lease's release,
//     which the take sees as a pending break and answers by looking again). What came that late
//     was written before anything its writer wrote to the new file, so it is put at the new
//     file's front by one atomic replacement, which is then drained the same way: a few rounds at
//     most, in practice none or one.
//
// What is left: without leases (a file owned by another user, a network file system) step 2
// removes the emptied file anyway and step 3 is a single last look, so a writer that keeps the file
// open then loses the lines it writes afterwards. A writer that appends a line in several write()
// calls may see it split.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

#include "core/atomic_file.h"
#include "core/system_error.h"
#include "services/queue_record.h"

namespace quillaby::services {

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

// The advisory lock every Quillaby process takes around its work on the queue file; errno says
// why not (EWOULDBLOCK: another process holds it). O_NOFOLLOW: a link planted under the lock's
// name does not make a file elsewhere.
Descriptor lockQueue(const std::string& queuePath, bool wait) {
    Descriptor lock(::open((queuePath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!lock.valid()) return lock;
    int result;
    do {
        result = ::flock(lock.get(), LOCK_EX | (wait ? 0 : LOCK_NB));
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int errnum = errno;
        lock.reset();
        errno = errnum;
    }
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
    Descriptor file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666));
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

// Step 3: what reaches the removed or replaced file until no process has it open for writing.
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
    Descriptor live(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (live.valid() || errno != ENOENT) return live;
    Descriptor created(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!created.valid()) return created;
    created.reset();
    return Descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
}

// Steps 2 and 3: makes the queue file hold `keep`, then whatever others append. live is the file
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

QueueTake busy() {
    QueueTake taken;
    taken.kind = QueueTake::Kind::Busy;
    return taken;
}

QueueTake failed(std::string message) {
    QueueTake taken;
    taken.kind = QueueTake::Kind::Failed;
    taken.message = std::move(message);
    return taken;
}

// A line as a message may show it: control characters as \xNN, cut after 200 bytes.
std::string printable(const std::string& line) {
    constexpr size_t kShown = 200;
    std::string shown;
    for (size_t i = 0; i < line.size() && i < kShown; ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            shown += escaped;
        } else {
            shown += line[i];
        }
    }
    if (line.size() > kShown) shown += "...";
    return shown;
}

struct OpenedQueue {
    Descriptor file;
    struct stat info {};
    std::string message;  // why there is no file to serve; empty when there is no queue file
};

// Only a regular file is served: a symbolic link in its place is refused without being opened, so
// no message ever shows another file's lines; a FIFO must not hang the tick (O_NONBLOCK).
OpenedQueue openQueue(const std::string& path) {
    OpenedQueue opened;
    opened.file = Descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (!opened.file.valid()) {
        if (errno == ELOOP)
            opened.message = path + " is a symbolic link: it is not served";
        else if (errno != ENOENT)
            opened.message = core::systemError("Cannot read", path, errno);
        return opened;
    }
    if (::fstat(opened.file.get(), &opened.info) != 0) {
        opened.message = core::systemError("Cannot read", path, errno);
        opened.file.reset();
    } else if (!S_ISREG(opened.info.st_mode)) {
        opened.message = path + " is not a regular file: it is not served";
        opened.file.reset();
    }
    return opened;
}

struct ScannedLine {
    std::string text;     // at most QueueFile::kMaxLineBytes of it
    std::string refusal;  // why the line is refused; empty when it is served
    off_t end = 0;        // past its line end
    int readError = 0;
    bool stopped = false;
};

// Reads the line at offset, in pieces, so that a huge line costs no more memory than a short one;
// the holes of a sparse file are leapt over (they are NULs, refused anyway).
ScannedLine scanLine(int fd, off_t offset, const std::function<bool()>& stopRequested) {
    ScannedLine scanned;
    bool control = false, tooLong = false;
    std::string buffer(65536, '\0');
    off_t at = offset;
    for (;;) {
        const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), at);
        if (got < 0) {
            if (errno == EINTR) continue;
            scanned.readError = errno;
            return scanned;
        }
        const std::string_view piece(buffer.data(), static_cast<size_t>(got));
        const size_t stop = piece.find_first_of("\r\n");
        const std::string_view content = piece.substr(0, stop);
        for (const char c : content) control |= static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
        const size_t room =
            QueueFile::kMaxLineBytes - std::min(QueueFile::kMaxLineBytes, scanned.text.size());
        scanned.text.append(content.substr(0, room));
        if (stop != std::string_view::npos || got == 0) {
            tooLong = at + static_cast<off_t>(content.size()) - offset >
                      static_cast<off_t>(QueueFile::kMaxLineBytes);
            scanned.end = at + static_cast<off_t>(stop == std::string_view::npos ? 0 : stop + 1);
            // CR LF: the LF may lie in the next piece.
            char next = 0;
            if (stop != std::string_view::npos && piece[stop] == '\r' &&
                ::pread(fd, &next, 1, scanned.end) == 1 && next == '\n')
                ++scanned.end;
            break;
        }
        at += got;
        if (content.find_first_not_of('\0') == std::string_view::npos) {
            const off_t data = ::lseek(fd, at, SEEK_DATA);
            struct stat info {};
            if (data > at) {
                at = data;
            } else if (data < 0 && errno == ENXIO && ::fstat(fd, &info) == 0 && info.st_size > at) {
                at = info.st_size;  // nothing but a hole to the end
            }
        }
        if (stopRequested && stopRequested()) {
            scanned.stopped = true;
            return scanned;
        }
    }
    if (tooLong)
        scanned.refusal =
            "a line longer than " + std::to_string(QueueFile::kMaxLineBytes) + " bytes is refused";
    else if (control)
        scanned.refusal =
            "a line holding a control character is refused: \"" + printable(scanned.text) + "\"";
    if (!scanned.refusal.empty()) scanned.text.clear();
    return scanned;
}

// Removes the queue file once it is all taken (step 2), unless a writer still holds it open.
void retire(const std::string& path, Descriptor file, off_t offset, const QueueRecord& record) {
    if (::fcntl(file.get(), F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(file.get(), F_SETLEASE, F_UNLCK);
    } else if (errno == EAGAIN) {
        return;
    }
    if (replaceQueue(path, std::move(file), offset, std::string())) record.remove();
}

// Whether the line held at spot still waits in the queue file, its take never recorded.
bool stillQueued(const std::string& path, const QueueSpot& spot) {
    OpenedQueue opened = openQueue(path);
    if (!opened.file.valid()) return false;
    const struct stat& info = opened.info;
    return static_cast<unsigned long long>(info.st_dev) == spot.device &&
           static_cast<unsigned long long>(info.st_ino) == spot.inode &&
           QueueRecord(path).takenOffset(opened.file.get(), info) < spot.end;
}

}  // namespace

std::string queueFilePath(const std::string& applicationFolder) { return applicationFolder + "/queue.ini"; }

QueueFile::QueueFile(std::string path) : m_path(std::move(path)) {}

core::Status QueueFile::append(const std::string& line) const {
    const Descriptor lock = lockQueue(m_path, true);
    if (!lock.valid()) return core::Failure{core::systemError("Cannot lock", m_path + ".lock", errno)};
    return appendBytes(m_path, line + kLineEnd);
}

QueueTake QueueFile::take(bool keepRest, const std::function<bool()>& stopRequested) const {
    QueueTake taken;
    // Most ticks find no queue: one look, without making and locking the lock file.
    struct stat named {};
    if (::lstat(m_path.c_str(), &named) != 0 && errno == ENOENT) return taken;
    const Descriptor lock = lockQueue(m_path, false);
    if (!lock.valid()) {
        if (errno == EWOULDBLOCK) return busy();
        return failed(core::systemError("Cannot lock", m_path + ".lock", errno));
    }
    OpenedQueue opened = openQueue(m_path);
    if (!opened.file.valid()) {
        if (opened.message.empty()) return taken;
        return failed(opened.message);
    }
    const int fd = opened.file.get();
    const struct stat& info = opened.info;

    const QueueRecord record(m_path);
    const off_t offset = record.takenOffset(fd, info);
    if (offset >= info.st_size) {
        retire(m_path, std::move(opened.file), offset, record);
        return taken;
    }
    ScannedLine scanned = scanLine(fd, offset, stopRequested);
    if (scanned.readError) return failed(core::systemError("Cannot read", m_path, scanned.readError));
    if (scanned.stopped) return taken;

    // Without automated mode the rest goes with the line: whatever the file holds now.
    struct stat now {};
    off_t takenTo = scanned.end;
    if (!keepRest && ::fstat(fd, &now) == 0) takenTo = std::max(takenTo, now.st_size);

    if (!scanned.refusal.empty()) {
        taken.kind = QueueTake::Kind::Refused;
        taken.message = m_path + ": " + scanned.refusal;
    } else {
        taken.kind = QueueTake::Kind::Line;
        taken.line = std::move(scanned.text);
        if (keepRest && !taken.line.empty()) {
            const QueueSpot spot{static_cast<unsigned long long>(info.st_dev),
                                 static_cast<unsigned long long>(info.st_ino),
                                 static_cast<long long>(takenTo)};
            core::Result<HeldQueueLine> held = HeldQueueLine::hold(m_path, taken.line, 1, spot);
            if (!held) return failed(held.error());
            taken.held = std::move(*held);
        }
    }
    // The take counts only once it is recorded: until then the line is not handed out.
    if (const core::Status stored = record.store(fd, info, takenTo); !stored) {
        taken.held.release();
        return failed(stored.error());
    }
    if (::fstat(fd, &now) == 0 && takenTo >= now.st_size)
        retire(m_path, std::move(opened.file), takenTo, record);
    return taken;
}

std::vector<QueueTake> QueueFile::reclaimAbandoned() const {
    std::vector<QueueTake> reclaimed;
    const Descriptor lock = lockQueue(m_path, true);
    if (!lock.valid()) return reclaimed;
    for (HeldQueueLine& held : HeldQueueLine::abandoned(m_path)) {
        QueueTake taken;
        // The take was cut short before its record: the line is still queued and comes in its turn.
        if (stillQueued(m_path, held.spot())) continue;
        if (held.attempt() >= 2 || !held.nextAttempt()) {
            taken.kind = QueueTake::Kind::Refused;
            taken.message = m_path + ": dropped \"" + printable(held.line()) +
                            "\": its album was begun twice by a process that ended before the album did";
        } else {
            taken.kind = QueueTake::Kind::Line;
            taken.line = held.line();
            taken.held = std::move(held);
        }
        reclaimed.push_back(std::move(taken));
    }
    return reclaimed;
}

}  // namespace quillaby::services
