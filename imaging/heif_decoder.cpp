#include "imaging/heif_decoder.h"

#include <libheif/heif.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/memory_gate.h"
#include "imaging/picture_damage.h"
#include "imaging/picture_reducer.h"
#include "imaging/srgb_converter.h"
#include "imaging/thumbnail_geometry.h"

namespace quillaby::imaging {
namespace {

// Peak bytes per pixel of a whole decode, measured: the coded tiles, the decoder's planes and
// the interleaved result (AV1 decoders keep more frames of their own).
constexpr size_t kHevcBytesPerPixel = 8;
constexpr size_t kAv1BytesPerPixel = 15;
// No side of a picture we decode is longer than this, whatever its header claims.
constexpr int kMaxSide = 32768;

struct ContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleFree {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageFree {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
struct OptionsFree {
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};
using Handle = std::unique_ptr<heif_image_handle, HandleFree>;

bool isAv1(std::string_view file) {
    const heif_brand brand = heif_main_brand(reinterpret_cast<const uint8_t*>(file.data()),
                                             static_cast<int>(std::min<size_t>(file.size(), 64)));
    return brand == heif_avif || brand == heif_avis;
}

// Why a file could not be opened or decoded, in the words the damaged-photo report uses.
std::string reason(const heif_error& error) {
    if (error.code == heif_error_Invalid_input && error.subcode == heif_suberror_End_of_data)
        return damageWarning(Damage::EndsEarly);
    if (error.code == heif_error_Decoder_plugin_error || error.code == heif_error_Invalid_input)
        return "damaged: the picture holds data that cannot be decoded (" + std::string(error.message) + ")";
    if (error.code == heif_error_Unsupported_feature || error.code == heif_error_Unsupported_filetype)
        return "not a HEIF picture that can be read: " + std::string(error.message);
    if (error.code == heif_error_Memory_allocation_error)
        return "refused: the picture needs more memory than allowed (" + std::string(error.message) + ")";
    return "not a HEIF picture that can be read: " + std::string(error.message);
}

// The smallest embedded thumbnail whose longer side is at least longSide; none when there is none.
Handle usableThumbnail(heif_image_handle* primary, int longSide) {
    const int count = heif_image_handle_get_number_of_thumbnails(primary);
    if (count <= 0 || longSide <= 0) return nullptr;
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
    const int width = heif_image_handle_get_width(primary);
    const int height = heif_image_handle_get_height(primary);
    Handle best;
    for (const heif_item_id id : ids) {
        heif_image_handle* raw = nullptr;
        if (heif_image_handle_get_thumbnail(primary, id, &raw).code != heif_error_Ok) continue;
        Handle thumbnail(raw);
        const int side = std::max(heif_image_handle_get_width(thumbnail.get()),
                                  heif_image_handle_get_height(thumbnail.get()));
        // A thumbnail turned otherwise than its photo (written without the photo's rotation) is
        // not used.
        const int thumbWidth = heif_image_handle_get_width(thumbnail.get());
        const int thumbHeight = heif_image_handle_get_height(thumbnail.get());
        if (side < longSide || (width > height && thumbWidth < thumbHeight) ||
            (width < height && thumbWidth > thumbHeight))
            continue;
        if (!best || side < std::max(heif_image_handle_get_width(best.get()),
                                     heif_image_handle_get_height(best.get())))
            best = std::move(thumbnail);
    }
    return best;
}

// Transparency onto white, in place; the alpha samples are left for the resampler to carry.
void flattenOnWhite(unsigned char* plane, int width, int height, int stride, bool premultiplied) {
    for (int y = 0; y < height; ++y) {
        unsigned char* pixel = plane + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x, pixel += 4) {
            const int alpha = pixel[3];
            for (int c = 0; c < 3; ++c) {
                const int colour = premultiplied ? pixel[c] : (pixel[c] * alpha + 127) / 255;
                pixel[c] = static_cast<unsigned char>(std::min(255, colour + 255 - alpha));
            }
        }
    }
}

// Linear-light conversion to sRGB primaries for the wide-gamut primaries phones write in an
// nclx box (Display P3, BT.2020). The transfer curve is taken as sRGB's, which phones use for
// still pictures; other primaries are shown as they are.
void convertPrimaries(std::vector<unsigned char>& rgb, int primaries) {
    using Matrix = std::array<float, 9>;
    static const Matrix kP3 = {1.2249f, -0.2247f, 0.0f, -0.0420f, 1.0419f, 0.0f, -0.0197f, -0.0786f, 1.0979f};
    static const Matrix kBt2020 = {1.6605f,  -0.5876f, -0.0728f, -0.1246f, 1.1329f,
                                   -0.0083f, -0.0182f, -0.1006f, 1.1187f};
    const Matrix* matrix = primaries == 12 ? &kP3 : primaries == 9 ? &kBt2020 : nullptr;
    if (!matrix) return;
    std::array<float, 256> linear{};
    for (int i = 0; i < 256; ++i) {
        const float v = i / 255.0f;
        linear[i] = v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    }
    constexpr int kSteps = 4096;
    std::array<unsigned char, kSteps + 1> encoded{};
    for (int i = 0; i <= kSteps; ++i) {
        const float v = static_cast<float>(i) / kSteps;
        const float e = v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f;
        encoded[i] = static_cast<unsigned char>(std::lround(std::clamp(e, 0.0f, 1.0f) * 255));
    }
    const Matrix& m = *matrix;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const float r = linear[rgb[i]], g = linear[rgb[i + 1]], b = linear[rgb[i + 2]];
        const float out[3] = {m[0] * r + m[1] * g + m[2] * b, m[3] * r + m[4] * g + m[5] * b,
                              m[6] * r + m[7] * g + m[8] * b};
        for (int c = 0; c < 3; ++c)
            rgb[i + c] = encoded[static_cast<size_t>(std::lround(std::clamp(out[c], 0.0f, 1.0f) * kSteps))];
    }
}

// The colour description of the picture decoded, else of the photo it stands for (a thumbnail
// often carries none of its own), turned into sRGB.
bool convertColour(heif_image_handle* source, heif_image_handle* primary, DecodedPhoto& photo) {
    heif_image_handle* described = source;
    if (heif_image_handle_get_color_profile_type(source) == heif_color_profile_type_not_present)
        described = primary;
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(described);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        std::vector<unsigned char> profile(heif_image_handle_get_raw_color_profile_size(described));
        if (profile.empty() ||
            heif_image_handle_get_raw_color_profile(described, profile.data()).code != heif_error_Ok)
            return true;
        std::vector<unsigned char> converted;
        if (!convertToSrgb(photo.rgb.data(), photo.width, photo.height, 3, profile, converted, photo.error))
            return false;
        photo.rgb.swap(converted);
    } else if (type == heif_color_profile_type_nclx) {
        heif_color_profile_nclx* nclx = nullptr;
        if (heif_image_handle_get_nclx_color_profile(described, &nclx).code != heif_error_Ok || !nclx)
            return true;
        convertPrimaries(photo.rgb, nclx->color_primaries);
        heif_nclx_color_profile_free(nclx);
    }
    return true;
}

// Decodes one image (the photo or its thumbnail) and reduces it to target.
bool decodeInto(heif_image_handle* source, PixelSize target, DecodedPhoto& photo) {
    std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
    options->ignore_transformations = 0;
    options->convert_hdr_to_8bit = 1;
    const bool alpha = heif_image_handle_has_alpha_channel(source) != 0;
    heif_image* raw = nullptr;
    const heif_error error =
        heif_decode_image(source, &raw, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get());
    std::unique_ptr<heif_image, ImageFree> image(raw);
    if (error.code != heif_error_Ok || !image) {
        photo.error = reason(error);
        return false;
    }
    int stride = 0;
    unsigned char* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!plane || width <= 0 || height <= 0) {
        photo.error = "damaged: the picture holds no pixels that can be decoded";
        return false;
    }
    if (heif_image_get_decoding_warnings(image.get(), 0, nullptr, 1) > 0)
        photo.warning = damageWarning(Damage::CorruptData);
    const int channels = alpha ? 4 : 3;
    if (alpha)
        flattenOnWhite(plane, width, height, stride, heif_image_handle_is_premultiplied_alpha(source) != 0);

