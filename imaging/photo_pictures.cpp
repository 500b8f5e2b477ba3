/*
 * Turns one upright sRGB decode into the album's JPEGs: a web copy, then a sharp thumbnail and a
 * thumbnail. The web copy is made only when the decode already is exactly its size. When a sharp
 * thumbnail is made, the plain thumbnail is reduced from it rather than from the decode. reduced
 * either filters directly or first averages areas down to twice the target. Last, the caller's
 * warning is copied onto each picture that was made.
 */
#include "imaging/photo_pictures.h"

#include <vector>

#include "core/pixel_size.h"
#include "imaging/area_reducer.h"
#include "imaging/jpeg_writer.h"
#include "imaging/picture_reducer.h"

namespace quillaby::imaging {
namespace {

constexpr int kThumbnailQuality = 90;  // as every thumbnail

int longer(PixelSize size) { return std::max(size.width, size.height); }

// rgb reduced to target: a large reduction averages areas down to twice the target first (the
// filter's taps would cost more than the decode), the Lanczos filter takes the last step.
std::vector<unsigned char> reduced(const unsigned char* rgb, PixelSize size, PixelSize target) {
    std::vector<unsigned char> out(static_cast<size_t>(target.width) * target.height * 3);
    // Example: a 4000-pixel decode going to a 320-pixel target is 12.5 times longer, so it is
    // averaged to 640 first. A 1000-pixel decode going to 320, about 3.1 times, goes straight to
    // the filter.
    if (longer(size) >= 4 * longer(target)) {
        const PixelSize between{2 * target.width, 2 * target.height};
        std::vector<unsigned char> averaged(static_cast<size_t>(between.width) * between.height * 3);
        AreaReducer area;
        area.reduce(rgb, size.width, size.height, static_cast<size_t>(size.width) * 3, 3, size.width,
                    size.height, averaged.data(), between);
        reducePicture(averaged.data(), between.width, between.height, static_cast<size_t>(between.width) * 3,
                      3, out.data(), target);
    } else {
        reducePicture(rgb, size.width, size.height, static_cast<size_t>(size.width) * 3, 3, out.data(),
                      target);
    }
    return out;
}

EncodedPicture encoded(const unsigned char* rgb, PixelSize size, int quality, Chroma chroma,
                       const char* what) {
    EncodedPicture picture;
    if (!encodeJpeg(rgb, size.width, size.height, quality, picture.jpeg, chroma))
        return EncodedPicture::failed(std::string(what) + " could not be encoded");
    return picture;
}

}  // namespace

void addThumbnails(const unsigned char* rgb, PixelSize size, PixelSize full, const PictureRequest& request,
                   ThumbnailAndDisplayCopy& out) {
    const PixelSize target = core::fitLongSide(full, request.longSide);
    const unsigned char* from = rgb;
    PixelSize fromSize = size;
    std::vector<unsigned char> sharp;
    if (request.sharp && getsSharpThumbnail(full, request.longSide)) {
        const PixelSize sharpSize = core::fitLongSide(full, sharpLongSide(request.longSide));
        // When the decode is already the sharp size, its pixels are copied unchanged instead of
        // being filtered.
        if (sharpSize.width == size.width && sharpSize.height == size.height)
            sharp.assign(rgb, rgb + static_cast<size_t>(size.width) * size.height * 3);
        else
            sharp = reduced(rgb, size, sharpSize);
        out.sharpThumbnail =
            encoded(sharp.data(), sharpSize, kThumbnailQuality, Chroma::Full, "the sharp thumbnail");
        // Twice the thumbnail: the filter's best ratio for it.
        from = sharp.data();
        fromSize = sharpSize;
    }
    // Equal sizes need no reduction, as when the decode or the sharp picture already is the
    // thumbnail's size.
    if (target.width == fromSize.width && target.height == fromSize.height) {
        out.thumbnail = encoded(from, target, kThumbnailQuality, Chroma::Full, "the thumbnail");
        return;
    }
    const std::vector<unsigned char> small = reduced(from, fromSize, target);
    out.thumbnail = encoded(small.data(), target, kThumbnailQuality, Chroma::Full, "the thumbnail");
}

ThumbnailAndDisplayCopy picturesOfUpright(const unsigned char* rgb, PixelSize size, PixelSize full,
                                          const PictureRequest& request, const std::string& warning) {
    ThumbnailAndDisplayCopy pictures;
    if (request.webCopy && getsWebCopy(full)) {
        const PixelSize web = core::fitLongSide(full, kWebCopyLongSide);
        // A decode of any other size gives no web copy here, even when one is asked for.
        if (web.width == size.width && web.height == size.height)
            pictures.displayCopy = encoded(rgb, size, kWebCopyQuality, Chroma::Half, "the web copy");
    }
    addThumbnails(rgb, size, full, request, pictures);
    // Failed pictures keep their error and absent ones stay empty; only pictures with real JPEG
    // bytes get the warning.
    for (EncodedPicture* made : {&pictures.thumbnail, &pictures.sharpThumbnail, &pictures.displayCopy})
        if (made->ok() && !made->jpeg.empty()) made->warning = warning;
    return pictures;
}

}  // namespace quillaby::imaging
