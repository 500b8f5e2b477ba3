// A picture decoder's frame store: what the parameter sets say it keeps, claimed before decoding,
// and held to while decoding.

#include "movies/movie_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/memory_gate.h"
#include "movies/movie_file.h"
#include "movies/video_parameters.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace quillaby::movies {
namespace {

using Bytes = std::vector<unsigned char>;

std::string fixture(const std::string& name) { return std::string(QUILLABY_TEST_DATA) + "/" + name; }

// Reads two hex digits at a time; an odd trailing digit is dropped, and a non-hex pair makes
// std::stoi throw.
Bytes fromHex(const std::string& hex) {
    Bytes bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The avcC of an 8192 x 4608 H.264 stream that keeps 16 reference frames (x264, ref=16).
const Bytes kEightKSixteenReferences =
    fromHex("0142c03effe1001c6742c03ea6110020000906c044000003000400000300a03c2010846001000568c8420fc8");

// The picture stream's extradata, or empty when the file does not open.
Bytes extradataOf(const std::string& file) {
    const auto movie = MovieFile::open(fixture(file));
    if (!movie) return {};
    const AVCodecParameters* parameters = (*movie)->format()->streams[(*movie)->videoStream()]->codecpar;
    return Bytes(parameters->extradata, parameters->extradata + parameters->extradata_size);
}

TEST(MovieDecoderTest, ReadsWhatTheParameterSetsKeep) {
    struct Case {
        const char* name;
        Bytes extradata;
        bool hevc;
        int references, reorder;
    };
    const Bytes shortMovie = extradataOf("short.mp4");
    // The same parameter set as a start-code delimited unit: the avcC's first, after 00 00 00 01.
    Bytes units;
    // An avcC has six header bytes, then a two-byte big-endian length at bytes 6 and 7, then the
    // first parameter set. A length of 25 gives a 29-byte unit. An avcC too short leaves units
    // empty, and that case then fails its ASSERT.
    if (shortMovie.size() > 8) {
        const size_t length = size_t{shortMovie[6]} << 8 | shortMovie[7];
        units.assign({0, 0, 0, 1});
        units.resize(4 + length);
        std::copy_n(shortMovie.begin() + 8, length, units.begin() + 4);
    }
    // Expected references and reorder depth per stream; each is 4:2:0 at 8 bits.
    const Case cases[] = {
        {"x264 with B-frames (avcC)", shortMovie, false, 4, 2},
        {"the same as units", units, false, 4, 2},
        {"8K with 16 references", kEightKSixteenReferences, false, 16, 0},
        {"x265 (hvcC)", extradataOf("hevc-aac.mov"), true, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto buffering = c.hevc ? hevcBuffering(c.extradata.data(), c.extradata.size())
                                      : h264Buffering(c.extradata.data(), c.extradata.size());
        ASSERT_TRUE(buffering);
        EXPECT_EQ(buffering->references, c.references);
        EXPECT_EQ(buffering->reorder, c.reorder);
        EXPECT_EQ(buffering->chromaFormat, 1);
        EXPECT_EQ(buffering->bitDepth, 8);
    }
    // Filler bytes and a null buffer must be rejected rather than read.
    const Bytes garbage(64, 0xA5);
    EXPECT_FALSE(h264Buffering(garbage.data(), garbage.size()));
    EXPECT_FALSE(hevcBuffering(garbage.data(), garbage.size()));
    EXPECT_FALSE(h264Buffering(nullptr, 0));
}

// A stream as a demuxer would describe it, for the frame store of its decoder.
struct StreamOf {
    StreamOf(AVCodecID codec, int width, int height, const Bytes& extradata = {})
        : context(avformat_alloc_context()), stream(avformat_new_stream(context, nullptr)) {
        stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        stream->codecpar->codec_id = codec;
        stream->codecpar->width = width;
        stream->codecpar->height = height;
        // Padded with av_mallocz as FFmpeg requires for extradata; the stream's parameters own it,
        // so avformat_free_context releases it with the stream.
        if (!extradata.empty()) {
            stream->codecpar->extradata =
                static_cast<uint8_t*>(av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
            std::memcpy(stream->codecpar->extradata, extradata.data(), extradata.size());
            stream->codecpar->extradata_size = static_cast<int>(extradata.size());
        }
    }
    ~StreamOf() { avformat_free_context(context); }
    AVFormatContext* context;
    AVStream* stream;
};

TEST(MovieDecoderTest, ClaimsReferencesThreadsAndHeldPicturesTimesThePicture) {
    struct Case {
        const char* name;
        AVCodecID codec;
        int width, height;
        Bytes extradata;
        int threads;
        bool keyframesOnly;
        int pictures;
        double megabytesPerPicture;
    };
    // 8192*4608*2.25 is 84,934,656 bytes, 81 MiB per picture; 19 of them are about 1539 MiB.
    const double eightK = 8192.0 * 4608 * 2.25 / (1 << 20);  // 4:2:0 samples and motion data
    // The picture counts follow references + reorder + 1 + 2: 16+0+1+2 = 19 for the 8K stream, and
    // 0+0+1+2 = 3 for its keyframe or for Motion JPEG. Eight frame threads add 7 to give 26.
    // Heights are expected padded to multiples of 32, 2160 to 2176 and 1080 to 1088. Motion JPEG
    // uses 1.5, the 4:2:0 samples without motion data.
    const Case cases[] = {
        // The report's 8K H.264 with 16 references: 19 pictures, 1.6 GB, for one frame.
        {"8K, 16 references", AV_CODEC_ID_H264, 8192, 4608, kEightKSixteenReferences, 1, false, 19, eightK},
        {"the same on 8 frame threads", AV_CODEC_ID_H264, 8192, 4608, kEightKSixteenReferences, 8, false, 26,
         eightK},
        {"its keyframe alone", AV_CODEC_ID_H264, 8192, 4608, kEightKSixteenReferences, 1, true, 3, eightK},
        {"HEVC that does not say",
         AV_CODEC_ID_HEVC,
         3840,
         2160,
         {},
         1,
         false,
         19,
         3840.0 * 2176 * 2.25 / (1 << 20)},
        {"VP9", AV_CODEC_ID_VP9, 1920, 1080, {}, 1, false, 11, 1920.0 * 1088 * 2.25 / (1 << 20)},
        {"Motion JPEG keeps no reference",
         AV_CODEC_ID_MJPEG,
         1920,
         1080,
         {},
         1,
         false,
         3,
         1920.0 * 1088 * 1.5 / (1 << 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StreamOf stream(c.codec, c.width, c.height, c.extradata);
        const FrameStore store = frameStoreOf(stream.stream, c.threads, c.keyframesOnly);
        EXPECT_EQ(store.pictures, c.pictures);
        // Within 0.5 MiB per picture.
        EXPECT_NEAR(static_cast<double>(store.pictureBytes) / (1 << 20), c.megabytesPerPicture, 0.5);
    }
    // The 8K poster is past the budget of a whole-picture decode; its keyframe alone is not.
    const StreamOf eight(AV_CODEC_ID_H264, 8192, 4608, kEightKSixteenReferences);
    // size_t{1500} << 20 is 1500 MiB.
    EXPECT_GT(frameStoreOf(eight.stream, 1).bytes(), size_t{1500} << 20);
    EXPECT_LT(frameStoreOf(eight.stream, 1, true).bytes(), core::MemoryGate::kWholePictureBudget);
}

// Decodes every picture of the movie's picture stream; the number decoded.
int decodeAll(const MovieFile& movie, const PictureDecoder& decoder) {
    // Sends only the picture stream's packets and drains after each one, then sends null to flush
    // delayed pictures. Send results are not checked, so a decoder that stops taking packets
    // simply yields fewer pictures.
    AVFormatContext* format = movie.format();
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    std::vector<FramePtr> kept;  // the caller holds the frame shown and the one before it
    int decoded = 0;
    auto receive = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
            ++decoded;
            // Cloning keeps the last two pictures' buffers alive, as a caller showing frames
            // would, so they count against the store.
            kept.emplace_back(av_frame_clone(frame.get()));
            if (kept.size() > 2) kept.erase(kept.begin());
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(format, packet.get()) >= 0) {
        if (packet->stream_index == movie.videoStream()) avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
        receive();
    }
    avcodec_send_packet(decoder.get(), nullptr);
    receive();
    return decoded;
}

TEST(MovieDecoderTest, HoldsTheDecoderToItsFrameStore) {
    for (const bool tooSmall : {false, true}) {
        SCOPED_TRACE(tooSmall ? "a store of two pictures" : "the store its parameter sets give");
        auto movie = MovieFile::open(fixture("black-start.mp4"));
        ASSERT_TRUE(movie) << movie.error();
        const AVStream* stream = (*movie)->format()->streams[(*movie)->videoStream()];
        FrameStore store = frameStoreOf(stream, 1);
        // The x264 fixture's 4 references and reorder 2, plus 1 and the 2 pictures decodeAll
        // holds.
        EXPECT_EQ(store.pictures, 4 + 2 + 1 + 2);
        // Two pictures is below what the stream needs, so the decoder must report that it outgrew
        // the store and stop short of all 100.
        if (tooSmall) store.pictures = 2;
        // Slice threading, matching the store computed for one thread.
        auto decoder = openPictureDecoder(stream, DecoderThreads::Slices, 2, store);
        ASSERT_TRUE(decoder) << decoder.error();
        const int decoded = decodeAll(**movie, **decoder);
        EXPECT_EQ((*decoder)->outgrewStore(), tooSmall);
        if (!tooSmall) {
            EXPECT_EQ(decoded, 100);
        } else {
            EXPECT_LT(decoded, 100);
            // The refusal text names the picture count the store claimed.
            EXPECT_NE(
                outgrownRefusal(stream, store).find("needs more than the 2 pictures its parameters claim"),
                std::string::npos);
        }
    }
}

}  // namespace
}  // namespace quillaby::movies
