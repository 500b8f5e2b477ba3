// The photo information file "info.txt": what is read, and that what is written from it reads back
// the same (nothing written may break a line).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "album/photo_info.h"

using namespace quillaby::album;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    const PhotoInfo read = parsePhotoInfo(content);
    if (read.lineCount < 0 || read.lineCount > 4) std::abort();

    const PhotoInfo again = parsePhotoInfo(formatPhotoInfo(read));
    if (again.lineCount != 4 || again.title != titleOnOneLine(read.title) ||
        again.description != descriptionToHtml(read.description) ||
        again.stylePath != titleOnOneLine(read.stylePath))
        std::abort();
    // A name with a line break is refused by the writer; any other comes back as it was.
    if (read.indexImageSource.find_first_of("\r\n") == std::string::npos &&
        again.indexImageSource != read.indexImageSource)
        std::abort();
    return 0;
}
