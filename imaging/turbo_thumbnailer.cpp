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
    ThumbnailAndDisplayCopy pictures;
    const Outcome outcome = makePictures(file, {longSide, false, false}, pictures, gate);
    out = std::move(pictures.thumbnail);
    return outcome;
}

const unsigned char* TurboThumbnailer::uprightSrgb(unsigned char* pixels, PixelSize stored, int channels,
                                                   const JpegHeader& header, std::string& error) {
    const unsigned char* result = pixels;
    const size_t values = static_cast<size_t>(stored.width) * stored.height * channels;
    if (channels == 4 || header.hasForeignProfile()) {
        // Adobe's CMYK JPEGs (nearly all of them) store the inks inverted.
        if (channels == 4 && header.adobe)
            for (size_t i = 0; i < values; ++i) pixels[i] = static_cast<unsigned char>(255 - pixels[i]);
        if (!convertToSrgb(pixels, stored.width, stored.height, channels, header.iccProfile, m_converted,
                           error))
            return nullptr;
        result = m_converted.data();
    }
    if (header.orientation != 1) {
        m_upright.resize(static_cast<size_t>(stored.width) * stored.height * 3);
        turnUpright(result, stored.width, stored.height, header.orientation, m_upright.data());
        result = m_upright.data();
    }
    return result;
}

