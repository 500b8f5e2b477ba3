#pragma once
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <string>

namespace quillaby::core {

// A file opened for reading its header: bytes are served from one window of the file, refilled by
// a single positioned read when a request falls outside it. The marker segments of a JPEG before
// its first scan, a GIF's or BMP's header, and a whole thumbnail of the usual sizes fit one
// window, so a header costs one open, one read and one close.
class FileWindow {
public:
    explicit FileWindow(const std::string& path);
    ~FileWindow();
    FileWindow(const FileWindow&) = delete;
    FileWindow& operator=(const FileWindow&) = delete;

    explicit operator bool() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    // n bytes at offset, valid until the next call; nullptr when the file ends first (or n is
    // larger than the window).
    const unsigned char* at(off_t offset, size_t n);
    // Copies up to n bytes at offset into out (any n); the count copied.
    size_t read(off_t offset, unsigned char* out, size_t n);

private:
    static constexpr size_t kWindow = 16384;

    bool holds(off_t offset, size_t n) const;
    void fill(off_t offset);

    int m_fd;
    std::array<unsigned char, kWindow> m_window;
    off_t m_start = 0;
    size_t m_length = 0;
};

}  // namespace quillaby::core
