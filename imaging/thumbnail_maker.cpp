/*
 * Turns one picture file into encoded JPEGs: a thumbnail and, on request, a sharp thumbnail and a
 * web copy. The file is opened once into the maker's PictureFile. Its head is sniffed to pick a
 * reader, and the work goes to libjpeg-turbo, the bitmap reader, libvips or the photo decoder.
 * make and makePictures open and close that file around decode and decodePictures, which expect it
 * open. A bitmap is decoded only after the memory gate grants a pass for its estimated bytes.
 */
#include "imaging/thumbnail_maker.h"

#include <algorithm>
#include <optional>

#include "core/file_kinds.h"
#include "core/memory_gate.h"
#include "core/pixel_size.h"
#include "imaging/area_reducer.h"
#include "imaging/bmp_reader.h"
#include "imaging/image_size.h"
#include "imaging/photo_decoder.h"
#include "imaging/photo_thumbnailer.h"
#include "imaging/picture_file.h"
#include "imaging/turbo_thumbnailer.h"
#include "imaging/vips_thumbnailer.h"

namespace quillaby::imaging {
namespace {

// As the JPEG path: the shrunk picture keeps twice the thumbnail's detail for the filter.
constexpr int kDetailMargin = 2;

// A bitmap our reader declines (run-length or embedded compression, unusual depths) is not
// handed to any other reader: one that holds it whole is refused for its size, the rest are
// damaged photos.
EncodedPicture unreadBitmap(PictureFile& file) {
    // Only the first 32 bytes are read, enough for the stated size; a bitmap whose size cannot be
    // told falls to the generic refusal below.
    const unsigned char* head = file.head(32);
    const auto stated = sizeFromHead(head, file.headSize());
    if (stated) {
        // Four bytes per pixel, multiplied in size_t: 30000 × 30000 gives 3.6e9 bytes, which an
        // int product would overflow.
        const size_t bytes = size_t(stated->width) * size_t(stated->height) * 4;
        if (!core::MemoryGate::fits(bytes))
            return EncodedPicture::failed(core::MemoryGate::refusal(stated->width, stated->height, bytes));
    }
    return EncodedPicture::failed("not a kind of bitmap that can be read");
}

}  // namespace

// Every call on this maker uses these same three objects, so one maker handles one file at a time.
ThumbnailMaker::ThumbnailMaker()
    : m_file(std::make_unique<PictureFile>()),
      m_turbo(std::make_unique<TurboThumbnailer>()),
      m_bitmap(std::make_unique<BmpReader>()) {}

// Defaulted here, where the owned types are complete, as the unique_ptr members need.
ThumbnailMaker::~ThumbnailMaker() = default;

// False when the bitmap reader declines the header or the scaler fails, so the caller turns to
// unreadBitmap. True whenever out holds the answer, a failure included.
bool ThumbnailMaker::makeBitmap(int longSide, EncodedPicture& out) {
    if (!m_bitmap->readHeader(*m_file)) return false;
    const PixelSize size{m_bitmap->width(), m_bitmap->height()};
    const PixelSize target = core::fitLongSide(size, longSide);
    // The shrink keeps twice the target's detail but never asks for more than the stored size:
    // 4000×3000 to 160 gives target 160×120, so the factor is chosen for 320×240.
    const int factor = m_bitmap->factorFor(std::min(size.width, kDetailMargin * target.width),
                                           std::min(size.height, kDetailMargin * target.height));
    const size_t bytes = m_bitmap->estimate(factor);
    if (!core::MemoryGate::fits(bytes)) {
        out = EncodedPicture::failed(core::MemoryGate::refusal(size.width, size.height, bytes));
        return true;
    }
    // The pass holds the estimated bytes until this function returns, through both decode and
    // encode.
    core::MemoryGate::Pass pass(core::MemoryGate::shared(), bytes);
    if (!m_bitmap->decode(*m_file, factor)) {
        out = EncodedPicture::failed("the file holds no picture data that can be read");
        return true;
    }
    // The full size divided by the factor is passed as the shrunk picture's exact extent, e.g.
    // 4000/8 = 500.0, so rounding in the shrunk pixel count does not shift the scale.
    if (!m_turbo->scaleAndEncode(m_bitmap->pixels().data(), m_bitmap->shrunkWidth(), m_bitmap->shrunkHeight(),
                                 static_cast<double>(size.width) / factor,
                                 static_cast<double>(size.height) / factor, target, out))
        return false;
    // Set only after a successful encode, so a thumbnail made from a partly read bitmap carries
    // the damage as its warning.
    out.warning = damageWarning(m_bitmap->damage());
    return true;
}

void ThumbnailMaker::setCancelFlag(const std::atomic<bool>* cancelled) { m_file->setCancelFlag(cancelled); }

// The file is closed whatever decode returns; an open failure reports the file's own error.
EncodedPicture ThumbnailMaker::make(const std::string& path, int longSide) {
    if (!m_file->open(path)) return EncodedPicture::failed(m_file->error());
    EncodedPicture picture = decode(path, longSide);
    m_file->close();
    return picture;
}

// Expects m_file open. The empty-file check comes before sniffing, so an empty file is told as
// empty rather than unknown.
EncodedPicture ThumbnailMaker::decode(const std::string& path, int longSide) {
    if (m_file->size() == 0) return EncodedPicture::failed("the file is empty");
    const unsigned char* head = m_file->head(core::kSniffBytes);
    const core::Content content = core::sniffContent(head, m_file->headSize());
    const std::optional<core::Reader> reader = core::photoReaderOf(content);
    if (!reader) return EncodedPicture::failed("not a picture file that can be read");
    EncodedPicture picture;
    switch (*reader) {
        case core::Reader::Jpeg:
            // What libjpeg declines goes to libvips, which also words the error.
            if (m_turbo->make(*m_file, longSide, picture, core::MemoryGate::shared()) !=
                TurboThumbnailer::Outcome::Declined)
                return picture;
            // A declined JPEG leaves the switch for libvips below, as a GIF does.
            break;
        case core::Reader::Bmp:
            if (makeBitmap(longSide, picture)) return picture;
            // A bitmap is never handed to libvips.
            return unreadBitmap(*m_file);
        case core::Reader::Gif:
            break;
        case core::Reader::Heif:
        case core::Reader::VipsPng:
        case core::Reader::VipsWebp:
        case core::Reader::VipsAvif:
            // Phone photos are read into memory and decoded from there.
            return makePhotoThumbnail(path, longSide, m_file->cancelFlag());
        case core::Reader::MovieFrame:
        case core::Reader::MoviePlaceholder:
            // Movie kinds are refused here.
            return EncodedPicture::failed("not a picture file that can be read");
    }
    // Reached only by a JPEG that libjpeg declined and by a GIF.
    picture = vipsThumbnail(*m_file, content, longSide);
    // libvips' own threads would otherwise keep what they freed.
    core::MemoryGate::releaseParkedMemory();
    return picture;
}

}  // namespace quillaby::imaging

