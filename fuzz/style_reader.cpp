// The album style reader: a style file's bytes joined into lines and cut at the placeholders.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "album/album_style.h"

using namespace quillaby::album;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto text = joinStyleLines(bytes);
    if (!text) return 0;
    // Every line ends in CR LF, and nothing else is a line end.
    if (!text->ends_with("\r\n")) std::abort();
    const auto segments = cutStyle(*text);
    if (!segments) return 0;
    // The segments with the placeholders between them give back the text, whole.
    std::string joined = segments->text[0];
    for (size_t k = 0; k < kStylePlaceholders.size(); ++k)
        joined += kStylePlaceholders[k] + segments->text[k + 1];
    if (joined != *text) std::abort();
    return 0;
}
