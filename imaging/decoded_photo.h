#pragma once
#include <string>
#include <vector>

#include "imaging/image_size.h"

namespace quillaby::imaging {

// A photo decoded for showing: upright, 8-bit sRGB, transparency flattened onto white, rows of
// width RGB pixels packed. fullSize is the upright size of the photo itself, which the picture
// may be smaller than; error says why there is no picture, warning names damage met on the way.
struct DecodedPhoto {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    PixelSize fullSize;
    bool fromEmbeddedThumbnail = false;  // the file's own small copy was decoded, not the photo
    std::string error;
    std::string warning;

    bool ok() const { return error.empty(); }
    static DecodedPhoto failed(std::string why) {
        DecodedPhoto photo;
        photo.error = std::move(why);
        return photo;
    }
};

}  // namespace quillaby::imaging
