/*
 * Walks a JPEG's marker segments from SOI to the first scan to fill a JpegHeader, either from
 * memory or from a file window, using one template over two byte sources that share the same
 * byte/take/skip interface. Segments that are not wanted are skipped without being read. EXIF,
 * ICC, Adobe and comment bodies are decoded by small helpers. ICC chunks are gathered by sequence
 * number and joined only once the walk ends, and hasForeignProfile later reads that joined
 * profile's colour space and description.
 */
#include "imaging/jpeg_header.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "core/file_window.h"

namespace quillaby::imaging {
namespace {

// Big-endian: the bytes 01 2C give 300.
uint32_t readBig(const unsigned char* p, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
    return value;
}

// SOF0 to SOF15, leaving out DHT (C4), JPG (C8) and DAC (CC), which share the range but are not
// frame headers.
bool isStartOfFrame(int marker) {
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

// Orientation tag (0x0112) of IFD0 in a TIFF structure of either byte order.
int exifOrientation(const unsigned char* tiff, size_t size) {
    // Eight bytes hold the byte-order mark, the magic number and the IFD0 offset; anything
    // shorter, or with an unknown mark, counts as unrotated.
    if (size < 8) return 1;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 1;
    auto read = [&](size_t offset, int bytes) -> uint32_t {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= static_cast<uint32_t>(tiff[offset + i]) << (8 * (little ? i : bytes - 1 - i));
        return value;
    };
    const uint32_t ifd = read(4, 4);
    // The two-byte entry count must fit inside the data; size is at least 8 here, so size - 2
    // cannot wrap.
    if (ifd > size - 2) return 1;
    const uint32_t entries = read(ifd, 2);
    for (uint32_t i = 0; i < entries; ++i) {
        const size_t entry = ifd + 2 + 12 * size_t{i};
        // Each entry is 12 bytes: tag, type, count and value; a truncated table ends the search.
        if (entry + 12 > size) break;
        if (read(entry, 2) == 0x0112) {
            const uint32_t type = read(entry + 2, 2);
            // A SHORT (3) or LONG (4) sits in the entry's value field; any other type gives 0,
            // which becomes orientation 1.
            const uint32_t value = type == 3 ? read(entry + 8, 2) : type == 4 ? read(entry + 8, 4) : 0;
            return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
        }
    }
    return 1;
}

// The profile's description text, from a v2 'desc' or a v4 'mluc' tag (first record, UTF-16
// reduced to its ASCII characters).
std::string profileDescription(const std::vector<unsigned char>& icc) {
    if (icc.size() < 132) return {};
    // The tag count follows the 128-byte profile header; each 12-byte table entry holds a
    // signature, an offset and a size, and the loop stops where the table leaves the data.
    const uint32_t count = readBig(icc.data() + 128, 4);
    for (uint32_t i = 0; i < count && 132 + 12 * size_t{i} + 12 <= icc.size(); ++i) {
        const unsigned char* tag = icc.data() + 132 + 12 * size_t{i};
        if (std::memcmp(tag, "desc", 4) != 0) continue;
        const size_t offset = readBig(tag + 4, 4);
        const size_t length = readBig(tag + 8, 4);
        if (offset > icc.size() || length > icc.size() - offset || length < 12) return {};
        const unsigned char* data = icc.data() + offset;
        std::string text;
        if (std::memcmp(data, "desc", 4) == 0) {
            // A v2 textDescription holds its ASCII length at 8 and its text at 12; the copy stops
            // at a NUL or at the tag's end.
            const size_t chars = readBig(data + 8, 4);
            for (size_t k = 0; k < chars && 12 + k < length && data[12 + k]; ++k)
                text += static_cast<char>(data[12 + k]);
        } else if (std::memcmp(data, "mluc", 4) == 0 && length >= 28) {
            // The first record's length and offset, at 20 and 24, count from the tag's start;
            // big-endian UTF-16 pairs with a zero high byte keep their low byte, so 00 73 becomes
            // 's' and every other character is dropped.
            const size_t bytes = readBig(data + 20, 4);
            const size_t start = readBig(data + 24, 4);
            for (size_t k = 0; k + 1 < bytes && start + k + 1 < length; k += 2)
                if (data[start + k] == 0) text += static_cast<char>(data[start + k + 1]);
        }
        return text;
    }
    return {};
}

// Where the marker segments come from: a whole file in memory, or a file read as far as needed.
class MemorySource {
public:
    MemorySource(const unsigned char* data, size_t size) : m_data(data), m_size(size) {}
    // -1 marks the end of the data, as in WindowSource, so the walk treats both sources alike.
    int byte() { return m_pos < m_size ? m_data[m_pos++] : -1; }
    // The next `size` bytes, valid until the next call; nullptr when the data ends first.
    const unsigned char* take(size_t size) {
        // m_pos never passes m_size, so the subtraction cannot wrap.
        if (size > m_size - m_pos) return nullptr;
        m_pos += size;
        return m_data + m_pos - size;
    }
    bool skip(size_t size) { return take(size) != nullptr; }

private:
    const unsigned char* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Serves a file through its window: small segments come from the window, a large one (an ICC
// profile) is copied out.
class WindowSource {
public:
    explicit WindowSource(core::FileWindow& file) : m_file(file) {}
    int byte() {
        const unsigned char* b = m_file.at(m_pos, 1);
        if (!b) return -1;
        ++m_pos;
        return *b;
    }
    const unsigned char* take(size_t size) {
        const unsigned char* bytes = m_file.at(m_pos, size);
        // When the window cannot serve the span at once, the bytes are read into m_buffer, which
        // the next take may overwrite.
        if (!bytes) {
            m_buffer.resize(size);
            if (m_file.read(m_pos, m_buffer.data(), size) != size) return nullptr;
            bytes = m_buffer.data();
        }
        m_pos += static_cast<off_t>(size);
        return bytes;
    }
    // Past the end is found by the next read.
    bool skip(size_t size) {
        m_pos += static_cast<off_t>(size);
        return true;
    }

private:
    core::FileWindow& m_file;
    off_t m_pos = 0;
    std::vector<unsigned char> m_buffer;
};

using Segments = JpegHeader::Segments;

// The one walk over a JPEG's marker segments, from SOI to the first scan. Segments that `wanted`
// leaves out are skipped unread; with Segments::Frame the walk ends at the frame header.
template <typename Source>
std::optional<JpegHeader> parseSegments(Source& source, Segments wanted) {
    const bool frameOnly = wanted == Segments::Frame;
    // Every JPEG starts with SOI (FF D8).
    if (source.byte() != 0xff || source.byte() != 0xd8) return std::nullopt;
    JpegHeader header;
    std::map<int, std::vector<unsigned char>> iccChunks;
    for (;;) {
        int c = source.byte();
        // Segments must follow one another directly; a stray byte ends the walk instead of being
        // searched past.
        if (c != 0xff) return std::nullopt;
        while (c == 0xff) c = source.byte();  // fill bytes
        if (c < 0) return std::nullopt;
        const int marker = c;
        // RST0-7, TEM and SOI carry no length field.
        if ((marker >= 0xd0 && marker <= 0xd7) || marker == 0x01 || marker == 0xd8) continue;
        // SOS ends the walk only after a frame header has been seen; components is set to at least
        // 1 there, so a zero count in the file still counts as seen.
        if (marker == 0xda && header.components > 0) break;  // the first scan: the header is complete
        // EOI, or a scan before any frame header, leaves no usable header.
        if (marker == 0xd9 || marker == 0xda) return std::nullopt;
        const unsigned char* lengthBytes = source.take(2);
        if (!lengthBytes) return std::nullopt;
        const size_t length = readBig(lengthBytes, 2);
        // The length counts its own two bytes, so a value below 2 is malformed.
        if (length < 2) return std::nullopt;
        const size_t bodySize = length - 2;

        const bool exif = marker == 0xe1, icc = marker == 0xe2, adobe = marker == 0xee;
        // Only the first COM segment is kept; later ones are skipped.
        const bool comment = marker == 0xfe && header.comment.empty();
        const bool takeIn = isStartOfFrame(marker) ||
                            (wanted == Segments::Everything && (exif || icc || adobe || comment)) ||
                            (wanted == Segments::FrameAndOrientation && exif);
        if (!takeIn) {
            if (!source.skip(bodySize)) return std::nullopt;
            continue;
        }
        const unsigned char* body = source.take(bodySize);
        if (!body) return std::nullopt;
        if (exif && bodySize > 6 && std::memcmp(body, "Exif\0\0", 6) == 0) {
            header.orientation = exifOrientation(body + 6, bodySize - 6);
        } else if (icc && bodySize > 14 && std::memcmp(body, "ICC_PROFILE\0", 12) == 0) {
            // Byte 12 is the chunk's sequence number; the map orders chunks by it, and a repeated
            // number keeps the later chunk.
            iccChunks[body[12]].assign(body + 14, body + bodySize);
        } else if (adobe && bodySize >= 5 && std::memcmp(body, "Adobe", 5) == 0) {
            header.adobe = true;
        } else if (comment) {
            header.comment.assign(reinterpret_cast<const char*>(body), bodySize);
        } else if (isStartOfFrame(marker)) {
            if (bodySize < 6) return std::nullopt;
            // The SOF body holds the precision, then height and width (two bytes each), then the
            // component count.
            header.height = static_cast<int>(readBig(body + 1, 2));
            header.width = static_cast<int>(readBig(body + 3, 2));
            header.components = std::max(1, int{body[5]});
            header.progressive = marker == 0xc2 || marker == 0xc6 || marker == 0xca || marker == 0xce;
            // Frame-only readers stop here and never see APP segments that come after the frame.
            if (frameOnly) return header;
        }
    }
    // Chunks are joined in ascending sequence order, whatever order they appeared in the file.
    for (const auto& [sequence, chunk] : iccChunks)
        header.iccProfile.insert(header.iccProfile.end(), chunk.begin(), chunk.end());
    return header;
}

}  // namespace

std::optional<JpegHeader> JpegHeader::parse(const unsigned char* data, size_t size) {
    MemorySource source(data, size);
    return parseSegments(source, Segments::Everything);
}

std::optional<JpegHeader> JpegHeader::read(core::FileWindow& file, Segments wanted) {
    WindowSource source(file);
    return parseSegments(source, wanted);
}

bool JpegHeader::hasForeignProfile() const {
    if (iccProfile.empty()) return false;
    // Bytes 16-19 of the profile header name its data colour space; a profile for anything but
    // RGB, or one too short to say, needs conversion.
    if (iccProfile.size() < 20 || std::memcmp(iccProfile.data() + 16, "RGB ", 4) != 0) return true;
    // An RGB profile counts as sRGB only when its description text contains "sRGB".
    return profileDescription(iccProfile).find("sRGB") == std::string::npos;
}

}  // namespace quillaby::imaging
