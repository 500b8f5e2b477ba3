/*
 * Reads just enough of an H.264 or HEVC sequence parameter set to fill PictureBuffering.
 * h264Buffering and hevcBuffering take either start-code delimited data, split by
 * eachStartCodeUnit, or an avcC or hvcC record walked by its 16-bit length fields, and hand each
 * unit to h264Sps or hevcSps. Those check the unit type and parse through Bits, which first
 * removes emulation prevention bytes and, instead of reading past its end, becomes exhausted. The
 * parsers check exhaustion before trusting counts, and the first unit that parses is the answer.
 */
#include "movies/video_parameters.h"

#include <algorithm>
#include <vector>

namespace quillaby::movies {
namespace {

// The bits of a unit's payload, emulation prevention bytes (00 00 03) removed. Reading past the
// end gives zeros and marks the reader exhausted.
class Bits {
public:
    Bits(const uint8_t* data, size_t size) {
        m_bytes.reserve(size);
        int zeros = 0;
        for (size_t i = 0; i < size; ++i) {
            // After two zero bytes a 3 is an escape and dropped; resetting the count means 00 00
            // 03 00 00 03 drops both 3s, while in 00 00 03 03 the second 3 is kept.
            if (zeros >= 2 && data[i] == 3) {
                zeros = 0;
                continue;
            }
            zeros = data[i] == 0 ? zeros + 1 : 0;
            m_bytes.push_back(data[i]);
        }
    }

    // Position end() + 1 is the exhausted mark; sitting exactly at end() after reading the last
    // bit is not exhausted.
    bool exhausted() const { return m_position > end(); }

    uint32_t bit() {
        if (m_position >= end()) {
            m_position = end() + 1;
            return 0;
        }
        const size_t at = m_position++;
        // Bits are taken most significant first: position 10 is byte 1, shifted right by 5.
        return (m_bytes[at / 8] >> (7 - at % 8)) & 1;
    }
    uint32_t bits(int n) {
        uint32_t value = 0;
        for (int i = 0; i < n; ++i) value = value << 1 | bit();
        return value;
    }
    // Skipping more than remains jumps to the exhausted mark; std::min keeps the subtraction from
    // wrapping when the reader is already past the end.
    void skip(size_t n) { m_position = n > end() - std::min(m_position, end()) ? end() + 1 : m_position + n; }
    void giveUp() { m_position = end() + 1; }
    // Exp-Golomb: at most 32 leading zeros, as in any valid stream; more mark the reader exhausted.
    uint32_t ue() {
        int zeros = 0;
        while (!bit()) {
            if (++zeros > 31 || exhausted()) {
                giveUp();
                return 0;
            }
        }
        // The value is 2^zeros - 1 plus the next zeros bits, e.g. 00101 has two zeros, then 01,
        // giving 3 + 1 = 4; the shift is done in 64 bits.
        return static_cast<uint32_t>((uint64_t{1} << zeros) - 1 + bits(zeros));
    }
    int32_t se() {
        const uint32_t code = ue();
        // Odd codes map to positive values, even ones to negative: 1 to 1, 2 to -1, 3 to 2, 4 to
        // -2.
        return code & 1 ? static_cast<int32_t>((code + 1) / 2) : -static_cast<int32_t>(code / 2);
    }

private:
    size_t end() const { return m_bytes.size() * 8; }

