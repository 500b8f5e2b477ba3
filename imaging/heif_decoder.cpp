#include "imaging/heif_decoder.h"

#include <libheif/heif.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "core/memory_gate.h"
#include "core/pixel_size.h"
#include "imaging/picture_damage.h"
#include "imaging/picture_reducer.h"
#include "imaging/resampler.h"
#include "imaging/srgb_converter.h"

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

// The YCbCr-to-RGB weights of a picture's matrix coefficients (H.273): luma weights of red and
// blue, and whether its samples use the full range of their bits.
struct YcbcrMatrix {
    float kr = 0.299f;
    float kb = 0.114f;
    bool fullRange = true;
};

// The matrix of the decoded picture, else of its handle's colour description; without one, the
// BT.601 full-range matrix libheif itself assumes. Nothing when the samples are not YCbCr at all.
std::optional<YcbcrMatrix> matrixOf(const heif_image* image, heif_image_handle* handle) {
    heif_color_profile_nclx* nclx = nullptr;
    if (heif_image_get_nclx_color_profile(image, &nclx).code != heif_error_Ok || !nclx) {
        nclx = nullptr;
        if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code != heif_error_Ok) nclx = nullptr;
    }
    YcbcrMatrix matrix;
    if (!nclx) return matrix;
    const int coefficients = nclx->matrix_coefficients;
    matrix.fullRange = nclx->full_range_flag != 0;
    heif_nclx_color_profile_free(nclx);
    switch (coefficients) {
        case 0:  // GBR: the planes hold colours, not luma and chroma
            return std::nullopt;
        case 1:
            return YcbcrMatrix{0.2126f, 0.0722f, matrix.fullRange};
        case 9:
        case 10:
            return YcbcrMatrix{0.2627f, 0.0593f, matrix.fullRange};
        default:
            return matrix;
    }
}

// YCbCr to RGB in 16.16 fixed point, one table per term, as JPEG decoders do it.
class YcbcrToRgb {
public:
    explicit YcbcrToRgb(const YcbcrMatrix& matrix) {
        const double kg = 1 - matrix.kr - matrix.kb;
        const double lumaScale = matrix.fullRange ? 1.0 : 255.0 / 219.0;
        const double chromaScale = matrix.fullRange ? 1.0 : 255.0 / 224.0;
        const double lumaOffset = matrix.fullRange ? 0.0 : 16.0;
        constexpr double kOne = 1 << 16;
        for (int i = 0; i < 256; ++i) {
            const double c = (i - 128) * chromaScale;
            m_luma[i] = static_cast<int>(std::lround((i - lumaOffset) * lumaScale * kOne)) + (1 << 15);
            m_crToR[i] = static_cast<int>(std::lround(2 * (1 - matrix.kr) * c * kOne));
            m_cbToB[i] = static_cast<int>(std::lround(2 * (1 - matrix.kb) * c * kOne));
            m_cbToG[i] = static_cast<int>(std::lround(-2 * matrix.kb * (1 - matrix.kb) / kg * c * kOne));
            m_crToG[i] = static_cast<int>(std::lround(-2 * matrix.kr * (1 - matrix.kr) / kg * c * kOne));
        }
    }
    void operator()(unsigned char y, unsigned char cb, unsigned char cr, unsigned char* rgb) const {
        const int luma = m_luma[y];
        rgb[0] = clamp(luma + m_crToR[cr]);
        rgb[1] = clamp(luma + m_cbToG[cb] + m_crToG[cr]);
        rgb[2] = clamp(luma + m_cbToB[cb]);
    }

private:
    static unsigned char clamp(int fixed) {
        return static_cast<unsigned char>(std::clamp(fixed >> 16, 0, 255));
    }
    std::array<int, 256> m_luma{}, m_crToR{}, m_cbToB{}, m_cbToG{}, m_crToG{};
};

