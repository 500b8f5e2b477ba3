#include "imaging/thumbnail_maker.h"

#include <algorithm>

#include "imaging/bmp_reader.h"
#include "imaging/memory_gate.h"
#include "imaging/photo_thumbnailer.h"
#include "imaging/picture_file.h"
#include "imaging/thumbnail_geometry.h"
#include "imaging/turbo_thumbnailer.h"
#include "imaging/vips_thumbnailer.h"

namespace quillaby::imaging {
namespace {

// As the JPEG path: the shrunk picture keeps twice the thumbnail's detail for the filter.
constexpr int kDetailMargin = 2;

}  // namespace

ThumbnailMaker::ThumbnailMaker()
    : m_file(std::make_unique<PictureFile>()),
      m_turbo(std::make_unique<TurboThumbnailer>()),
      m_bitmap(std::make_unique<BmpReader>()) {}

ThumbnailMaker::~ThumbnailMaker() = default;

bool ThumbnailMaker::makeBitmap(int longSide, EncodedPicture& out) {
    if (!m_bitmap->readHeader(*m_file)) return false;
    const PixelSize size{m_bitmap->width(), m_bitmap->height()};
    const PixelSize target = fitLongSide(size, longSide);
    const int factor = m_bitmap->factorFor(std::min(size.width, kDetailMargin * target.width),
                                           std::min(size.height, kDetailMargin * target.height));
    const size_t bytes = m_bitmap->estimate(factor);
    if (!MemoryGate::fits(bytes)) {
        out = EncodedPicture::failed(MemoryGate::refusal(size.width, size.height, bytes));
        return true;
    }
    MemoryGate::Pass pass(MemoryGate::shared(), bytes);
    if (!m_bitmap->decode(*m_file, factor)) {
        out = EncodedPicture::failed("the file holds no picture data that can be read");
        return true;
    }
    if (!m_turbo->scaleAndEncode(m_bitmap->pixels().data(), m_bitmap->shrunkWidth(), m_bitmap->shrunkHeight(),
                                 static_cast<double>(size.width) / factor,
                                 static_cast<double>(size.height) / factor, target, out))
        return false;
    out.warning = damageWarning(m_bitmap->damage());
    return true;
}

EncodedPicture ThumbnailMaker::make(const std::string& path, int longSide) {
    if (!m_file->open(path)) return EncodedPicture::failed(m_file->error());
    if (m_file->size() == 0) return EncodedPicture::failed("the file is empty");
    const unsigned char* head = m_file->head(3);
    EncodedPicture picture;
    if (m_file->headSize() == 3 && head[0] == 0xff && head[1] == 0xd8 && head[2] == 0xff) {
        if (m_turbo->make(*m_file, longSide, picture, MemoryGate::shared()) !=
            TurboThumbnailer::Outcome::Declined)
            return picture;
    } else if (m_file->headSize() >= 2 && head[0] == 'B' && head[1] == 'M') {
        if (makeBitmap(longSide, picture)) return picture;
    }
    const std::string_view opening(reinterpret_cast<const char*>(m_file->head(16)), m_file->headSize());
    m_file->close();
    // Phone photos (HEIF, AVIF, WebP, PNG) are read into memory and decoded from there.
    if (isPhonePhoto(opening)) return makePhotoThumbnail(path, longSide);
    // Everything else, and what our readers declined, goes to libvips, which also words the
    // error for files that cannot be read at all.
    picture = vipsThumbnail(path, longSide);
    MemoryGate::releaseParkedMemory();
    return picture;
}

}  // namespace quillaby::imaging
