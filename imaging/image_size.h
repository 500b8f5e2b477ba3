#pragma once
#include <optional>
#include <string>

namespace quillaby::imaging {

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// Pixel size of a picture file as it is stored, from its header only (no full decode).
// nullopt when the file is missing or not a picture we can read.
std::optional<PixelSize> readImageSize(const std::string& path);

// Prepares picture work once per process; call it early in main. libvips starts on first use,
// with its cache off. Safe to call more than once. False when imaging cannot work.
bool initImaging(const char* argv0);

}  // namespace quillaby::imaging
