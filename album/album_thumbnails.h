#pragma once
#include <optional>

#include "album/album_job.h"
#include "album/workspace.h"
#include "imaging/thumbnail_generator.h"

namespace quillaby::album {

// Create Thumbnails for a folder: every path worked out by the album layout. nullopt for a folder
// without collection folder, which has no place for its index image.
std::optional<imaging::ThumbnailJob> thumbnailJob(const AlbumJob& job);

// The one message about the pictures of a run that failed: how many of how many, and the first
// few with their causes. pictures: how many the run was to make.
std::string failureSummary(const std::string& imageFolder, const core::JobResult& result, size_t pictures);

// Runs it, then shows failureSummary once when pictures failed; a folder without collection folder
// stops with the warning of noCollectionStop, one whose info.txt cannot be read with that of
// unreadableDetailsStop. An index-image source that is no photo of the folder is refused
// (withUsableIndexImageSource).
core::JobResult createThumbnails(const AlbumJob& job, core::JobHost& host,
                                 AbandonedFiles abandoned = AbandonedFiles::Remove);

}  // namespace quillaby::album
