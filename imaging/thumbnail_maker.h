#pragma once
#include <cstddef>
#include <memory>
#include <string>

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
    bool readFile(const std::string& path);

    std::unique_ptr<class TurboThumbnailer> m_turbo;
    // The file being made, in a buffer kept between pictures and never zero-filled: both would
    // cost page faults and a memset of megabytes per photo.
    std::unique_ptr<unsigned char[]> m_file;
    size_t m_fileCapacity = 0;
    size_t m_fileSize = 0;
};

}  // namespace quillaby::imaging
