#pragma once
// The photo an album's index image is made from: a photo of the image folder itself, named by its
// bare file name, which info.txt records on its third line.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "album/album_job.h"
#include "core/job_host.h"

namespace quillaby::album {

// The position of the first photo whose name info.txt can hold (no CR or LF); nullopt for none.
std::optional<size_t> defaultIndexImagePhoto(const std::vector<std::string>& photos);

// Whether name can be an index-image source: a bare file name ("", ".", "..", a "/" or a NUL are
// not) that info.txt can hold.
bool isIndexImageSourceName(std::string_view name);

// The job as it may run: a chosen source that is no such name (a path into another folder, say)
// is refused with a warning through host and the default photo takes its place, or none when
// the folder has none. An empty source stays empty: no photo is chosen.
AlbumJob withUsableIndexImageSource(const AlbumJob& job, core::JobHost& host);

}  // namespace quillaby::album
