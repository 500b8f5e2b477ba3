#include "movies/movie_decoder.h"

#include <algorithm>

#include "core/memory_gate.h"
#include "movies/video_parameters.h"

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/pixdesc.h>
}

namespace quillaby::movies {

namespace {

// Beside each picture an inter-frame decoder keeps its motion vectors and reference indices:
// H.264 about half a byte per pixel, HEVC three quarters.
constexpr double kMotionBytesPerPixel = 0.75;
// Pictures handed out and still held: the frame the caller has and the one before it.
constexpr int kPicturesHeldOutside = 2;
// The most references any codec keeps (H.264's and HEVC's 16 pictures).
constexpr int kMostReferences = 16;

int64_t alignedTo64(int64_t side) { return (std::max<int64_t>(side, 1) + 63) / 64 * 64; }

// The pictures a decoder of the stream keeps besides the one it decodes: for H.264 and HEVC as
// their parameter sets say (or the most they allow, when they cannot be read), for other codecs
// what the codec itself keeps.
PictureBuffering keptPictures(const AVCodecParameters* parameters) {
    const size_t size = static_cast<size_t>(std::max(0, parameters->extradata_size));
    switch (parameters->codec_id) {
        case AV_CODEC_ID_H264:
            if (auto buffering = h264Buffering(parameters->extradata, size)) {
                if (buffering->reorder < 0) buffering->reorder = buffering->references;
                return *buffering;
            }
            return {kMostReferences, kMostReferences};
        case AV_CODEC_ID_HEVC:
            // HEVC's decoded picture buffer holds the pictures kept for reordering too.
            return hevcBuffering(parameters->extradata, size).value_or(PictureBuffering{kMostReferences, 0});
        case AV_CODEC_ID_VP9:
        case AV_CODEC_ID_AV1:
            return {8, 0};
        case AV_CODEC_ID_VP8:
            return {3, 0};
        case AV_CODEC_ID_MPEG1VIDEO:
        case AV_CODEC_ID_MPEG2VIDEO:
        case AV_CODEC_ID_MPEG4:
        case AV_CODEC_ID_H263:
            return {2, 0};
        default: {
            const AVCodecDescriptor* codec = avcodec_descriptor_get(parameters->codec_id);
            return {codec && (codec->props & AV_CODEC_PROP_INTRA_ONLY) ? 0 : kMostReferences, 0};
        }
    }
}

core::Status checkPictureSize(const AVCodecParameters* parameters) {
    if (parameters->codec_type == AVMEDIA_TYPE_VIDEO &&
        int64_t{parameters->width} * parameters->height > kMaxMoviePixels)
        return core::Failure{"the picture is larger than 8K (" + std::to_string(parameters->width) + " x " +
                             std::to_string(parameters->height) + ")"};
    return {};
}

core::Result<CodecContextPtr> newDecoder(const AVStream* stream) {
    const AVCodecParameters* parameters = stream->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) return core::Failure{std::string("no decoder for ") + avcodec_get_name(parameters->codec_id)};
    if (core::Status size = checkPictureSize(parameters); !size) return core::Failure{size.error()};
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context) return core::Failure{"out of memory"};
    if (avcodec_parameters_to_context(context.get(), parameters) < 0)
        return core::Failure{"bad stream parameters"};
    context->pkt_timebase = stream->time_base;
    context->max_pixels = kMaxMoviePixels;
    return context;
}

core::Status openDecoder(AVCodecContext* context) {
    if (const int opened = avcodec_open2(context, context->codec, nullptr); opened < 0)
        return core::Failure{"cannot open the " + std::string(context->codec->name) +
                             " decoder: " + avErrorText(opened)};
    return {};
}

}  // namespace

// The pictures a decoder holds, counted as it allocates and frees them.
struct PictureDecoder::Count {
    std::atomic<int> held{0};
    int limit = 0;
    std::atomic<bool> outgrown{false};
};

