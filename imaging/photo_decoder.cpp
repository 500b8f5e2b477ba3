/*
 * Chooses how to decode photo bytes by sniffing their first bytes. HEIF and AVIF go to the HEIF
 * decoder, and everything else goes to libvips, with PNG and WebP held to their own libvips
 * loader. A PNG is first checked by PngChunks::refusal. decodePhoto reads the whole file into
 * memory, up to kMaxPhotoFileBytes, and passes it on.
 */
#include "imaging/photo_decoder.h"

#include <algorithm>

#include "core/atomic_file.h"
#include "core/file_kinds.h"
#include "imaging/heif_decoder.h"
#include "imaging/png_chunks.h"
#include "imaging/vips_photo_decoder.h"

namespace quillaby::imaging {
namespace {

// The libvips loader that must read a file of this kind; empty for any of libvips' photo loaders.
std::string_view loaderFor(core::Content content) {
    if (content == core::Content::Png) return "Png";
    if (content == core::Content::Webp) return "Webp";
    return {};
}

}  // namespace

DecodedPhoto decodePhotoBytes(std::string_view file, int longSide, const std::atomic<bool>* cancel) {
    if (file.empty()) return DecodedPhoto::failed("the file is empty");
    // Only the first kSniffBytes are looked at, or the whole file when it is shorter.
    const auto content = core::sniffContent(reinterpret_cast<const unsigned char*>(file.data()),
                                            std::min(file.size(), core::kSniffBytes));
    // cancel reaches only this HEIF path; decodeThroughVips is not given it.
    if (content == core::Content::Heif || content == core::Content::Avif)
        return decodeHeif(file, longSide, cancel);
    // A refused PNG never reaches libvips: the refusal's reason becomes the decode's failure.
    if (content == core::Content::Png)
        if (auto refused =
                PngChunks::refusal(reinterpret_cast<const unsigned char*>(file.data()), file.size()))
            return DecodedPhoto::failed(std::move(*refused));
    return decodeThroughVips(file, longSide, loaderFor(content));
}

DecodedPhoto decodePhoto(const std::string& path, int longSide, const std::atomic<bool>* cancel) {
    const core::Result<std::string> file = core::readSmallFile(path, kMaxPhotoFileBytes);
    if (!file) return DecodedPhoto::failed(file.error());
    return decodePhotoBytes(*file, longSide, cancel);
}

}  // namespace quillaby::imaging
