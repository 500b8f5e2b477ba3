#pragma once
#include <functional>
#include <string>

#include "album/job_host.h"
#include "album/job_result.h"
#include "imaging/encoded_picture.h"

namespace quillaby::imaging {

// Writes the album index image of the photo at sourcePath (imageFolder + source name) to
// <parent>/Album/img/<album name>.jpg, longest side indexImageSize.
album::JobResult createIndexImage(const std::string& sourcePath, float indexImageSize, album::JobHost& host);

// The same, with the picture coming from makePicture (called at most once, when the picture is
// due), so that it can be made ahead on another thread. It must give sourcePath scaled to
// indexImageLongSide(indexImageSize).
album::JobResult createIndexImage(const std::string& sourcePath, float indexImageSize, album::JobHost& host,
                                  const std::function<EncodedPicture()>& makePicture);

// The longest side in pixels of an index image of the given size setting.
int indexImageLongSide(float indexImageSize);

}  // namespace quillaby::imaging