namespace {

struct HeldPicture {
    std::shared_ptr<PictureDecoder::Count> count;
    AVBufferRef* buffer;
};

void releasePicture(void* opaque, uint8_t*) {
    auto* held = static_cast<HeldPicture*>(opaque);
    held->count->held.fetch_sub(1);
    av_buffer_unref(&held->buffer);
    delete held;
}

// The decoder's allocator: FFmpeg's own, with each picture counted until its last reference is
// gone. Called from the decoder's threads.
int countedPicture(AVCodecContext* context, AVFrame* frame, int flags) {
    const auto& count = *static_cast<std::shared_ptr<PictureDecoder::Count>*>(context->opaque);
    if (count->held.fetch_add(1) >= count->limit) {
        count->held.fetch_sub(1);
        count->outgrown.store(true);
        return AVERROR(ENOMEM);
    }
    if (const int made = avcodec_default_get_buffer2(context, frame, flags); made < 0) {
        count->held.fetch_sub(1);
        return made;
    }
    auto* held = new HeldPicture{count, frame->buf[0]};
    AVBufferRef* counted = av_buffer_create(held->buffer->data, held->buffer->size, releasePicture, held, 0);
    if (!counted) {
        frame->buf[0] = held->buffer;
        delete held;
        av_frame_unref(frame);
        count->held.fetch_sub(1);
        return AVERROR(ENOMEM);
    }
    frame->buf[0] = counted;
    return 0;
}

}  // namespace

core::Result<CodecContextPtr> openStreamDecoder(const AVStream* stream, DecoderThreads threads) {
    core::Result<CodecContextPtr> context = newDecoder(stream);
    if (!context) return context;
    (*context)->thread_count = std::clamp(av_cpu_count(), 1, 8);
    if (threads == DecoderThreads::Slices) (*context)->thread_type = FF_THREAD_SLICE;
    if (core::Status opened = openDecoder(context->get()); !opened) return core::Failure{opened.error()};
    return context;
}

FrameStore frameStoreOf(const AVStream* stream, int frameThreads, bool keyframesOnly) {
    const AVCodecParameters* parameters = stream->codecpar;
    const PictureBuffering kept = keptPictures(parameters);
    int chromaFormat = kept.chromaFormat;
    int bitDepth = kept.bitDepth;
    // A pixel format the container states is the better word on the samples.
    if (const AVPixFmtDescriptor* format =
            av_pix_fmt_desc_get(static_cast<AVPixelFormat>(parameters->format))) {
        bitDepth = format->comp[0].depth;
        chromaFormat = format->nb_components < 3                                  ? 0
                       : format->log2_chroma_w == 0 && format->log2_chroma_h == 0 ? 3
                       : format->log2_chroma_h == 0                               ? 2
                                                                                  : 1;
    }
    const double samples = chromaFormat == 3 ? 3.0 : chromaFormat == 2 ? 2.0 : 1.5;
    const double sampleBytes = bitDepth > 8 ? 2.0 : 1.0;
    const double motion = kept.references > 0 ? kMotionBytesPerPixel : 0.0;
    const double pixels =
        static_cast<double>(alignedTo64(parameters->width) * alignedTo64(parameters->height));

    FrameStore store;
    store.pictureBytes = static_cast<size_t>(pixels * (samples * sampleBytes + motion));
    store.pictures = keyframesOnly
                         ? 1 + kPicturesHeldOutside
                         : kept.references + kept.reorder + std::max(1, frameThreads) + kPicturesHeldOutside;
    return store;
}

PictureDecoder::~PictureDecoder() = default;

bool PictureDecoder::outgrewStore() const { return m_count->outgrown.load(); }

core::Result<std::unique_ptr<PictureDecoder>> openPictureDecoder(const AVStream* stream,
                                                                 DecoderThreads threads, int threadCount,
                                                                 const FrameStore& store) {
    core::Result<CodecContextPtr> context = newDecoder(stream);
    if (!context) return core::Failure{context.error()};
    std::unique_ptr<PictureDecoder> decoder(new PictureDecoder);
    decoder->m_store = store;
    decoder->m_count = std::make_shared<PictureDecoder::Count>();
    decoder->m_count->limit = store.pictures;
    decoder->m_context = std::move(*context);
    AVCodecContext* codec = decoder->m_context.get();
    codec->opaque = &decoder->m_count;
    codec->get_buffer2 = countedPicture;
    codec->thread_count = std::clamp(threadCount, 1, 8);
    if (threads == DecoderThreads::Slices) codec->thread_type = FF_THREAD_SLICE;
    if (core::Status opened = openDecoder(codec); !opened) return core::Failure{opened.error()};
    return decoder;
}

std::string frameStoreRefusal(const AVStream* stream, const FrameStore& store, size_t bytes, size_t limit) {
    return core::MemoryGate::refusal(stream->codecpar->width, stream->codecpar->height, bytes, limit) +
           " (its decoder keeps " + std::to_string(store.pictures) + " pictures)";
}

std::string outgrownRefusal(const AVStream* stream, const FrameStore& store) {
    return "refused: the picture is " + std::to_string(stream->codecpar->width) + " x " +
           std::to_string(stream->codecpar->height) + " pixels and its decoder needs more than the " +
           std::to_string(store.pictures) + " pictures its parameters claim";
}

}  // namespace quillaby::movies
