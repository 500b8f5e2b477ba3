// The HEIF box walk that runs before libheif: any bytes, never read out of bounds, and a count
// that stays within its ceiling.
#include "imaging/heif_layout.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using quillaby::imaging::HeifLayout;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto layout = HeifLayout::read(data, size);
    if (!layout) return 0;
    for (uint32_t item : {layout->primaryItem(), 1u, 2u, 3u})
        if (layout->decodedPixels(item) > HeifLayout::kTooMany) std::abort();
    return 0;
}
