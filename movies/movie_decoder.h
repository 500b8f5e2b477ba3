#pragma once
#include "core/result.h"
#include "movies/av_handles.h"

namespace quillaby::movies {

// The largest picture a movie may have: 8K with room to spare. A header that claims more is
// refused before any frame is allocated.
inline constexpr int64_t kMaxMoviePixels = int64_t{8192} * 4608;

// How a decoder's threads share the work. Frames: each thread decodes a frame of its own, which
// suits a whole movie. Slices: the threads share one frame, which holds no frames ahead and so
// suits a single frame (a poster), where frame threads only add memory and a delay.
enum class DecoderThreads { Frames, Slices };

// An open decoder for the stream, on every core (at most 8 threads, to bound the frames held).
core::Result<CodecContextPtr> openStreamDecoder(const AVStream* stream,
                                                DecoderThreads threads = DecoderThreads::Frames);

}  // namespace quillaby::movies
