#pragma once
// A browser copy of a movie whose picture no browser plays (HEVC, MPEG-2, MPEG-4 Part 2, ...):
// H.264 at most 1080p, x264 at its "veryfast" preset and constant quality 23, on every core.

#include <atomic>
#include <string>

#include "core/pixel_size.h"
#include "core/result.h"
#include "movies/movie_progress.h"
#include "movies/movie_sound.h"

namespace quillaby::movies {

struct BrowserCopy {
    core::PixelSize size;  // of the coded picture; players turn it as the original's display matrix says
    SoundHandling sound = SoundHandling::None;
};

// The coded size of the copy of a picture of this coded size: the longer side at most 1920, the
// shorter at most 1080, the aspect ratio kept, never enlarged, both sides even.
core::PixelSize browserCopySize(core::PixelSize coded);

// Encodes source anew into an MP4 at target, laid out for fast start, keeping its rotation. Sound
// already in AAC is copied, other sound converted to AAC. progress hears the percent of the
// movie's duration done. Setting cancel stops it within a frame or a read (well under half a
// second); a stopped or failed copy leaves target as it was and no partial file.
core::Result<BrowserCopy> makeBrowserCopy(const std::string& source, const std::string& target,
                                          const MovieProgress& progress = {},
                                          const std::atomic<bool>* cancel = nullptr);

}  // namespace quillaby::movies
