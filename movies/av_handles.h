/*
 * Wraps each FFmpeg object in a std::unique_ptr whose deleter calls that library's own free
 * function, so dropping a handle releases what it holds. The handles for the decoder, frame,
 * packet, scaler, resampler, audio FIFO and output container are built the same way. avErrorText
 * turns FFmpeg's negative error codes into readable text for failure messages.
 */
#pragma once
// Owning handles for FFmpeg's objects, so that every early return frees what it made.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

namespace quillaby::movies {

struct AvCodecContextFree {
    // avcodec_free_context takes the pointer's address and nulls only this local copy, since the
    // unique_ptr has already let go of it.
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct AvFrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct AvPacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct SwsContextFree {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
struct SwrContextFree {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct AvAudioFifoFree {
    // av_audio_fifo_free takes the pointer itself, unlike the frees above that take its address.
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};
// An output context with the file it opened.
struct AvOutputFree {
    void operator()(AVFormatContext* context) const {
        // The I/O context is closed only when the format writes through a file it opened;
        // AVFMT_NOFILE formats have none of their own.
        if (context->pb && !(context->oformat->flags & AVFMT_NOFILE)) avio_closep(&context->pb);
        avformat_free_context(context);
    }
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, AvCodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, AvFrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, AvPacketFree>;
using SwsContextPtr = std::unique_ptr<SwsContext, SwsContextFree>;
using SwrContextPtr = std::unique_ptr<SwrContext, SwrContextFree>;
using AudioFifoPtr = std::unique_ptr<AVAudioFifo, AvAudioFifoFree>;
using OutputPtr = std::unique_ptr<AVFormatContext, AvOutputFree>;

// FFmpeg's words for an error code.
inline std::string avErrorText(int code) {
    // Zeroed so the text stays terminated even if av_strerror writes nothing.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace quillaby::movies
