#pragma once
// The kinds of file an album is made of, in one table: for each extension (letter case ignored),
// photo or movie, the reader that decodes it, whether a browser shows it as it is, and the files
// made from it. Beside it, the one test of what a file's first bytes hold. Whatever lists, sniffs,
// decodes, names or links a photo or movie asks here.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillaby::core {

// What a file's first bytes say it holds, whatever its name.
enum class Content {
    Unknown,
    Jpeg,
    Gif,
    Bmp,
    Png,
    Webp,
    Heif,      // an ISO-BMFF file of HEIC/HEIF brands
    Avif,      // an ISO-BMFF file of AVIF brands
    IsoMovie,  // MP4, MOV, M4V, 3GP: any other ISO-BMFF or QuickTime file
    Matroska,  // MKV and WebM
    MpegPs,    // an MPEG program stream or video elementary stream
    Avi,
};

// How many bytes of a file's start sniffContent looks at; fewer are enough for most kinds.
constexpr size_t kSniffBytes = 64;

// The kind of content that the first `size` bytes of a file (at most kSniffBytes are looked at)
// show. Unknown when no listed kind starts that way.
Content sniffContent(const unsigned char* head, size_t size);

enum class Media { Photo, Movie };

// What decodes a kind: the dispatch point of the picture makers.
enum class Reader {
    Jpeg,     // our streaming JPEG decoder
    Gif,      // libvips' GIF loader
    Bmp,      // our streaming bitmap reader
    Heif,     // libheif
    VipsPng,  // libvips' loader of the kind
    VipsWebp,
    VipsAvif,
    MovieFrame,        // a frame decoded from the movie
    MoviePlaceholder,  // a fixed picture stands for the movie
};

// Files made from a photo or movie besides the original, as bits.
enum Derived : unsigned {
    kThumbnail = 1,
    kDisplayCopy = 2,  // a JPEG a browser can show, for a photo it cannot
    kBrowserCopy = 4,  // a movie a browser can play, for one it cannot
};

struct FileKind {
    std::string_view extension;  // lower case, without the "."
    Media media;
    Reader reader;
    bool browserShows;  // as it is, without a copy
    unsigned derived;   // Derived bits
    bool classic;       // listed before the newer phone kinds were; those are listed on request
    std::string_view mimeType;
};

// Every row of the table, classic kinds first.
std::span<const FileKind> fileKinds();

// The row of a file name's extension, letter case ignored; nullptr for a kind not in the table.
const FileKind* kindOfName(std::string_view name);

// Which rows a listing takes: the classic kinds only, or the newer kinds too.
enum class KindSet { Classic, All };

// The listing patterns ("*.jpg", ...) of one media, in table order.
std::vector<std::string> kindPatterns(Media media, KindSet set);

// The name of a photo's or movie's thumbnail. The classic kinds keep the name up to and including
// its last "." followed by "jpg" (Beach.JPEG -> Beach.jpg); the newer kinds take the whole name
// followed by ".jpg" (IMG_0001.HEIC -> IMG_0001.HEIC.jpg), so that a phone's IMG_0001.HEIC,
// IMG_0001.MOV and IMG_0001.JPG get three distinct thumbnails. A name of no kind in the table
// follows the classic rule.
std::string thumbnailName(const std::string& name);

// The reader that decodes a photo whose first bytes show `content`, whatever its name; nullopt
// for content no photo reader decodes.
std::optional<Reader> photoReaderOf(Content content);

}  // namespace quillaby::core
