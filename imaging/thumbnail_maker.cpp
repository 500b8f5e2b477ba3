#include "imaging/thumbnail_maker.h"

#include "imaging/vips_thumbnailer.h"

namespace quillaby::imaging {

ThumbnailMaker::ThumbnailMaker() = default;
ThumbnailMaker::~ThumbnailMaker() = default;

EncodedPicture ThumbnailMaker::make(const std::string& path, int longSide) {
    return vipsThumbnail(path, longSide);
}

}  // namespace quillaby::imaging
