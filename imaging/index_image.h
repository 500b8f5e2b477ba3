#pragma once
#include <string>

#include "album/job_host.h"
#include "album/job_result.h"

namespace quillaby::imaging {

// Writes the album index image of the photo at sourcePath (imageFolder + source name) to
// <parent>/Album/img/<album name>.jpg, longest side indexImageSize.
album::JobResult createIndexImage(const std::string& sourcePath, float indexImageSize,
                                  album::JobHost& host);

}  // namespace quillaby::imaging
