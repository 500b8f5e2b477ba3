#pragma once
// What a photo file says of itself beside its picture, as the album tells it: whether it carries
// the place it was taken (EXIF GPS), and the movie a motion photo carries after its picture (the
// XMP marks GCamera:MotionPhoto with its Container directory, or the older GCamera:MicroVideo with
// its offset), and the identifier that ties a live photo's still to its movie. Only the header and
// the movie's first bytes are read; the bytes themselves are read by photo_marks.h.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/atomic_file.h"
#include "core/result.h"
#include "imaging/photo_marks.h"

namespace quillaby::movies {
class MovieFile;
}

namespace quillaby::imaging {

struct PhotoMetadata {
    bool location = false;  // a GPS latitude or longitude
    std::optional<EmbeddedMovie> movie;
    std::string contentIdentifier;  // Apple's, shared by a live photo's still and movie; may be empty
};

// The content identifier a phone's movie shares with its still; empty when it has none.
std::string movieContentIdentifier(const movies::MovieFile& movie);

// Reads a photo's metadata, whatever its kind by content: JPEG (its APP1 segments), HEIC, HEIF and
// AVIF (their Exif item), PNG and WebP (their EXIF chunk); other kinds carry none. A movie that
// the marks name but that does not start as an MP4 does is no movie.
core::Result<PhotoMetadata> readPhotoMetadata(const std::string& path);

// Copies a motion photo's movie out of the photo into a file staged for target (not yet in place:
// the caller commits it, or copies it on and drops it). The photo is only read.
core::Result<std::unique_ptr<core::StagedFile>> stageEmbeddedMovie(const std::string& photo,
                                                                   const EmbeddedMovie& movie,
                                                                   const std::string& target);

}  // namespace quillaby::imaging
