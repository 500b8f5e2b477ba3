#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace quillaby::imaging {

// The chunk list of a PNG held in memory, walked before any decoder sees the bytes. libpng
// buffers each ancillary chunk (text, suggested palettes, profiles) at the length its field
// claims before it reads a single row: a 2 KB file whose zTXt claims 2 GB takes 2 GB. (A zTXt
// that inflates 1000-fold was measured not to be held whole.) Pixel data (IDAT) is streamed, so a
// file cut short there is left to the decoder, which shows what could be read.
//
// Grammar: the 8-byte signature, then chunks of a 4-byte big-endian length (at most 2^31 - 1),
// a 4-byte type, the data and a 4-byte CRC, up to IEND. A chunk whose type begins with a lower-case
// letter is ancillary. The CRCs are the decoder's business.
struct PngChunks {
    // The most one ancillary chunk may hold, and all of them together.
    static constexpr size_t kAncillaryCap = size_t{8} << 20;
    static constexpr size_t kAncillaryTotalCap = size_t{32} << 20;

    // Why the file is refused before decoding: "damaged: ..." for a chunk that claims more than
    // the file holds or than a PNG chunk can, "refused: ..." for ancillary data past the caps.
    // nullopt for a file a decoder may be given (one that is no PNG at all included: its decoder
    // says what it is).
    static std::optional<std::string> refusal(const unsigned char* data, size_t size);
};

}  // namespace quillaby::imaging
