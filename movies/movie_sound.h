#pragma once
// The sound of a movie on its way into an MP4 for the browser: copied as it is when the browser
// plays it there, else decoded and encoded to AAC.

#include <memory>
#include <string>

#include "core/result.h"
#include "movies/av_handles.h"

namespace quillaby::movies {

class MovieWriter;

enum class SoundHandling {
    None,       // the movie has no sound
    Copied,     // the sound's packets are copied unchanged
    Converted,  // the sound is encoded anew as AAC
    Dropped,    // the sound could not be decoded: the copy is silent
};

const char* soundHandlingText(SoundHandling handling);

class MovieSound {
public:
    // Adds the output stream for input to writer. Sound in one of copyable's codecs (FFmpeg's
    // names, separated by spaces: "aac mp3 opus") is copied; other sound is converted. Null, and
    // no stream added (the sound is dropped), when it cannot be decoded.
    static std::unique_ptr<MovieSound> create(const AVStream* input, MovieWriter& writer,
                                              const std::string& copyable);
    ~MovieSound();
    MovieSound(const MovieSound&) = delete;
    MovieSound& operator=(const MovieSound&) = delete;

    SoundHandling handling() const { return m_encoder ? SoundHandling::Converted : SoundHandling::Copied; }
    // A packet of the input stream.
    core::Status take(AVPacket* packet);
    // The sound still held in the decoder and encoder.
    core::Status finish();

private:
    MovieSound(const AVStream* input, MovieWriter& writer);
    bool openConversion();
    core::Status convert(const AVFrame* frame);
    core::Status encode(AVFrame* frame);

    const AVStream* m_input;
    MovieWriter& m_writer;
    AVStream* m_output = nullptr;
    CodecContextPtr m_decoder;
    CodecContextPtr m_encoder;
    SwrContextPtr m_resampler;
    AudioFifoPtr m_fifo;
    FramePtr m_decoded;
    FramePtr m_block;
    PacketPtr m_packet;
    int64_t m_nextSample = AV_NOPTS_VALUE;
};

}  // namespace quillaby::movies
