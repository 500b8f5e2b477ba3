#pragma once
#include <optional>

#include "album/album_job.h"
#include "album/album_layout.h"
#include "imaging/thumbnail_generator.h"

namespace quillaby::album {

// Create Thumbnails for a folder: every path worked out by the album layout. nullopt for a folder
// without collection folder, which has no place for its index image.
std::optional<imaging::ThumbnailJob> thumbnailJob(const AlbumJob& job);

// The one message about the pictures of a run that failed: how many thumbnails of how many, the
// first few by file name with their causes; how many pictures are damaged and show what could be
// read, with the first few warnings (unless the host told each in full: JobHost::pictureDamaged);
// and why the index image was not saved. Empty when there is nothing to tell.
// pictures: how many thumbnails the run was to make.
std::string failureSummary(const std::string& imageFolder, const core::JobResult& result, size_t pictures);

// Runs it, then shows failureSummary once as a warning when it says anything; summary, when given,
// takes it instead, for a caller whose run goes on to tell it at its own end. A folder without
// collection folder stops with the warning of noCollectionStop, one whose info.txt cannot be read
// with that of unreadableDetailsStop. An index-image source that is no photo of the folder is
// refused (withUsableIndexImageSource).
core::JobResult createThumbnails(const AlbumJob& job, core::JobHost& host,
                                 AbandonedFiles abandoned = AbandonedFiles::Remove,
                                 std::string* summary = nullptr);

}  // namespace quillaby::album
