#include "imaging/vips_thumbnailer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <vector>
#include <vips/vips8>

#include "core/memory_gate.h"
#include "core/pixel_size.h"
#include "imaging/image_size.h"
#include "imaging/picture_damage.h"
#include "imaging/picture_file.h"
#include "imaging/png_chunks.h"
#include "imaging/vips_fitted.h"
#include "imaging/vips_runtime.h"

namespace quillaby::imaging {
namespace {

using core::Content;
using vips::VImage;

// The part of the libvips loader's class name that reads each kind; nullptr for kinds no libvips
// loader is asked to read.
const char* loaderOf(Content content) {
    switch (content) {
        case Content::Jpeg:
            return "Jpeg";
        case Content::Gif:
            return "Nsgif";
        case Content::Png:
            return "Png";
        case Content::Webp:
            return "Webp";
        case Content::Avif:
            return "Heif";
        default:
            return nullptr;
    }
}

// The least a decode of this kind holds for a picture of the size its first bytes state: a bomb
// is refused by this before its file is read.
size_t leastBytes(Content content, PixelSize size) {
    const auto pixels = size_t(size.width) * size_t(size.height);
    switch (content) {
        case Content::Gif:
            return pixels * 8;
        case Content::Webp:
            return pixels * 4;
        case Content::Avif:
            return pixels * 15;
        default:
            return pixels;
    }
}

// What a thumbnail of this kind holds at its peak, from the header alone.
size_t estimateBytes(Content content, const VImage& header) {
    const auto pixels = size_t(header.width()) * size_t(header.height());
    const size_t sample = vips_format_sizeof(header.format()) * size_t(std::max(1, header.bands()));
    const bool interlaced = header.get_typeof("interlaced") && header.get_int("interlaced");
    switch (content) {
        case Content::Jpeg: {  // shrink-on-load; a progressive file also holds its coefficients
            const size_t rows = size_t(header.width()) * sample * 512;
            return pixels / 64 * 3 + rows + (interlaced ? pixels * 3 : 0);
        }
        // PNG has no shrink-on-load: an interlaced one is held whole, and the thumbnail of any other
        // holds hundreds of its rows at a time (a 65000 x 65000 one took 265 MB and seconds), so
        // the whole frame is the honest bound.
        case Content::Png:
            return pixels * sample * (interlaced ? 2 : 1);
        default:
            return leastBytes(content, {header.width(), header.height()});
    }
}

// Whether the bytes end the way their format ends a whole file; nullopt for formats without such
// an end.
std::optional<bool> endsWhole(Content content, const std::vector<unsigned char>& bytes) {
    if (bytes.size() < 12) return false;
    const unsigned char* tail = bytes.data() + bytes.size() - 12;
    switch (content) {
        case Content::Png:
            return std::memcmp(tail + 4, "IEND", 4) == 0;
        case Content::Gif:
            return tail[11] == 0x3b;
        case Content::Jpeg:
            return tail[10] == 0xff && tail[11] == 0xd9;
        default:
            return std::nullopt;
    }
}

// What kind of damage stopped the strict attempt.
Damage damageOf(Content content, const std::vector<unsigned char>& bytes, std::string error) {
    if (const auto whole = endsWhole(content, bytes)) return *whole ? Damage::CorruptData : Damage::EndsEarly;
    std::transform(error.begin(), error.end(), error.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    for (const char* sign : {"end of", "truncat", "premature", "eof", "not enough data"})
        if (error.find(sign) != std::string::npos) return Damage::EndsEarly;
    return Damage::CorruptData;
}

// The file's bytes as a libvips blob that borrows them.
struct Blob {
    explicit Blob(const std::vector<unsigned char>& bytes)
        : blob(vips_blob_new(nullptr, bytes.data(), bytes.size())) {}
    ~Blob() { vips_area_unref(VIPS_AREA(blob)); }
    Blob(const Blob&) = delete;
    Blob& operator=(const Blob&) = delete;
    VipsBlob* blob;
};

// Asked by libvips as it computes: a cancelled file stops the computation.
void stopWhenCancelled(VipsImage* image, VipsProgress*, void* file) {
    if (static_cast<const PictureFile*>(file)->cancelled()) vips_image_set_kill(image, TRUE);
}

// One attempt: fail_on says which damage stops it.
EncodedPicture thumbnail(const PictureFile& file, const std::vector<unsigned char>& bytes,
                         const VImage& header, int longSide, int quality, VipsFailOn failOn, bool* flat) {
    // The header gives the upright size, which fixes the exact thumbnail size; the thumbnail
    // operation then decodes with shrink-on-load where the format has it.
    PixelSize upright{header.width(), header.height()};
    if (vips_image_get_orientation_swap(header.get_image())) std::swap(upright.width, upright.height);
    const PixelSize target = core::fitLongSide(upright, longSide);

    const Blob blob(bytes);
    VImage picture = fittedSrgbPicture(blob.blob, header, target, failOn);
    vips_image_set_progress(picture.get_image(), TRUE);
    g_signal_connect(picture.get_image(), "eval", G_CALLBACK(stopWhenCancelled),
                     const_cast<PictureFile*>(&file));
    // Rendered once into memory: the flatness test and the encoder then share the pixels.
    picture = picture.copy_memory();
    if (flat) *flat = picture.max() == picture.min();

    VipsBlob* encoded = picture.jpegsave_buffer(VImage::option()->set("Q", quality)->set("strip", true));
    size_t length = 0;
    const auto* data = static_cast<const unsigned char*>(
        vips_area_get_data(VIPS_AREA(encoded), &length, nullptr, nullptr, nullptr));
    EncodedPicture result;
    result.jpeg.assign(data, data + length);
    vips_area_unref(VIPS_AREA(encoded));
    return result;
}

EncodedPicture decode(const PictureFile& file, Content content, const std::vector<unsigned char>& bytes,
                      const VImage& header, int longSide, int quality) {
    std::string strictError;
    try {
        return thumbnail(file, bytes, header, longSide, quality, VIPS_FAIL_ON_ERROR, nullptr);
    } catch (const vips::VError&) {
        strictError = takeVipsError("not a picture that can be read");
    }
    if (file.cancelled()) return EncodedPicture::failed("cancelled");
    // Damaged: make what can be read, unless that is nothing (one flat colour).
    try {
        bool flat = false;
        EncodedPicture picture = thumbnail(file, bytes, header, longSide, quality, VIPS_FAIL_ON_NONE, &flat);
        if (flat) return EncodedPicture::failed(strictError);
        picture.warning = damageWarning(damageOf(content, bytes, strictError));
        return picture;
    } catch (const vips::VError&) {
        vips_error_clear();
        return EncodedPicture::failed(strictError);
    }
}

}  // namespace

EncodedPicture vipsThumbnail(PictureFile& file, Content content, int longSide, int quality) {
    const char* loader = loaderOf(content);
    if (!loader) return EncodedPicture::failed("not a picture file that can be read");
    const unsigned char* head = file.head(32);
    if (const auto stated = sizeFromHead(head, file.headSize())) {
        const size_t least = leastBytes(content, *stated);
        if (!core::MemoryGate::fits(least))
            return EncodedPicture::failed(core::MemoryGate::refusal(stated->width, stated->height, least));
    }
    const uint64_t fileBytes = file.size();
    if (!core::MemoryGate::fits(fileBytes))
        return EncodedPicture::failed(core::MemoryGate::fileRefusal(fileBytes));
    if (!startVips()) return EncodedPicture::failed(takeVipsError("the picture library cannot start"));

    // Read through the descriptor while the file is claimed; a file that shrinks meanwhile gives
    // fewer bytes, which decode as a picture that ends early.
    std::vector<unsigned char> bytes;
    VImage header;
    {
        core::MemoryGate::Pass reading(core::MemoryGate::shared(), fileBytes);
        bytes.resize(fileBytes);
        bytes.resize(file.readAt(0, bytes.data(), bytes.size()));
        if (file.cancelled()) return EncodedPicture::failed("cancelled");
        if (bytes.empty()) return EncodedPicture::failed("the file is empty");
        if (content == Content::Png)
            if (auto refused = PngChunks::refusal(bytes.data(), bytes.size()))
                return EncodedPicture::failed(std::move(*refused));
        const char* found = vips_foreign_find_load_buffer(bytes.data(), bytes.size());
        if (!found || std::strstr(found, loader) == nullptr) {
            vips_error_clear();
            return EncodedPicture::failed("not a picture file that can be read");
        }
        try {
            header = VImage::new_from_buffer(bytes.data(), bytes.size(), "",
                                             VImage::option()->set("fail_on", VIPS_FAIL_ON_NONE));
        } catch (const vips::VError&) {
            return EncodedPicture::failed(takeVipsError("not a picture that can be read"));
        }
    }
    const size_t bytesHeld = estimateBytes(content, header) + bytes.size();
    if (!core::MemoryGate::fits(bytesHeld))
        return EncodedPicture::failed(core::MemoryGate::refusal(header.width(), header.height(), bytesHeld));
    core::MemoryGate::Pass pass(core::MemoryGate::shared(), bytesHeld);
    return decode(file, content, bytes, header, longSide, quality);
}

}  // namespace quillaby::imaging
