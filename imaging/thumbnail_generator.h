#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/job_host.h"
#include "core/job_result.h"
#include "imaging/index_image.h"

namespace quillaby::imaging {

// Everything Create Thumbnails makes, with every path spelled out by the caller.
struct ThumbnailJob {
    struct Picture {
        std::string name;    // shown in the status line
        std::string source;  // for a movie: its placeholder picture
        std::string target;
    };
    std::string thumbnailFolder;  // created when missing
    std::vector<Picture> photos;  // in list order
    std::vector<Picture> movies;  // in name order
    // Pictures whose thumbnails are current (thumbnail_freshness.h) and stay as they are; they
    // are only counted. photos and movies then hold just the pictures to make.
    std::vector<Picture> kept;
    std::optional<IndexImageTarget> indexImage;
    int thumbnailSize = 160;
    int indexImageLongSide = 320;
};

// Create Thumbnails: one JPEG per photo and movie, then the index image. Runs on every core while
// reporting each picture through host from the calling thread. The progress counts the pictures
// made; the result says how many thumbnails were made and kept.
core::JobResult createThumbnails(const ThumbnailJob& job, core::JobHost& host);

}  // namespace quillaby::imaging
