#pragma once
#include <memory>
#include <string>
#include <vector>

#include "imaging/encoded_picture.h"

namespace quillaby::imaging {

// Turns one picture file into thumbnail JPEG bytes. One maker per thread: it keeps its decoder and
// buffers between pictures.
class ThumbnailMaker {
public:
    ThumbnailMaker();
    ~ThumbnailMaker();
    ThumbnailMaker(const ThumbnailMaker&) = delete;
    ThumbnailMaker& operator=(const ThumbnailMaker&) = delete;

    // The picture at path scaled so that its longer upright side is longSide.
    EncodedPicture make(const std::string& path, int longSide);

private:
    std::unique_ptr<class TurboThumbnailer> m_turbo;
    std::vector<unsigned char> m_file;
};

}  // namespace quillaby::imaging
