#pragma once
// What one decode of a photo is made into for the album besides its thumbnail: a sharp thumbnail
// (twice the pixels, for screens of more than one device pixel per pixel) and a web copy (the
// picture the viewer shows in place of a large original). Every picture comes from the one
// decode; the file is never read twice.

#include <algorithm>

#include "imaging/display_copy.h"
#include "imaging/image_size.h"

namespace quillaby::imaging {

// A web copy is made for photos longer than this on their longer side, and is this long; the
// same size and quality as a HEIC's display copy.
inline constexpr int kWebCopyLongSide = kDisplayCopyLongSide;
inline constexpr int kWebCopyQuality = kDisplayCopyQuality;

struct PictureRequest {
    int longSide = 160;    // the thumbnail's longer side
    bool sharp = false;    // a sharp thumbnail too, where the photo has the pixels for one
    bool webCopy = false;  // a web copy too, where the photo is larger than one
};

// The sharp thumbnail's longer side; made only for photos at least that long, so it is never an
// enlargement and always exactly twice the thumbnail.
inline int sharpLongSide(int longSide) { return 2 * longSide; }
inline bool getsSharpThumbnail(PixelSize upright, int longSide) {
    return std::max(upright.width, upright.height) >= sharpLongSide(longSide);
}
inline bool getsWebCopy(PixelSize upright) {
    return std::max(upright.width, upright.height) > kWebCopyLongSide;
}

// The thumbnail, and what request asks beyond it, of a photo decoded upright into sRGB: rgb holds
// size's pixels packed, standing for the whole photo of upright size `full` (the same picture
// reduced, or the photo itself). The web copy is made when request asks for it, the photo is
// larger than one, and `size` is exactly the web copy's. The thumbnails are made from the
// largest picture at hand: the web copy, or the decode. warning is put on each picture made.
ThumbnailAndDisplayCopy picturesOfUpright(const unsigned char* rgb, PixelSize size, PixelSize full,
                                          const PictureRequest& request, const std::string& warning);

// The sharp thumbnail and the thumbnail of an upright sRGB picture, into out; the thumbnail at
// core::fitLongSide(full, longSide), the sharp one (when asked and the photo has the pixels) at twice
// that. Large reductions average areas first, the last step is the Lanczos filter.
void addThumbnails(const unsigned char* rgb, PixelSize size, PixelSize full, const PictureRequest& request,
                   ThumbnailAndDisplayCopy& out);

}  // namespace quillaby::imaging
