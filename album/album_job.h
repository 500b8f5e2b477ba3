#pragma once
// What a job on an album folder works from: a plain value taken from the session when the
// command starts, so the job can run on any thread and the session stays with its window.

#include <string>
#include <vector>

#include "album/album_layout.h"
#include "album/live_photos.h"
#include "album/photo_info.h"
#include "album/settings.h"
#include "core/job_host.h"
#include "core/job_result.h"

namespace quillaby::album {

class AlbumSession;

struct AlbumJob {
    std::string applicationFolder;    // no trailing "/"
    std::string imageFolder;          // ends in "/"
    AlbumLayout layout;               // where the files of imageFolder's album go
    std::vector<std::string> photos;  // bare names, in list order
    std::vector<std::string> movies;  // bare names, in name order
    PhotoInfo details;                // title, description, index-image source, chosen style path
    // Why the folder's info.txt could not be read (AlbumSession::detailsError); empty when it was
    // read or does not exist. The details are then unknown, and no job may write over the file.
    std::string detailsError;
    Settings settings;  // in their ranges (workSettings)
    // Make only the thumbnails that are not current (album/current_thumbnails.h); what is written
    // is byte for byte what making every thumbnail would write.
    bool keepCurrentThumbnails = false;
    // Live photos and locations, found by withPhotoFacts as a job starts; paired movies are then
    // no longer among the movies.
    PhotoFacts photoFacts;
};

// The job of the session's current folder; the folder's movies are listed here, once.
AlbumJob albumJob(const AlbumSession& session);

// An image folder with no collection folder (the root, the top of a mounted file system) gets no
// album: warns through host and returns the stop.
core::JobResult noCollectionStop(core::JobHost& host);

// A job whose folder has an info.txt that could not be read stops before it writes anything:
// warns through host and returns the stop.
core::JobResult unreadableDetailsStop(const AlbumJob& job, core::JobHost& host);

}  // namespace quillaby::album
