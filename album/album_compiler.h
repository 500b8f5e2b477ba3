#pragma once
#include <string>

#include "album/album_job.h"
#include "core/job_host.h"
#include "core/job_result.h"

namespace quillaby::album {

// What Create Photo Album did, and the style it used: the caller keeps that as SelectedStyle, the
// path the next folder change looks for.
struct AlbumResult : core::JobResult {
    std::string styleUsed;
};

// Create Photo Album: thumbnails first (autoThumbnails), the album page in CollectionFolder/Album/,
// the style's resources, the album index (autoIndex), and the closing question unless
// automatedMode is on.
AlbumResult compileAlbum(const AlbumJob& job, core::JobHost& host);

// What a run's closing words say of its pictures: "5 pictures failed", "3 pictures are damaged",
// "5 pictures failed, 3 are damaged"; empty when every picture was made whole.
std::string pictureRemarks(int failed, int damaged);

}  // namespace quillaby::album
