#pragma once
// The one way a picture held in memory is scaled by libvips for our pictures, shared by the
// thumbnails and the decoded photos, so that both show the same pixels.

#include <vips/vips8>

#include "core/pixel_size.h"

namespace quillaby::imaging {

// The picture in `buffer` scaled to exactly `target` (its upright size fitted), with shrink-on-load
// where the format has it: 8-bit sRGB (through its profile when it has one), alpha flattened onto
// white. Lazy until rendered. failOn says which damage stops the load; throws vips::VError.
vips::VImage fittedSrgbPicture(VipsBlob* buffer, const vips::VImage& header, core::PixelSize target,
                               VipsFailOn failOn);

}  // namespace quillaby::imaging
