/*
 * Parses a bitmap's headers into size, bit depth, palette, channel masks and row stride, then
 * decodes the pixel rows a chunk at a time: each row becomes RGB and is added into per-channel
 * sums for factor x factor squares, and the sums are then divided into the shrunk picture.
 * readHeader must run before factorFor, estimate or decode. decode sets up the shrinking state
 * (m_factor, m_sums, m_rowsIn) that convertRow, addRow and finish share. A decode records damage
 * when rows stop early or when a palette index lies past the entries the file holds.
 */
#include "imaging/bmp_reader.h"

#include <algorithm>
#include <bit>

#include "imaging/picture_file.h"

namespace quillaby::imaging {
namespace {

constexpr uint32_t kRgb = 0;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kAlphaBitFields = 6;
// Rows are read in chunks of about this size.
constexpr size_t kChunk = size_t{256} << 10;
// With larger factors the sums of a square could overflow 32 bits.
constexpr int kMaxFactor = 4096;

uint32_t le16(const unsigned char* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t le32(const unsigned char* p) { return le16(p) | le16(p + 2) << 16; }

// The channel a bit mask selects, widened or narrowed to 8 bits.
unsigned char channel(uint32_t value, uint32_t mask) {
    // A zero mask selects nothing; returning early also keeps the shift below from being 32, which
    // would be undefined on a 32-bit value.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const uint64_t top = mask >> shift;
    // Scales the field to 0..255 by its own maximum: for mask 0x7c00, shift is 10 and top is 31,
    // so a field of 16 gives 16 * 255 / 31 = 131 and 31 gives 255.
    return static_cast<unsigned char>(((value & mask) >> shift) * 255 / top);
}

}  // namespace

bool BmpReader::readHeader(PictureFile& file) {
    // The reader is reused, so the palette and masks of the previous picture are cleared first.
    m_palette.clear();
    std::fill(std::begin(m_masks), std::end(m_masks), 0u);
    // Enough for the 14-byte file header, the largest info header and up to 16 bytes of masks
    // after a 40-byte header.
    const unsigned char* head = file.head(14 + 124 + 16);
    const size_t size = file.headSize();
    // 26 bytes is the file header plus the 12-byte core header, the least any bitmap this reader
    // accepts can hold.
    if (size < 26 || head[0] != 'B' || head[1] != 'M') return false;
    m_dataOffset = le32(head + 10);
    const uint32_t infoSize = le32(head + 14);
    uint32_t compression = kRgb;
    uint32_t colours = 0;
    size_t entryBytes = 4;
    int64_t width = 0;
    int64_t height = 0;
    // The core header stores width and height as unsigned 16-bit values, and its palette entries
    // take 3 bytes instead of 4.
    if (infoSize == 12) {  // OS/2 1.x core header
        width = le16(head + 18);
        height = le16(head + 20);
        m_bits = static_cast<int>(le16(head + 24));
        entryBytes = 3;
    } else if (infoSize >= 40 && infoSize <= 124 && size >= 14 + 40) {
        // Width and height are signed 32-bit here; a negative height marks rows stored top-down.
        width = static_cast<int32_t>(le32(head + 18));
        height = static_cast<int32_t>(le32(head + 22));
        m_bits = static_cast<int>(le16(head + 28));
        compression = le32(head + 30);
        colours = le32(head + 46);
        // OS/2 2.x numbers its compressions differently; leave those to the general reader.
        if (infoSize == 64 && compression != kRgb) return false;
    } else {
        return false;
    }
    m_topDown = height < 0;
    height = std::abs(height);
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return false;
    m_width = static_cast<int>(width);
    m_height = static_cast<int>(height);

    size_t paletteOffset = 14 + infoSize;
    if (compression == kBitFields || compression == kAlphaBitFields) {
        if (m_bits != 16 && m_bits != 32) return false;
        const int count = compression == kAlphaBitFields ? 4 : 3;
        // Version 3 and later headers hold the masks; a plain 40-byte header is followed by them.
        const unsigned char* masks = head + 14 + 40;
        // Only after a 40-byte header do the masks sit in front of the palette, so the palette
        // starts after them.
        if (infoSize == 40) paletteOffset += 4 * count;
        if (size < 14 + 40 + 4 * size_t(count)) return false;
        for (int i = 0; i < count; ++i) m_masks[i] = le32(masks + 4 * i);
        // Headers of 56 bytes and more carry an alpha mask even when the compression names only
        // three masks.
        if (infoSize >= 56) m_masks[3] = le32(masks + 12);
    } else if (compression != kRgb) {
        return false;  // RLE, embedded JPEG or PNG
    } else if (m_bits == 16) {
        // Without bit fields, 16 bits means 5 bits each of red, green and blue; 32 bits leaves the
        // alpha mask at zero, so the top byte is ignored.
        m_masks[0] = 0x7c00;
        m_masks[1] = 0x03e0;
        m_masks[2] = 0x001f;
    } else if (m_bits == 32) {
        m_masks[0] = 0xff0000;
        m_masks[1] = 0x00ff00;
        m_masks[2] = 0x0000ff;
    }
    if (m_bits != 1 && m_bits != 4 && m_bits != 8 && m_bits != 16 && m_bits != 24 && m_bits != 32)
        return false;

    if (m_bits <= 8) {
        const uint32_t most = 1u << m_bits;
        // Zero or too many colours means the full palette: at 8 bits, 0 or 300 both become 256.
        colours = colours == 0 || colours > most ? most : colours;
        std::vector<unsigned char> entries(colours * entryBytes);
        const size_t got = file.readAt(paletteOffset, entries.data(), entries.size());
        // Entries missing from the file stay black; a pixel that uses one is damage.
        m_palette.assign(size_t{most} * 3, 0);
        for (size_t i = 0; i < got / entryBytes; ++i) {
            // Entries are stored blue, green, red, which is turned into RGB here.
            m_palette[3 * i] = entries[i * entryBytes + 2];
            m_palette[3 * i + 1] = entries[i * entryBytes + 1];
            m_palette[3 * i + 2] = entries[i * entryBytes];
        }
        // Counts only the entries actually read; convertRow flags any index at or beyond it.
        m_paletteSize = static_cast<uint32_t>(got / entryBytes);
    }
    // Rows are padded to 4 bytes: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 * 4 gives 12
    // bytes.
    m_stride = (static_cast<size_t>(m_width) * m_bits + 31) / 32 * 4;
    return true;
}

int BmpReader::factorFor(int wantedWidth, int wantedHeight) const {
    // The largest factor that still leaves at least the wanted size in both directions: 6000x4000
    // for 2048x2048 gives min(2, 1) = 1. The max(1, ...) keeps a zero request from dividing by
    // zero.
    const int factor = std::min(m_width / std::max(1, wantedWidth), m_height / std::max(1, wantedHeight));
    // The upper bound keeps a square's sum below 2^32: 4096 * 4096 * 255 = 4,278,190,080.
    return std::clamp(factor, 1, kMaxFactor);
}

size_t BmpReader::estimate(int factor) const {
    // Per shrunk pixel and channel a 32-bit sum plus an output byte, then the chunk buffer (at
    // least one row), one RGB row and the row counts.
    const size_t shrunk = size_t((m_width + factor - 1) / factor) * size_t((m_height + factor - 1) / factor);
    return shrunk * 3 * (sizeof(uint32_t) + 1) + std::max(kChunk, m_stride) + size_t(m_width) * 3 +
           size_t(m_height / factor + 1) * sizeof(int);
}

void BmpReader::convertRow(const unsigned char* row, unsigned char* rgb) {
    const int width = m_width;
    if (m_bits <= 8) {
        // Indexed pixels are packed from the high bits: at 4 bits, pixel 0 has shift 4 and pixel 1
        // shift 0; at 1 bit, pixel 0 has shift 7.
        const int perByte = 8 / m_bits;
        const unsigned mask = (1u << m_bits) - 1;
        for (int x = 0; x < width; ++x) {
            const int shift = 8 - m_bits * (x % perByte + 1);
            const unsigned index = (row[x / perByte] >> shift) & mask;
            if (index >= m_paletteSize) m_corruptIndex = true;
            std::copy_n(&m_palette[3 * index], 3, rgb + 3 * x);
        }
    } else if (m_bits == 24) {
        for (int x = 0; x < width; ++x) {
            rgb[3 * x] = row[3 * x + 2];
            rgb[3 * x + 1] = row[3 * x + 1];
            rgb[3 * x + 2] = row[3 * x];
        }
    } else {
        const bool wide = m_bits == 32;
        for (int x = 0; x < width; ++x) {
            const uint32_t value = wide ? le32(row + 4 * x) : le16(row + 2 * x);
            unsigned char* out = rgb + 3 * x;
            for (int c = 0; c < 3; ++c) out[c] = channel(value, m_masks[c]);
            if (m_masks[3]) {  // shown over white, as transparent parts of every picture are
                const unsigned alpha = channel(value, m_masks[3]);
                for (int c = 0; c < 3; ++c)
                    out[c] = static_cast<unsigned char>((out[c] * alpha + 255 * (255 - alpha) + 127) / 255);
            }
        }
    }
}

void BmpReader::addRow(int y, const unsigned char* rgb) {
    // y counts from the top of the picture; each source row adds into the sums of shrunk row y /
    // factor.
    const int shrunkY = y / m_factor;
    uint32_t* sums = m_sums.data() + size_t(shrunkY) * m_shrunkWidth * 3;
    for (int x = 0, shrunkX = 0; shrunkX < m_shrunkWidth; ++shrunkX) {
        // The last square of a row may be narrower: width 10 at factor 4 gives runs of 4, 4 and 2.
        const int end = std::min(m_width, x + m_factor);
        uint32_t r = 0;
        uint32_t g = 0;
        uint32_t b = 0;
        for (; x < end; ++x) {
            r += rgb[3 * x];
            g += rgb[3 * x + 1];
            b += rgb[3 * x + 2];
        }
        sums[3 * shrunkX] += r;
        sums[3 * shrunkX + 1] += g;
        sums[3 * shrunkX + 2] += b;
    }
    // The number of rows added lets finish divide a bottom shrunk row, or one cut short by a
    // truncated file, by what it got.
    ++m_rowsIn[shrunkY];
}

void BmpReader::finish() {
    m_pixels.resize(size_t(m_shrunkWidth) * m_shrunkHeight * 3);
    for (int y = 0; y < m_shrunkHeight; ++y) {
        const uint32_t rows = static_cast<uint32_t>(m_rowsIn[y]);
        const uint32_t* sums = m_sums.data() + size_t(y) * m_shrunkWidth * 3;
        unsigned char* out = m_pixels.data() + size_t(y) * m_shrunkWidth * 3;
        for (int x = 0; x < m_shrunkWidth; ++x) {
            // Pixels summed into this square: at width 10, factor 4 and x = 2, min(4, 10 - 8) = 2
            // columns, so 4 rows give 8.
            const uint32_t count = rows * static_cast<uint32_t>(std::min(m_factor, m_width - x * m_factor));
            for (int c = 0; c < 3; ++c)
                out[3 * x + c] =
                    count ? static_cast<unsigned char>((sums[3 * x + c] + count / 2) / count) : 128;
        }
    }
    // Swapping with an empty vector releases the sums' memory, which clear would keep.
    std::vector<uint32_t>().swap(m_sums);
}

bool BmpReader::decode(PictureFile& file, int factor) {
    m_factor = factor;
    m_corruptIndex = false;
    m_shrunkWidth = (m_width + factor - 1) / factor;
    m_shrunkHeight = (m_height + factor - 1) / factor;
    m_sums.assign(size_t(m_shrunkWidth) * m_shrunkHeight * 3, 0);
    m_rowsIn.assign(m_shrunkHeight, 0);
    // At least one row a chunk, even when a single row is longer than kChunk.
    const size_t rowsPerChunk = std::max<size_t>(1, kChunk / m_stride);
    std::vector<unsigned char> chunk(rowsPerChunk * m_stride);
    std::vector<unsigned char> rgb(size_t(m_width) * 3);
    // The last row may lack its padding and still be whole.
    const size_t rowBytes = (size_t(m_width) * m_bits + 7) / 8;

    int rowsRead = 0;
    for (int fileRow = 0; fileRow < m_height;) {
        const size_t rows = std::min<size_t>(rowsPerChunk, size_t(m_height - fileRow));
        const size_t got =
            file.readAt(m_dataOffset + uint64_t(fileRow) * m_stride, chunk.data(), rows * m_stride);
        size_t whole = got / m_stride;
        // A short read still yields one more row when the bytes past the whole rows hold its
        // pixels, padding or not.
        if (whole < rows && got % m_stride >= rowBytes) ++whole;
        for (size_t r = 0; r < whole; ++r) {
            convertRow(chunk.data() + r * m_stride, rgb.data());
            const int row = fileRow + static_cast<int>(r);
            // Unless the header said top-down, the file's first row is the bottom of the picture.
            addRow(m_topDown ? row : m_height - 1 - row, rgb.data());
        }
        rowsRead += static_cast<int>(whole);
        fileRow += static_cast<int>(rows);
        // After a short read nothing further is read; rowsRead then falls short of the height.
        if (whole < rows) break;
    }
    if (rowsRead == 0) {
        std::vector<uint32_t>().swap(m_sums);
        return false;
    }
    // A truncated file is reported before a bad palette index when both occur.
    m_damage = rowsRead < m_height ? Damage::EndsEarly : m_corruptIndex ? Damage::CorruptData : Damage::None;
    finish();
    return true;
}

}  // namespace quillaby::imaging
