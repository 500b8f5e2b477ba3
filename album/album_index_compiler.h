#pragma once
#include "album/album_job.h"
#include "album/album_layout.h"
#include "core/job_host.h"
#include "core/job_result.h"

namespace quillaby::album {

// Create Album Index: writes CollectionFolder/Album/index.htm for the job's folder, listing every
// album page of the collection, then puts doneStatus in the main status line. A run that compiles
// the index as one of its steps passes its own closing words, so the line never says less of the
// run than the run has to tell.
core::JobResult compileAlbumIndex(const AlbumJob& job, core::JobHost& host,
                                  AbandonedFiles abandoned = AbandonedFiles::Remove,
                                  const std::string& doneStatus = "Album created!");

}  // namespace quillaby::album
