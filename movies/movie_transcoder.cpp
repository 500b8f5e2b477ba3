/*
 * Makes an MP4 copy of a movie for the browser: its picture is decoded, scaled to fit 1920 by 1080
 * and encoded as H.264, and its sound is copied when it is AAC or converted otherwise.
 * makeBrowserCopy drives it all: it opens the source, adds both output streams before starting the
 * writer, routes each packet read to PictureEncoder or MovieSound by stream index, and then
 * flushes the picture, the sound and the writer in that order. Any failure once the file is open
 * is reported as "cancelled" if cancellation was asked for.
 */
#include "movies/movie_transcoder.h"

#include <algorithm>
#include <cmath>

#include "movies/movie_decoder.h"
#include "movies/movie_file.h"
#include "movies/movie_writer.h"

namespace quillaby::movies {

namespace {

// The copy must fit these sides in either orientation, so a portrait movie is bounded by 1080 wide
// and 1920 high.
constexpr int kLongSide = 1920;
constexpr int kShortSide = 1080;

// The picture's path: decoded frames scaled to the copy's size and encoded by x264.
class PictureEncoder {
public:
    PictureEncoder(const MovieFile& file, MovieWriter& writer) : m_file(file), m_writer(writer) {}

    // Must run before the writer starts, since it adds the picture's output stream.
    core::Status open(core::PixelSize size) {
        AVFormatContext* format = m_file.format();
        m_input = format->streams[m_file.videoStream()];
        core::Result<CodecContextPtr> decoder = openStreamDecoder(m_input);
        if (!decoder) return core::Failure{decoder.error()};
        m_decoder = std::move(*decoder);

        const AVCodec* x264 = avcodec_find_encoder_by_name("libx264");
        if (!x264) return core::Failure{"no H.264 encoder (x264) in this FFmpeg"};
        m_encoder.reset(avcodec_alloc_context3(x264));
        if (!m_encoder) return core::Failure{"out of memory"};
        const AVCodecParameters* source = m_input->codecpar;
        m_encoder->width = size.width;
        m_encoder->height = size.height;
        m_encoder->pix_fmt = AV_PIX_FMT_YUV420P;
        // The encoder keeps the input's time base, so decoded frame times go to x264 unchanged.
        m_encoder->time_base = m_input->time_base;
        m_encoder->framerate = av_guess_frame_rate(format, const_cast<AVStream*>(m_input), nullptr);
        m_encoder->sample_aspect_ratio = source->sample_aspect_ratio;
        // Limited range, matching the conversion that scale() sets up.
        m_encoder->color_range = AVCOL_RANGE_MPEG;
        m_encoder->colorspace = source->color_space;
        m_encoder->color_primaries = source->color_primaries;
        m_encoder->color_trc = source->color_trc;
        m_encoder->thread_count = 0;  // x264 picks its threads for every core
        // When the muxer wants codec headers in the container, x264 puts them in its extradata
        // rather than in the stream.
        if (m_writer.format()->oformat->flags & AVFMT_GLOBALHEADER)
            m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "preset", "veryfast", 0);
        av_dict_set(&options, "crf", "23", 0);
        // avcodec_open2 removes the options it takes from the dictionary, which is freed either
        // way.
        const int opened = avcodec_open2(m_encoder.get(), x264, &options);
        av_dict_free(&options);
        if (opened < 0) return core::Failure{"cannot open the H.264 encoder: " + avErrorText(opened)};

        m_output = m_writer.addStream();
        // Parameters are copied only after the encoder is open, so they include its extradata.
        if (!m_output || avcodec_parameters_from_context(m_output->codecpar, m_encoder.get()) < 0)
            return core::Failure{"out of memory"};
        m_output->time_base = m_encoder->time_base;
        m_output->avg_frame_rate = m_encoder->framerate;
        m_output->sample_aspect_ratio = m_encoder->sample_aspect_ratio;
        keepDisplayMatrix(m_input, m_output);
        m_decoded.reset(av_frame_alloc());
        m_scaled.reset(av_frame_alloc());
        m_packet.reset(av_packet_alloc());
        return m_decoded && m_scaled && m_packet ? core::Status{} : core::Failure{"out of memory"};
    }

