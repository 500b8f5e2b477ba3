/*
 * Carries a movie's sound into the writer in one of two ways, chosen once by create(). Sound whose
 * codec is in the copyable list has its packets written unchanged. Other sound is decoded,
 * resampled to planar float at an AAC sample rate with at most two channels, queued in an audio
 * FIFO and encoded in blocks of the encoder's frame size. take() is called for each input packet
 * and finish() once after the last one, before the writer finishes; finish() drains in order the
 * decoder, the resampler and FIFO, and then the encoder. Output timestamps count samples from the
 * first decoded frame's time.
 */
#include "movies/movie_sound.h"

#include <sstream>

#include "movies/movie_decoder.h"
#include "movies/movie_writer.h"

namespace quillaby::movies {

namespace {

// The sample rates the AAC encoder is given; any other input rate is resampled to 48000.
constexpr int kAacRates[] = {96000, 88200, 64000, 48000, 44100, 32000,
                             24000, 22050, 16000, 12000, 11025, 8000};

// Exact match against a whitespace-separated list: "aac" is in "aac mp3 opus", "mp3float" is not.
bool listed(const std::string& codec, const std::string& list) {
    std::istringstream words(list);
    std::string word;
    while (words >> word)
        if (word == codec) return true;
    return false;
}

}  // namespace

const char* soundHandlingText(SoundHandling handling) {
    switch (handling) {
        case SoundHandling::None:
            return "no sound";
        case SoundHandling::Copied:
            return "sound copied";
        case SoundHandling::Converted:
            return "sound converted to AAC";
        case SoundHandling::Dropped:
            return "sound dropped (it cannot be decoded)";
    }
    return "";
}

std::unique_ptr<MovieSound> MovieSound::create(const AVStream* input, MovieWriter& writer,
                                               const std::string& copyable) {
    std::unique_ptr<MovieSound> sound(new MovieSound(input, writer));
    const bool copied = listed(avcodec_get_name(input->codecpar->codec_id), copyable);
    // Sound that cannot be decoded or encoded gives null here, before an output stream is added.
    if (!copied && !sound->openConversion()) return nullptr;
    sound->m_output = writer.addStream();
    if (!sound->m_output) return nullptr;
    AVStream* output = sound->m_output;
    if (copied) {
        if (avcodec_parameters_copy(output->codecpar, input->codecpar) < 0) return nullptr;
        output->codecpar->codec_tag = 0;
        output->time_base = input->time_base;
    } else {
        // Taken from the opened encoder, so the output also carries its global header, which MP4
        // keeps in the container.
        if (avcodec_parameters_from_context(output->codecpar, sound->m_encoder.get()) < 0) return nullptr;
        output->time_base = sound->m_encoder->time_base;
    }
    return sound;
}

MovieSound::MovieSound(const AVStream* input, MovieWriter& writer)
    : m_input(input), m_writer(writer), m_packet(av_packet_alloc()) {}

MovieSound::~MovieSound() = default;

bool MovieSound::openConversion() {
    core::Result<CodecContextPtr> decoder = openStreamDecoder(m_input);
    if (!decoder) return false;
    m_decoder = std::move(*decoder);
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac) return false;
    m_encoder.reset(avcodec_alloc_context3(aac));
    if (!m_encoder) return false;

    AVChannelLayout inLayout{};
    // A layout without channel order, or with no channels, is replaced by the default layout for
    // that count (at least one), so the resampler has a layout to convert from.
    if (m_decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || m_decoder->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&inLayout, std::max(1, m_decoder->ch_layout.nb_channels));
    else
        av_channel_layout_copy(&inLayout, &m_decoder->ch_layout);
    // Stereo at most: the browser plays it everywhere and the encoder takes every layout of it.
    av_channel_layout_default(&m_encoder->ch_layout, std::min(2, inLayout.nb_channels));
    // An input at 44100 keeps 44100; one at 37800 is not listed and becomes 48000, the resampler
    // doing the change.
    int rate = 48000;
    for (int allowed : kAacRates)
        if (allowed == m_decoder->sample_rate) rate = allowed;
    m_encoder->sample_rate = rate;
    m_encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    // 64 kbit/s per channel: 128000 for stereo.
    m_encoder->bit_rate = 64000 * m_encoder->ch_layout.nb_channels;
    m_encoder->time_base = {1, rate};
    if (m_writer.format()->oformat->flags & AVFMT_GLOBALHEADER)
        m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int opened = avcodec_open2(m_encoder.get(), aac, nullptr);
    SwrContext* resampler = nullptr;
    const int made =
        swr_alloc_set_opts2(&resampler, &m_encoder->ch_layout, AV_SAMPLE_FMT_FLTP, rate, &inLayout,
                            m_decoder->sample_fmt, m_decoder->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    m_resampler.reset(resampler);
    // The resampler is owned before the check, so a failed open still frees it.
    if (opened < 0 || made < 0 || swr_init(resampler) < 0) return false;
    // Sized for one block to start with; writes grow it.
    m_fifo.reset(
        av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, m_encoder->ch_layout.nb_channels, m_encoder->frame_size));
    m_decoded.reset(av_frame_alloc());
    m_block.reset(av_frame_alloc());
    return m_fifo && m_decoded && m_block;
}

