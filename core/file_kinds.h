#pragma once
#include <cstddef>

namespace quillaby::core {

// What a file's first bytes say it holds, whatever its name.
enum class Content {
    Unknown,
    Jpeg,
    Gif,
    Bmp,
    Png,
    Webp,
    Heif,      // an ISO-BMFF file of HEIC/HEIF brands
    Avif,      // an ISO-BMFF file of AVIF brands
    IsoMovie,  // MP4, MOV, M4V, 3GP: any other ISO-BMFF or QuickTime file
    Matroska,  // MKV and WebM
    MpegPs,    // an MPEG program stream or video elementary stream
    Avi,
};

// How many bytes of a file's start sniffContent looks at; fewer are enough for most kinds.
constexpr size_t kSniffBytes = 64;

// The kind of content that the first `size` bytes of a file (at most kSniffBytes are looked at)
// show. Unknown when no listed kind starts that way.
Content sniffContent(const unsigned char* head, size_t size);

}  // namespace quillaby::core
