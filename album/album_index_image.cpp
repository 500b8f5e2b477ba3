/*
 * Sets an album's index image. After the same collection and info.txt checks as the album compile,
 * it settles the index-image source, sweeps abandoned temporary files and records the details in
 * info.txt. Then imaging::createIndexImage scales the source photo from the image folder into the
 * collection's index image, and only a completed result changes the status line.
 */
#include "album/album_index_image.h"

#include "album/album_layout.h"
#include "album/index_image_source.h"
#include "album/photo_info.h"
#include "imaging/index_image.h"

namespace quillaby::album {

core::JobResult setIndexImage(const AlbumJob& requested, core::JobHost& host) {
    if (!requested.layout.collection) return noCollectionStop(host);
    if (!requested.detailsError.empty()) return unreadableDetailsStop(requested, host);
    const AlbumJob job = withUsableIndexImageSource(requested, host);
    removeAbandonedFiles(job.layout);
    // The details are written before the picture is made, so info.txt names the new source even
    // when the picture then fails.
    if (const core::Status written = writePhotoInfo(job.layout.infoFile, job.details); !written)
        return core::JobResult::stopped(written.error());

    const std::string& source = job.details.indexImageSource;
    const core::JobResult result =
        imaging::createIndexImage({source, job.imageFolder + source, job.layout.collection->indexImage},
                                  imaging::indexImageLongSide(job.settings.indexImageSize), host);
    host.pumpEvents();
    // A picture that could not be made is no new index image: the caller says why instead.
    if (result.completed()) host.setMainStatus("New Index Image Set!");
    return result;
}

}  // namespace quillaby::album