    std::vector<uint8_t> m_bytes;
    size_t m_position = 0;
};

// The units of start-code delimited data (00 00 01 or 00 00 00 01 before each).
template <typename Take>
void eachStartCodeUnit(const uint8_t* data, size_t size, Take take) {
    // SIZE_MAX means no start code has been seen, so bytes before the first one are never a unit.
    size_t start = SIZE_MAX;
    for (size_t i = 0; i + 3 <= size; ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            if (start != SIZE_MAX) {
                size_t end = i;
                while (end > start && data[end - 1] == 0) --end;
                // take returns true to stop the walk at the first unit it wants.
                if (take(data + start, end - start)) return;
            }
            start = i + 3;
            // With the loop's own ++i this moves past all three start-code bytes.
            i += 2;
        }
    }
    // The last unit runs to the end of the data and is not trimmed of trailing zeros.
    if (start != SIZE_MAX && start < size) take(data + start, size - start);
}

bool startsWithStartCode(const uint8_t* data, size_t size) {
    return (size >= 3 && data[0] == 0 && data[1] == 0 && data[2] == 1) ||
           (size >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 0 && data[3] == 1);
}

void skipScalingList(Bits& bits, int size) {
    int last = 8, next = 8;
    for (int j = 0; j < size && !bits.exhausted(); ++j) {
        // Once next becomes 0 no more deltas are read and the rest of the list repeats last; only
        // the bits consumed matter here.
        if (next != 0) next = (last + bits.se() + 256) % 256;
        last = next == 0 ? last : next;
    }
}

void skipH264Hrd(Bits& bits) {
    const uint32_t count = bits.ue() + 1;
    // cpb_cnt_minus1 + 1 above 32 is out of range, so parsing stops there.
    if (count > 32) {
        bits.giveUp();
        return;
    }
    // bit_rate_scale and cpb_size_scale, four bits each; then for each schedule two sizes and
    // cbr_flag.
    bits.skip(8);
    for (uint32_t i = 0; i < count && !bits.exhausted(); ++i) {
        bits.ue();
        bits.ue();
        bits.skip(1);
    }
    // Four five-bit length fields close the HRD parameters.
    bits.skip(20);
}

// An H.264 sequence parameter set, from its unit header on.
std::optional<PictureBuffering> h264Sps(const uint8_t* unit, size_t size) {
    // The low five bits of the header byte are the unit type; 7 is a sequence parameter set.
    if (size < 4 || (unit[0] & 0x1F) != 7) return std::nullopt;
    Bits bits(unit + 1, size - 1);
    PictureBuffering buffering;
    const uint32_t profile = bits.bits(8);
    bits.skip(16);  // constraint flags, level
    bits.ue();      // id
    // Only these profile_idc values carry chroma format, bit depths and scaling matrices; for
    // others the defaults 4:2:0 and 8 bits stay.
    static const uint32_t kHighProfiles[] = {100, 110, 122, 244, 44, 83, 86, 118, 128, 138, 139, 134, 135};
    if (std::find(std::begin(kHighProfiles), std::end(kHighProfiles), profile) != std::end(kHighProfiles)) {
        buffering.chromaFormat = static_cast<int>(std::min<uint32_t>(bits.ue(), 3));
        // separate_colour_plane_flag.
        if (buffering.chromaFormat == 3) bits.skip(1);
        const uint32_t luma = bits.ue() + 8;
        const uint32_t chroma = bits.ue() + 8;
        buffering.bitDepth = static_cast<int>(std::min<uint32_t>(std::max(luma, chroma), 16));
        // qpprime_y_zero_transform_bypass_flag, then the scaling matrix flag: 8 lists (12 for
        // 4:4:4), the first six of 16 entries, the rest of 64.
        bits.skip(1);
        if (bits.bit())
            for (int i = 0; i < (buffering.chromaFormat != 3 ? 8 : 12) && !bits.exhausted(); ++i)
                if (bits.bit()) skipScalingList(bits, i < 6 ? 16 : 64);
    }
    bits.ue();  // log2_max_frame_num
    // Type 0 carries one more field, type 1 a flag, two offsets and a cycle of offsets, type 2
    // nothing.
    const uint32_t pocType = bits.ue();
    if (pocType == 0) {
        bits.ue();
    } else if (pocType == 1) {
        bits.skip(1);
        bits.se();
        bits.se();
        const uint32_t cycle = bits.ue();
        if (cycle > 255) return std::nullopt;
        for (uint32_t i = 0; i < cycle && !bits.exhausted(); ++i) bits.se();
    }
    const uint32_t references = bits.ue();
    // More than 16 reference frames, or a read that ran out, rejects the unit.
    if (bits.exhausted() || references > 16) return std::nullopt;
    buffering.references = static_cast<int>(references);
    bits.skip(1);                   // gaps allowed
    bits.ue();                      // width in macroblocks
    bits.ue();                      // height in map units
    // mb_adaptive_frame_field_flag is present only when frame_mbs_only_flag is 0.
    if (!bits.bit()) bits.skip(1);  // frame_mbs_only; else adaptive frame/field
    bits.skip(1);                   // direct 8x8 inference
    if (bits.bit())
        for (int i = 0; i < 4; ++i) bits.ue();                    // cropping
    // Without VUI, reorder stays -1.
    if (!bits.bit() || bits.exhausted()) return buffering;        // no VUI
    // aspect_ratio_idc 255 is followed by a 16-bit width and height.
    if (bits.bit() && bits.bits(8) == 255) bits.skip(32);         // aspect ratio
    if (bits.bit()) bits.skip(1);                                 // overscan
    // Video format and full range take four bits; the comma expression then reads the colour
    // description flag, whose 24 bits are skipped only when set.
    if (bits.bit() && (bits.skip(4), bits.bit())) bits.skip(24);  // video signal type, colour
    if (bits.bit()) {                                             // chroma location
        bits.ue();
        bits.ue();
    }
    // num_units_in_tick and time_scale of 32 bits each plus fixed_frame_rate_flag make 65.
    if (bits.bit()) bits.skip(65);  // timing
    const bool nalHrd = bits.bit();
    if (nalHrd) skipH264Hrd(bits);
    const bool vclHrd = bits.bit();
    if (vclHrd) skipH264Hrd(bits);
    // low_delay_hrd_flag is present when either HRD is.
    if (nalHrd || vclHrd) bits.skip(1);
    bits.skip(1);                                           // picture structure
    if (!bits.bit() || bits.exhausted()) return buffering;  // no bitstream restrictions
    // motion_vectors_over_pic_boundaries_flag, then four size and motion vector limits before
    // max_num_reorder_frames.
    bits.skip(1);
    for (int i = 0; i < 4; ++i) bits.ue();
    const uint32_t reorder = bits.ue();
    bits.ue();  // max_dec_frame_buffering
    // An unreadable or out-of-range value leaves reorder at -1 but still returns the rest.
    if (!bits.exhausted() && reorder <= 16) buffering.reorder = static_cast<int>(reorder);
    return buffering;
}

// An HEVC sequence parameter set, from its two-byte unit header on.
std::optional<PictureBuffering> hevcSps(const uint8_t* unit, size_t size) {
    // The unit type is bits 1 to 6 of the first header byte; 33 is a sequence parameter set.
    if (size < 4 || ((unit[0] >> 1) & 0x3F) != 33) return std::nullopt;
    Bits bits(unit + 2, size - 2);
    bits.skip(4);  // video parameter set id
    // sps_max_sub_layers_minus1 ranges 0 to 6; 7 rejects the unit.
    const int subLayers = static_cast<int>(bits.bits(3));
    if (subLayers > 6) return std::nullopt;
    bits.skip(1);
    bits.skip(88 + 8);  // general profile, tier and level
    bool profilePresent[8] = {}, levelPresent[8] = {};
    for (int i = 0; i < subLayers; ++i) {
        profilePresent[i] = bits.bit();
        levelPresent[i] = bits.bit();
    }
    // The sub-layer flags are padded to eight pairs with two-bit fields, e.g. 2 sub-layers skip 12
    // bits.
    if (subLayers > 0) bits.skip(2 * static_cast<size_t>(8 - subLayers));
    for (int i = 0; i < subLayers; ++i) {
        if (profilePresent[i]) bits.skip(88);
        if (levelPresent[i]) bits.skip(8);
    }
    bits.ue();  // id
    PictureBuffering buffering;
    buffering.chromaFormat = static_cast<int>(std::min<uint32_t>(bits.ue(), 3));
    if (buffering.chromaFormat == 3) bits.skip(1);
    bits.ue();  // width
    bits.ue();  // height
    if (bits.bit())
        for (int i = 0; i < 4; ++i) bits.ue();  // conformance window
    const uint32_t luma = bits.ue() + 8;
    const uint32_t chroma = bits.ue() + 8;
    buffering.bitDepth = static_cast<int>(std::min<uint32_t>(std::max(luma, chroma), 16));
    bits.ue();  // log2_max_pic_order_cnt_lsb
    // When clear, only the highest sub-layer's values are coded, so the loop runs once.
    const bool everyLayer = bits.bit();
    uint32_t pictures = 0, reorder = 0;
    for (int i = everyLayer ? 0 : subLayers; i <= subLayers; ++i) {
        // The largest values over all coded sub-layers are kept; the third field, the latency
        // increase, is not used.
        pictures = std::max(pictures, bits.ue() + 1);
        reorder = std::max(reorder, bits.ue());
        bits.ue();
    }
    if (bits.exhausted() || pictures > 16 || reorder > 16) return std::nullopt;
    buffering.references = static_cast<int>(pictures);
    buffering.reorder = 0;  // the decoded picture buffer holds the reordered pictures too
    return buffering;
}

}  // namespace

