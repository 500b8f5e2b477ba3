#pragma once
#include <string_view>

#include "imaging/decoded_photo.h"

namespace quillaby::imaging {

// Decodes a photo held in memory through libvips' buffer loaders (never a mapping of the file,
// which a file shrinking under it would fault). loaderPart names the loader the bytes must be
// read with ("Png", "Webp"); empty takes whichever loader recognises them, among those of photos.
// EXIF orientation applied, colour to sRGB through the embedded ICC profile, 16-bit and palette
// pictures to 8-bit RGB, transparency flattened onto white, the first frame of an animation.
// Reduced to longSide on the longer upright side when larger, never enlarged.
//
// The decode's memory is estimated from the header and refused over the budget; it runs inside a
// pass of the shared core::MemoryGate. A damaged file gives the picture of what could be read with a
// warning, unless nothing of it could be. Thread-safe.
DecodedPhoto decodeThroughVips(std::string_view file, int longSide, std::string_view loaderPart);

}  // namespace quillaby::imaging
