#pragma once
#include <string>

#include "imaging/encoded_picture.h"

namespace quillaby::imaging {

// Makes a thumbnail of any picture libvips can read: EXIF orientation applied, colour converted
// to sRGB through the embedded ICC profile (CMYK included), transparency flattened onto white,
// the first frame of an animation. The longer upright side becomes longSide; JPEG quality 90,
// no metadata. A truncated or damaged file fails instead of giving a grey remainder.
// Thread-safe.
EncodedPicture vipsThumbnail(const std::string& path, int longSide);

}  // namespace quillaby::imaging
