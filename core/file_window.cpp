/*
 * Serves header bytes from one 16384-byte buffer. The at and read methods first check whether the
 * requested range lies inside the bytes last read; when it does not, they refill the buffer with
 * one positioned read starting at the requested offset. A file that fails to open leaves m_fd
 * negative, so every request then gives nullptr or zero.
 */
#include "core/file_window.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quillaby::core {
namespace {

// One positioned read: a regular file gives fewer bytes than asked only at its end. A short
// count elsewhere makes a header look cut short, never wrong.
size_t readAt(int fd, off_t offset, unsigned char* out, size_t n) {
    for (;;) {
        const ssize_t got = ::pread(fd, out, n, offset);
        if (got >= 0) return static_cast<size_t>(got);
        // A read cut off by a signal is retried; any other error counts as zero bytes, as if the
        // file had ended there.
        if (errno != EINTR) return 0;
    }
}

}  // namespace

FileWindow::FileWindow(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}

FileWindow::~FileWindow() {
    if (m_fd >= 0) ::close(m_fd);
}

bool FileWindow::holds(off_t offset, size_t n) const {
    return offset >= m_start && offset + static_cast<off_t>(n) <= m_start + static_cast<off_t>(m_length);
}

void FileWindow::fill(off_t offset) {
    m_start = offset;
    m_length = readAt(m_fd, offset, m_window.data(), kWindow);
}

const unsigned char* FileWindow::at(off_t offset, size_t n) {
    if (m_fd < 0 || offset < 0 || n > kWindow) return nullptr;
    if (!holds(offset, n)) fill(offset);
    // After a refill the window starts at offset, so this fails only when fewer than n bytes
    // remain in the file.
    return holds(offset, n) ? m_window.data() + (offset - m_start) : nullptr;
}

size_t FileWindow::read(off_t offset, unsigned char* out, size_t n) {
    if (m_fd < 0 || offset < 0) return 0;
    // Requests larger than the window go straight to the file and leave the window as it was.
    if (n > kWindow) return readAt(m_fd, offset, out, n);
    if (!holds(offset, n)) fill(offset);
    // Example: a refill at 1200 in a file ending at 1300 gives m_length 100, so read(1200, out,
    // 200) copies 100.
    const size_t available = std::min(n, m_length - static_cast<size_t>(offset - m_start));
    std::memcpy(out, m_window.data() + (offset - m_start), available);
    return available;
}

}  // namespace quillaby::core
