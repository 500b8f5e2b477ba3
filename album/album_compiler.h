#pragma once
#include "album/album_session.h"
#include "album/job_host.h"
#include "album/job_result.h"
#include "imaging/thumbnail_generator.h"

namespace quillaby::album {

// Create Photo Album for the session's current folder: thumbnails first (autoThumbnails), the
// album page in CollectionFolder/Album/, the style's resources, the album index (autoIndex), and
// the closing question unless automatedMode is on.
JobResult compileAlbum(AlbumSession& session, JobHost& host);

// Create Thumbnails for the session's current folder, as the settings say.
imaging::ThumbnailJob thumbnailJob(const AlbumSession& session);

}  // namespace quillaby::album
