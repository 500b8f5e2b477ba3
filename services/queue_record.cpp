/*
 * Records how far a queue file has been taken, in a small side file that is always written whole
 * through writeFileAtomically. store reads up to 32 bytes before the offset and writes a magic
 * line, then the file's device, inode, offset and those bytes in hex. takenOffset reads the record
 * back and answers 0 unless every part still matches the open file, so a queue that was replaced,
 * truncated or rewritten is taken from its beginning. remove deletes the record.
 */
#include "services/queue_record.h"

#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "core/atomic_file.h"

namespace quillaby::services {

namespace {

// How many of the last bytes taken the record keeps to know its file again.
constexpr off_t kTailBytes = 32;
constexpr const char* kMagic = "quillaby-queue-taken 1";

std::string toHex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

// The bytes before offset in fd, at most kTailBytes; nullopt-like empty with ok false on a short read.
bool readTail(int fd, off_t offset, std::string& tail) {
    // Offset 100 reads bytes 68 to 99, offset 10 reads bytes 0 to 9, and offset 0 reads nothing
    // and succeeds.
    const off_t start = offset > kTailBytes ? offset - kTailBytes : 0;
    tail.assign(static_cast<size_t>(offset - start), '\0');
    size_t done = 0;
    while (done < tail.size()) {
        const ssize_t got =
            ::pread(fd, tail.data() + done, tail.size() - done, start + static_cast<off_t>(done));
        // A zero read means the file now ends before offset.
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

QueueRecord::QueueRecord(const std::string& queuePath) : m_path(queuePath + ".taken") {}

off_t QueueRecord::takenOffset(int fd, const struct stat& info) const {
    const core::Result<std::string> text = core::readSmallFile(m_path, 4096);
    if (!text) return 0;
    std::istringstream in(*text);
    std::string magic;
    unsigned long long device = 0, inode = 0;
    long long offset = 0;
    std::string hex;
    if (!std::getline(in, magic) || magic != kMagic || !(in >> device >> inode >> offset)) return 0;
    in >> hex;  // empty at offset 0
    if (device != static_cast<unsigned long long>(info.st_dev) ||
        inode != static_cast<unsigned long long>(info.st_ino) || offset <= 0 || offset > info.st_size)
        return 0;
    std::string tail;
    // A matching inode and size are not enough: changed bytes just before the offset also send
    // taking back to 0.
    if (!readTail(fd, static_cast<off_t>(offset), tail) || toHex(tail) != hex) return 0;
    return static_cast<off_t>(offset);
}

core::Status QueueRecord::store(int fd, const struct stat& info, off_t offset) const {
    std::string tail;
    if (!readTail(fd, offset, tail)) return core::Failure{"Cannot read the queue file"};
    std::ostringstream out;
    out << kMagic << '\n'
        << static_cast<unsigned long long>(info.st_dev) << ' ' << static_cast<unsigned long long>(info.st_ino)
        << ' ' << static_cast<long long>(offset) << ' ' << toHex(tail) << '\n';
    return core::writeFileAtomically(m_path, out.str());
}

void QueueRecord::remove() const { ::unlink(m_path.c_str()); }

}  // namespace quillaby::services
