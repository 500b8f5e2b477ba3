#pragma once
// What a photo file says of itself beside its picture, as the album tells it: whether it carries
// the place it was taken (EXIF GPS), and the movie a motion photo carries after its picture (the
// XMP marks GCamera:MotionPhoto with its Container directory, or the older GCamera:MicroVideo with
// its offset), and the identifier that ties a live photo's still to its movie. Only the header and
// the movie's first bytes are read.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/atomic_file.h"
#include "core/result.h"

namespace quillaby::imaging {

// Where a motion photo's movie lies in its file.
struct EmbeddedMovie {
    uint64_t offset = 0;
    uint64_t length = 0;
    bool operator==(const EmbeddedMovie&) const = default;
};

struct PhotoMetadata {
    bool location = false;  // a GPS latitude or longitude
    std::optional<EmbeddedMovie> movie;
    std::string contentIdentifier;  // Apple's, shared by a live photo's still and movie; may be empty
};

// What the album reads of a photo's EXIF (a TIFF structure of either byte order).
struct ExifFacts {
    bool location = false;
    std::string contentIdentifier;
};
ExifFacts readExif(const unsigned char* tiff, size_t size);

class MovieFile;

// The content identifier a phone's movie shares with its still; empty when it has none.
std::string movieContentIdentifier(const MovieFile& movie);

// Whether an EXIF TIFF structure (either byte order) holds a GPS directory with a latitude or a
// longitude; a directory with neither (a phone with location off may write one) does not count.
bool tiffHasLocation(const unsigned char* tiff, size_t size);

// The movie an XMP packet marks as carried at the end of a file of fileSize bytes: how many bytes
// from the end it starts. nullopt without the marks, or when they point outside the file.
std::optional<EmbeddedMovie> embeddedMovieOf(std::string_view xmp, uint64_t fileSize);

// Reads a photo's metadata, whatever its kind by content: JPEG (its APP1 segments), HEIC, HEIF and
// AVIF (their Exif item), PNG and WebP (their EXIF chunk); other kinds carry none. A movie that
// the marks name but that does not start as an MP4 does is no movie.
core::Result<PhotoMetadata> readPhotoMetadata(const std::string& path);

}  // namespace quillaby::imaging

namespace quillaby::imaging {

// Copies a motion photo's movie out of the photo into a file staged for target (not yet in place:
// the caller commits it, or copies it on and drops it). The photo is only read.
core::Result<std::unique_ptr<core::StagedFile>> stageEmbeddedMovie(const std::string& photo,
                                                                   const EmbeddedMovie& movie,
                                                                   const std::string& target);

}  // namespace quillaby::imaging