// One plane of a decoded picture, averaged down onto a grid of outWidth x outHeight cells that
// each stand for factor x factor pixels of the picture; a plane subsampled by 2 (chroma) covers
// each cell with half as many samples, or shares one sample between two cells. Samples deeper
// than 8 bits are brought to 8.
template <typename Sample>
std::vector<unsigned char> shrinkPlane(const unsigned char* data, int width, int height, size_t stride,
                                       int bits, int shiftX, int shiftY, int factor, int outWidth,
                                       int outHeight) {
    // The columns each cell averages: at least one, the last sample when the plane ends first.
    std::vector<int> firstX(static_cast<size_t>(outWidth)), endX(static_cast<size_t>(outWidth));
    for (int ox = 0; ox < outWidth; ++ox) {
        firstX[ox] = std::min(width - 1, (ox * factor) >> shiftX);
        endX[ox] = std::clamp(((ox + 1) * factor) >> shiftX, firstX[ox] + 1, width);
    }
    std::vector<unsigned char> out(static_cast<size_t>(outWidth) * outHeight);
    std::vector<uint32_t> sums(static_cast<size_t>(outWidth));
    const int down = bits - 8;
    for (int oy = 0; oy < outHeight; ++oy) {
        const int y0 = std::min(height - 1, (oy * factor) >> shiftY);
        const int y1 = std::clamp(((oy + 1) * factor) >> shiftY, y0 + 1, height);
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = y0; y < y1; ++y) {
            const auto* row = reinterpret_cast<const Sample*>(data + static_cast<size_t>(y) * stride);
            for (int ox = 0; ox < outWidth; ++ox)
                for (int x = firstX[ox]; x < endX[ox]; ++x) sums[ox] += row[x];
        }
        unsigned char* dst = out.data() + static_cast<size_t>(oy) * outWidth;
        for (int ox = 0; ox < outWidth; ++ox) {
            const uint32_t count = uint32_t(y1 - y0) * uint32_t(endX[ox] - firstX[ox]);
            const uint32_t mean = (sums[ox] + count / 2) / count;
            dst[ox] = static_cast<unsigned char>(
                std::min<uint32_t>(255, down > 0 ? (mean + (1u << (down - 1))) >> down : mean));
        }
    }
    return out;
}

std::vector<unsigned char> shrinkPlane(const heif_image* image, heif_channel channel, int shiftX, int shiftY,
                                       int factor, int outWidth, int outHeight) {
    int stride = 0;
    const unsigned char* data = heif_image_get_plane_readonly(image, channel, &stride);
    const int width = heif_image_get_width(image, channel);
    const int height = heif_image_get_height(image, channel);
    const int bits = heif_image_get_bits_per_pixel_range(image, channel);
    if (bits > 8)
        return shrinkPlane<uint16_t>(data, width, height, static_cast<size_t>(stride), bits, shiftX, shiftY,
                                     factor, outWidth, outHeight);
    return shrinkPlane<uint8_t>(data, width, height, static_cast<size_t>(stride), 8, shiftX, shiftY, factor,
                                outWidth, outHeight);
}

// One plane filtered to target, covering extentX x extentY of its samples; deeper samples are
// first brought to 8 bits.
std::vector<unsigned char> resizePlane(const heif_image* image, heif_channel channel, double extentX,
                                       double extentY, core::PixelSize target) {
    int stride = 0;
    const unsigned char* data = heif_image_get_plane_readonly(image, channel, &stride);
    const int width = heif_image_get_width(image, channel);
    const int height = heif_image_get_height(image, channel);
    std::vector<unsigned char> narrowed;
    if (heif_image_get_bits_per_pixel_range(image, channel) > 8) {
        narrowed = shrinkPlane(image, channel, 0, 0, 1, width, height);
        data = narrowed.data();
        stride = width;
    }
    std::vector<unsigned char> out(static_cast<size_t>(target.width) * target.height);
    Resampler resampler;
    resampler.resize(data, width, height, static_cast<size_t>(stride), 1, std::min<double>(extentX, width),
                     std::min<double>(extentY, height), out.data(), target.width, target.height);
    return out;
}

