/*
 * Decodes a photo once at the display copy's size and makes from that result both a JPEG display
 * copy and a thumbnail, optionally a sharp one too; writeThumbnailAndDisplayCopy then writes the
 * two to files.
 */
#include "imaging/display_copy.h"

#include <string_view>

#include "core/atomic_file.h"
#include "imaging/jpeg_writer.h"
#include "imaging/photo_decoder.h"
#include "imaging/photo_pictures.h"
#include "imaging/photo_thumbnailer.h"

namespace quillaby::imaging {
namespace {

std::string_view bytesOf(const EncodedPicture& picture) {
    // Views the JPEG bytes as characters for writeFileAtomically without copying them.
    return {reinterpret_cast<const char*>(picture.jpeg.data()), picture.jpeg.size()};
}

}  // namespace

ThumbnailAndDisplayCopy makeThumbnailAndDisplayCopy(const std::string& source, int thumbnailSize,
                                                    const std::atomic<bool>* cancel, bool sharp) {
    // Decoded at the display copy's size: an embedded thumbnail is never that large, so this is
    // the one full decode, and the thumbnail is scaled from its result.
    const DecodedPhoto photo = decodePhoto(source, kDisplayCopyLongSide, cancel);
    ThumbnailAndDisplayCopy both;
    // A failed decode fails both pictures with the same error.
    if (!photo.ok()) {
        both.thumbnail = EncodedPicture::failed(photo.error);
        both.displayCopy = EncodedPicture::failed(photo.error);
        return both;
    }
    // A display copy that cannot be encoded does not stop the thumbnail from being made.
    if (!encodeJpeg(photo.rgb.data(), photo.width, photo.height, kDisplayCopyQuality, both.displayCopy.jpeg))
        both.displayCopy = EncodedPicture::failed("the display copy could not be encoded");
    both.displayCopy.warning = photo.warning;
    if (!sharp) {
        both.thumbnail = encodeThumbnail(photo, thumbnailSize);
        return both;
    }
    addThumbnails(photo.rgb.data(), {photo.width, photo.height}, photo.fullSize, {thumbnailSize, true, false},
                  both);
    // The decode's warning goes only onto pictures that were made.
    for (EncodedPicture* made : {&both.thumbnail, &both.sharpThumbnail})
        if (made->ok()) made->warning = photo.warning;
    return both;
}

WrittenPictures writeThumbnailAndDisplayCopy(const std::string& source, const std::string& thumbnailPath,
                                             int thumbnailSize, const std::string& displayCopyPath) {
    const ThumbnailAndDisplayCopy both = makeThumbnailAndDisplayCopy(source, thumbnailSize);
    // Nothing is written unless both pictures were made.
    if (!both.thumbnail.ok()) return {both.thumbnail.error, {}};
    if (!both.displayCopy.ok()) return {both.displayCopy.error, {}};
    // The thumbnail is written first; if the display copy's write then fails, the thumbnail file
    // is already in place and that error is returned.
    if (const core::Status written = core::writeFileAtomically(thumbnailPath, bytesOf(both.thumbnail));
        !written)
        return {written.error(), {}};
    if (const core::Status written = core::writeFileAtomically(displayCopyPath, bytesOf(both.displayCopy));
        !written)
        return {written.error(), {}};
    return {{}, both.thumbnail.warning};
}

}  // namespace quillaby::imaging
