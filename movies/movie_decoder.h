#pragma once
#include <atomic>
#include <memory>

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
// For sound; a picture decoder is opened with openPictureDecoder.
core::Result<CodecContextPtr> openStreamDecoder(const AVStream* stream,
                                                DecoderThreads threads = DecoderThreads::Frames);

// What a picture decoder holds at most, in whole pictures with their motion data: the pictures
// it keeps for reference and for reordering (as the stream's parameter sets say, or the most
// its codec allows), one for each thread decoding a frame of its own, and two handed out and
// still held by the caller (the frame shown and the one before it).
struct FrameStore {
    int pictures = 0;
    size_t pictureBytes = 0;  // one picture with its motion data

    size_t bytes() const { return static_cast<size_t>(pictures) * pictureBytes; }
};

// The frame store of a decoder of the stream whose frameThreads threads each decode a frame of
// their own (1 for slice threads, which share one frame). keyframesOnly: each keyframe is decoded
// alone, keeping no reference.
FrameStore frameStoreOf(const AVStream* stream, int frameThreads, bool keyframesOnly = false);

// A picture decoder that holds no more pictures at once than its frame store: a stream that
// needs more (its parameter sets claimed fewer references than it uses, or change midway) has
// that picture refused, so it fails to decode rather than grow past the memory claimed for it.
class PictureDecoder {
public:
    struct Count;
    ~PictureDecoder();
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    AVCodecContext* get() const { return m_context.get(); }
    const FrameStore& store() const { return m_store; }
    // True once a picture past the store was refused.
    bool outgrewStore() const;

private:
    friend core::Result<std::unique_ptr<PictureDecoder>> openPictureDecoder(const AVStream*, DecoderThreads,
                                                                            int, const FrameStore&);
    PictureDecoder() = default;

    FrameStore m_store;
    std::shared_ptr<Count> m_count;  // outlives the context, and every picture it handed out
    CodecContextPtr m_context;
};

// A picture decoder of the stream on threadCount threads (1 to 8) sharing the work as threads
// says, holding no more than store.
core::Result<std::unique_ptr<PictureDecoder>> openPictureDecoder(const AVStream* stream,
                                                                 DecoderThreads threads, int threadCount,
                                                                 const FrameStore& store);

// Why a picture is refused for the memory its decoder would hold: its size, the pictures the
// decoder keeps, the estimate and the budget.
std::string frameStoreRefusal(const AVStream* stream, const FrameStore& store, size_t bytes, size_t limit);
// Why a decode stopped when its decoder outgrew its store.
std::string outgrownRefusal(const AVStream* stream, const FrameStore& store);

}  // namespace quillaby::movies
