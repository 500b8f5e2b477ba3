#pragma once
// A movie whose picture a browser plays, in a container it does not (H.264 in Matroska), copied
// into an MP4 without re-encoding the picture.

#include <atomic>
#include <string>

#include "core/result.h"
#include "movies/movie_progress.h"
#include "movies/movie_sound.h"

namespace quillaby::movies {

// Copies the picture of source into an MP4 at target, laid out for fast start, with the picture's
// rotation kept. Sound in AAC, MP3 or Opus is copied, other sound converted to AAC; the result
// says which. Setting cancel stops it within a packet or a read; a stopped or failed remux leaves
// target as it was and no partial file.
core::Result<SoundHandling> remuxMovie(const std::string& source, const std::string& target,
                                       const MovieProgress& progress = {},
                                       const std::atomic<bool>* cancel = nullptr);

}  // namespace quillaby::movies
