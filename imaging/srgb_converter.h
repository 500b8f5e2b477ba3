#pragma once
#include <string>
#include <vector>

namespace quillaby::imaging {

// Converts a small decoded picture to sRGB through its ICC profile: 4 bands are CMYK (libvips'
// own CMYK profile when none is embedded), 3 bands are RGB in the embedded profile's space.
// Rows are packed. False with `error` set when the conversion fails.
bool convertToSrgb(const unsigned char* pixels, int width, int height, int bands,
                   const std::vector<unsigned char>& iccProfile, std::vector<unsigned char>& rgb,
                   std::string& error);

}  // namespace quillaby::imaging
