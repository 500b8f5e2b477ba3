#pragma once
#include <atomic>
#include <string>
#include <string_view>

#include "imaging/decoded_photo.h"
#include "imaging/encoded_picture.h"

namespace quillaby::imaging {

// The thumbnail of a decoded photo: scaled so that the photo's longer upright side becomes
// longSide (small photos are enlarged, as every thumbnail is), JPEG quality 90, no metadata. The
// photo's warning is carried over; a photo that failed gives its error.
EncodedPicture encodeThumbnail(const DecodedPhoto& photo, int longSide);

// The thumbnail of a photo of the kinds read by decodePhoto (HEIC, HEIF, AVIF, WebP, PNG and any
// other libvips reads): one decode, from a HEIF file's embedded thumbnail when that is at least
// longSide on its longer side. Setting cancel stops a HEIF decode within a tile. Thread-safe.
EncodedPicture makePhotoThumbnail(const std::string& path, int longSide,
                                  const std::atomic<bool>* cancel = nullptr);

}  // namespace quillaby::imaging
