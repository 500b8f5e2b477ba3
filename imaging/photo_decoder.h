#pragma once
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

#include "imaging/decoded_photo.h"

namespace quillaby::imaging {

// The largest photo file read into memory to be decoded. Files are read through a descriptor,
// never mapped: a file shrinking under a mapping faults the process.
inline constexpr size_t kMaxPhotoFileBytes = size_t{128} << 20;

// Any photo, as the album shows it: upright, sRGB, on white, reduced to longSide on its longer
// side when larger (never enlarged). HEIF files (HEIC, HEIF, AVIF) go through libheif, with
// their embedded thumbnail when that is large enough; everything else through libvips' buffer
// loaders. For the main window's preview and every picture made from a photo of a new kind.
// Setting cancel stops a HEIF decode within a tile (heif_decoder.h).
DecodedPhoto decodePhoto(const std::string& path, int longSide, const std::atomic<bool>* cancel = nullptr);

// The same for a file already read; the kind is told by its first bytes.
DecodedPhoto decodePhotoBytes(std::string_view file, int longSide, const std::atomic<bool>* cancel = nullptr);

}  // namespace quillaby::imaging