// Decodes one picture without alpha in the decoder's own 4:2:0 YCbCr and reduces the planes before
// turning them into RGB: the colour conversion of a whole 12 MP photo, and the interleaved copy it
// would make, cost a quarter of the decode. Nothing when the picture is no such YCbCr picture.
std::optional<bool> decodeReducedYcbcr(heif_image_handle* source, const heif_decoding_options* options,
                                       core::PixelSize target, DecodedPhoto& photo) {
    heif_image* raw = nullptr;
    const heif_error error = heif_decode_image(source, &raw, heif_colorspace_YCbCr, heif_chroma_420, options);
    std::unique_ptr<heif_image, ImageFree> image(raw);
    if (error.code == heif_error_Unsupported_feature &&
        error.subcode == heif_suberror_Unsupported_color_conversion)
        return std::nullopt;
    if (error.code != heif_error_Ok || !image) {
        photo.error = reason(error);
        return false;
    }
    const std::optional<YcbcrMatrix> matrix = matrixOf(image.get(), source);
    const int width = heif_image_get_width(image.get(), heif_channel_Y);
    const int height = heif_image_get_height(image.get(), heif_channel_Y);
    if (!matrix || heif_image_get_chroma_format(image.get()) != heif_chroma_420 || width <= 0 ||
        height <= 0 || !heif_image_has_channel(image.get(), heif_channel_Cb) ||
        !heif_image_has_channel(image.get(), heif_channel_Cr))
        return std::nullopt;
    if (heif_image_get_decoding_warnings(image.get(), 0, nullptr, 1) > 0)
        photo.warning = damageWarning(Damage::CorruptData);

    const int factor = std::max(1, std::min(width / target.width, height / target.height) / 2);
    const int shrunkWidth = (width + factor - 1) / factor;
    const int shrunkHeight = (height + factor - 1) / factor;
    const YcbcrToRgb convert(*matrix);
    std::vector<unsigned char> luma, cb, cr;
    if (factor == 1) {
        // Little to reduce: each plane is filtered straight to the target, so that no RGB copy
        // of the whole photo is made.
        luma = resizePlane(image.get(), heif_channel_Y, width, height, target);
        cb = resizePlane(image.get(), heif_channel_Cb, width / 2.0, height / 2.0, target);
        cr = resizePlane(image.get(), heif_channel_Cr, width / 2.0, height / 2.0, target);
        image.reset();
        photo.rgb.resize(luma.size() * 3);
        for (size_t i = 0; i < luma.size(); ++i) convert(luma[i], cb[i], cr[i], &photo.rgb[i * 3]);
    } else {
        luma = shrinkPlane(image.get(), heif_channel_Y, 0, 0, factor, shrunkWidth, shrunkHeight);
        cb = shrinkPlane(image.get(), heif_channel_Cb, 1, 1, factor, shrunkWidth, shrunkHeight);
        cr = shrinkPlane(image.get(), heif_channel_Cr, 1, 1, factor, shrunkWidth, shrunkHeight);
        image.reset();
        std::vector<unsigned char> rgb(luma.size() * 3);
        for (size_t i = 0; i < luma.size(); ++i) convert(luma[i], cb[i], cr[i], &rgb[i * 3]);
        photo.rgb.resize(static_cast<size_t>(target.width) * target.height * 3);
        Resampler resampler;
        resampler.resize(rgb.data(), shrunkWidth, shrunkHeight, static_cast<size_t>(shrunkWidth) * 3, 3,
                         double(width) / factor, double(height) / factor, photo.rgb.data(), target.width,
                         target.height);
    }
    photo.width = target.width;
    photo.height = target.height;
    return true;
}

// Decodes one image (the photo or its thumbnail) and reduces it to target.
bool decodeInto(heif_image_handle* source, core::PixelSize target, DecodedPhoto& photo) {
    std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
    options->ignore_transformations = 0;
    options->convert_hdr_to_8bit = 1;
    const bool alpha = heif_image_handle_has_alpha_channel(source) != 0;
    if (!alpha) {
        if (const std::optional<bool> done = decodeReducedYcbcr(source, options.get(), target, photo))
            return *done;
        photo.warning.clear();
    }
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
    const core::PixelSize target = fullIsLarger ? fitLongSide(photo.fullSize, longSide) : photo.fullSize;

    Handle thumbnail = usableThumbnail(primary.get(), longSide);
    const size_t thumbnailBytes = thumbnail ? size_t(heif_image_handle_get_width(thumbnail.get())) *
                                                  size_t(heif_image_handle_get_height(thumbnail.get())) *
                                                  kAv1BytesPerPixel
                                            : 0;
    // A "thumbnail" as large as a photo is no shortcut; its size is only a claim of the header.
    if (thumbnail && core::MemoryGate::fits(thumbnailBytes)) {
        const size_t bytes = thumbnailBytes;
        core::MemoryGate::Pass pass(core::MemoryGate::shared(), bytes);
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
    if (!core::MemoryGate::fitsWhole(bytes))
        return DecodedPhoto::failed(core::MemoryGate::refusal(photo.fullSize.width, photo.fullSize.height,
                                                              bytes, core::MemoryGate::kWholePictureBudget));
    {
        core::MemoryGate::Pass pass(core::MemoryGate::shared(), bytes);
        if (!decodeInto(primary.get(), target, photo)) return DecodedPhoto::failed(photo.error);
    }
    if (!convertColour(primary.get(), primary.get(), photo)) return DecodedPhoto::failed(photo.error);
    return photo;
}

}  // namespace quillaby::imaging
