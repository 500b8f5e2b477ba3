#include "album/album_index_image.h"

#include "album/album_layout.h"
#include "album/album_thumbnails.h"
#include "album/index_image_source.h"
#include "album/photo_info.h"
#include "imaging/index_image.h"

namespace quillaby::album {

core::JobResult setIndexImage(const AlbumJob& requested, core::JobHost& host) {
    if (!requested.layout.collection) return noCollectionStop(host);
    if (!requested.detailsError.empty()) return unreadableDetailsStop(requested, host);
    const AlbumJob job = withUsableIndexImageSource(requested, host);
    removeAbandonedFiles(job.layout);
    if (const core::Status written = writePhotoInfo(job.layout.infoFile, job.details); !written)
        return core::JobResult::stopped(written.error());

    const std::string& source = job.details.indexImageSource;
    const int longSide = imaging::indexImageLongSide(job.settings.indexImageSize);
    // A current picture would be written again byte for byte.
    const core::JobResult result =
        job.keepCurrentThumbnails && isIndexImageCurrent(job, longSide)
            ? core::JobResult()
            : imaging::createIndexImage({source, job.imageFolder + source, job.layout.collection->indexImage},
                                        longSide, host);
    host.pumpEvents();
    // A picture that could not be made is no new index image: the caller says why instead.
    if (result.completed()) host.setMainStatus("New Index Image Set!");
    return result;
}

}  // namespace quillaby::album
