#include "movies/movie_poster.h"

#include <algorithm>
#include <cmath>

#include "core/memory_gate.h"
#include "core/pixel_size.h"
#include "movies/av_handles.h"
#include "movies/movie_decoder.h"
#include "movies/movie_file.h"
#include "movies/movie_tables.h"

extern "C" {
#include <libavutil/cpu.h>
}

namespace quillaby::movies {

namespace {

// Below this spread of luma a frame reads as one flat colour (black, or a title card's white).
constexpr double kUniformSpread = 4.0;

// Decodes the stream's frame at the given time: seeks to the keyframe at or before it and decodes
// forward; past the end, the last frame. Frames before the wanted one that nothing refers to are
// not decoded at all. With keyframesOnly, the keyframe at or before the time is decoded alone,
// which keeps no reference picture.
class FrameFinder {
public:
    FrameFinder(const MovieFile& file, AVCodecContext* decoder, bool keyframesOnly)
        : m_file(file),
          m_decoder(decoder),
          m_stream(file.format()->streams[file.videoStream()]),
          m_keyframesOnly(keyframesOnly) {}

    core::Result<FramePtr> frameAt(double seconds) {
        AVFormatContext* format = m_file.format();
        const int64_t start = m_stream->start_time != AV_NOPTS_VALUE ? m_stream->start_time : 0;
        const int64_t wanted = start + std::llround(seconds / av_q2d(m_stream->time_base));
        if (av_seek_frame(format, m_file.videoStream(), wanted, AVSEEK_FLAG_BACKWARD) < 0)
            av_seek_frame(format, m_file.videoStream(), start, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(m_decoder);
        if (m_keyframesOnly) return keyframe();

        PacketPtr packet(av_packet_alloc());
        FramePtr frame(av_frame_alloc());
        FramePtr last;
        int damaged = 0;
        std::string damage;
        bool draining = false;
        int64_t reachedAt = AV_NOPTS_VALUE;
        while (true) {
            if (m_file.cancelled()) return core::Failure{"cancelled"};
            if (!draining) {
                const int read = av_read_frame(format, packet.get());
                if (read < 0) {
                    draining = true;
                    avcodec_send_packet(m_decoder, nullptr);
                } else if (packet->stream_index != m_file.videoStream()) {
                    av_packet_unref(packet.get());
                    continue;
                } else {
                    // Once the wanted time is reached, only the frames shown before the one
                    // that reached it are still needed; at the next packet after them the
                    // decoder gives up the frames it holds back for reordering at once, rather
                    // than after decoding (and allocating) a few more whole frames.
                    if (reachedAt != AV_NOPTS_VALUE && packet->pts != AV_NOPTS_VALUE &&
                        packet->pts >= reachedAt) {
                        av_packet_unref(packet.get());
                        draining = true;
                        avcodec_send_packet(m_decoder, nullptr);
                        continue;
                    }
                    const bool early = packet->pts != AV_NOPTS_VALUE &&
                                       packet->pts + std::max<int64_t>(packet->duration, 1) <= wanted;
                    if (packet->pts != AV_NOPTS_VALUE && !early && reachedAt == AV_NOPTS_VALUE)
                        reachedAt = packet->pts;
                    m_decoder->skip_frame = early ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
                    const int sent = avcodec_send_packet(m_decoder, packet.get());
                    av_packet_unref(packet.get());
                    if (sent < 0 && sent != AVERROR(EAGAIN)) {
                        ++damaged;
                        damage = avErrorText(sent);
                    }
                }
            }
            while (true) {
                const int received = avcodec_receive_frame(m_decoder, frame.get());
                if (received == AVERROR(EAGAIN)) break;
                if (received == AVERROR_EOF) {
                    if (last) return last;
                    return core::Failure{
                        damaged ? "the picture cannot be decoded: the file is damaged or cut short (" +
                                      damage + ")"
                                : "no picture could be decoded: the file is damaged or cut short"};
                }
                if (received < 0) {
                    ++damaged;
                    damage = avErrorText(received);
                    break;
                }
                const int64_t at = frame->best_effort_timestamp;
                if (at == AV_NOPTS_VALUE || at + frame->pkt_duration / 2 >= wanted) return frame;
                last.reset(av_frame_clone(frame.get()));
                av_frame_unref(frame.get());
            }
        }
    }

    // The next keyframe that decodes, each decoded alone (its decoder drained after it).
    core::Result<FramePtr> keyframe() {
        PacketPtr packet(av_packet_alloc());
        FramePtr frame(av_frame_alloc());
        std::string damage;
        while (true) {
            if (m_file.cancelled()) return core::Failure{"cancelled"};
            if (av_read_frame(m_file.format(), packet.get()) < 0) break;
            if (packet->stream_index != m_file.videoStream() || !(packet->flags & AV_PKT_FLAG_KEY)) {
                av_packet_unref(packet.get());
                continue;
            }
            const int sent = avcodec_send_packet(m_decoder, packet.get());
            av_packet_unref(packet.get());
            if (sent < 0) damage = avErrorText(sent);
            avcodec_send_packet(m_decoder, nullptr);
            const int received = avcodec_receive_frame(m_decoder, frame.get());
            avcodec_flush_buffers(m_decoder);
            if (received >= 0) return frame;
            if (received != AVERROR_EOF) damage = avErrorText(received);
        }
        return core::Failure{damage.empty()
                                 ? "no picture could be decoded: the file is damaged or cut short"
                                 : "the picture cannot be decoded: the file is damaged or cut short (" +
                                       damage + ")"};
    }

    double secondsOf(const AVFrame& frame) const {
        const int64_t start = m_stream->start_time != AV_NOPTS_VALUE ? m_stream->start_time : 0;
        if (frame.best_effort_timestamp == AV_NOPTS_VALUE) return 0;
        return static_cast<double>(frame.best_effort_timestamp - start) * av_q2d(m_stream->time_base);
    }

private:
    const MovieFile& m_file;
    AVCodecContext* m_decoder;
    const AVStream* m_stream;
    bool m_keyframesOnly;
};

// The frame scaled to the poster's size and turned upright. Scaling comes first, so that turning
// touches only the small picture.
core::Result<MoviePoster> scaledPoster(const AVFrame& frame, const MovieFacts& facts, AVRational aspect,
                                       int longSide) {
    const double pixelAspect = aspect.num > 0 && aspect.den > 0 ? av_q2d(aspect) : 1.0;
    const int shownWidth = std::max(1, static_cast<int>(std::lround(frame.width * pixelAspect)));
    const MovieOrientation& turn = facts.orientation;
    const core::PixelSize upright = turn.transpose ? core::PixelSize{frame.height, shownWidth}
                                                   : core::PixelSize{shownWidth, frame.height};
    const core::PixelSize target = core::fitLongSide(upright, longSide);
    const int scaledWidth = turn.transpose ? target.height : target.width;
    const int scaledHeight = turn.transpose ? target.width : target.height;

    SwsContextPtr scaler(sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
                                        scaledWidth, scaledHeight, AV_PIX_FMT_RGB24, SWS_AREA, nullptr,
                                        nullptr, nullptr));
    if (!scaler) return core::Failure{"the picture's pixel format cannot be converted"};
    // HD pictures without a stated matrix are BT.709, as players assume.
    int space = frame.colorspace;
    if (space == AVCOL_SPC_UNSPECIFIED) space = frame.height >= 720 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
    const int* coefficients = sws_getCoefficients(space);
    const int fullRange = frame.color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    sws_setColorspaceDetails(scaler.get(), coefficients, fullRange, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0,
                             1 << 16, 1 << 16);
    std::vector<unsigned char> scaled(static_cast<size_t>(scaledWidth) * scaledHeight * 3);
    uint8_t* planes[4] = {scaled.data(), nullptr, nullptr, nullptr};
    int strides[4] = {scaledWidth * 3, 0, 0, 0};
    sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);

