#pragma once
// The marks a photo's metadata carries, read from bytes already in memory: the EXIF facts the
// album tells or uses (a GPS position, Apple's content identifier) and the XMP marks of a motion
// photo's movie. No file is touched, so they can be tried on any bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillaby::imaging {

// Where a motion photo's movie lies in its file.
struct EmbeddedMovie {
    uint64_t offset = 0;
    uint64_t length = 0;
    bool operator==(const EmbeddedMovie&) const = default;
};

// What the album reads of a photo's EXIF (a TIFF structure of either byte order).
struct ExifFacts {
    bool location = false;
    std::string contentIdentifier;
};
ExifFacts readExif(const unsigned char* tiff, size_t size);

// Whether an EXIF TIFF structure (either byte order) holds a GPS directory with a latitude or a
// longitude; a directory with neither (a phone with location off may write one) does not count.
bool tiffHasLocation(const unsigned char* tiff, size_t size);

// The movie an XMP packet marks as carried at the end of a file of fileSize bytes: how many bytes
// from the end it starts. nullopt without the marks, or when they point outside the file.
std::optional<EmbeddedMovie> embeddedMovieOf(std::string_view xmp, uint64_t fileSize);

}  // namespace quillaby::imaging