    std::vector<unsigned char> scaled(static_cast<size_t>(target.width) * target.height * channels);
    if (target.width == width && target.height == height) {
        for (int y = 0; y < height; ++y)
            std::memcpy(scaled.data() + static_cast<size_t>(y) * width * channels,
                        plane + static_cast<size_t>(y) * stride, static_cast<size_t>(width) * channels);
    } else {
        reducePicture(plane, width, height, static_cast<size_t>(stride), channels, scaled.data(), target);
    }
    image.reset();
    if (alpha) {  // drop the alpha samples in place
        const size_t pixels = static_cast<size_t>(target.width) * target.height;
        for (size_t i = 0; i < pixels; ++i) std::memmove(&scaled[i * 3], &scaled[i * 4], 3);
        scaled.resize(pixels * 3);
    }
    photo.width = target.width;
    photo.height = target.height;
    photo.rgb = std::move(scaled);
    return true;
}

}  // namespace

DecodedPhoto decodeHeif(std::string_view file, int longSide) {
    std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
    if (!context) return DecodedPhoto::failed("refused: no memory to open the picture");
    heif_context_set_maximum_image_size_limit(context.get(), kMaxSide);
    heif_error error =
        heif_context_read_from_memory_without_copy(context.get(), file.data(), file.size(), nullptr);
    if (error.code != heif_error_Ok) return DecodedPhoto::failed(reason(error));
    heif_image_handle* rawPrimary = nullptr;
    error = heif_context_get_primary_image_handle(context.get(), &rawPrimary);
    if (error.code != heif_error_Ok) return DecodedPhoto::failed(reason(error));
    Handle primary(rawPrimary);

    DecodedPhoto photo;
    photo.fullSize = {heif_image_handle_get_width(primary.get()),
                      heif_image_handle_get_height(primary.get())};
    if (photo.fullSize.width <= 0 || photo.fullSize.height <= 0)
        return DecodedPhoto::failed("damaged: the picture has no size");
    const bool fullIsLarger = std::max(photo.fullSize.width, photo.fullSize.height) > longSide;
    const PixelSize target = fullIsLarger ? fitLongSide(photo.fullSize, longSide) : photo.fullSize;

    Handle thumbnail = usableThumbnail(primary.get(), longSide);
    const size_t thumbnailBytes = thumbnail ? size_t(heif_image_handle_get_width(thumbnail.get())) *
                                                  size_t(heif_image_handle_get_height(thumbnail.get())) *
                                                  kAv1BytesPerPixel
                                            : 0;
    // A "thumbnail" as large as a photo is no shortcut; its size is only a claim of the header.
    if (thumbnail && MemoryGate::fits(thumbnailBytes)) {
        const size_t bytes = thumbnailBytes;
        MemoryGate::Pass pass(MemoryGate::shared(), bytes);
        photo.fromEmbeddedThumbnail = decodeInto(thumbnail.get(), target, photo);
        if (photo.fromEmbeddedThumbnail) {
            if (!convertColour(thumbnail.get(), primary.get(), photo))
                return DecodedPhoto::failed(photo.error);
            return photo;
        }
        // A thumbnail that cannot be decoded does not stop the photo from being tried.
        photo.error.clear();
        photo.warning.clear();
    }

    const size_t perPixel = isAv1(file) ? kAv1BytesPerPixel : kHevcBytesPerPixel;
    const size_t bytes = size_t(photo.fullSize.width) * size_t(photo.fullSize.height) * perPixel +
                         size_t(target.width) * size_t(target.height) * 4;
    if (!MemoryGate::fitsWhole(bytes))
        return DecodedPhoto::failed(MemoryGate::refusal(photo.fullSize.width, photo.fullSize.height, bytes,
                                                        MemoryGate::kWholePictureBudget));
    {
        MemoryGate::Pass pass(MemoryGate::shared(), bytes);
        if (!decodeInto(primary.get(), target, photo)) return DecodedPhoto::failed(photo.error);
    }
    if (!convertColour(primary.get(), primary.get(), photo)) return DecodedPhoto::failed(photo.error);
    return photo;
}

}  // namespace quillaby::imaging
