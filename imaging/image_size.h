#pragma once
#include <cstddef>
#include <optional>
#include <string>

#include "core/pixel_size.h"
#include "core/result.h"

namespace quillaby::imaging {

// Pictures are measured in the core's pixel sizes.
using core::PixelSize;

// Pixel size of a picture file as it is stored, from its header only (no full decode), or why
// it cannot be told.
core::Result<PixelSize> readImageSize(const std::string& path);

// The size a GIF, PNG, WebP or bitmap states in the fixed layout of its first bytes (32 are
// enough); nullopt for other kinds, or when it states none that can be true.
std::optional<PixelSize> sizeFromHead(const unsigned char* head, size_t size);

class FileWindow;
// The same for a file already open; path names it in the reason and for the libvips fallback.
core::Result<PixelSize> readImageSize(FileWindow& file, const std::string& path);

}  // namespace quillaby::imaging
