#pragma once
#include <vector>

namespace quillaby::imaging {

// How a JPEG stores colour: at half resolution (4:2:0, for photos) or whole (4:4:4, for small
// thumbnails, where halving blurs colour edges visibly).
enum class Chroma { Half, Full };

// Encodes width x height packed RGB pixels as a baseline JPEG (no metadata) at quality 1..100.
// False when the encoder fails.
bool encodeJpeg(const unsigned char* rgb, int width, int height, int quality, std::vector<unsigned char>& out,
                Chroma chroma = Chroma::Half);

}  // namespace quillaby::imaging
