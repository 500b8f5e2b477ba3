#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "core/file_kinds.h"
#include "imaging/encoded_picture.h"
#include "imaging/photo_pictures.h"

namespace quillaby::imaging {

class BmpReader;
class PictureFile;
class TurboThumbnailer;

// Turns one picture file into thumbnail JPEG bytes: what its first bytes show decides the reader,
// whatever its name. JPEGs and bitmaps go through our own streaming readers, GIF, PNG, WebP and
// AVIF through libvips' loader of that kind; anything else is not read. A damaged file that can be read in
// part gives a picture and a warning; one that cannot, or that needs more memory than the budget allows,
// gives an error. One maker per thread: it keeps its decoders and buffers between pictures.
class ThumbnailMaker {
public:
    ThumbnailMaker();
    ~ThumbnailMaker();
    ThumbnailMaker(const ThumbnailMaker&) = delete;
    ThumbnailMaker& operator=(const ThumbnailMaker&) = delete;

    // The picture at path scaled so that its longer upright side is longSide.
    EncodedPicture make(const std::string& path, int longSide);

    // The thumbnail and what request asks beyond it (photo_pictures.h), all from one decode of the
    // file. A failure is in the thumbnail; the others are then empty.
    ThumbnailAndDisplayCopy makePictures(const std::string& path, const PictureRequest& request);

    // Once the flag is set, a picture under way stops reading its file and ends at once.
    void setCancelFlag(const std::atomic<bool>* cancelled);

private:
    // False when the bitmap is one the reader declines.
    bool makeBitmap(int longSide, EncodedPicture& out);
    bool makeBitmapPictures(const PictureRequest& request, ThumbnailAndDisplayCopy& out);
    ThumbnailAndDisplayCopy gifPictures(core::Content content, const PictureRequest& request);
    EncodedPicture decode(const std::string& path, int longSide);
    ThumbnailAndDisplayCopy decodePictures(const std::string& path, const PictureRequest& request);

    std::unique_ptr<PictureFile> m_file;
    std::unique_ptr<TurboThumbnailer> m_turbo;
    std::unique_ptr<BmpReader> m_bitmap;
};

}  // namespace quillaby::imaging
