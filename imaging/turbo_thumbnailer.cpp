#include "imaging/turbo_thumbnailer.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "imaging/jpeg_header.h"
#include "imaging/srgb_converter.h"
#include "imaging/thumbnail_geometry.h"

namespace quillaby::imaging {
namespace {

// A decode larger than this goes to libvips, which streams it in strips instead of holding it.
constexpr size_t kMaxDecodedPixels = size_t{8} << 20;
// The decode keeps at least this many times the thumbnail's pixels along each side (or the full
// picture when that is smaller), so the filter has real detail to work from.
constexpr double kDetailMargin = 2.0;
constexpr int kQuality = 90;
// Full-resolution colour: at thumbnail size chroma subsampling blurs colour edges visibly
// (about 3 dB PSNR against a filtered full decode) and saves only some 2 KB per file.
constexpr int kSubsampling = TJSAMP_444;

// Copies an RGB picture into the upright position that EXIF orientation `orientation` asks for.
// The stored picture is width x height; orientations 5..8 swap the sides.
void turnUpright(const unsigned char* src, int width, int height, int orientation, unsigned char* dst) {
    const bool swaps = orientation >= 5;
    const int outWidth = swaps ? height : width;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int dx = x;
            int dy = y;
            switch (orientation) {
                case 2:
                    dx = width - 1 - x;
                    break;
                case 3:
                    dx = width - 1 - x;
                    dy = height - 1 - y;
                    break;
                case 4:
                    dy = height - 1 - y;
                    break;
                case 5:
                    dx = y;
                    dy = x;
                    break;
                case 6:
                    dx = height - 1 - y;
                    dy = x;
                    break;
                case 7:
                    dx = height - 1 - y;
                    dy = width - 1 - x;
                    break;
                case 8:
                    dx = y;
                    dy = width - 1 - x;
                    break;
                default:
                    break;
            }
            std::memcpy(dst + (static_cast<size_t>(dy) * outWidth + dx) * 3,
                        src + (static_cast<size_t>(y) * width + x) * 3, 3);
        }
    }
}

// What a progressive decode holds: every DCT coefficient of the picture, two bytes each.
size_t coefficientBytes(int width, int height, int subsampling, int channels) {
    double perPixel = channels;  // no chroma subsampling
    switch (subsampling) {
        case TJSAMP_GRAY:
            perPixel = 1;
            break;
        case TJSAMP_420:
        case TJSAMP_411:
            perPixel = 1.5;
            break;
        case TJSAMP_422:
        case TJSAMP_440:
            perPixel = 2;
            break;
        default:
            break;
    }
    return static_cast<size_t>(2.0 * perPixel * width * height);
}

}  // namespace

TurboThumbnailer::TurboThumbnailer() : m_decoder(tjInitDecompress()), m_encoder(tjInitCompress()) {}

TurboThumbnailer::~TurboThumbnailer() {
    if (m_decoder) tjDestroy(m_decoder);
    if (m_encoder) tjDestroy(m_encoder);
}

