#pragma once
#include <string_view>

#include "imaging/decoded_photo.h"

namespace quillaby::imaging {

// Decodes the primary picture of a HEIF file (HEIC, HEIF, AVIF) held in memory, through libheif:
// its rotation and mirror applied (an EXIF orientation inside is not applied on top), colour
// converted to sRGB through its ICC profile or colour primaries, transparency on white.
//
// The picture is reduced to longSide on its longer side when larger, never enlarged. When an
// embedded thumbnail is at least longSide on its longer side, that is decoded in place of the
// photo (fromEmbeddedThumbnail); the result is then reduced from it.
//
// Before decoding, the claim of the decode (8 bytes per pixel for HEVC, 15 for AV1, from the
// header) is checked against the memory budget for whole-picture decoders: a larger picture is
// refused. The decode runs inside a pass of the shared core::MemoryGate. A file that ends early or
// holds data that cannot be decoded gives an error that says it is damaged; one that decodes
// with complaints gives the picture and a warning. Thread-safe.
DecodedPhoto decodeHeif(std::string_view file, int longSide);

}  // namespace quillaby::imaging
