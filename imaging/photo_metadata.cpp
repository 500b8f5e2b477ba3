/*
 * Reads a photo's location flag, Apple content identifier and embedded-movie position, choosing
 * the path by the content sniffed from its first bytes. JPEG segments are walked directly through
 * a FileWindow, HEIF and AVIF Exif items are read through libheif, and PNG and WebP through a
 * libvips header load. Every EXIF block passes through takeExif into one PhotoMetadata, so several
 * blocks combine. stageEmbeddedMovie copies a given byte range of the photo into a staged file in
 * 1 MiB chunks.
 */
#include "imaging/photo_metadata.h"

#include <fcntl.h>
#include <libheif/heif.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vips/vips.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "core/file_kinds.h"
#include "core/file_window.h"
#include "movies/av_handles.h"
#include "movies/movie_file.h"

namespace quillaby::imaging {
namespace {

// The explicit length keeps both NUL bytes, which a plain literal would cut off.
constexpr std::string_view kExifPrefix{"Exif\0\0", 6};
// Exif items that claim more than 1 MiB are skipped unread.
constexpr size_t kMaxExifBytes = size_t{1} << 20;
// The length of 29 includes the trailing NUL, so the XMP text starts right after it.
constexpr std::string_view kXmpPrefix{"http://ns.adobe.com/xap/1.0/\0", 29};

uint64_t fileSizeOf(int fd) {
    struct stat info {};
    // A failed fstat gives 0, and embeddedMovieOf rejects every movie for a zero-sized file.
    return fstat(fd, &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

// A movie at offset starts with an ISO file type box, as an MP4 does.
bool startsAsMovie(core::FileWindow& file, uint64_t offset) {
    unsigned char head[8];
    // Bytes 0 to 3 of a box hold its size, which is not checked; bytes 4 to 7 hold its type.
    return file.read(static_cast<off_t>(offset), head, sizeof head) == sizeof head &&
           std::memcmp(head + 4, "ftyp", 4) == 0;
}

void takeExif(std::string_view exif, PhotoMetadata& metadata) {
    // The prefix is stripped only when present, so blocks with or without it both reach readExif
    // starting at the TIFF byte-order mark.
    if (exif.substr(0, kExifPrefix.size()) == kExifPrefix) exif.remove_prefix(kExifPrefix.size());
    const ExifFacts facts = readExif(reinterpret_cast<const unsigned char*>(exif.data()), exif.size());
    // Once any block shows a location it stays true, and the first non-empty identifier is kept.
    metadata.location = metadata.location || facts.location;
    if (metadata.contentIdentifier.empty()) metadata.contentIdentifier = facts.contentIdentifier;
}

// The APP1 segments of a JPEG before its first scan: EXIF for the location, XMP for the movie.
core::Result<PhotoMetadata> readJpeg(core::FileWindow& file) {
    PhotoMetadata metadata;
    std::string xmp;
    // Offset 2 skips the SOI marker.
    off_t at = 2;
    std::vector<unsigned char> body;
    for (;;) {
        // When at gives no pointer, the walk ends.
        const unsigned char* marker = file.at(at, 4);
        if (!marker || marker[0] != 0xff) break;
        if (marker[1] == 0xff) {  // a fill byte
            ++at;
            continue;
        }
        // SOS (0xDA) begins the scan data and EOI (0xD9) ends the image, so no metadata is looked
        // for past either.
        if (marker[1] == 0xda || marker[1] == 0xd9) break;
        // The big-endian length counts its own two bytes but not the marker. A length of 18
        // therefore spans 20 bytes from at, with a 16-byte body starting at at + 4.
        const size_t length = size_t{marker[2]} << 8 | marker[3];
        if (length < 2) break;
        if (marker[1] == 0xe1) {
            body.resize(length - 2);
            // A short read stops the walk instead of parsing a cut-off segment.
            if (file.read(at + 4, body.data(), body.size()) != body.size()) break;
            const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
            if (text.substr(0, kExifPrefix.size()) == kExifPrefix)
                takeExif(text, metadata);
            else if (text.substr(0, kXmpPrefix.size()) == kXmpPrefix && xmp.empty())
                xmp = text.substr(kXmpPrefix.size());
        }
        at += static_cast<off_t>(length + 2);
    }
    // Example: with a 5,000,000-byte file and an XMP Length of 1,200,000, the movie is looked for
    // at offset 3,800,000.
    const uint64_t size = fileSizeOf(file.fd());
    // The movie is kept only when it also begins with an ftyp box there.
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
    // At most four Exif items are asked for; count is how many ids were filled.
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
        // A skip at or past the block's end leaves the block unused.
        if (skip < exif.size())
            takeExif({reinterpret_cast<const char*>(exif.data() + skip), exif.size() - skip}, metadata);
    }
    return metadata;
}

// PNG and WebP: libvips reads the header only.
core::Result<PhotoMetadata> readWithVips(const std::string& path) {
    VipsImage* image = vips_image_new_from_file(path.c_str(), nullptr);
    if (!image) {
        // The error text is cleared so it does not linger for later libvips calls.
        vips_error_clear();
        return core::Failure{"cannot read the picture's header: " + path};
    }
    PhotoMetadata metadata;
    const void* data = nullptr;
    size_t size = 0;
    if (vips_image_get_typeof(image, VIPS_META_EXIF_NAME) &&
        vips_image_get_blob(image, VIPS_META_EXIF_NAME, &data, &size) == 0)
        takeExif({static_cast<const char*>(data), size}, metadata);
    // The reference is dropped only after takeExif, because data points into the image's own blob.
    g_object_unref(image);
    vips_error_clear();
    return metadata;
}

}  // namespace

std::string movieContentIdentifier(const movies::MovieFile& movie) {
    // Looked up in the container's metadata, not a stream's. A missing entry or value gives an
    // empty string.
    const AVDictionaryEntry* entry =
        av_dict_get(movie.format()->metadata, "com.apple.quicktime.content.identifier", nullptr, 0);
    return entry && entry->value ? entry->value : "";
}

core::Result<PhotoMetadata> readPhotoMetadata(const std::string& path) {
    core::FileWindow file(path);
    if (!file) return core::Failure{"cannot open " + path + ": " + std::strerror(errno)};
    // When at gives no pointer, which may happen for a file shorter than kSniffBytes, the head is
    // copied with read instead, and got counts the bytes actually read.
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
        // Other kinds give empty metadata, not a failure.
        default:
            return PhotoMetadata{};
    }
}

core::Result<std::unique_ptr<core::StagedFile>> stageEmbeddedMovie(const std::string& photo,
                                                                   const EmbeddedMovie& movie,
                                                                   const std::string& target) {
    core::FileWindow file(photo);
    if (!file) return core::Failure{"cannot open " + photo + ": " + std::strerror(errno)};
    auto staged = core::StagedFile::create(target);
    if (!staged) return core::Failure{staged.error()};
    // Opened without O_TRUNC or O_APPEND, so writing starts at the staged file's beginning.
    const int out = ::open((*staged)->path().c_str(), O_WRONLY | O_CLOEXEC);
    if (out < 0) return core::Failure{"cannot write " + target + ": " + std::strerror(errno)};
    std::vector<unsigned char> buffer(size_t{1} << 20);
    uint64_t done = 0;
    std::string error;
    while (done < movie.length && error.empty()) {
        // Example: a 2,500,000-byte movie is copied as 1,048,576, 1,048,576 and then 402,848
        // bytes.
        const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), movie.length - done));
        const size_t got = file.read(static_cast<off_t>(movie.offset + done), buffer.data(), want);
        // A short read means the photo ends before the range does; the staged file is then not
        // returned.
        if (got != want) {
            error = photo + " ends before the movie it carries";
            break;
        }
        // write may take fewer bytes than asked, so the loop resumes after them and retries on
        // EINTR. A result of 0 or any other error is a failure, and its break leaves only this
        // loop; the outer loop's test on error stops the rest.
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
    // The descriptor is closed before either return, so neither path leaves it open.
    if (!error.empty()) return core::Failure{error};
    return std::move(*staged);
}

}  // namespace quillaby::imaging
