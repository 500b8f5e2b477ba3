/*
 * Decodes a photo held in memory through libvips into 8-bit RGB pixels no larger than a given long
 * side. decodeThroughVips picks the loader from the bytes themselves, reads the header without
 * failing on damage, and turns away non-photo loaders and any picture whose estimated peak memory
 * exceeds the budget. It then tries a strict decode, which fails on errors. If that fails, it
 * tries a lenient decode, which keeps what could be read and adds a warning naming the kind of
 * damage that damageOf inferred. Both attempts run inside one shared memory-gate pass.
 */
#include "imaging/vips_photo_decoder.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <vips/vips8>

#include "core/memory_gate.h"
#include "core/pixel_size.h"
#include "imaging/picture_damage.h"
#include "imaging/vips_fitted.h"
#include "imaging/vips_runtime.h"

namespace quillaby::imaging {
namespace {

using vips::VImage;

// A case-sensitive substring test on the loader's name, so one part such as "Png" matches every
// loader of that kind.
bool named(std::string_view loader, std::string_view part) {
    return loader.find(part) != std::string_view::npos;
}

// True only when the header has an "interlaced" field and its value is non-zero.
bool interlaced(const VImage& header) {
    return header.get_typeof("interlaced") && header.get_int("interlaced");
}

// What decoding through this loader holds at its peak, from the header alone; nullopt for
// loaders of what is not a photo.
std::optional<size_t> estimateBytes(std::string_view loader, const VImage& header) {
    // Worked example: a 4000x3000 8-bit RGB JPEG gives 12,000,000 / 64 * 3 = 562,500 plus 4000 * 3
    // * 512 = 6,144,000, about 6.7 MB. A progressive file adds 36,000,000 to this.
    const auto pixels = size_t(header.width()) * size_t(header.height());
    const size_t sample = vips_format_sizeof(header.format()) * size_t(std::max(1, header.bands()));
    if (named(loader, "Jpeg"))  // shrink-on-load; a progressive file also holds its coefficients
        return pixels / 64 * 3 + size_t(header.width()) * sample * 512 +
               (interlaced(header) ? pixels * 3 : 0);
    // No shrink-on-load: an interlaced PNG is held whole, any other hundreds of rows at a time.
    if (named(loader, "Png")) return pixels * sample * (interlaced(header) ? 2 : 1);
    // These loaders get a fixed number of bytes per pixel, whatever the sample format.
    if (named(loader, "Webp")) return pixels * 4;
    if (named(loader, "Gif")) return pixels * 8;
    if (named(loader, "Heif")) return pixels * 15;
    if (named(loader, "Tiff")) return pixels * sample;
    if (named(loader, "Magick")) return pixels * 12;
    return std::nullopt;
}

// What kind of damage stopped the strict attempt.
Damage damageOf(std::string_view file, std::string error) {
    // A PNG ends with its IEND chunk, whose four type bytes lie eight bytes before the end, ahead
    // of its CRC. If they are there, the file is whole and the damage lies inside it.
    if (file.size() >= 12 && file.substr(0, 4) == "\x89PNG")
        return file.substr(file.size() - 8, 4) == "IEND" ? Damage::CorruptData : Damage::EndsEarly;
    // The library's message is lowercased so that each sign below matches in any case.
    std::transform(error.begin(), error.end(), error.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    for (const char* sign : {"end of", "truncat", "premature", "eof", "not enough data"})
        if (error.find(sign) != std::string::npos) return Damage::EndsEarly;
    return Damage::CorruptData;
}

// One attempt: fail_on says which damage stops it.
DecodedPhoto decode(VipsBlob* blob, const VImage& header, core::PixelSize target, VipsFailOn failOn,
                    bool* flat) {
    VImage picture = fittedSrgbPicture(blob, header, target, failOn);
    // Grey is copied into three bands and any further bands are dropped, so the result always has
    // exactly three bands.
    if (picture.bands() == 1) picture = picture.bandjoin({picture, picture});
    if (picture.bands() > 3) picture = picture.extract_band(0, VImage::option()->set("n", 3));
    // Rendering into memory here lets both the flatness check and the copy below read finished
    // pixels.
    picture = picture.copy_memory();
    if (flat) *flat = picture.max() == picture.min();

    DecodedPhoto photo;
    photo.width = picture.width();
    photo.height = picture.height();
    size_t length = 0;
    // The copy is freed at once with g_free, so DecodedPhoto owns its own pixels.
    void* memory = picture.write_to_memory(&length);
    photo.rgb.assign(static_cast<unsigned char*>(memory), static_cast<unsigned char*>(memory) + length);
    g_free(memory);
    return photo;
}

// Lets a unique_ptr give up the blob's reference when decodeThroughVips returns by any path.
struct BlobUnref {
    void operator()(VipsBlob* blob) const { vips_area_unref(VIPS_AREA(blob)); }
};

}  // namespace

DecodedPhoto decodeThroughVips(std::string_view file, int longSide, std::string_view loaderPart) {
    if (!startVips()) return DecodedPhoto::failed(takeVipsError("the picture library cannot start"));
    if (file.empty()) return DecodedPhoto::failed("the file is empty");
    // The loader is found by content, so a misnamed file still gets the right one; a failed search
    // leaves a libvips error that is cleared.
    const char* found = vips_foreign_find_load_buffer(file.data(), file.size());
    if (!found) {
        vips_error_clear();
        return DecodedPhoto::failed("not a picture file that can be read");
    }
    const std::string_view loader(found);
    if (!loaderPart.empty() && !named(loader, loaderPart))
        return DecodedPhoto::failed("not a picture of the kind its name says");
    // The blob points at the caller's bytes, which outlive every image made from it here.
    std::unique_ptr<VipsBlob, BlobUnref> blob(vips_blob_new(nullptr, file.data(), file.size()));
    VImage header;
    try {
        header = VImage::new_from_buffer(file.data(), file.size(), "",
                                         VImage::option()->set("fail_on", VIPS_FAIL_ON_NONE));
    } catch (const vips::VError&) {
        return DecodedPhoto::failed(takeVipsError("not a picture that can be read"));
    }
    const std::optional<size_t> bytes = estimateBytes(loader, header);
    if (!bytes) return DecodedPhoto::failed("not a photo: a format that is not read as a picture");
    if (!core::MemoryGate::fits(*bytes))
        return DecodedPhoto::failed(core::MemoryGate::refusal(header.width(), header.height(), *bytes));

    core::PixelSize upright{header.width(), header.height()};
    if (vips_image_get_orientation_swap(header.get_image())) std::swap(upright.width, upright.height);
    // The target never exceeds the picture's upright size, so small pictures are not enlarged.
    const core::PixelSize target =
        std::max(upright.width, upright.height) > longSide ? fitLongSide(upright, longSide) : upright;

    core::MemoryGate::Pass pass(core::MemoryGate::shared(), *bytes);
    std::string strictError;
    try {
        DecodedPhoto photo = decode(blob.get(), header, target, VIPS_FAIL_ON_ERROR, nullptr);
        photo.fullSize = upright;
        return photo;
    } catch (const vips::VError&) {
        strictError = takeVipsError("not a picture that can be read");
    }
    try {
        bool flat = false;
        DecodedPhoto photo = decode(blob.get(), header, target, VIPS_FAIL_ON_NONE, &flat);
        // A lenient decode of a single flat colour counts as nothing read, and it reports the
        // strict error.
        if (flat) return DecodedPhoto::failed(strictError);
        photo.fullSize = upright;
        photo.warning = damageWarning(damageOf(file, strictError));
        return photo;
    } catch (const vips::VError&) {
        vips_error_clear();
        return DecodedPhoto::failed(strictError);
    }
}

}  // namespace quillaby::imaging
