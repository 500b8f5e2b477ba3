/*
 * Walks the chunk list of a PNG held in memory and returns a refusal text when a chunk claims more
 * than the file or a PNG chunk can hold, or when ancillary chunks pass the caps. The walk reads
 * only each chunk's length and type, then steps over its data and CRC. It ends without a refusal
 * at IEND, at pixel data cut short, at a cut-off CRC, or when fewer than 8 bytes remain.
 */
#include "imaging/png_chunks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quillaby::imaging {
namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr uint32_t kMaxChunkLength = 0x7fffffff;

uint32_t bigEndian(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Printable chunk types are named as they stand; anything else by its bytes in hex.
std::string typeName(const unsigned char* type) {
    // Only ASCII letters count as printable: a type of bytes 01 02 03 04 is named "0x01020304".
    const bool letters = std::all_of(
        type, type + 4, [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
    if (letters) return std::string(reinterpret_cast<const char*>(type), 4);
    static const char kHex[] = "0123456789abcdef";
    std::string name = "0x";
    for (int i = 0; i < 4; ++i) {
        name += kHex[type[i] >> 4];
        name += kHex[type[i] & 15];
    }
    return name;
}

// Rounds up to whole megabytes, so one byte over 8 MB prints as "9 MB" and a refused size never
// reads the same as its cap.
std::string megabytes(size_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB"; }

}  // namespace

std::optional<std::string> PngChunks::refusal(const unsigned char* data, size_t size) {
    if (size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0)
        return std::nullopt;
    size_t at = sizeof kSignature;
    size_t ancillaryTotal = 0;
    // A chunk's length and type must both be present; 1 to 7 trailing bytes end the walk.
    while (size - at >= 8) {
        const uint32_t length = bigEndian(data + at);
        const unsigned char* type = data + at + 4;
        const std::string name = typeName(type);
        if (length > kMaxChunkLength)
            return "damaged: its " + name + " chunk claims " + std::to_string(length) +
                   " bytes, more than a PNG chunk can hold";
        const size_t held = size - at - 8;  // what the file holds after the chunk's type
        // Bit 0x20 of the first type byte is the lower-case bit, so a non-letter type with that
        // bit set is also treated as ancillary.
        const bool ancillary = (type[0] & 0x20) != 0;
        if (!ancillary) {
            if (std::memcmp(type, "IEND", 4) == 0) break;
            // Pixel data is streamed: a file cut short inside it decodes in part.
            if (length > held) break;
        } else {
            if (length > held)
                return "damaged: its " + name + " chunk claims " + std::to_string(length) +
                       " bytes, more than the file holds";
            if (length > kAncillaryCap)
                return "refused: its " + name + " chunk holds " + megabytes(length) + ", more than the " +
                       megabytes(kAncillaryCap) + " allowed for a chunk beside the picture";
            // Only ancillary chunks that passed the single cap are added; critical chunks, IDAT
            // among them, never count.
            ancillaryTotal += length;
            if (ancillaryTotal > kAncillaryTotalCap)
                return "refused: its chunks beside the picture hold more than the " +
                       megabytes(kAncillaryTotalCap) + " allowed";
        }
        // Here length is at most held, since larger lengths returned or broke above, so the
        // subtraction cannot wrap. Example: a 13-byte chunk at offset 8 moves the walk to 8 + 8 +
        // 13 + 4 = 33.
        if (held - length < 4) break;  // the CRC is cut off: nothing follows
        at += 8 + size_t{length} + 4;
    }
    return std::nullopt;
}

}  // namespace quillaby::imaging