    MoviePoster poster;
    poster.width = target.width;
    poster.height = target.height;
    if (!turn.transpose && !turn.flipX && !turn.flipY) {
        poster.rgb = std::move(scaled);
        return poster;
    }
    poster.rgb.resize(scaled.size());
    for (int y = 0; y < target.height; ++y)
        for (int x = 0; x < target.width; ++x) {
            const int u = turn.flipX ? target.width - 1 - x : x;
            const int v = turn.flipY ? target.height - 1 - y : y;
            const int sx = turn.transpose ? v : u;
            const int sy = turn.transpose ? u : v;
            const unsigned char* from = &scaled[(static_cast<size_t>(sy) * scaledWidth + sx) * 3];
            std::copy(from, from + 3, &poster.rgb[(static_cast<size_t>(y) * target.width + x) * 3]);
        }
    return poster;
}

// The poster of an open movie from its decoder: the frame at min(1 s, 10 % of the duration), or,
// when that one is nearly uniform (a fade-in, a black or title start), the first frame further in
// (posterTimes) that is not.
core::Result<MoviePoster> posterFrom(const MovieFile& file, const PictureDecoder& decoder, bool keyframesOnly,
                                     int longSide) {
    AVFormatContext* format = file.format();
    const AVStream* stream = format->streams[file.videoStream()];
    FrameFinder finder(file, decoder.get(), keyframesOnly);
    auto posterAt = [&](double at) -> core::Result<MoviePoster> {
        core::Result<FramePtr> frame = finder.frameAt(at);
        if (!frame) return core::Failure{frame.error()};
        const AVRational aspect =
            av_guess_sample_aspect_ratio(format, const_cast<AVStream*>(stream), frame->get());
        core::Result<MoviePoster> made = scaledPoster(**frame, file.facts(), aspect, longSide);
        if (made) made->seconds = finder.secondsOf(**frame);
        return made;
    };
    const std::vector<double> times = posterTimes(file.facts().seconds);
    core::Result<MoviePoster> poster = posterAt(times.front());
    if (!poster) return poster;
    for (size_t i = 1; i < times.size() && lumaSpread(*poster) < kUniformSpread; ++i) {
        if (times[i] <= poster->seconds) continue;  // a keyframe-bound seek may have landed past it
        core::Result<MoviePoster> later = posterAt(times[i]);
        if (file.cancelled()) return core::Failure{"cancelled"};
        // A frame that cannot be had further in leaves the flat one as the poster.
        if (!later) break;
        if (lumaSpread(*later) >= kUniformSpread) return later;
    }
    return poster;
}

// How a poster's frame is decoded, and the memory that holds with the movie's index.
struct PosterPlan {
    bool keyframesOnly = false;
    FrameStore store;
    size_t bytes = 0;
};

// The whole decode when its frame store fits the budget of a whole-picture decode; else the
// keyframe alone; else a refusal.
core::Result<PosterPlan> planPoster(const MovieFile& file) {
    const AVStream* stream = file.format()->streams[file.videoStream()];
    auto planned = [&](bool keyframesOnly) {
        PosterPlan plan{keyframesOnly, frameStoreOf(stream, 1, keyframesOnly), 0};
        plan.bytes = file.indexBytes() + plan.store.bytes();
        return plan;
    };
    const PosterPlan whole = planned(false);
    if (whole.bytes <= core::MemoryGate::kWholePictureBudget) return whole;
    const PosterPlan keyframe = planned(true);
    if (keyframe.bytes <= core::MemoryGate::kWholePictureBudget) return keyframe;
    return core::Failure{
        frameStoreRefusal(stream, keyframe.store, keyframe.bytes, core::MemoryGate::kWholePictureBudget)};
}

// The poster of an open movie, decoded as planned. A decoder that outgrows the frame store its
// parameter sets gave is replaced by one that decodes the keyframe alone.
core::Result<MoviePoster> posterOf(const MovieFile& file, const PosterPlan& planned, int longSide) {
    AVFormatContext* format = file.format();
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (static_cast<int>(i) != file.videoStream()) format->streams[i]->discard = AVDISCARD_ALL;
    const AVStream* stream = format->streams[file.videoStream()];
    PosterPlan plan = planned;
    for (;;) {
        core::Result<std::unique_ptr<PictureDecoder>> decoder =
            openPictureDecoder(stream, DecoderThreads::Slices, av_cpu_count(), plan.store);
        if (!decoder) return core::Failure{decoder.error()};
        core::Result<MoviePoster> poster = posterFrom(file, **decoder, plan.keyframesOnly, longSide);
        if (poster || !(*decoder)->outgrewStore()) return poster;
        if (plan.keyframesOnly) return core::Failure{outgrownRefusal(stream, plan.store)};
        plan = {true, frameStoreOf(stream, 1, true), plan.bytes};
    }
}

}  // namespace

