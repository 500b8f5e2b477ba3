// The marks of a photo's metadata: an EXIF TIFF structure (its GPS directory and Apple's maker
// note) and an XMP packet's motion-photo marks, from any bytes.
#include "imaging/photo_marks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace quillaby::imaging;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ExifFacts facts = readExif(data, size);
    if (facts.contentIdentifier.size() > size) std::abort();
    const std::string_view xmp(reinterpret_cast<const char*>(data), size);
    for (const uint64_t fileSize : {uint64_t{0}, uint64_t{size}, uint64_t{1} << 40}) {
        const auto movie = embeddedMovieOf(xmp, fileSize);
        if (movie && (movie->length == 0 || movie->offset + movie->length != fileSize)) std::abort();
    }
    return 0;
}
