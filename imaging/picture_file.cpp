#include "imaging/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quillaby::imaging {
namespace {

// Large enough that a camera photo's EXIF and ICC segments come in one read, small enough that
// keeping it per worker costs nothing.
constexpr size_t kChunk = size_t{256} << 10;

}  // namespace

PictureFile::~PictureFile() { close(); }

bool PictureFile::open(const std::string& path) {
    close();
    m_error.clear();
    // Non-blocking, so that a named pipe given for a photo is turned down instead of waited on.
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0) {
        m_error = std::string("the file cannot be opened: ") + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        m_error = "not a regular file";
        close();
        return false;
    }
    m_size = static_cast<uint64_t>(info.st_size);
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return true;
}

void PictureFile::close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    // A head grown for a file with large marker segments is not kept for the next picture.
    if (m_capacity > 4 * kChunk) {
        m_buffer.reset();
        m_capacity = 0;
    }
    m_size = 0;
    m_headSize = 0;
    m_headValid = false;
    m_position = 0;
    m_limit = UINT64_MAX;
}

void PictureFile::reserve(size_t bytes) {
    if (bytes <= m_capacity) return;
    const size_t capacity = std::max(bytes, kChunk);
    std::unique_ptr<unsigned char[]> bigger(new unsigned char[capacity]);
    if (m_headValid) std::memcpy(bigger.get(), m_buffer.get(), m_headSize);
    m_buffer = std::move(bigger);
    m_capacity = capacity;
}

size_t PictureFile::readAt(uint64_t offset, unsigned char* dst, size_t bytes) const {
    if (offset >= m_limit || cancelled()) return 0;
    bytes = static_cast<size_t>(std::min<uint64_t>(bytes, m_limit - offset));
    size_t done = 0;
    while (done < bytes) {
        const ssize_t n = ::pread(m_fd, dst + done, bytes - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

const unsigned char* PictureFile::head(size_t bytes) {
    bytes = static_cast<size_t>(std::min<uint64_t>(bytes, m_size));
    if (!m_headValid) m_headSize = 0;
    if (bytes > m_headSize) {
        reserve(bytes);
        m_headSize += readAt(m_headSize, m_buffer.get() + m_headSize, bytes - m_headSize);
    }
    m_headValid = true;
    m_position = m_headSize;
    return m_buffer.get();
}

size_t PictureFile::next(const unsigned char*& data) {
    reserve(kChunk);
    m_headValid = false;
    const size_t n = readAt(m_position, m_buffer.get(), kChunk);
    m_position += n;
    data = m_buffer.get();
    return n;
}

void PictureFile::skip(uint64_t bytes) { m_position += bytes; }

int PictureFile::peek() const {
    unsigned char byte = 0;
    return readAt(m_position, &byte, 1) == 1 ? byte : -1;
}

}  // namespace quillaby::imaging
