#include "imaging/photo_metadata.h"

#include <fcntl.h>
#include <libheif/heif.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vips/vips.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <vector>

#include "core/file_kinds.h"
#include "imaging/av_handles.h"
#include "imaging/file_window.h"
#include "imaging/movie_file.h"

namespace quillaby::imaging {
namespace {

constexpr std::string_view kExifPrefix{"Exif\0\0", 6};
constexpr size_t kMaxExifBytes = size_t{1} << 20;
constexpr std::string_view kXmpPrefix{"http://ns.adobe.com/xap/1.0/\0", 29};

// The value of an XMP property, written as an attribute (name="value") or as an element
// (<name>value</name>), searched from `from`; empty when absent.
std::string_view xmpValue(std::string_view xmp, std::string_view name, size_t from = 0,
                          size_t to = std::string_view::npos) {
    const std::string_view part = xmp.substr(from, to == std::string_view::npos ? to : to - from);
    for (size_t at = part.find(name); at != std::string_view::npos; at = part.find(name, at + 1)) {
        if (at > 0 && part[at - 1] != ' ' && part[at - 1] != '<' && part[at - 1] != '\n' &&
            part[at - 1] != '\t' && part[at - 1] != '\r')
            continue;  // the end of a longer name
        size_t value = at + name.size();
        while (value < part.size() && (part[value] == ' ' || part[value] == '\n')) ++value;
        if (value >= part.size()) break;
        if (part[value] == '=' && value + 1 < part.size()) {
            const char quote = part[value + 1];
            if (quote != '"' && quote != '\'') continue;
            const size_t end = part.find(quote, value + 2);
            if (end == std::string_view::npos) break;
            return part.substr(value + 2, end - value - 2);
        }
        if (part[value] == '>') {
            const size_t end = part.find('<', value + 1);
            if (end == std::string_view::npos) break;
            return part.substr(value + 1, end - value - 1);
        }
    }
    return {};
}

std::optional<uint64_t> number(std::string_view text) {
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// How many bytes from the file's end the movie starts: the Length of the Container directory's
// MotionPhoto item (the movie is the last item), or the MicroVideo offset.
std::optional<uint64_t> movieBytesFromEnd(std::string_view xmp) {
    if (xmpValue(xmp, "GCamera:MotionPhoto") == "1") {
        for (size_t item = xmp.find("Container:Item"); item != std::string_view::npos;
             item = xmp.find("Container:Item", item + 1)) {
            const size_t end = xmp.find('>', item);
            if (xmpValue(xmp, "Item:Semantic", item, end) != "MotionPhoto") continue;
            if (const auto length = number(xmpValue(xmp, "Item:Length", item, end))) return length;
        }
    }
    if (xmpValue(xmp, "GCamera:MicroVideo") == "1") return number(xmpValue(xmp, "GCamera:MicroVideoOffset"));
    return std::nullopt;
}

uint64_t fileSizeOf(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

// A movie at offset starts with an ISO file type box, as an MP4 does.
bool startsAsMovie(FileWindow& file, uint64_t offset) {
    unsigned char head[8];
    return file.read(static_cast<off_t>(offset), head, sizeof head) == sizeof head &&
           std::memcmp(head + 4, "ftyp", 4) == 0;
}

void takeExif(std::string_view exif, PhotoMetadata& metadata) {
    if (exif.substr(0, kExifPrefix.size()) == kExifPrefix) exif.remove_prefix(kExifPrefix.size());
    const ExifFacts facts = readExif(reinterpret_cast<const unsigned char*>(exif.data()), exif.size());
    metadata.location = metadata.location || facts.location;
    if (metadata.contentIdentifier.empty()) metadata.contentIdentifier = facts.contentIdentifier;
}

// The APP1 segments of a JPEG before its first scan: EXIF for the location, XMP for the movie.
core::Result<PhotoMetadata> readJpeg(FileWindow& file) {
    PhotoMetadata metadata;
    std::string xmp;
    off_t at = 2;
    std::vector<unsigned char> body;
    for (;;) {
        const unsigned char* marker = file.at(at, 4);
        if (!marker || marker[0] != 0xff) break;
        if (marker[1] == 0xff) {  // a fill byte
            ++at;
            continue;
        }
        if (marker[1] == 0xda || marker[1] == 0xd9) break;
        const size_t length = size_t{marker[2]} << 8 | marker[3];
        if (length < 2) break;
        if (marker[1] == 0xe1) {
            body.resize(length - 2);
            if (file.read(at + 4, body.data(), body.size()) != body.size()) break;
            const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
            if (text.substr(0, kExifPrefix.size()) == kExifPrefix)
                takeExif(text, metadata);
            else if (text.substr(0, kXmpPrefix.size()) == kXmpPrefix && xmp.empty())
                xmp = text.substr(kXmpPrefix.size());
        }
        at += static_cast<off_t>(length + 2);
    }
    const uint64_t size = fileSizeOf(file.fd());
    if (const auto movie = embeddedMovieOf(xmp, size); movie && startsAsMovie(file, movie->offset))
        metadata.movie = movie;
    return metadata;
}

struct ContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleFree {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};

core::Result<PhotoMetadata> readHeif(const std::string& path) {
    std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
    if (!context) return core::Failure{"no memory to read " + path};
    if (heif_context_read_from_file(context.get(), path.c_str(), nullptr).code != heif_error_Ok)
        return core::Failure{"cannot read the picture's header: " + path};
    heif_image_handle* raw = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &raw).code != heif_error_Ok)
        return core::Failure{"no picture in " + path};
    std::unique_ptr<heif_image_handle, HandleFree> primary(raw);
    PhotoMetadata metadata;
    heif_item_id ids[4];
    const int count = heif_image_handle_get_list_of_metadata_block_IDs(primary.get(), "Exif", ids, 4);
    for (int i = 0; i < count; ++i) {
        // A real block is a few kilobytes; the size is only the file's claim.
        const size_t claimed = heif_image_handle_get_metadata_size(primary.get(), ids[i]);
        if (claimed > kMaxExifBytes) continue;
        std::vector<unsigned char> exif(claimed);
        if (exif.size() < 4 ||
            heif_image_handle_get_metadata(primary.get(), ids[i], exif.data()).code != heif_error_Ok)
            continue;
        // The block starts with the offset of the TIFF header after these four bytes.
        const size_t skip =
            4 + (size_t{exif[0]} << 24 | size_t{exif[1]} << 16 | size_t{exif[2]} << 8 | exif[3]);
        if (skip < exif.size())
            takeExif({reinterpret_cast<const char*>(exif.data() + skip), exif.size() - skip}, metadata);
    }
    return metadata;
}

// PNG and WebP: libvips reads the header only.
core::Result<PhotoMetadata> readWithVips(const std::string& path) {
    VipsImage* image = vips_image_new_from_file(path.c_str(), nullptr);
    if (!image) {
        vips_error_clear();
        return core::Failure{"cannot read the picture's header: " + path};
    }
    PhotoMetadata metadata;
    const void* data = nullptr;
    size_t size = 0;
    if (vips_image_get_typeof(image, VIPS_META_EXIF_NAME) &&
        vips_image_get_blob(image, VIPS_META_EXIF_NAME, &data, &size) == 0)
        takeExif({static_cast<const char*>(data), size}, metadata);
    g_object_unref(image);
    vips_error_clear();
    return metadata;
}

}  // namespace

ExifFacts readExif(const unsigned char* tiff, size_t size) {
    ExifFacts facts;
    if (size < 8) return facts;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return facts;
    auto read = [&](const unsigned char* base, size_t offset, int bytes, bool le) -> uint32_t {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= static_cast<uint32_t>(base[offset + i]) << (8 * (le ? i : bytes - 1 - i));
        return value;
    };
    // The entries of the directory at ifd inside [base, base + limit), each asked of `found`
    // (tag, type, count, value or offset) until it says stop.
    auto entries = [&](const unsigned char* base, size_t limit, size_t ifd, bool le, auto found) {
        if (ifd < 8 || limit < 2 || ifd > limit - 2) return;
        const uint32_t count = read(base, ifd, 2, le);
        for (uint32_t i = 0; i < count; ++i) {
            const size_t entry = ifd + 2 + 12 * size_t{i};
            if (entry + 12 > limit) return;
            if (found(read(base, entry, 2, le), read(base, entry + 2, 2, le), read(base, entry + 4, 4, le),
                      read(base, entry + 8, 4, le)))
                return;
        }
    };
    size_t gps = 0, exif = 0;
    entries(tiff, size, read(tiff, 4, 4, little), little,
            [&](uint32_t tag, uint32_t, uint32_t, uint32_t value) {
                if (tag == 0x8825) gps = value;
                if (tag == 0x8769) exif = value;
                return gps && exif;
            });
    entries(tiff, size, gps, little, [&](uint32_t tag, uint32_t, uint32_t count, uint32_t) {
        facts.location = (tag == 0x0002 || tag == 0x0004) && count > 0;  // GPSLatitude, GPSLongitude
        return facts.location;
    });
    // Apple's maker note: "Apple iOS\0", a version, "MM", then a directory whose offsets count from
    // the note's start; its tag 0x0011 is the identifier a live photo's still and movie share.
    entries(tiff, size, exif, little, [&](uint32_t tag, uint32_t, uint32_t count, uint32_t offset) {
        if (tag != 0x927c) return false;
        if (offset >= size || count > size - offset || count < 16) return true;
        const unsigned char* note = tiff + offset;
        if (std::memcmp(note, "Apple iOS\0", 10) != 0 || note[12] != 'M' || note[13] != 'M') return true;
        entries(note, count, 14, false, [&](uint32_t noteTag, uint32_t type, uint32_t length, uint32_t at) {
            if (noteTag != 0x0011 || type != 2 || length <= 4 || at >= count || length > count - at)
                return noteTag == 0x0011;
            facts.contentIdentifier.assign(reinterpret_cast<const char*>(note + at), length);
            facts.contentIdentifier.erase(facts.contentIdentifier.find_last_not_of('\0') + 1);
            return true;
        });
        return true;
    });
    return facts;
}

bool tiffHasLocation(const unsigned char* tiff, size_t size) { return readExif(tiff, size).location; }

std::string movieContentIdentifier(const MovieFile& movie) {
    const AVDictionaryEntry* entry =
        av_dict_get(movie.format()->metadata, "com.apple.quicktime.content.identifier", nullptr, 0);
    return entry && entry->value ? entry->value : "";
}

std::optional<EmbeddedMovie> embeddedMovieOf(std::string_view xmp, uint64_t fileSize) {
    const auto fromEnd = movieBytesFromEnd(xmp);
    if (!fromEnd || *fromEnd == 0 || *fromEnd >= fileSize) return std::nullopt;
    return EmbeddedMovie{fileSize - *fromEnd, *fromEnd};
}

core::Result<PhotoMetadata> readPhotoMetadata(const std::string& path) {
    FileWindow file(path);
    if (!file) return core::Failure{"cannot open " + path + ": " + std::strerror(errno)};
    const unsigned char* head = file.at(0, core::kSniffBytes);
    unsigned char small[core::kSniffBytes];
    size_t got = core::kSniffBytes;
    if (!head) {
        got = file.read(0, small, sizeof small);
        head = small;
    }
    switch (core::sniffContent(head, got)) {
        case core::Content::Jpeg:
            return readJpeg(file);
        case core::Content::Heif:
        case core::Content::Avif:
            return readHeif(path);
        case core::Content::Png:
        case core::Content::Webp:
            return readWithVips(path);
        default:
            return PhotoMetadata{};
    }
}

core::Result<std::unique_ptr<core::StagedFile>> stageEmbeddedMovie(const std::string& photo,
                                                                   const EmbeddedMovie& movie,
                                                                   const std::string& target) {
    FileWindow file(photo);
    if (!file) return core::Failure{"cannot open " + photo + ": " + std::strerror(errno)};
    auto staged = core::StagedFile::create(target);
    if (!staged) return core::Failure{staged.error()};
    const int out = ::open((*staged)->path().c_str(), O_WRONLY | O_CLOEXEC);
    if (out < 0) return core::Failure{"cannot write " + target + ": " + std::strerror(errno)};
    std::vector<unsigned char> buffer(size_t{1} << 20);
    uint64_t done = 0;
    std::string error;
    while (done < movie.length && error.empty()) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), movie.length - done));
        const size_t got = file.read(static_cast<off_t>(movie.offset + done), buffer.data(), want);
        if (got != want) {
            error = photo + " ends before the movie it carries";
            break;
        }
        for (size_t written = 0; written < got;) {
            const ssize_t n = ::write(out, buffer.data() + written, got - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error = "cannot write " + target + ": " + std::strerror(errno);
                break;
            }
            written += static_cast<size_t>(n);
        }
        done += got;
    }
    ::close(out);
    if (!error.empty()) return core::Failure{error};
    return std::move(*staged);
}

}  // namespace quillaby::imaging