TurboThumbnailer::Outcome TurboThumbnailer::make(const unsigned char* file, size_t size, int longSide,
                                                 EncodedPicture& out, MemoryGate& gate) {
    if (!m_decoder || !m_encoder) return Outcome::Declined;
    const auto header = JpegHeader::parse(file, size);
    if (!header) return Outcome::Declined;

    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourspace = 0;
    if (tjDecompressHeader3(m_decoder, file, static_cast<unsigned long>(size), &width, &height, &subsampling,
                            &colourspace) != 0)
        return Outcome::Declined;
    const bool cmyk = colourspace == TJCS_CMYK || colourspace == TJCS_YCCK;
    const int channels = cmyk ? 4 : 3;

    const int orientation = header->orientation;
    const bool swaps = orientation >= 5;
    const PixelSize upright =
        fitLongSide(swaps ? PixelSize{height, width} : PixelSize{width, height}, longSide);
    const PixelSize stored = swaps ? PixelSize{upright.height, upright.width} : upright;

    // The smallest of the fast DCT scales (1/8, 1/4, 1/2, 1) that keeps the detail margin.
    const int neededWidth = std::min(width, static_cast<int>(kDetailMargin * stored.width));
    const int neededHeight = std::min(height, static_cast<int>(kDetailMargin * stored.height));
    tjscalingfactor factor{1, 1};
    for (int denominator : {8, 4, 2}) {
        const tjscalingfactor candidate{1, denominator};
        if (TJSCALED(width, candidate) >= neededWidth && TJSCALED(height, candidate) >= neededHeight) {
            factor = candidate;
            break;
        }
    }
    const int decodedWidth = TJSCALED(width, factor);
    const int decodedHeight = TJSCALED(height, factor);
    if (static_cast<size_t>(decodedWidth) * decodedHeight > kMaxDecodedPixels) return Outcome::Declined;

    m_decoded.resize(static_cast<size_t>(decodedWidth) * decodedHeight * channels);
    int decoded = 0;
    {
        std::optional<MemoryGate::Pass> pass;
        if (header->progressive) pass.emplace(gate, coefficientBytes(width, height, subsampling, channels));
        decoded = tjDecompress2(m_decoder, file, static_cast<unsigned long>(size), m_decoded.data(),
                                decodedWidth, 0, decodedHeight, cmyk ? TJPF_CMYK : TJPF_RGB, 0);
    }
    if (decoded != 0) {
        const std::string message = tjGetErrorStr2(m_decoder);
        if (tjGetErrorCode(m_decoder) != TJERR_WARNING) return Outcome::Declined;
        // A warning about a file that ends early means the rest of the picture is grey filler;
        // other warnings (stray bytes between markers) leave the picture whole.
        if (message.find("Premature end") != std::string::npos ||
            message.find("premature end") != std::string::npos) {
            out = EncodedPicture::failed("the JPEG data ends early (truncated file)");
            return Outcome::Failed;
        }
    }

    m_scaled.resize(static_cast<size_t>(stored.width) * stored.height * channels);
    m_resampler.resize(m_decoded.data(), decodedWidth, decodedHeight,
                       static_cast<size_t>(decodedWidth) * channels, channels,
                       static_cast<double>(width) * factor.num / factor.denom,
                       static_cast<double>(height) * factor.num / factor.denom, m_scaled.data(), stored.width,
                       stored.height);
    const unsigned char* pixels = m_scaled.data();
    // Colour conversion works on the thumbnail-sized picture: a tenth of the pixels of the
    // decode, and far fewer than the full picture.
    if (cmyk || header->hasForeignProfile()) {
        // Adobe's CMYK JPEGs (nearly all of them) store the inks inverted.
        if (cmyk && header->adobe)
            for (auto& value : m_scaled) value = static_cast<unsigned char>(255 - value);
        std::string error;
        if (!convertToSrgb(m_scaled.data(), stored.width, stored.height, channels, header->iccProfile,
                           m_converted, error)) {
            out = EncodedPicture::failed(error);
            return Outcome::Failed;
        }
        pixels = m_converted.data();
    }
    if (orientation != 1) {
        m_upright.resize(static_cast<size_t>(stored.width) * stored.height * 3);
        turnUpright(pixels, stored.width, stored.height, orientation, m_upright.data());
        pixels = m_upright.data();
    }
    if (!encode(pixels, upright.width, upright.height, out)) return Outcome::Declined;
    return Outcome::Made;
}

bool TurboThumbnailer::encode(const unsigned char* rgb, int width, int height, EncodedPicture& out) {
    unsigned char* jpeg = nullptr;
    unsigned long length = 0;
    if (tjCompress2(m_encoder, rgb, width, 0, height, TJPF_RGB, &jpeg, &length, kSubsampling, kQuality, 0) !=
        0) {
        tjFree(jpeg);
        return false;
    }
    out = EncodedPicture{};
    out.jpeg.assign(jpeg, jpeg + length);
    tjFree(jpeg);
    return true;
}

}  // namespace quillaby::imaging
