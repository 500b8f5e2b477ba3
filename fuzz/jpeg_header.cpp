// The JPEG header reader: the marker segments before the first scan, from memory and from a file.
#include "imaging/jpeg_header.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using quillaby::imaging::JpegHeader;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto header = JpegHeader::parse(data, size);
    if (header) {
        if (header->orientation < 1 || header->orientation > 8) std::abort();
        static_cast<void>(header->hasForeignProfile());
    }
    if (size == 0) return 0;
    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return 0;
    const auto frame = JpegHeader::readFrame(file);
    std::fclose(file);
    static_cast<void>(frame);
    return 0;
}
