#pragma once
#include "album/album_job.h"
#include "album/workspace.h"
#include "core/job_host.h"
#include "core/job_result.h"

namespace quillaby::album {

// Create Album Index: writes CollectionFolder/Album/index.htm for the job's folder, listing every
// album page of the collection.
core::JobResult compileAlbumIndex(const AlbumJob& job, core::JobHost& host,
                                  AbandonedFiles abandoned = AbandonedFiles::Remove);

}  // namespace quillaby::album