    // A packet of the picture stream; null at the end. Reports each frame's time to meter.
    core::Status take(const AVPacket* packet, MovieProgressMeter& meter) {
        // A damaged packet costs its frames, not the copy.
        if (avcodec_send_packet(m_decoder.get(), packet) < 0 && packet) return {};
        // With a null packet the decoder was sent its end, and this loop drains the frames it
        // still holds.
        while (avcodec_receive_frame(m_decoder.get(), m_decoded.get()) >= 0) {
            if (m_file.cancelled()) return core::Failure{"cancelled"};
            int64_t at = m_decoded->best_effort_timestamp;
            // A frame without a time is placed one tick after the last frame: a last time of 3000
            // gives 3001, and the first frame gets 0.
            if (at == AV_NOPTS_VALUE) at = m_lastTime == AV_NOPTS_VALUE ? 0 : m_lastTime + 1;
            // x264 takes strictly increasing times: a repeated time is a repeated frame.
            if (m_lastTime != AV_NOPTS_VALUE && at <= m_lastTime) {
                av_frame_unref(m_decoded.get());
                continue;
            }
            m_lastTime = at;
            meter.reached(at, m_input->time_base, m_input->start_time);
            core::Status scaled = scale();
            av_frame_unref(m_decoded.get());
            if (!scaled) return scaled;
            m_scaled->pts = at;
            ++m_frames;
            if (core::Status encoded = encode(m_scaled.get()); !encoded) return encoded;
        }
        // At the end the encoder is flushed with a null frame so its delayed packets are written.
        return packet ? core::Status{} : encode(nullptr);
    }

    int64_t frames() const { return m_frames; }

private:
    core::Status scale() {
        const AVFrame& in = *m_decoded;
        // Built on the first frame and rebuilt whenever a frame's size or pixel format differs
        // from the last one, as it may mid-stream.
        if (!m_scaler || in.width != m_scalerWidth || in.height != m_scalerHeight ||
            in.format != m_scalerFormat) {
            m_scaler.reset(sws_getContext(in.width, in.height, static_cast<AVPixelFormat>(in.format),
                                          m_encoder->width, m_encoder->height, AV_PIX_FMT_YUV420P,
                                          SWS_BILINEAR, nullptr, nullptr, nullptr));
            if (!m_scaler) return core::Failure{"the picture's pixel format cannot be converted"};
            m_scalerWidth = in.width;
            m_scalerHeight = in.height;
            m_scalerFormat = in.format;
            // An unspecified colour space is guessed from height: 720 lines or more as BT.709,
            // fewer as the default. A 1280x720 frame takes BT.709.
            int space = in.colorspace == AVCOL_SPC_UNSPECIFIED
                            ? (in.height >= 720 ? SWS_CS_ITU709 : SWS_CS_DEFAULT)
                            : in.colorspace;
            const int* coefficients = sws_getCoefficients(space);
            // The source is read as full range only for JPEG range; the output is limited range.
            // Brightness 0 and contrast and saturation of 1<<16 leave the picture as it is.
            sws_setColorspaceDetails(m_scaler.get(), coefficients, in.color_range == AVCOL_RANGE_JPEG ? 1 : 0,
                                     coefficients, 0, 0, 1 << 16, 1 << 16);
        }
        // The scaled frame's buffer is allocated once at the copy's size and reused for every
        // frame.
        if (!m_scaled->buf[0]) {
            m_scaled->format = AV_PIX_FMT_YUV420P;
            m_scaled->width = m_encoder->width;
            m_scaled->height = m_encoder->height;
            if (av_frame_get_buffer(m_scaled.get(), 0) < 0) return core::Failure{"out of memory"};
        }
        // The encoder may still hold the last frame: then this one gets fresh memory.
        if (av_frame_make_writable(m_scaled.get()) < 0) return core::Failure{"out of memory"};
        sws_scale(m_scaler.get(), in.data, in.linesize, 0, in.height, m_scaled->data, m_scaled->linesize);
        m_scaled->color_range = AVCOL_RANGE_MPEG;
        m_scaled->colorspace = m_encoder->colorspace;
        m_scaled->color_primaries = m_encoder->color_primaries;
        m_scaled->color_trc = m_encoder->color_trc;
        m_scaled->sample_aspect_ratio = m_encoder->sample_aspect_ratio;
        // Leaves the choice of frame type to x264.
        m_scaled->pict_type = AV_PICTURE_TYPE_NONE;
        return {};
    }

    // A null frame flushes the encoder; each packet it yields is tagged with the output stream and
    // written with the encoder's time base, then released.
    core::Status encode(const AVFrame* frame) {
        if (const int sent = avcodec_send_frame(m_encoder.get(), frame); sent < 0)
            return core::Failure{"the H.264 encoder failed: " + avErrorText(sent)};
        while (avcodec_receive_packet(m_encoder.get(), m_packet.get()) >= 0) {
            if (m_file.cancelled()) return core::Failure{"cancelled"};
            m_packet->stream_index = m_output->index;
            core::Status written = m_writer.write(m_packet.get(), m_encoder->time_base);
            av_packet_unref(m_packet.get());
            if (!written) return written;
        }
        return {};
    }

