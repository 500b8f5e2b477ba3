#pragma once
#include <atomic>
#include <string>

#include "imaging/encoded_picture.h"

namespace quillaby::imaging {

// The JPEG linked in place of a photo a browser cannot show (HEIC, HEIF): long side at most this
// many pixels (never enlarged), this quality, sRGB, upright, no metadata.
inline constexpr int kDisplayCopyLongSide = 2048;
inline constexpr int kDisplayCopyQuality = 85;

// A photo's pictures from one decode. displayCopy is a HEIC's display copy or a large photo's web
// copy (photo_pictures.h); it and sharpThumbnail are empty (no bytes, no error) when not made.
struct ThumbnailAndDisplayCopy {
    EncodedPicture thumbnail;
    EncodedPicture displayCopy;
    EncodedPicture sharpThumbnail;
};

// Both pictures of a photo from one decode: the display copy from the decoded photo, the
// thumbnail (as photo_thumbnailer.h makes it, longer side thumbnailSize) from the display copy.
// When the photo cannot be decoded both hold the same error; a warning is on both. Setting cancel
// stops a HEIF decode within a tile. The sharp thumbnail is made too when `sharp` asks for it.
ThumbnailAndDisplayCopy makeThumbnailAndDisplayCopy(const std::string& source, int thumbnailSize,
                                                    const std::atomic<bool>* cancel = nullptr,
                                                    bool sharp = false);

// What writing both gave: error when either could not be made or written (the damaged-photo
// picture is then the caller's to write); warning names damage met in a photo that still gave both.
struct WrittenPictures {
    std::string error;
    std::string warning;
    bool ok() const { return error.empty(); }
};

// Makes both and replaces each file atomically. Nothing is written when the photo cannot be
// decoded; a display copy is written only with its thumbnail.
WrittenPictures writeThumbnailAndDisplayCopy(const std::string& source, const std::string& thumbnailPath,
                                             int thumbnailSize, const std::string& displayCopyPath);

}  // namespace quillaby::imaging
