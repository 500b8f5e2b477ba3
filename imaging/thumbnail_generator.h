#pragma once
#include <string>
#include <vector>

#include "album/job_host.h"
#include "album/job_result.h"

namespace quillaby::imaging {

struct ThumbnailJob {
    std::string imageFolder;          // ends in "/"
    std::vector<std::string> photos;  // bare file names, in list order
    std::vector<std::string> movies;  // bare file names, in name order
    std::string indexImageSource;     // bare file name, may be empty
    std::string applicationFolder;    // holds AVI.jpg and MPEG.jpg; no trailing "/"
    int thumbnailSize = 160;
    float indexImageSize = 320;
};

// Create Thumbnails: one JPEG per photo and movie in imageFolder/index/, then the index image.
// Runs on every core while reporting each photo through host from the calling thread.
album::JobResult createThumbnails(const ThumbnailJob& job, album::JobHost& host);

}  // namespace quillaby::imaging