namespace quillaby::imaging {
namespace {

// Only the thumbnail is set; the sharp thumbnail and display copy stay default, so callers treat
// them as not made.
ThumbnailAndDisplayCopy failedPictures(EncodedPicture failed) {
    ThumbnailAndDisplayCopy pictures;
    pictures.thumbnail = std::move(failed);
    return pictures;
}

// The pictures of a photo decoded upright and reduced to the largest size the request needs.
ThumbnailAndDisplayCopy decodedPictures(const std::string& path, const PictureRequest& request) {
    // One decode serves every picture, so it is sized for the largest asked: the web copy's side
    // first, then the sharp thumbnail's, then the thumbnail's.
    const int decodeSide = request.webCopy ? kWebCopyLongSide
                           : request.sharp ? sharpLongSide(request.longSide)
                                           : request.longSide;
    const DecodedPhoto photo = decodePhoto(path, decodeSide);
    if (!photo.ok()) return failedPictures(EncodedPicture::failed(photo.error));
    return picturesOfUpright(photo.rgb.data(), {photo.width, photo.height}, photo.fullSize, request,
                             photo.warning);
}

}  // namespace

// GIF goes through libvips' own loader, which gives the encoded picture: each picture is a decode
// of its own, from the file read once more. Large GIFs are rare.
ThumbnailAndDisplayCopy ThumbnailMaker::gifPictures(core::Content content, const PictureRequest& request) {
    ThumbnailAndDisplayCopy pictures;
    pictures.thumbnail = vipsThumbnail(*m_file, content, request.longSide);
    const auto size = sizeFromHead(m_file->head(32), m_file->headSize());
    // The extras are made only when the thumbnail succeeded and the header gives a size to judge
    // them by; each is a further libvips decode.
    if (pictures.thumbnail.ok() && size) {
        if (request.sharp && getsSharpThumbnail(*size, request.longSide))
            pictures.sharpThumbnail = vipsThumbnail(*m_file, content, sharpLongSide(request.longSide));
        if (request.webCopy && getsWebCopy(*size))
            pictures.displayCopy = vipsThumbnail(*m_file, content, kWebCopyLongSide, kWebCopyQuality);
    }
    // Released once after all decodes of this file.
    core::MemoryGate::releaseParkedMemory();
    return pictures;
}

// Like makeBitmap, but one decode sized for the largest picture requested. Returns false only when
// the header is declined.
bool ThumbnailMaker::makeBitmapPictures(const PictureRequest& request, ThumbnailAndDisplayCopy& out) {
    if (!m_bitmap->readHeader(*m_file)) return false;
    const PixelSize size{m_bitmap->width(), m_bitmap->height()};
    const bool web = request.webCopy && getsWebCopy(size);
    // Without a web copy the sharp thumbnail's size is the largest needed, even when request.sharp
    // is off.
    const PixelSize wanted = web ? core::fitLongSide(size, kWebCopyLongSide)
                                 : core::fitLongSide(size, sharpLongSide(request.longSide));
    // Areas are averaged down to a web copy, which needs no detail margin.
    const int margin = web ? 1 : kDetailMargin;
    const int factor = m_bitmap->factorFor(std::min(size.width, margin * wanted.width),
                                           std::min(size.height, margin * wanted.height));
    const size_t bytes = m_bitmap->estimate(factor);
    if (!core::MemoryGate::fits(bytes)) {
        out =
            failedPictures(EncodedPicture::failed(core::MemoryGate::refusal(size.width, size.height, bytes)));
        return true;
    }
    core::MemoryGate::Pass pass(core::MemoryGate::shared(), bytes);
    if (!m_bitmap->decode(*m_file, factor)) {
        out = failedPictures(EncodedPicture::failed("the file holds no picture data that can be read"));
        return true;
    }
    const std::string warning = damageWarning(m_bitmap->damage());
    const PixelSize shrunk{m_bitmap->shrunkWidth(), m_bitmap->shrunkHeight()};
    // Without a web copy the shrunk pixels go straight to picturesOfUpright, which makes the
    // smaller pictures from them.
    if (!web) {
        out = picturesOfUpright(m_bitmap->pixels().data(), shrunk, size, request, warning);
        return true;
    }
    const PixelSize webSize = core::fitLongSide(size, kWebCopyLongSide);
    std::vector<unsigned char> copy(static_cast<size_t>(webSize.width) * webSize.height * 3);
    AreaReducer area;
    // Rows of shrunk.width × 3 bytes, three bytes per pixel; the unrounded full-size extent is
    // passed as in makeBitmap.
    area.reduce(m_bitmap->pixels().data(), shrunk.width, shrunk.height, static_cast<size_t>(shrunk.width) * 3,
                3, static_cast<double>(size.width) / factor, static_cast<double>(size.height) / factor,
                copy.data(), webSize);
    // The thumbnail and sharp thumbnail are then made from the web-size copy, not from the shrunk
    // decode.
    out = picturesOfUpright(copy.data(), webSize, size, request, warning);
    return true;
}

ThumbnailAndDisplayCopy ThumbnailMaker::makePictures(const std::string& path, const PictureRequest& request) {
    // Thumbnails alone are made as they always were.
    if (!request.sharp && !request.webCopy) return failedPictures(make(path, request.longSide));
    // Only this path reaches decodePictures, and it closes the file afterwards.
    if (!m_file->open(path)) return failedPictures(EncodedPicture::failed(m_file->error()));
    ThumbnailAndDisplayCopy pictures = decodePictures(path, request);
    m_file->close();
    return pictures;
}

// Expects m_file open, as decode does.
ThumbnailAndDisplayCopy ThumbnailMaker::decodePictures(const std::string& path,
                                                       const PictureRequest& request) {
    if (m_file->size() == 0) return failedPictures(EncodedPicture::failed("the file is empty"));
    const unsigned char* head = m_file->head(core::kSniffBytes);
    const core::Content content = core::sniffContent(head, m_file->headSize());
    const std::optional<core::Reader> reader = core::photoReaderOf(content);
    if (!reader) return failedPictures(EncodedPicture::failed("not a picture file that can be read"));
    ThumbnailAndDisplayCopy pictures;
    switch (*reader) {
        case core::Reader::Jpeg:
            if (m_turbo->makePictures(*m_file, request, pictures, core::MemoryGate::shared()) !=
                TurboThumbnailer::Outcome::Declined)
                return pictures;
            // What libjpeg declines, libvips may word: the thumbnail alone, as before.
            return failedPictures(decode(path, request.longSide));
        case core::Reader::Bmp:
            if (makeBitmapPictures(request, pictures)) return pictures;
            return failedPictures(unreadBitmap(*m_file));
        case core::Reader::Gif:
            return gifPictures(content, request);
        case core::Reader::Heif:
        case core::Reader::VipsPng:
        case core::Reader::VipsWebp:
        case core::Reader::VipsAvif: {
            // Read into memory and decoded from there, once for every picture.
            ThumbnailAndDisplayCopy decoded = decodedPictures(path, request);
            // Released after the photo decoder, as the GIF path does after libvips.
            core::MemoryGate::releaseParkedMemory();
            return decoded;
        }
        case core::Reader::MovieFrame:
        case core::Reader::MoviePlaceholder:
            // Movie kinds leave the switch and get the refusal below.
            break;
    }
    return failedPictures(EncodedPicture::failed("not a picture file that can be read"));
}

}  // namespace quillaby::imaging
