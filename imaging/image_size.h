#pragma once
#include <string>

#include "core/result.h"

namespace quillaby::imaging {

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// Pixel size of a picture file as it is stored, from its header only (no full decode), or why
// it cannot be told.
core::Result<PixelSize> readImageSize(const std::string& path);

class FileWindow;
// The same for a file already open; path names it in the reason and for the libvips fallback.
core::Result<PixelSize> readImageSize(FileWindow& file, const std::string& path);

}  // namespace quillaby::imaging
