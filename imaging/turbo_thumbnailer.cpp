#include "imaging/turbo_thumbnailer.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "core/pixel_size.h"
#include "imaging/jpeg_header.h"
#include "imaging/picture_file.h"
#include "imaging/srgb_converter.h"

namespace quillaby::imaging {
namespace {

// What is read first of every file: the marker segments of nearly every camera photo.
constexpr size_t kHeadBytes = size_t{128} << 10;
// Marker segments beyond this are not looked at (orientation and profile then default).
constexpr size_t kMaxHeadBytes = size_t{8} << 20;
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

JpegHeader readMarkers(PictureFile& file) {
    // The segments before the first scan (EXIF, ICC) nearly always fit the first read; a file
    // with more (large XMP blocks) is read further, up to a limit.
    for (size_t bytes = kHeadBytes;; bytes *= 4) {
        const unsigned char* head = file.head(bytes);
        if (auto header = JpegHeader::parse(head, file.headSize())) return *header;
        if (file.headSize() >= file.size() || bytes >= kMaxHeadBytes) return {};
    }
}

}  // namespace

TurboThumbnailer::TurboThumbnailer() : m_encoder(tjInitCompress()) {}

TurboThumbnailer::~TurboThumbnailer() {
    if (m_encoder) tjDestroy(m_encoder);
}

TurboThumbnailer::Outcome TurboThumbnailer::make(PictureFile& file, int longSide, EncodedPicture& out,
                                                 core::MemoryGate& gate) {
    if (!m_encoder) return Outcome::Declined;
    const JpegHeader header = readMarkers(file);
    // libvips reads JPEGs through the same libjpeg: what it cannot read here, nothing can.
    auto unreadable = [&] {
        out = EncodedPicture::failed("not a JPEG that can be read: " + m_decoder.error());
        return Outcome::Failed;
    };
    if (!m_decoder.readHeader(file)) return unreadable();
    const JpegDecoder::Frame& frame = m_decoder.frame();
    const int width = frame.width;
    const int height = frame.height;
    const int channels = frame.channels;
    const bool cmyk = channels == 4;

    const int orientation = header.orientation;
    const bool swaps = orientation >= 5;
    const core::PixelSize upright =
        fitLongSide(swaps ? core::PixelSize{height, width} : core::PixelSize{width, height}, longSide);
    const core::PixelSize stored = swaps ? core::PixelSize{upright.height, upright.width} : upright;

    // The smallest of the DCT scales (1/8, 1/4, 1/2, 1) that keeps the detail margin, or when
    // that needs too much memory, a smaller one that is still no smaller than the thumbnail.
    const int neededWidth = std::min(width, static_cast<int>(kDetailMargin * stored.width));
    const int neededHeight = std::min(height, static_cast<int>(kDetailMargin * stored.height));
    const int smallestWidth = std::min(width, stored.width);
    const int smallestHeight = std::min(height, stored.height);
    const JpegDecoder::Plan plan =
        m_decoder.plan(neededWidth, neededHeight, smallestWidth, smallestHeight, true);
    if (!core::MemoryGate::fits(plan.bytes)) {
        out = EncodedPicture::failed(core::MemoryGate::refusal(width, height, plan.bytes));
        return Outcome::Failed;
    }
    std::optional<core::MemoryGate::Pass> pass(std::in_place, gate, plan.bytes);
    switch (m_decoder.decode(plan)) {
        case JpegDecoder::Status::Decoded:
            break;
        case JpegDecoder::Status::NothingReadable:
            out = EncodedPicture::failed("the file holds no picture data that can be read");
            return Outcome::Failed;
        case JpegDecoder::Status::Failed:
            return unreadable();
    }

    const std::vector<unsigned char>& decoded = m_decoder.pixels();
    m_scaled.resize(static_cast<size_t>(stored.width) * stored.height * channels);
    m_resampler.resize(decoded.data(), plan.width, plan.height, static_cast<size_t>(plan.width) * channels,
                       channels, static_cast<double>(width) / plan.denominator,
                       static_cast<double>(height) / plan.denominator, m_scaled.data(), stored.width,
                       stored.height);
    m_decoder.trim();
    pass.reset();
    const unsigned char* pixels = m_scaled.data();
    // Colour conversion works on the thumbnail-sized picture: a tenth of the pixels of the
    // decode, and far fewer than the full picture.
    if (cmyk || header.hasForeignProfile()) {
        // Adobe's CMYK JPEGs (nearly all of them) store the inks inverted.
        if (cmyk && header.adobe)
            for (auto& value : m_scaled) value = static_cast<unsigned char>(255 - value);
        std::string error;
        if (!convertToSrgb(m_scaled.data(), stored.width, stored.height, channels, header.iccProfile,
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
    out.warning = damageWarning(m_decoder.damage());
    return Outcome::Made;
}

bool TurboThumbnailer::scaleAndEncode(const unsigned char* rgb, int width, int height, double extentX,
                                      double extentY, core::PixelSize target, EncodedPicture& out) {
    if (!m_encoder) return false;
    m_scaled.resize(static_cast<size_t>(target.width) * target.height * 3);
    m_resampler.resize(rgb, width, height, static_cast<size_t>(width) * 3, 3, extentX, extentY,
                       m_scaled.data(), target.width, target.height);
    return encode(m_scaled.data(), target.width, target.height, out);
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
