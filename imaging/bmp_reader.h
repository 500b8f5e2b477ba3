#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/picture_damage.h"

namespace quillaby::imaging {

class PictureFile;

// Reads Windows bitmaps row by row and shrinks them on the way by a whole factor (the mean of
// each factor x factor square), so a 24-megapixel scan is made into a thumbnail holding a few MB
// instead of the whole frame. Handles what scanners and paint programs write: 1, 4 and 8 bits
// with a palette, 16, 24 and 32 bits (bit fields included, an alpha channel shown over white),
// uncompressed, bottom-up or top-down. Declines the rest (RLE, embedded JPEG or PNG).
class BmpReader {
public:
    // Reads the headers from the start of file. False when it is not a bitmap this reader handles.
    bool readHeader(PictureFile& file);
    int width() const { return m_width; }
    int height() const { return m_height; }

    // The whole factor a decode for at least (wantedWidth, wantedHeight) shrinks by, and what
    // it then holds in memory.
    int factorFor(int wantedWidth, int wantedHeight) const;
    size_t estimate(int factor) const;

    // Reads the rows and shrinks them by factor. False when not one row could be read.
    bool decode(PictureFile& file, int factor);
    // The shrunk picture: RGB, rows packed; a row or column at the edge covers only what is left.
    const std::vector<unsigned char>& pixels() const { return m_pixels; }
    int shrunkWidth() const { return m_shrunkWidth; }
    int shrunkHeight() const { return m_shrunkHeight; }
    Damage damage() const { return m_damage; }

private:
    void convertRow(const unsigned char* row, unsigned char* rgb);
    void addRow(int y, const unsigned char* rgb);
    void finish();

    int m_width = 0;
    int m_height = 0;
    bool m_topDown = false;
    int m_bits = 0;
    uint64_t m_dataOffset = 0;
    size_t m_stride = 0;
    std::vector<unsigned char> m_palette;  // RGB, 3 bytes an entry, 2^bits entries
    uint32_t m_paletteSize = 0;            // entries the file holds
    uint32_t m_masks[4] = {};              // red, green, blue, alpha for 16 and 32 bits
    bool m_corruptIndex = false;

    int m_factor = 1;
    int m_shrunkWidth = 0;
    int m_shrunkHeight = 0;
    std::vector<uint32_t> m_sums;  // per shrunk pixel and channel
    std::vector<int> m_rowsIn;     // source rows added to each shrunk row
    std::vector<unsigned char> m_pixels;
    Damage m_damage = Damage::None;
};

}  // namespace quillaby::imaging
