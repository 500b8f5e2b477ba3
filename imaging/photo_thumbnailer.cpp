/*
 * Encodes a decoded photo as a quality-90 JPEG thumbnail whose longer side fits longSide. The
 * picture is passed through reducePicture unless the decode already has the target size.
 * makePhotoThumbnail decodes the file at that long side and passes the result on.
 */
#include "imaging/photo_thumbnailer.h"

#include "core/pixel_size.h"
#include "imaging/heif_decoder.h"
#include "imaging/jpeg_writer.h"
#include "imaging/photo_decoder.h"
#include "imaging/picture_reducer.h"

namespace quillaby::imaging {
namespace {

constexpr int kThumbnailQuality = 90;

}  // namespace

EncodedPicture encodeThumbnail(const DecodedPhoto& photo, int longSide) {
    // A failed decode passes its error on unchanged.
    if (!photo.ok()) return EncodedPicture::failed(photo.error);
    const core::PixelSize target = fitLongSide(photo.fullSize, longSide);
    EncodedPicture picture;
    bool encoded = false;
    // The target comes from fullSize, the photo's upright size, not from the decode's size. A
    // decode that already matches the target is therefore encoded as it is.
    if (target.width == photo.width && target.height == photo.height) {
        encoded = encodeJpeg(photo.rgb.data(), photo.width, photo.height, kThumbnailQuality, picture.jpeg);
    } else {
        std::vector<unsigned char> scaled(static_cast<size_t>(target.width) * target.height * 3);
        reducePicture(photo.rgb.data(), photo.width, photo.height, static_cast<size_t>(photo.width) * 3, 3,
                      scaled.data(), target);
        encoded = encodeJpeg(scaled.data(), target.width, target.height, kThumbnailQuality, picture.jpeg);
    }
    // The photo's warning is attached only when encoding succeeds.
    if (!encoded) return EncodedPicture::failed("the thumbnail could not be encoded");
    picture.warning = photo.warning;
    return picture;
}

EncodedPicture makePhotoThumbnail(const std::string& path, int longSide) {
    return encodeThumbnail(decodePhoto(path, longSide), longSide);
}

}  // namespace quillaby::imaging
