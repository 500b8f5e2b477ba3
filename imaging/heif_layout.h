#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace quillaby::imaging {

// What the boxes of a HEIF file (HEIC, HEIF, AVIF) say a decode will really make, read before
// any decoder sees them. The size libheif reports is the one the 'ispe' property states; the
// decoder allocates what the coded data says (the HEVC sequence parameter set, the AV1 sequence
// header) and, for a grid, every tile it references, however often: a 1 KB file stating 64 x 64
// can make 8192 x 8192, or 255 x 256 tiles of one picture.
//
// Grammar (ISO/IEC 14496-12, 23008-12): boxes of a 32-bit size (1: a 64-bit size follows; 0: to
// the end) and a type; in 'meta': 'iinf' of 'infe' (item id and type), 'iloc' (where each item's
// data lies, in the file or in 'idat'), 'iref' ('dimg' tiles of a derived item, 'auxl' an alpha
// plane of its master), 'iprp' with 'ipco' (properties: 'ispe', 'hvcC', 'av1C') and 'ipma' (which
// item has which). Parameter sets are taken from the configuration and from the item's own data.
class HeifLayout {
public:
    // nullopt when the file holds no 'meta' box that can be walked.
    static std::optional<HeifLayout> read(const unsigned char* data, size_t size);

    // The pixels a decode of the item holds at least: the larger of its stated size and its coded
    // pictures (a derived item's every referenced tile, counted as often as referenced) and its
    // alpha planes. kTooMany for references in a circle or nested deeper than kMaxDepth, and the
    // most it gives.
    uint64_t decodedPixels(uint32_t item) const;

    static constexpr uint64_t kTooMany = uint64_t{1} << 48;
    static constexpr int kMaxDepth = 8;

    // The item the 'pitm' box names; 0 when there is none.
    uint32_t primaryItem() const { return m_primary; }

private:
    struct Item {
        uint32_t type = 0;                  // four characters, big-endian
        uint64_t stated = 0;                // ispe width x height
        uint64_t coded = 0;                 // the largest coded picture its parameter sets give
        uint64_t gridOutput = 0;            // a grid's output width x height
        std::vector<uint32_t> tiles;        // 'dimg' references, in order, repeats kept
        std::vector<uint32_t> auxiliaries;  // items whose 'auxl' names this one
    };
    uint64_t pixels(uint32_t item, std::map<uint32_t, uint64_t>& known, int depth) const;

    std::map<uint32_t, Item> m_items;
    uint32_t m_primary = 0;
};

}  // namespace quillaby::imaging
