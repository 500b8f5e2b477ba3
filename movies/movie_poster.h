#pragma once
// The poster frame of a movie: one real frame, decoded in-process from the keyframe before it,
// turned upright and scaled straight to the thumbnail's size (the full-size picture is never
// converted to RGB).

#include <atomic>
#include <string>
#include <vector>

#include "core/result.h"

namespace quillaby::movies {

struct MoviePoster {
    int width = 0;  // upright
    int height = 0;
    std::vector<unsigned char> rgb;  // 8-bit RGB, rows packed, top row first
    double seconds = 0;              // where in the movie the frame is
};

// Why a movie with no picture stream has no poster: not damage, just nothing to show.
inline constexpr const char* kSoundOnly = "the movie has sound only";

// The frame at min(1 s, 10 % of the duration), scaled so that its longer upright side is longSide
// (small movies are enlarged, as photos are). A nearly uniform frame (a fade-in from black, a title
// card) is replaced by the first frame further in (posterTimes) that is not; only a movie flat at
// every one of those times keeps its first. A movie with sound only, one whose picture cannot be
// decoded (damaged, cut short before its first frame, an unknown codec) gives a reason instead,
// without the file's name; so does setting cancel, within a frame's decode.
//
// The decode runs inside a pass of the shared core::MemoryGate that claims the movie's index and its
// decoder's frame store (movie_decoder.h: its reference pictures, by its parameter sets, times
// the picture's size). A store past the budget of a whole-picture decode is not decoded: the
// keyframe at or before the time is then decoded alone (three pictures), and a picture too large
// even for that is refused with its size and the memory it would need. A decoder that needs more
// pictures than its parameter sets claimed is stopped at that claim.
core::Result<MoviePoster> makeMoviePoster(const std::string& path, int longSide,
                                          const std::atomic<bool>* cancel = nullptr);

// The times a poster is looked for at, in order: min(1 s, 10 %), a second later, then 25 %, 50 %
// and 75 % of the duration, each later than the one before and inside the movie.
std::vector<double> posterTimes(double seconds);

// How far a picture is from one flat colour: the standard deviation of its luma, 0 to 127.5.
double lumaSpread(const MoviePoster& poster);

}  // namespace quillaby::movies
