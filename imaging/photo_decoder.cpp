#include "imaging/photo_decoder.h"

#include "core/atomic_file.h"
#include "imaging/heif_decoder.h"
#include "imaging/vips_photo_decoder.h"

namespace quillaby::imaging {
namespace {

// The libvips loader that must read a file starting this way; empty for any of libvips' photo
// loaders.
std::string_view loaderFor(std::string_view file) {
    if (file.substr(0, 8) == "\x89PNG\r\n\x1a\n") return "Png";
    if (file.size() >= 12 && file.substr(0, 4) == "RIFF" && file.substr(8, 4) == "WEBP") return "Webp";
    return {};
}

}  // namespace

DecodedPhoto decodePhotoBytes(std::string_view file, int longSide) {
    if (file.empty()) return DecodedPhoto::failed("the file is empty");
    if (looksLikeHeif(file)) return decodeHeif(file, longSide);
    return decodeThroughVips(file, longSide, loaderFor(file));
}

DecodedPhoto decodePhoto(const std::string& path, int longSide) {
    const core::Result<std::string> file = core::readSmallFile(path, kMaxPhotoFileBytes);
    if (!file) return DecodedPhoto::failed(file.error());
    return decodePhotoBytes(*file, longSide);
}

}  // namespace quillaby::imaging
