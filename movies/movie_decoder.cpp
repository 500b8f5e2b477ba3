/*
 * Opens a decoder for one stream of a container. It finds the codec by the stream's id, refuses
 * video above kMaxMoviePixels, copies the stream's parameters and time base into a new context,
 * sets the threads, then opens it. Any failure returns a Failure with its reason, and the handle
 * frees the context.
 */
#include "movies/movie_decoder.h"

#include <algorithm>

extern "C" {
#include <libavutil/cpu.h>
}

namespace quillaby::movies {

core::Result<CodecContextPtr> openStreamDecoder(const AVStream* stream, DecoderThreads threads) {
    const AVCodecParameters* parameters = stream->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) return core::Failure{std::string("no decoder for ") + avcodec_get_name(parameters->codec_id)};
    // Multiplied in 64 bits so a huge header cannot overflow int: 7680 x 4320 = 33,177,600 passes,
    // under 8192 x 4608 = 37,748,736.
    if (parameters->codec_type == AVMEDIA_TYPE_VIDEO &&
        int64_t{parameters->width} * parameters->height > kMaxMoviePixels)
        return core::Failure{"the picture is larger than 8K (" + std::to_string(parameters->width) + " x " +
                             std::to_string(parameters->height) + ")"};
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context) return core::Failure{"out of memory"};
    if (avcodec_parameters_to_context(context.get(), parameters) < 0)
        return core::Failure{"bad stream parameters"};
    // Lets the decoder read packet timestamps in the stream's own units.
    context->pkt_timebase = stream->time_base;
    context->max_pixels = kMaxMoviePixels;
    // 16 cores give 8 threads; a report below 1 still gives 1.
    context->thread_count = std::clamp(av_cpu_count(), 1, 8);
    // Frames keeps the library's default thread type.
    if (threads == DecoderThreads::Slices) context->thread_type = FF_THREAD_SLICE;
    if (const int opened = avcodec_open2(context.get(), codec, nullptr); opened < 0)
        return core::Failure{"cannot open the " + std::string(codec->name) +
                             " decoder: " + avErrorText(opened)};
    return context;
}

}  // namespace quillaby::movies