core::Status MovieSound::take(AVPacket* packet) {
    // No encoder means the copy path: the packet only moves to the output's stream index.
    if (!m_encoder) {
        packet->stream_index = m_output->index;
        return m_writer.write(packet, m_input->time_base);
    }
    // A damaged packet costs a moment of silence, not the copy.
    if (avcodec_send_packet(m_decoder.get(), packet) < 0) return {};
    while (avcodec_receive_frame(m_decoder.get(), m_decoded.get()) >= 0) {
        // Set once: the first decoded time, rescaled to 1/rate (90000 at 1/90000 becomes 48000 at
        // 1/48000). Later blocks count samples from it, so gaps in the input's timestamps are not
        // kept.
        if (m_nextSample == AV_NOPTS_VALUE) {
            const int64_t at = m_decoded->best_effort_timestamp;
            m_nextSample =
                at == AV_NOPTS_VALUE ? 0 : av_rescale_q(at, m_input->time_base, m_encoder->time_base);
        }
        core::Status converted = convert(m_decoded.get());
        av_frame_unref(m_decoded.get());
        if (!converted) return converted;
    }
    return {};
}

// Resamples frame (null: what the resampler still holds) into the queue, then encodes every full
// block the encoder takes (or, at the end, what is left).
core::Status MovieSound::convert(const AVFrame* frame) {
    // An upper bound that includes what the resampler still holds from earlier calls.
    const int room = swr_get_out_samples(m_resampler.get(), frame ? frame->nb_samples : 0);
    if (room > 0) {
        FramePtr converted(av_frame_alloc());
        converted->format = AV_SAMPLE_FMT_FLTP;
        converted->nb_samples = room;
        av_channel_layout_copy(&converted->ch_layout, &m_encoder->ch_layout);
        if (av_frame_get_buffer(converted.get(), 0) < 0) return core::Failure{"out of memory"};
        const int got = swr_convert(m_resampler.get(), converted->extended_data, room,
                                    frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                                    frame ? frame->nb_samples : 0);
        if (got > 0 &&
            av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(converted->extended_data), got) < got)
            return core::Failure{"out of memory"};
    }
    const int block = m_encoder->frame_size;
    // With 1024-sample blocks and 2500 queued, two blocks go and 452 wait; at the end (null frame)
    // those 452 go as one short block.
    while (av_audio_fifo_size(m_fifo.get()) >= block || (!frame && av_audio_fifo_size(m_fifo.get()) > 0)) {
        m_block->format = AV_SAMPLE_FMT_FLTP;
        m_block->nb_samples = std::min(block, av_audio_fifo_size(m_fifo.get()));
        m_block->sample_rate = m_encoder->sample_rate;
        av_channel_layout_copy(&m_block->ch_layout, &m_encoder->ch_layout);
        // The unref after each block frees its buffers, so a new one is allocated every time.
        if (av_frame_get_buffer(m_block.get(), 0) < 0) return core::Failure{"out of memory"};
        av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void**>(m_block->extended_data),
                           m_block->nb_samples);
        m_block->pts = m_nextSample == AV_NOPTS_VALUE ? 0 : m_nextSample;
        m_nextSample = m_block->pts + m_block->nb_samples;
        core::Status encoded = encode(m_block.get());
        av_frame_unref(m_block.get());
        if (!encoded) return encoded;
    }
    return {};
}

// A null frame flushes the encoder; every packet it gives goes to the writer in the encoder's time
// base.
core::Status MovieSound::encode(AVFrame* frame) {
    if (avcodec_send_frame(m_encoder.get(), frame) < 0) return core::Failure{"the AAC encoder failed"};
    while (avcodec_receive_packet(m_encoder.get(), m_packet.get()) >= 0) {
        m_packet->stream_index = m_output->index;
        core::Status written = m_writer.write(m_packet.get(), m_encoder->time_base);
        av_packet_unref(m_packet.get());
        if (!written) return written;
    }
    return {};
}

core::Status MovieSound::finish() {
    // A copied sound holds nothing back.
    if (!m_encoder) return {};
    // The decoder's held-back frames first, then the resampler's tail and the FIFO's rest, then
    // the encoder.
    avcodec_send_packet(m_decoder.get(), nullptr);
    while (avcodec_receive_frame(m_decoder.get(), m_decoded.get()) >= 0) {
        core::Status converted = convert(m_decoded.get());
        av_frame_unref(m_decoded.get());
        if (!converted) return converted;
    }
    if (core::Status rest = convert(nullptr); !rest) return rest;
    return encode(nullptr);
}

}  // namespace quillaby::movies
