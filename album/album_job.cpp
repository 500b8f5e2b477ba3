/*
 * Builds the value an album command works from: it copies the session's folders, layout, photos,
 * details and settings, and lists the current folder's movies once. It also supplies the two early
 * stops the album commands share. Each stop warns through the host and marks its result
 * userInformed, so a caller does not tell the same reason a second time.
 */
#include "album/album_job.h"

#include "album/album_layout.h"
#include "album/album_session.h"
#include "core/file_system.h"

namespace quillaby::album {

AlbumJob albumJob(const AlbumSession& session) {
    AlbumJob job;
    job.applicationFolder = session.applicationFolder();
    job.imageFolder = session.imageFolder();
    job.layout = session.layout();
    job.photos = session.photos();
    // Without a current path the job keeps an empty movie list.
    if (!session.currentPath().empty()) {
        // A folder that cannot be listed has no movies to show; the photos were listed already.
        auto movies = core::listFiles(session.currentPath(), moviePatterns(session.settings.newKinds));
        if (movies) job.movies = std::move(*movies);
    }
    // In the order of PhotoInfo's fields: title, description, index-image source and chosen style
    // path.
    job.details = {session.title, session.description, session.indexImageSource, session.selectedStylePath()};
    job.detailsError = session.detailsError();
    job.settings = workSettings(session.settings);
    return job;
}

core::JobResult noCollectionStop(core::JobHost& host) {
    static constexpr const char* kText = "Albums can only be made for a folder inside another folder.";
    host.showWarning(kText);
    core::JobResult result = core::JobResult::stopped(kText);
    result.userInformed = true;
    return result;
}

core::JobResult unreadableDetailsStop(const AlbumJob& job, core::JobHost& host) {
    const std::string text =
        "The album details (info.txt) cannot be read, so nothing was made and the file "
        "was left as it is.\n\n" +
        job.detailsError;
    host.showWarning(text);
    core::JobResult result = core::JobResult::stopped(text);
    result.userInformed = true;
    return result;
}

}  // namespace quillaby::album
