#pragma once
#include "album/album_job.h"
#include "core/job_host.h"
#include "core/job_result.h"

namespace quillaby::album {

// Makes the job's index-image source the album's index image: records the album details in the
// folder's info.txt, writes CollectionFolder/Album/img/<folder name>.jpg from the photo, lets
// events run and, when the picture was written, says "New Index Image Set!" in the main status
// line. Without a chosen photo the Album/img folder is still made and the job stops.
core::JobResult setIndexImage(const AlbumJob& job, core::JobHost& host);

}  // namespace quillaby::album