double lumaSpread(const MoviePoster& poster) {
    const size_t pixels = poster.rgb.size() / 3;
    if (pixels == 0) return 0;
    double sum = 0, squares = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const unsigned char* p = &poster.rgb[i * 3];
        const double luma = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
        sum += luma;
        squares += luma * luma;
    }
    const double mean = sum / static_cast<double>(pixels);
    return std::sqrt(std::max(0.0, squares / static_cast<double>(pixels) - mean * mean));
}

core::Result<MoviePoster> makeMoviePoster(const std::string& path, int longSide,
                                          const std::atomic<bool>* cancel) {
    // The caller names the file; the reason is what is left after the file's own name.
    auto unread = [&](const std::string& error) {
        const size_t named = error.find(path + ": ");
        return core::Failure{named == std::string::npos
                                 ? error
                                 : "the movie cannot be read: " + error.substr(named + path.size() + 2)};
    };
    // What the movie's index will hold, and a usual decode, are claimed before the movie is
    // opened. A decode that needs more claims all it needs, the movie closed meanwhile, before
    // any frame is decoded.
    const core::Result<MovieTables> tables = readMovieTables(path);
    if (!tables) return core::Failure{"the movie cannot be read: " + tables.error()};
    size_t claim = tables->indexBytes() + core::MemoryGate::kBudget;
    for (int attempt = 0;; ++attempt) {
        core::MemoryGate::Pass pass(core::MemoryGate::shared(), claim);
        core::Result<std::unique_ptr<MovieFile>> opened = MovieFile::open(path, cancel);
        if (!opened) return unread(opened.error());
        const MovieFile& file = **opened;
        if (file.videoStream() < 0) return core::Failure{kSoundOnly};
        const core::Result<PosterPlan> plan = planPoster(file);
        if (!plan) return core::Failure{plan.error()};
        if (plan->bytes > claim && attempt < 2) {
            claim = plan->bytes;
            continue;
        }
        return posterOf(file, *plan, longSide);
    }
}

std::vector<double> posterTimes(double seconds) {
    const double first = seconds > 0 ? std::min(1.0, seconds / 10) : 1.0;
    // A fade-in is usually over a second later; a long black or title start is not, so the movie
    // is sampled further in before a flat poster is accepted.
    std::vector<double> times{first + 1};
    if (seconds > 0)
        for (const double share : {0.25, 0.5, 0.75}) times.push_back(seconds * share);
    std::sort(times.begin(), times.end());
    std::vector<double> chosen{first};
    for (const double at : times)
        if (at > chosen.back() + 0.05 && (seconds <= 0 || at < seconds)) chosen.push_back(at);
    return chosen;
}

}  // namespace quillaby::movies
