#include "core/file_kinds.h"

#include <algorithm>
#include <cstring>

namespace quillaby::core {
namespace {

bool startsWith(const unsigned char* head, size_t size, size_t offset, const char* magic, size_t length) {
    return size >= offset + length && std::memcmp(head + offset, magic, length) == 0;
}

bool oneOf(const unsigned char* brand, std::initializer_list<const char*> brands) {
    return std::any_of(brands.begin(), brands.end(),
                       [&](const char* known) { return std::memcmp(brand, known, 4) == 0; });
}

// An ISO-BMFF file names its major brand and then its compatible ones in the "ftyp" box at its
// start; a still-image brand anywhere among them makes it a picture.
Content fromBrands(const unsigned char* head, size_t size) {
    const size_t box = (size_t{head[0]} << 24) | (size_t{head[1]} << 16) | (size_t{head[2]} << 8) | head[3];
    const size_t end = std::min(size, box < 16 ? size_t{16} : box);
    bool heif = false;
    for (size_t at = 8; at + 4 <= end; at += 4) {
        if (at == 12) continue;  // the minor version, not a brand
        const unsigned char* brand = head + at;
        if (oneOf(brand, {"avif", "avis"})) return Content::Avif;
        if (oneOf(brand, {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs", "mif1", "msf1"}))
            heif = true;
    }
    return heif ? Content::Heif : Content::IsoMovie;
}

}  // namespace

Content sniffContent(const unsigned char* head, size_t size) {
    size = std::min(size, kSniffBytes);
    if (size >= 3 && head[0] == 0xff && head[1] == 0xd8 && head[2] == 0xff) return Content::Jpeg;
    if (startsWith(head, size, 0, "GIF87a", 6) || startsWith(head, size, 0, "GIF89a", 6)) return Content::Gif;
    if (startsWith(head, size, 0, "\x89PNG\r\n\x1a\n", 8)) return Content::Png;
    if (startsWith(head, size, 0, "RIFF", 4) && startsWith(head, size, 8, "WEBP", 4)) return Content::Webp;
    if (startsWith(head, size, 0, "RIFF", 4) && startsWith(head, size, 8, "AVI ", 4)) return Content::Avi;
    if (startsWith(head, size, 4, "ftyp", 4) && size >= 12) return fromBrands(head, size);
    // QuickTime files older than the "ftyp" box start with one of these.
    for (const char* atom : {"moov", "mdat", "wide", "free", "skip", "pnot"})
        if (startsWith(head, size, 4, atom, 4)) return Content::IsoMovie;
    if (startsWith(head, size, 0, "\x1a\x45\xdf\xa3", 4)) return Content::Matroska;
    if (startsWith(head, size, 0, "\x00\x00\x01\xba", 4) || startsWith(head, size, 0, "\x00\x00\x01\xb3", 4))
        return Content::MpegPs;
    // Last, as two letters are a weak sign: a bitmap's file header follows them.
    if (size >= 18 && head[0] == 'B' && head[1] == 'M') return Content::Bmp;
    return Content::Unknown;
}

}  // namespace quillaby::core
