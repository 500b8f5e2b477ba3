#pragma once
// What the sequence parameter set of an H.264 or HEVC stream says about the pictures its decoder
// keeps: how many it refers back to and reorders, and how deep their samples are. Read from the
// stream's configuration (an MP4's avcC or hvcC, Matroska's codec private data) or from start-code
// delimited units, before a single picture is decoded.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quillaby::movies {

struct PictureBuffering {
    // Pictures the decoder keeps for reference: H.264's max_num_ref_frames, HEVC's whole
    // decoded picture buffer (sps_max_dec_pic_buffering).
    int references = 0;
    // Pictures held back for reordering beyond those; -1 when the stream does not say (H.264
    // without its bitstream restrictions).
    int reorder = -1;
    int chromaFormat = 1;  // 0 monochrome, 1 4:2:0, 2 4:2:2, 3 4:4:4
    int bitDepth = 8;      // the deeper of luma and chroma
};

// The first H.264 sequence parameter set of an avcC record or start-code delimited units;
// nullopt when there is none that can be read.
std::optional<PictureBuffering> h264Buffering(const uint8_t* data, size_t size);

// The same for HEVC: an hvcC record or start-code delimited units.
std::optional<PictureBuffering> hevcBuffering(const uint8_t* data, size_t size);

}  // namespace quillaby::movies