TurboThumbnailer::Outcome TurboThumbnailer::makePictures(PictureFile& file, const PictureRequest& request,
                                                         ThumbnailAndDisplayCopy& out,
                                                         core::MemoryGate& gate) {
    if (!m_encoder) return Outcome::Declined;
    const JpegHeader header = readMarkers(file);
    // libvips reads JPEGs through the same libjpeg: what it cannot read here, nothing can.
    auto failed = [&](std::string why) {
        out.thumbnail = EncodedPicture::failed(std::move(why));
        return Outcome::Failed;
    };
    auto unreadable = [&] { return failed("not a JPEG that can be read: " + m_decoder.error()); };
    if (!m_decoder.readHeader(file)) return unreadable();
    const JpegDecoder::Frame& frame = m_decoder.frame();
    const int width = frame.width;
    const int height = frame.height;
    const int channels = frame.channels;

    const bool swaps = header.orientation >= 5;
    auto storedOf = [&](PixelSize upright) {
        return swaps ? PixelSize{upright.height, upright.width} : upright;
    };
    const PixelSize full = swaps ? PixelSize{height, width} : PixelSize{width, height};
    const PixelSize upright = core::fitLongSide(full, request.longSide);
    const PixelSize stored = storedOf(upright);
    const bool sharp = request.sharp && getsSharpThumbnail(full, request.longSide);
    const PixelSize sharpUpright = core::fitLongSide(full, sharpLongSide(request.longSide));
    const PixelSize webUpright = core::fitLongSide(full, kWebCopyLongSide);
    const PixelSize webStored = storedOf(webUpright);

    // With a web copy: the smallest DCT scale that still gives its size. Without one, or when that
    // needs more memory than the budget: the smallest of the scales (1/8, 1/4, 1/2, 1) that keeps
    // the thumbnail's detail margin, or a smaller one still no smaller than the thumbnail.
    bool web = request.webCopy && getsWebCopy(full);
    JpegDecoder::Plan plan;
    if (web) {
        plan = m_decoder.plan(webStored.width, webStored.height, webStored.width, webStored.height, false);
        web = core::MemoryGate::fits(plan.bytes);
    }
    if (!web) {
        const PixelSize detail = sharp ? storedOf(sharpUpright) : stored;
        const int neededWidth =
            std::min(width, std::max(static_cast<int>(kDetailMargin * stored.width), detail.width));
        const int neededHeight =
            std::min(height, std::max(static_cast<int>(kDetailMargin * stored.height), detail.height));
        plan = m_decoder.plan(neededWidth, neededHeight, std::min(width, stored.width),
                              std::min(height, stored.height), true);
    }
    if (!core::MemoryGate::fits(plan.bytes))
        return failed(core::MemoryGate::refusal(width, height, plan.bytes));
    std::optional<core::MemoryGate::Pass> pass(std::in_place, gate, plan.bytes);
    switch (m_decoder.decode(plan)) {
        case JpegDecoder::Status::Decoded:
            break;
        case JpegDecoder::Status::NothingReadable:
            return failed("the file holds no picture data that can be read");
        case JpegDecoder::Status::Failed:
            return unreadable();
    }
    const std::string warning = damageWarning(m_decoder.damage());
    const std::vector<unsigned char>& decoded = m_decoder.pixels();
    const double extentX = static_cast<double>(width) / plan.denominator;
    const double extentY = static_cast<double>(height) / plan.denominator;
    const size_t decodedStride = static_cast<size_t>(plan.width) * channels;
    std::string error;

    if (web) {
        // The web copy: areas averaged down to its size (a reduction of less than two, where the
        // Lanczos filter would cost as much as the decode), then colour and orientation.
        m_scaled.resize(static_cast<size_t>(webStored.width) * webStored.height * channels);
        m_area.reduce(decoded.data(), plan.width, plan.height, decodedStride, channels, extentX, extentY,
                      m_scaled.data(), webStored);
        m_decoder.trim();
        pass.reset();
        const unsigned char* pixels = uprightSrgb(m_scaled.data(), webStored, channels, header, error);
        if (!pixels) return failed(error);
        if (!encode(pixels, webUpright.width, webUpright.height, out.displayCopy, kWebCopyQuality,
                    TJSAMP_420))
            return Outcome::Declined;
        addThumbnails(pixels, webUpright, full, request, out);
        if (!out.thumbnail.ok()) return Outcome::Declined;
    } else {
        // Each thumbnail low-pass scaled from the decode; colour conversion works on the small
        // result, a tenth of the decode's pixels.
        auto thumbnailOf = [&](PixelSize target, EncodedPicture& picture) {
            const PixelSize targetStored = storedOf(target);
            m_scaled.resize(static_cast<size_t>(targetStored.width) * targetStored.height * channels);
            m_resampler.resize(decoded.data(), plan.width, plan.height, decodedStride, channels, extentX,
                               extentY, m_scaled.data(), targetStored.width, targetStored.height);
            const unsigned char* pixels = uprightSrgb(m_scaled.data(), targetStored, channels, header, error);
            return pixels && encode(pixels, target.width, target.height, picture, kQuality, kSubsampling);
        };
        if (!thumbnailOf(upright, out.thumbnail)) return error.empty() ? Outcome::Declined : failed(error);
        if (sharp && !thumbnailOf(sharpUpright, out.sharpThumbnail))
            out.sharpThumbnail = EncodedPicture::failed("the sharp thumbnail could not be made");
        m_decoder.trim();
    }
    for (EncodedPicture* made : {&out.thumbnail, &out.sharpThumbnail, &out.displayCopy})
        if (made->ok() && !made->jpeg.empty()) made->warning = warning;
    return Outcome::Made;
}

bool TurboThumbnailer::scaleAndEncode(const unsigned char* rgb, int width, int height, double extentX,
                                      double extentY, core::PixelSize target, EncodedPicture& out) {
    if (!m_encoder) return false;
    m_scaled.resize(static_cast<size_t>(target.width) * target.height * 3);
    m_resampler.resize(rgb, width, height, static_cast<size_t>(width) * 3, 3, extentX, extentY,
                       m_scaled.data(), target.width, target.height);
    return encode(m_scaled.data(), target.width, target.height, out, kQuality, kSubsampling);
}

bool TurboThumbnailer::encode(const unsigned char* rgb, int width, int height, EncodedPicture& out,
                              int quality, int subsampling) {
    unsigned char* jpeg = nullptr;
    unsigned long length = 0;
    if (tjCompress2(m_encoder, rgb, width, 0, height, TJPF_RGB, &jpeg, &length, subsampling, quality, 0) !=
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