    const MovieFile& m_file;
    MovieWriter& m_writer;
    const AVStream* m_input = nullptr;
    AVStream* m_output = nullptr;
    CodecContextPtr m_decoder;
    CodecContextPtr m_encoder;
    SwsContextPtr m_scaler;
    int m_scalerWidth = 0;
    int m_scalerHeight = 0;
    int m_scalerFormat = -1;
    FramePtr m_decoded;
    FramePtr m_scaled;
    PacketPtr m_packet;
    int64_t m_lastTime = AV_NOPTS_VALUE;
    int64_t m_frames = 0;
};

}  // namespace

// The scale is the smallest of 1 and the two side ratios, so a movie is shrunk but never enlarged.
// 3840x2160 gives 0.5 and 1920x1080; 1000x3000 gives 0.64 and 640x1920. Each side is rounded down
// to an even number of at least 2, as YUV 4:2:0 needs; the 1e-9 keeps an exact product such as
// 1920.0 from flooring to 1919.
core::PixelSize browserCopySize(core::PixelSize coded) {
    const int longer = std::max(coded.width, coded.height);
    const int shorter = std::min(coded.width, coded.height);
    // A size without any pixels still gets the smallest even copy.
    if (longer <= 0) return {2, 2};
    const double scale =
        std::min({1.0, static_cast<double>(kLongSide) / longer, static_cast<double>(kShortSide) / shorter});
    auto even = [&](int side) {
        const int scaled = static_cast<int>(std::floor(side * scale + 1e-9));
        return std::max(2, scaled - scaled % 2);
    };
    return {even(coded.width), even(coded.height)};
}

core::Result<BrowserCopy> makeBrowserCopy(const std::string& source, const std::string& target,
                                          const MovieProgress& progress, const std::atomic<bool>* cancel) {
    core::Result<std::unique_ptr<MovieFile>> opened = MovieFile::open(source, cancel);
    if (!opened) return core::Failure{opened.error()};
    const MovieFile& file = **opened;
    // Every failure after opening is told as "cancelled" when cancellation was asked, whatever its
    // own error was.
    auto fail = [&](const std::string& why) {
        return core::Failure{file.cancelled() ? "cancelled"
                                              : "Cannot make a browser copy of " + source + ": " + why};
    };
    if (file.videoStream() < 0) return fail("it has no picture");
    AVFormatContext* format = file.format();
    const AVStream* video = format->streams[file.videoStream()];
    const AVStream* audio = file.audioStream() >= 0 ? format->streams[file.audioStream()] : nullptr;
    file.readOnlyPictureAndSound();

    core::Result<std::unique_ptr<MovieWriter>> made = MovieWriter::create(target, cancel);
    if (!made) return core::Failure{made.error()};
    MovieWriter& writer = **made;
    BrowserCopy copy;
    copy.size = browserCopySize({video->codecpar->width, video->codecpar->height});
    PictureEncoder picture(file, writer);
    if (core::Status ready = picture.open(copy.size); !ready) return fail(ready.error());
    // Only AAC is copied; any other codec is converted. A null result means the sound is dropped
    // and no stream was added.
    std::unique_ptr<MovieSound> sound = audio ? MovieSound::create(audio, writer, "aac") : nullptr;
    copy.sound = !audio ? SoundHandling::None : sound ? sound->handling() : SoundHandling::Dropped;
    // Started only after both streams are added.
    if (core::Status started = writer.start(); !started) return fail(started.error());

    MovieProgressMeter meter(progress, file.facts().seconds);
    PacketPtr packet(av_packet_alloc());
    while (true) {
        if (file.cancelled()) return fail("cancelled");
        const int read = av_read_frame(format, packet.get());
        // A movie cut short is copied as far as it goes.
        if (read < 0 && read != AVERROR_EOF && file.cancelled()) return fail("cancelled");
        if (read < 0) break;
        core::Status taken;
        // Packets of other streams, and sound packets when the sound is dropped, are skipped with
        // taken left as success.
        if (packet->stream_index == file.videoStream())
            taken = picture.take(packet.get(), meter);
        else if (sound && packet->stream_index == file.audioStream())
            taken = sound->take(packet.get());
        // Every packet is released whether or not it was used, before an error ends the loop.
        av_packet_unref(packet.get());
        if (!taken) return fail(taken.error());
    }
    // The picture is flushed before the check for frames, since the decoder and encoder may still
    // hold the last ones.
    if (core::Status rest = picture.take(nullptr, meter); !rest) return fail(rest.error());
    // A movie whose every packet failed to decode yields an empty copy, which is refused.
    if (picture.frames() == 0) return fail("no picture could be decoded: the file is damaged or cut short");
    if (sound)
        if (core::Status rest = sound->finish(); !rest) return fail(rest.error());
    // Finishing the writer comes last, after the picture and sound have given up all they held.
    if (core::Status finished = writer.finish(); !finished) return fail(finished.error());
    meter.done();
    return copy;
}

}  // namespace quillaby::movies
