/*
 * Holds the table of kinds and answers lookups against it: by extension for names, listing
 * patterns and thumbnail names, and by first bytes for content. sniffContent checks fixed
 * signatures in a set order and hands ISO-BMFF heads to fromBrands, which scans the brands of the
 * ftyp box. photoReaderOf then maps sniffed content to a reader, whatever the file is named.
 */
#include "core/file_kinds.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/file_names.h"

namespace quillaby::core {
namespace {

constexpr unsigned kThumbnailOnly = kThumbnail;

// fileKinds and kindPatterns give rows in this order, classic rows first.
constexpr std::array kKinds{
    // The classic kinds.
    FileKind{"jpg", Media::Photo, Reader::Jpeg, true, kThumbnailOnly, true, "image/jpeg"},
    FileKind{"jpeg", Media::Photo, Reader::Jpeg, true, kThumbnailOnly, true, "image/jpeg"},
    FileKind{"gif", Media::Photo, Reader::Gif, true, kThumbnailOnly, true, "image/gif"},
    FileKind{"bmp", Media::Photo, Reader::Bmp, true, kThumbnailOnly, true, "image/bmp"},
    FileKind{"mpg", Media::Movie, Reader::MoviePlaceholder, false, kThumbnailOnly, true, "video/mpeg"},
    FileKind{"avi", Media::Movie, Reader::MoviePlaceholder, false, kThumbnailOnly, true, "video/x-msvideo"},
    FileKind{"mpeg", Media::Movie, Reader::MoviePlaceholder, false, kThumbnailOnly, true, "video/mpeg"},
    // The kinds of phone folders. A browser shows none of HEIC/HEIF; whether it plays a movie
    // depends on its codecs, so every movie may need a browser copy.
    FileKind{"heic", Media::Photo, Reader::Heif, false, kThumbnail | kDisplayCopy, false, "image/heic"},
    FileKind{"heif", Media::Photo, Reader::Heif, false, kThumbnail | kDisplayCopy, false, "image/heif"},
    FileKind{"avif", Media::Photo, Reader::VipsAvif, true, kThumbnailOnly, false, "image/avif"},
    FileKind{"webp", Media::Photo, Reader::VipsWebp, true, kThumbnailOnly, false, "image/webp"},
    FileKind{"png", Media::Photo, Reader::VipsPng, true, kThumbnailOnly, false, "image/png"},
    FileKind{"mp4", Media::Movie, Reader::MovieFrame, true, kThumbnail | kBrowserCopy, false, "video/mp4"},
    FileKind{"m4v", Media::Movie, Reader::MovieFrame, true, kThumbnail | kBrowserCopy, false, "video/x-m4v"},
    FileKind{"mov", Media::Movie, Reader::MovieFrame, true, kThumbnail | kBrowserCopy, false,
             "video/quicktime"},
    FileKind{"webm", Media::Movie, Reader::MovieFrame, true, kThumbnail | kBrowserCopy, false, "video/webm"},
    FileKind{"mkv", Media::Movie, Reader::MovieFrame, false, kThumbnail | kBrowserCopy, false,
             "video/x-matroska"},
    FileKind{"3gp", Media::Movie, Reader::MovieFrame, false, kThumbnail | kBrowserCopy, false, "video/3gpp"},
};

// True only when the magic fits wholly within the size bytes given, so a short head is never read
// past its end.
bool startsWith(const unsigned char* head, size_t size, size_t offset, const char* magic, size_t length) {
    return size >= offset + length && std::memcmp(head + offset, magic, length) == 0;
}

// Compares exactly four bytes; the caller's loop keeps at + 4 <= end, so four bytes are always
// there.
bool oneOf(const unsigned char* brand, std::initializer_list<const char*> brands) {
    return std::any_of(brands.begin(), brands.end(),
                       [&](const char* known) { return std::memcmp(brand, known, 4) == 0; });
}

// An ISO-BMFF file names its major brand and then its compatible ones in the "ftyp" box at its
// start; a still-image brand anywhere among them makes it a picture.
Content fromBrands(const unsigned char* head, size_t size) {
    // The box size, a big-endian 32-bit number in the first four bytes.
    const size_t box = (size_t{head[0]} << 24) | (size_t{head[1]} << 16) | (size_t{head[2]} << 8) | head[3];
    // The scan stops at the box end or at the bytes held, whichever comes first. A size below 16
    // is read as 16, so the major brand at offset 8 is always checked. Example: box 24 with 64
    // bytes held gives end 24, so the brands at 8, 16 and 20 are checked.
    const size_t end = std::min(size, box < 16 ? size_t{16} : box);
    bool heif = false;
    // Brands sit at 4-byte steps: offset 8 is the major brand, 12 the minor version, and 16 onward
    // the compatible brands.
    for (size_t at = 8; at + 4 <= end; at += 4) {
        if (at == 12) continue;  // the minor version, not a brand
        const unsigned char* brand = head + at;
        // An AVIF brand decides at once, even after HEIF brands were seen. HEIF is decided only
        // after the whole list, and a list with neither is a movie.
        if (oneOf(brand, {"avif", "avis"})) return Content::Avif;
        if (oneOf(brand, {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs", "mif1", "msf1"}))
            heif = true;
    }
    return heif ? Content::Heif : Content::IsoMovie;
}

}  // namespace

std::span<const FileKind> fileKinds() { return kKinds; }

const FileKind* kindOfName(std::string_view name) {
    // Only the text after the last dot counts: "a.tar.JPG" gives "JPG" and the jpg row. A name
    // ending in "." gives an empty extension, which matches no row.
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return nullptr;
    const std::string_view extension = name.substr(dot + 1);
    for (const FileKind& kind : kKinds)
        if (equalsIgnoringCase(kind.extension, extension)) return &kind;
    return nullptr;
}

std::vector<std::string> kindPatterns(Media media, KindSet set) {
    std::vector<std::string> patterns;
    for (const FileKind& kind : kKinds)
        if (kind.media == media && (kind.classic || set == KindSet::All))
            patterns.push_back("*." + std::string(kind.extension));
    return patterns;
}

std::string thumbnailName(const std::string& name) {
    const FileKind* kind = kindOfName(name);
    // IMG_1.HEIC is a newer kind, so it gives IMG_1.HEIC.jpg. Beach.JPEG is classic and gives
    // Beach.jpg through derivedName, and so does a name of no known kind.
    return kind && !kind->classic ? name + ".jpg" : derivedName(name, "jpg");
}

// Only photo content maps to a reader; Unknown and the movie contents (IsoMovie, Matroska, MpegPs,
// Avi) give nullopt.
std::optional<Reader> photoReaderOf(Content content) {
    switch (content) {
        case Content::Jpeg:
            return Reader::Jpeg;
        case Content::Gif:
            return Reader::Gif;
        case Content::Bmp:
            return Reader::Bmp;
        case Content::Heif:
            return Reader::Heif;
        case Content::Png:
            return Reader::VipsPng;
        case Content::Webp:
            return Reader::VipsWebp;
        case Content::Avif:
            return Reader::VipsAvif;
        default:
            return std::nullopt;
    }
}

Content sniffContent(const unsigned char* head, size_t size) {
    // Clamped so that no test looks past kSniffBytes, even when the caller gives more.
    size = std::min(size, kSniffBytes);
    // The tests run in this order and the first hit decides; JPEG needs only three bytes.
    if (size >= 3 && head[0] == 0xff && head[1] == 0xd8 && head[2] == 0xff) return Content::Jpeg;
    if (startsWith(head, size, 0, "GIF87a", 6) || startsWith(head, size, 0, "GIF89a", 6)) return Content::Gif;
    if (startsWith(head, size, 0, "\x89PNG\r\n\x1a\n", 8)) return Content::Png;
    if (startsWith(head, size, 0, "RIFF", 4) && startsWith(head, size, 8, "WEBP", 4)) return Content::Webp;
    if (startsWith(head, size, 0, "RIFF", 4) && startsWith(head, size, 8, "AVI ", 4)) return Content::Avi;
    // size >= 12 makes sure the major brand at bytes 8..11 is present before fromBrands reads it.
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