std::optional<PictureBuffering> h264Buffering(const uint8_t* data, size_t size) {
    // No data or no bytes gives nullopt.
    if (!data || size == 0) return std::nullopt;
    std::optional<PictureBuffering> found;
    if (startsWithStartCode(data, size)) {
        eachStartCodeUnit(data, size, [&](const uint8_t* unit, size_t length) {
            found = h264Sps(unit, length);
            // A failed unit resets found to nullopt, so if none parses the result stays empty.
            return found.has_value();
        });
        return found;
    }
    // avcC: version, profile, compatibility, level, length size, then the parameter sets.
    if (size < 7 || data[0] != 1) return std::nullopt;
    // The low five bits count the sequence parameter sets; the three bits above them are reserved.
    const int count = data[5] & 0x1F;
    size_t at = 6;
    for (int i = 0; i < count && at + 2 <= size; ++i) {
        const size_t length = size_t{data[at]} << 8 | data[at + 1];
        at += 2;
        // Comparing with size - at cannot overflow, unlike at + length; a length past the end ends
        // the search.
        if (length > size - at) break;
        if ((found = h264Sps(data + at, length))) return found;
        at += length;
    }
    return std::nullopt;
}

std::optional<PictureBuffering> hevcBuffering(const uint8_t* data, size_t size) {
    if (!data || size == 0) return std::nullopt;
    std::optional<PictureBuffering> found;
    if (startsWithStartCode(data, size)) {
        eachStartCodeUnit(data, size, [&](const uint8_t* unit, size_t length) {
            found = hevcSps(unit, length);
            return found.has_value();
        });
        return found;
    }
    // hvcC: 22 bytes of profile and format, then arrays of units of one type each.
    if (size < 23) return std::nullopt;
    // Byte 22 holds the number of arrays.
    const int arrays = data[22];
    size_t at = 23;
    for (int a = 0; a < arrays && at + 3 <= size; ++a) {
        // Each array has a type byte, not checked here since hevcSps rejects other unit types by
        // their header, then a 16-bit unit count.
        const int units = data[at + 1] << 8 | data[at + 2];
        at += 3;
        for (int u = 0; u < units && at + 2 <= size; ++u) {
            const size_t length = size_t{data[at]} << 8 | data[at + 1];
            at += 2;
            if (length > size - at) return std::nullopt;
            if ((found = hevcSps(data + at, length))) return found;
            at += length;
        }
    }
    return std::nullopt;
}

}  // namespace quillaby::movies
