// The PNG chunk walk that runs before libpng: any bytes, refused or passed, never read out of
// bounds; a refusal always says why.
#include "imaging/png_chunks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto refusal = quillaby::imaging::PngChunks::refusal(data, size);
    if (refusal && refusal->rfind("damaged: ", 0) != 0 && refusal->rfind("refused: ", 0) != 0) std::abort();
    return 0;
}
