#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "core/memory_gate.h"
#include "imaging/area_reducer.h"
#include "imaging/encoded_picture.h"
#include "imaging/image_size.h"
#include "imaging/jpeg_decoder.h"
#include "imaging/photo_pictures.h"
#include "imaging/resampler.h"

namespace quillaby::imaging {

class PictureFile;
struct JpegHeader;

// The fast way from a JPEG to a thumbnail: decode at the smallest DCT scale that keeps enough
// detail (JpegDecoder, libjpeg-turbo), low-pass scale to the exact size, convert CMYK or a
// non-sRGB profile to sRGB on the small result, turn upright by the EXIF orientation and encode
// (TurboJPEG). A damaged file gives the picture of what could be read and a warning. Declines
// what libjpeg cannot read at all, so the caller can let libvips word the error. One per thread.
class TurboThumbnailer {
public:
    enum class Outcome { Made, Failed, Declined };

    TurboThumbnailer();
    ~TurboThumbnailer();
    TurboThumbnailer(const TurboThumbnailer&) = delete;
    TurboThumbnailer& operator=(const TurboThumbnailer&) = delete;

    // Made: out.jpeg holds the thumbnail, out.warning names damage met on the way. Failed:
    // out.error says why (nothing in the file can be decoded, or it needs more memory than the
    // budget allows). Each decode runs inside a pass of gate holding what its plan estimates.
    Outcome make(PictureFile& file, int longSide, EncodedPicture& out, core::MemoryGate& gate);

    // The thumbnail and what request asks beyond it, from one decode. With a web copy the decode
    // is at the smallest DCT scale that still gives the web copy's size; its pixels are averaged
    // down to that size, and the thumbnails are made from the web copy. Otherwise the decode is the
    // thumbnail's, and the sharp thumbnail is filtered from it as the thumbnail is. Outcomes as
    // make's; out.thumbnail holds the error of Failed.
    Outcome makePictures(PictureFile& file, const PictureRequest& request, ThumbnailAndDisplayCopy& out,
                         core::MemoryGate& gate);

    // The thumbnail, target pixels in size, of an upright sRGB picture decoded elsewhere: width x
    // height RGB pixels that cover extentX x extentY of their own (a shrunk picture's last row or
    // column may stand for less than a whole one). False when it cannot be encoded.
    bool scaleAndEncode(const unsigned char* rgb, int width, int height, double extentX, double extentY,
                        PixelSize target, EncodedPicture& out);

private:
    bool encode(const unsigned char* rgb, int width, int height, EncodedPicture& out, int quality,
                int subsampling);
    // The stored-orientation picture in pixels (size stored, `channels` bands) made sRGB and upright
    // by the header's profile and orientation; nullptr with error set when the colour fails.
    const unsigned char* uprightSrgb(unsigned char* pixels, PixelSize stored, int channels,
                                     const JpegHeader& header, std::string& error);

    JpegDecoder m_decoder;
    void* m_encoder = nullptr;
    Resampler m_resampler;
    AreaReducer m_area;
    std::vector<unsigned char> m_decoded;
    std::vector<unsigned char> m_scaled;
    std::vector<unsigned char> m_converted;
    std::vector<unsigned char> m_upright;
};

}  // namespace quillaby::imaging
