#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/file_window.h"

namespace quillaby::imaging {

// What the marker segments of a JPEG file say before its first scan: the frame size, the EXIF
// orientation and the embedded ICC profile. Cheap: no pixel is decoded.
struct JpegHeader {
    int width = 0;
    int height = 0;
    int components = 0;
    int orientation = 1;       // EXIF orientation 1..8; 1 when absent or out of range
    bool progressive = false;  // decoding needs every coefficient of the picture in memory at once
    bool adobe = false;        // an Adobe APP14 segment: CMYK is stored inverted
    std::vector<unsigned char> iccProfile;  // reassembled from its APP2 chunks; empty when none
    std::string comment;                    // the first COM segment's text; empty when none

    // Which segments a reader takes in; the others are stepped over unread.
    enum class Segments { Frame, FrameAndOrientation, Everything };

    // nullopt when the data is not a JPEG or ends before the frame header.
    static std::optional<JpegHeader> parse(const unsigned char* data, size_t size);
    // From a file's window, reading the segments wanted as far as the first scan.
    static std::optional<JpegHeader> read(core::FileWindow& file, Segments wanted);

    // True when an embedded profile describes something other than sRGB, so the pixels need a
    // colour conversion to show right.
    bool hasForeignProfile() const;
};

}  // namespace quillaby::imaging
