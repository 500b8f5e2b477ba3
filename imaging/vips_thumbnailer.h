#pragma once
#include "core/file_kinds.h"
#include "imaging/encoded_picture.h"

namespace quillaby::imaging {

class PictureFile;

// Makes a thumbnail of a photo read through libvips (GIF, PNG, WebP, AVIF, or a JPEG our own
// reader declines): EXIF orientation applied, colour converted to sRGB through the embedded ICC
// profile (CMYK included), transparency flattened onto white, the first frame of an animation.
// The longer upright side becomes longSide; JPEG quality 90 unless told, no metadata.
//
// `content` is what the file's first bytes were sniffed as; only the loader of that kind is used.
// The file is read into memory through its descriptor, never mapped, so a file cut short while
// it is read gives a damaged picture rather than a fault. Before anything is decoded, the size
// its header states is checked against the memory budget; the read and the decode run inside
// passes of the shared core::MemoryGate. A damaged file gives the picture of what could be read with a
// warning, unless nothing of it could be (the result is one flat colour). The file's cancel flag
// stops a decode under way. Thread-safe.
EncodedPicture vipsThumbnail(PictureFile& file, core::Content content, int longSide, int quality = 90);

}  // namespace quillaby::imaging
