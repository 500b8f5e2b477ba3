#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "imaging/encoded_picture.h"
#include "imaging/memory_gate.h"
#include "imaging/resampler.h"

namespace quillaby::imaging {

// The fast way from a JPEG to a thumbnail: decode at the smallest DCT scale that keeps enough
// detail, low-pass scale to the exact size, convert CMYK or a non-sRGB profile to sRGB on the small
// result, turn upright by the EXIF orientation and encode. Declines what it does not handle (a
// picture too big to decode whole, a decoder error libvips may get past), so the caller can use
// libvips instead. One per thread.
class TurboThumbnailer {
public:
    enum class Outcome { Made, Failed, Declined };

    TurboThumbnailer();
    ~TurboThumbnailer();
    TurboThumbnailer(const TurboThumbnailer&) = delete;
    TurboThumbnailer& operator=(const TurboThumbnailer&) = delete;

    // Made: out.jpeg holds the thumbnail. Failed: out.error says why (a truncated file).
    // A progressive JPEG is decoded inside a pass of gate (MemoryGate): its decoder keeps every
    // coefficient of the picture, tens of MB for a camera photo.
    Outcome make(const unsigned char* file, size_t size, int longSide, EncodedPicture& out, MemoryGate& gate);

private:
    bool encode(const unsigned char* rgb, int width, int height, EncodedPicture& out);

    void* m_decoder = nullptr;
    void* m_encoder = nullptr;
    Resampler m_resampler;
    std::vector<unsigned char> m_decoded;
    std::vector<unsigned char> m_scaled;
    std::vector<unsigned char> m_converted;
    std::vector<unsigned char> m_upright;
};

}  // namespace quillaby::imaging
