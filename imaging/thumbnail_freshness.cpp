#include "imaging/thumbnail_freshness.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "imaging/jpeg_header.h"
#include "imaging/thumbnail_geometry.h"

namespace quillaby::imaging {
namespace {

class OpenFile {
public:
    explicit OpenFile(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile() {
        if (m_fd >= 0) ::close(m_fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    explicit operator bool() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Reads up to n bytes at offset; the count read, or -1.
ssize_t readAt(int fd, off_t offset, unsigned char* out, size_t n) {
    size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd, out + done, n - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

// A file read front to back through one small window: the marker segments before a JPEG's first
// scan mostly lie within its first few kilobytes, so one read usually serves the whole walk.
class FileWindow {
public:
    explicit FileWindow(int fd) : m_fd(fd) {}

    // n bytes (at most the window's size) at offset, or nullptr when the file ends first.
    const unsigned char* at(off_t offset, size_t n) {
        if (offset < m_start || offset + static_cast<off_t>(n) > m_start + static_cast<off_t>(m_length)) {
            const ssize_t got = readAt(m_fd, offset, m_window.data(), m_window.size());
            m_start = offset;
            m_length = got > 0 ? static_cast<size_t>(got) : 0;
            if (n > m_length) return nullptr;
        }
        return m_window.data() + (offset - m_start);
    }
    bool read(off_t offset, unsigned char* out, size_t n) const {
        return readAt(m_fd, offset, out, n) == static_cast<ssize_t>(n);
    }

private:
    int m_fd;
    std::array<unsigned char, 4096> m_window{};
    off_t m_start = 0;
    size_t m_length = 0;
};

bool isStartOfFrame(int marker) {
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

// What JpegHeader tells of a JPEG file, reading only the segments it needs: the frame headers and
// EXIF blocks are copied into a small stand-in header, everything else (ICC profiles, tables) is
// stepped over. The stand-in goes through the same parser as the thumbnail maker's own, so both
// see one orientation.
std::optional<JpegHeader> readJpegHeader(int fd) {
    FileWindow file(fd);
    const unsigned char* start = file.at(0, 2);
    if (!start || start[0] != 0xff || start[1] != 0xd8) return std::nullopt;
    std::vector<unsigned char> header{0xff, 0xd8};
    off_t pos = 2;
    for (;;) {
        const unsigned char* byte = file.at(pos, 1);
        if (!byte || *byte != 0xff) return std::nullopt;
        while ((byte = file.at(pos, 1)) && *byte == 0xff) ++pos;  // fill bytes
        if (!byte) return std::nullopt;
        const int marker = *byte;
        ++pos;
        if (marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7) || marker == 0x01) continue;
        if (marker == 0xda) break;
        if (marker == 0xd9) return std::nullopt;
        const unsigned char* lengthBytes = file.at(pos, 2);
        if (!lengthBytes) return std::nullopt;
        const size_t length = size_t{lengthBytes[0]} << 8 | lengthBytes[1];
        if (length < 2) return std::nullopt;
        bool wanted = isStartOfFrame(marker);
        if (marker == 0xe1 && length >= 8) {
            const unsigned char* name = file.at(pos + 2, 6);
            wanted = name && std::memcmp(name, "Exif\0\0", 6) == 0;
        }
        if (wanted) {
            const size_t from = header.size();
            header.resize(from + 2 + length);
            header[from] = 0xff;
            header[from + 1] = static_cast<unsigned char>(marker);
            if (!file.read(pos, header.data() + from + 2, length)) return std::nullopt;
        }
        pos += static_cast<off_t>(length);
    }
    header.push_back(0xff);
    header.push_back(0xda);
    return JpegHeader::parse(header.data(), header.size());
}

bool isLater(const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// The last change of a file: the latest of the modification and status-change times of the name
// itself (a symbolic link replaced) and of what it names.
std::optional<timespec> lastChange(const std::string& path) {
    struct stat link {};
    struct stat target {};
    if (::lstat(path.c_str(), &link) != 0 || ::stat(path.c_str(), &target) != 0) return std::nullopt;
    timespec latest = link.st_mtim;
    for (const timespec& time : {link.st_ctim, target.st_mtim, target.st_ctim})
        if (isLater(time, latest)) latest = time;
    return latest;
}

}  // namespace

std::optional<PixelSize> uprightImageSize(const std::string& path) {
    {
        OpenFile file(path);
        if (!file) return std::nullopt;
        std::array<unsigned char, 3> magic{};
        if (readAt(file.fd(), 0, magic.data(), magic.size()) == 3 && magic[0] == 0xff && magic[1] == 0xd8 &&
            magic[2] == 0xff) {
            const auto header = readJpegHeader(file.fd());
            if (!header || header->width <= 0 || header->height <= 0) return std::nullopt;
            if (header->orientation >= 5) return PixelSize{header->height, header->width};
            return PixelSize{header->width, header->height};
        }
    }
    // Other formats carry no orientation the thumbnail makers apply.
    auto size = readImageSize(path);
    if (!size) return std::nullopt;
    return *size;
}

bool isThumbnailCurrent(const std::string& thumbnail, const std::string& picture,
                        const std::vector<std::string>& madeFrom, int longSide) {
    OpenFile file(thumbnail);
    if (!file) return false;
    struct stat info {};
    if (::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 4) return false;
    for (const std::string& source : madeFrom) {
        const auto changed = lastChange(source);
        if (!changed || !isLater(info.st_mtim, *changed)) return false;
    }

    std::array<unsigned char, 2> end{};
    if (readAt(file.fd(), info.st_size - 2, end.data(), end.size()) != 2 || end[0] != 0xff || end[1] != 0xd9)
        return false;
    const auto header = readJpegHeader(file.fd());
    if (!header) return false;
    const auto upright = uprightImageSize(picture);
    return upright && fitLongSide(*upright, longSide) == PixelSize{header->width, header->height};
}

}  // namespace quillaby::imaging
