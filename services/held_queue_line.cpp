/*
 * Keeps a queue line that was taken for an album in a small locked file beside the queue file, so
 * that a process killed mid-album leaves the line behind for the next server. hold makes a file
 * under a fresh name, locks it with flock, writes the record and syncs it. abandoned finds such
 * files that no process locks any more, parses them and keeps them locked. Each object owns one
 * descriptor and its lock: release unlinks and closes it, keepForNextServer only closes it, and
 * nextAttempt rewrites the leading digit in place.
 */
#include "services/held_queue_line.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <utility>

#include "core/system_error.h"

namespace quillaby::services {

namespace {

// "<attempt> <device> <inode> <end>\n<line>": the attempt is one digit, so that counting one
// more rewrites a single byte in place.
std::string recordText(int attempt, const QueueSpot& spot, const std::string& line) {
    // Example: attempt 1, device 2049, inode 77, end 130 gives "1 2049 77 130\n" followed by the
    // line.
    return std::to_string(attempt) + ' ' + std::to_string(spot.device) + ' ' + std::to_string(spot.inode) +
           ' ' + std::to_string(spot.end) + '\n' + line;
}

std::string heldPrefix(const std::string& queuePath) { return queuePath + ".held-"; }

std::string heldName(const std::string& queuePath) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static thread_local std::mt19937 random{std::random_device{}()};
    std::string name = heldPrefix(queuePath);
    // Ten characters from 36; sizeof counts the terminating NUL, hence the minus one.
    for (int i = 0; i < 10; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure, so the loop cannot spin forever.
        if (written <= 0) return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // The size check comes before appending, so at most about 1 MiB plus one 4096-byte buffer
        // is read; a read error returns what was read so far.
        if (got <= 0 || text.size() > (size_t{1} << 20)) return text;
        text.append(buffer, static_cast<size_t>(got));
    }
}

}  // namespace

HeldQueueLine::HeldQueueLine(int fd, std::string path, std::string line, int attempt, QueueSpot spot)
    : m_fd(fd), m_path(std::move(path)), m_line(std::move(line)), m_attempt(attempt), m_spot(spot) {}

core::Result<HeldQueueLine> HeldQueueLine::hold(const std::string& queuePath, const std::string& line,
                                                int attempt, QueueSpot spot) {
    for (int tries = 0; tries < 100; ++tries) {
        const std::string path = heldName(queuePath);
        // O_EXCL makes a name already in use fail with EEXIST, and then another name is tried, up
        // to 100 in all.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return core::Failure{core::systemError("Cannot write", path, errno)};
        }
        HeldQueueLine held(fd, path, line, attempt, spot);
        // Locked before anyone could look for it: the queue lock is held while holding a line.
        if (::flock(fd, LOCK_EX) != 0 || !writeAll(fd, recordText(attempt, spot, line)) || ::fsync(fd) != 0) {
            const int errnum = errno;
            // Unlinks the half-written file, so no damaged record stays for abandoned to find.
            held.release();
            return core::Failure{core::systemError("Cannot write", path, errnum)};
        }
        return held;
    }
    return core::Failure{core::systemError("Cannot write", heldPrefix(queuePath), EEXIST)};
}

std::vector<HeldQueueLine> HeldQueueLine::abandoned(const std::string& queuePath) {
    std::vector<HeldQueueLine> found;
    const size_t slash = queuePath.rfind('/');
    // With no slash, slash + 1 wraps to 0, so the whole path is the file name and "." is listed;
    // otherwise the folder keeps its trailing slash for joining.
    const std::string folder = slash == std::string::npos ? "." : queuePath.substr(0, slash + 1);
    const std::string prefix = heldPrefix(queuePath.substr(slash + 1));
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return found;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (!name.starts_with(prefix)) continue;
        const std::string path = (slash == std::string::npos ? std::string() : folder) + name;
        // O_NONBLOCK: a FIFO under a matching name cannot block the open.
        const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info {};
        // Locked: its process is still at work on the album.
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        const std::string text = readAll(fd);
        const size_t lineStart = text.find('\n');
        int attempt = 0;
        QueueSpot spot;
        // A valid record needs a newline, four numbers and a one-digit attempt from 1 to 9;
        // anything else is unlinked while this process holds its lock.
        if (lineStart == std::string::npos ||
            std::sscanf(text.c_str(), "%d %llu %llu %lld", &attempt, &spot.device, &spot.inode, &spot.end) !=
                4 ||
            attempt < 1 || attempt > 9) {
            ::unlink(path.c_str());
            ::close(fd);
            continue;
        }
        // The descriptor stays open and locked, owned by the new object.
        found.push_back(HeldQueueLine(fd, path, text.substr(lineStart + 1), attempt, spot));
    }
    ::closedir(listing);
    return found;
}

// The moved-from object gets -1, so its destructor neither unlinks nor closes the file.
HeldQueueLine::HeldQueueLine(HeldQueueLine&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_path(std::move(other.m_path)),
      m_line(std::move(other.m_line)),
      m_attempt(other.m_attempt),
      m_spot(other.m_spot) {}

HeldQueueLine& HeldQueueLine::operator=(HeldQueueLine&& other) noexcept {
    if (this != &other) {
        // The record this object held goes first, so assigning over a holding object removes its
        // file.
        release();
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
        m_line = std::move(other.m_line);
        m_attempt = other.m_attempt;
        m_spot = other.m_spot;
    }
    return *this;
}

HeldQueueLine::~HeldQueueLine() { release(); }

bool HeldQueueLine::nextAttempt() {
    if (m_fd < 0 || m_attempt >= 9) return false;
    // Example: m_attempt 1 writes '2' at offset 0; 9 is refused, since 10 would take two bytes.
    const char digit = static_cast<char>('0' + m_attempt + 1);
    if (::pwrite(m_fd, &digit, 1, 0) != 1 || ::fsync(m_fd) != 0) return false;
    // Counted only after the byte reached the disk.
    ++m_attempt;
    return true;
}

void HeldQueueLine::keepForNextServer() {
    // Closing drops the flock but leaves the file, unlocked, for abandoned in a later server.
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

void HeldQueueLine::release() {
    if (m_fd < 0) return;
    // Removed while still locked, so that no one takes it up in between.
    ::unlink(m_path.c_str());
    ::close(m_fd);
    m_fd = -1;
}

}  // namespace quillaby::services
