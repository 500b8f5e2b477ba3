#include "imaging/vips_thumbnailer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vips/vips8>

#include "imaging/memory_gate.h"
#include "imaging/picture_damage.h"
#include "imaging/thumbnail_geometry.h"
#include "imaging/vips_runtime.h"

namespace quillaby::imaging {
namespace {

using vips::VImage;

bool named(const char* loader, const char* part) { return std::strstr(loader, part) != nullptr; }

// What a thumbnail through this loader holds at its peak, from the header alone. nullopt for
// loaders of what is not a photo.
std::optional<size_t> estimateBytes(const char* loader, const VImage& header, bool bitmap) {
    const auto pixels = size_t(header.width()) * size_t(header.height());
    const size_t sample = vips_format_sizeof(header.format()) * size_t(std::max(1, header.bands()));
    const size_t rows = size_t(header.width()) * sample * 512;
    if (named(loader, "Jpeg"))  // shrink-on-load; a progressive file also holds its coefficients
        return pixels / 64 * 3 + rows +
               (header.get_typeof("interlaced") && header.get_int("interlaced") ? pixels * 3 : 0);
    // libnsgif decodes whole frames of the logical screen, in RGBA, and libvips copies them.
    if (named(loader, "Nsgif") || named(loader, "Gif")) return pixels * 8;
    // PNG has no shrink-on-load: an interlaced one is held whole, and the thumbnail of any other
    // holds hundreds of its rows at a time (a 65000 x 65000 one took 265 MB and seconds), so the
    // whole frame is the honest bound.
    if (named(loader, "Png")) {
        const bool interlaced = header.get_typeof("interlaced") && header.get_int("interlaced");
        return pixels * sample * (interlaced ? 2 : 1);
    }
    if (named(loader, "Webp") || named(loader, "Heif")) return pixels * 4;
    if (named(loader, "Tiff")) return pixels * sample;
    // ImageMagick holds the picture in 16-bit RGBA, libvips its own copy.
    if (named(loader, "Magick") && bitmap) return pixels * 12;
    return std::nullopt;
}

// ImageMagick reads hundreds of formats; it is only asked for the bitmaps our own reader declines.
bool startsAsBitmap(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char magic[2] = {};
    const bool bitmap = std::fread(magic, 1, 2, file) == 2 && magic[0] == 'B' && magic[1] == 'M';
    std::fclose(file);
    return bitmap;
}

// Whether the file ends the way its format ends a whole file; nullopt for formats without such
// an end.
std::optional<bool> endsWhole(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    unsigned char head[8] = {};
    unsigned char tail[12] = {};
    const bool read = std::fread(head, 1, sizeof head, file) == sizeof head &&
                      std::fseek(file, -12, SEEK_END) == 0 &&
                      std::fread(tail, 1, sizeof tail, file) == sizeof tail;
    std::fclose(file);
    if (!read) return false;
    if (std::memcmp(head, "\x89PNG", 4) == 0) return std::memcmp(tail + 4, "IEND", 4) == 0;
    if (std::memcmp(head, "GIF8", 4) == 0) return tail[11] == 0x3b;
    if (head[0] == 0xff && head[1] == 0xd8) return tail[10] == 0xff && tail[11] == 0xd9;
    return std::nullopt;
}

// What kind of damage stopped the strict attempt.
Damage damageOf(const std::string& path, std::string error) {
    if (const auto whole = endsWhole(path)) return *whole ? Damage::CorruptData : Damage::EndsEarly;
    std::transform(error.begin(), error.end(), error.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    for (const char* sign : {"end of", "truncat", "premature", "eof", "not enough data"})
        if (error.find(sign) != std::string::npos) return Damage::EndsEarly;
    return Damage::CorruptData;
}

// One attempt: fail_on says which damage stops it.
EncodedPicture thumbnail(const std::string& path, const VImage& header, int longSide, VipsFailOn failOn,
                         bool* flat) {
    // The header gives the upright size, which fixes the exact thumbnail size; the thumbnail
    // operation then decodes with shrink-on-load where the format has it.
    PixelSize upright{header.width(), header.height()};
    if (vips_image_get_orientation_swap(header.get_image())) std::swap(upright.width, upright.height);
    const PixelSize target = fitLongSide(upright, longSide);

    auto* options =
        VImage::option()->set("height", target.height)->set("size", VIPS_SIZE_FORCE)->set("fail_on", failOn);
    // An embedded profile is only honoured when there is a profile to convert to. Without one
    // the pixels are taken as sRGB already (CMYK is converted in any case).
    if (header.get_typeof(VIPS_META_ICC_NAME) != 0) options->set("export_profile", "srgb");
    VImage picture = VImage::thumbnail(path.c_str(), target.width, options);
    if (picture.interpretation() != VIPS_INTERPRETATION_sRGB)
        picture = picture.colourspace(VIPS_INTERPRETATION_sRGB);
    if (picture.has_alpha())
        picture = picture.flatten(VImage::option()->set("background", std::vector<double>{255, 255, 255}));
    if (picture.format() != VIPS_FORMAT_UCHAR) picture = picture.cast(VIPS_FORMAT_UCHAR);
    // Rendered once into memory: the flatness test and the encoder then share the pixels.
    picture = picture.copy_memory();
    if (flat) *flat = picture.max() == picture.min();

    VipsBlob* blob = picture.jpegsave_buffer(VImage::option()->set("Q", 90)->set("strip", true));
    size_t length = 0;
    const auto* data = static_cast<const unsigned char*>(
        vips_area_get_data(VIPS_AREA(blob), &length, nullptr, nullptr, nullptr));
    EncodedPicture result;
    result.jpeg.assign(data, data + length);
    vips_area_unref(VIPS_AREA(blob));
    return result;
}

}  // namespace

EncodedPicture vipsThumbnail(const std::string& path, int longSide) {
    if (!startVips()) return EncodedPicture::failed(takeVipsError("the picture library cannot start"));
    const char* loader = vips_foreign_find_load(path.c_str());
    if (!loader) {
        vips_error_clear();
        return EncodedPicture::failed("not a picture file that can be read");
    }
    VImage header;
    try {
        header = VImage::new_from_file(path.c_str(), VImage::option()->set("fail_on", VIPS_FAIL_ON_NONE));
    } catch (const vips::VError&) {
        return EncodedPicture::failed(takeVipsError("not a picture that can be read"));
    }
    const std::optional<size_t> bytes =
        estimateBytes(loader, header, named(loader, "Magick") && startsAsBitmap(path));
    if (!bytes) return EncodedPicture::failed("not a photo: a format that is not read as a picture");
    if (!MemoryGate::fits(*bytes))
        return EncodedPicture::failed(MemoryGate::refusal(header.width(), header.height(), *bytes));

    MemoryGate::Pass pass(MemoryGate::shared(), *bytes);
    std::string strictError;
    try {
        return thumbnail(path, header, longSide, VIPS_FAIL_ON_ERROR, nullptr);
    } catch (const vips::VError&) {
        strictError = takeVipsError("not a picture that can be read");
    }
    // Damaged: make what can be read, unless that is nothing (one flat colour).
    try {
        bool flat = false;
        EncodedPicture picture = thumbnail(path, header, longSide, VIPS_FAIL_ON_NONE, &flat);
        if (flat) return EncodedPicture::failed(strictError);
        picture.warning = damageWarning(damageOf(path, strictError));
        return picture;
    } catch (const vips::VError&) {
        vips_error_clear();
        return EncodedPicture::failed(strictError);
    }
}

}  // namespace quillaby::imaging
