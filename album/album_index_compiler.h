#pragma once
#include "album/album_session.h"
#include "album/job_host.h"
#include "album/job_result.h"

namespace quillaby::album {

// Create Album Index: writes CollectionFolder/Album/index.htm for the session's current folder.
JobResult compileAlbumIndex(const AlbumSession& session, JobHost& host);

}  // namespace quillaby::album
