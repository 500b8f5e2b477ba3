// The JPEG header reader: the marker segments before the first scan, from memory and from a file.
#include "imaging/jpeg_header.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/file_window.h"

using quillaby::core::FileWindow;
using quillaby::imaging::JpegHeader;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto header = JpegHeader::parse(data, size);
    if (header) {
        if (header->orientation < 1 || header->orientation > 8) std::abort();
        static_cast<void>(header->hasForeignProfile());
    }
    if (size == 0) return 0;
    // The same bytes as a file, read through its window.
    const int fd = ::memfd_create("jpeg", 0);
    if (fd < 0) return 0;
    if (::write(fd, data, size) == static_cast<ssize_t>(size)) {
        FileWindow file("/proc/self/fd/" + std::to_string(fd));
        for (auto wanted : {JpegHeader::Segments::Frame, JpegHeader::Segments::FrameAndOrientation}) {
            const auto read = JpegHeader::read(file, wanted);
            if (read && (read->orientation < 1 || read->orientation > 8)) std::abort();
        }
    }
    ::close(fd);
    return 0;
}
