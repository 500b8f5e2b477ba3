#pragma once
#include "imaging/image_size.h"

namespace quillaby::imaging {

// The size a picture of the given upright size is scaled to so that its longer side is longSide:
// the shorter side keeps the aspect ratio, rounded to the nearest pixel and never below one.
// Equal sides give a square; small pictures are enlarged.
PixelSize fitLongSide(PixelSize upright, int longSide);

}  // namespace quillaby::imaging
