#pragma once
#include <string>

#include "imaging/encoded_picture.h"

namespace quillaby::imaging {

// Makes a thumbnail of a photo in a format read through libvips (GIF, PNG, WebP, TIFF, HEIF, a
// JPEG or bitmap our own readers decline): EXIF orientation applied, colour converted to sRGB
// through the embedded ICC profile (CMYK included), transparency flattened onto white, the first
// frame of an animation. The longer upright side becomes longSide; JPEG quality 90, no metadata.
//
// Before decoding, it estimates from the header what the loader will hold (a GIF's whole frame,
// for one) and refuses a picture that needs more than the memory budget; the decode then runs
// inside a pass of the shared MemoryGate. A damaged file gives the picture of what could be read
// with a warning, unless nothing of it could be (the result is one flat colour). Formats that are
// not photos (vector drawings, documents, scientific data) are not read. Thread-safe.
EncodedPicture vipsThumbnail(const std::string& path, int longSide);

}  // namespace quillaby::imaging
