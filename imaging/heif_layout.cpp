#include "imaging/heif_layout.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace quillaby::imaging {
namespace {

constexpr uint32_t fourCc(const char (&name)[5]) {
    return (uint32_t(uint8_t(name[0])) << 24) | (uint32_t(uint8_t(name[1])) << 16) |
           (uint32_t(uint8_t(name[2])) << 8) | uint32_t(uint8_t(name[3]));
}

// Bounds-checked big-endian reads over a span; a read past the end gives 0 and marks it short.
class Bytes {
public:
    Bytes(const unsigned char* data, size_t size) : m_data(data), m_size(size) {}
    uint64_t read(int bytes) {
        uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | (m_at < m_size ? m_data[m_at++] : (m_short = true, 0));
        return value;
    }
    void skip(size_t bytes) {
        m_at = bytes > m_size - std::min(m_at, m_size) ? (m_short = true, m_size) : m_at + bytes;
    }
    size_t at() const { return m_at; }
    size_t left() const { return m_size - std::min(m_at, m_size); }
    bool isShort() const { return m_short; }
    const unsigned char* here() const { return m_data + std::min(m_at, m_size); }

private:
    const unsigned char* m_data;
    size_t m_size;
    size_t m_at = 0;
    bool m_short = false;
};

// Bits, most significant first, with the exp-Golomb codes of HEVC and the variable-length ones of
// AV1. A read past the end gives zeros.
class Bits {
public:
    // Only the first bytes are looked at: the sizes sit near the start of a header.
    Bits(const unsigned char* data, size_t size) : m_data(data, data + std::min<size_t>(size, 256)) {}
    uint64_t read(int bits) {
        uint64_t value = 0;
        for (int i = 0; i < bits; ++i) {
            const size_t byte = m_at >> 3;
            const int bit = byte < m_data.size() ? (m_data[byte] >> (7 - (m_at & 7))) & 1 : 0;
            value = (value << 1) | uint64_t(bit);
            ++m_at;
        }
        return value;
    }
    uint64_t golomb() {  // ue(v)
        int zeros = 0;
        while (read(1) == 0 && zeros < 32 && !past()) ++zeros;
        return (uint64_t{1} << zeros) - 1 + read(zeros);
    }
    uint64_t uvlc() {  // AV1's uvlc()
        int zeros = 0;
        while (read(1) == 0 && zeros < 32 && !past()) ++zeros;
        return zeros >= 32 ? UINT32_MAX : (uint64_t{1} << zeros) - 1 + read(zeros);
    }
    bool past() const { return (m_at >> 3) >= m_data.size(); }

private:
    std::vector<unsigned char> m_data;
    size_t m_at = 0;
};

// The luma size of an HEVC sequence parameter set (NAL unit type 33, its two-byte header
// included); 0 when it is none or too short.
uint64_t hevcSpsPixels(const unsigned char* nal, size_t size) {
    if (size < 3 || ((nal[0] >> 1) & 0x3f) != 33) return 0;
    std::vector<unsigned char> payload;  // without emulation prevention bytes
    int zeros = 0;
    for (size_t i = 2; i < std::min<size_t>(size, 256); ++i) {
        if (zeros >= 2 && nal[i] == 3) {
            zeros = 0;
            continue;
        }
        zeros = nal[i] == 0 ? zeros + 1 : 0;
        payload.push_back(nal[i]);
    }
    Bits bits(payload.data(), payload.size());
    bits.read(4);  // sps_video_parameter_set_id
    const int subLayers = int(bits.read(3));
    bits.read(1);
    bits.read(96);  // the general profile, tier and level
    std::vector<int> present(size_t(subLayers), 0);
    for (int i = 0; i < subLayers; ++i) present[i] = int(bits.read(2));
    if (subLayers > 0)
        for (int i = subLayers; i < 8; ++i) bits.read(2);
    for (int i = 0; i < subLayers; ++i) bits.read(((present[i] & 2) ? 88 : 0) + ((present[i] & 1) ? 8 : 0));
    bits.golomb();                         // sps_seq_parameter_set_id
    if (bits.golomb() == 3) bits.read(1);  // chroma_format_idc, separate_colour_plane_flag
    const uint64_t width = bits.golomb();
    const uint64_t height = bits.golomb();
    return bits.past() ? 0 : width * height;
}

// The largest frame of an AV1 sequence header OBU's payload; 0 when it cannot be read.
uint64_t av1SequencePixels(const unsigned char* data, size_t size) {
    Bits bits(data, size);
    bits.read(3);  // seq_profile
    bits.read(1);  // still_picture
    if (bits.read(1)) {
        bits.read(5);  // reduced_still_picture_header: seq_level_idx[0]
    } else {
        bool decoderModel = false;
        int delayBits = 0;
        if (bits.read(1)) {  // timing_info_present_flag
            bits.read(64);
            if (bits.read(1)) bits.uvlc();
            decoderModel = bits.read(1) != 0;
            if (decoderModel) {
                delayBits = int(bits.read(5)) + 1;
                bits.read(32 + 5 + 5);
            }
        }
        const bool initialDisplayDelay = bits.read(1) != 0;
        const int points = int(bits.read(5)) + 1;
        for (int i = 0; i < points && !bits.past(); ++i) {
            bits.read(12);
            if (bits.read(5) > 7) bits.read(1);
            if (decoderModel && bits.read(1)) bits.read(2 * delayBits + 1);
            if (initialDisplayDelay && bits.read(1)) bits.read(4);
        }
    }
    const int widthBits = int(bits.read(4)) + 1;
    const int heightBits = int(bits.read(4)) + 1;
    const uint64_t width = bits.read(widthBits) + 1;
    const uint64_t height = bits.read(heightBits) + 1;
    return bits.past() ? 0 : width * height;
}

// The largest frame of the sequence headers among a run of AV1 OBUs.
uint64_t av1ObusPixels(const unsigned char* data, size_t size) {
    uint64_t largest = 0;
    Bytes obus(data, size);
    while (obus.left() > 0 && !obus.isShort()) {
        const auto header = uint8_t(obus.read(1));
        const int type = (header >> 3) & 15;
        if (header & 4) obus.read(1);  // extension
        uint64_t length = obus.left();
        if (header & 2) {  // obu_has_size_field: leb128
            length = 0;
            for (int i = 0; i < 8; ++i) {
                const auto byte = uint8_t(obus.read(1));
                length |= uint64_t(byte & 0x7f) << (7 * i);
                if (!(byte & 0x80)) break;
            }
        }
        length = std::min<uint64_t>(length, obus.left());
        if (type == 1) largest = std::max(largest, av1SequencePixels(obus.here(), size_t(length)));
        obus.skip(size_t(length));
    }
    return largest;
}

// The largest sequence parameter set among length-prefixed HEVC NAL units.
uint64_t hevcNalsPixels(const unsigned char* data, size_t size, int lengthBytes) {
    uint64_t largest = 0;
    Bytes nals(data, size);
    while (nals.left() > 0 && !nals.isShort()) {
        const uint64_t length = std::min<uint64_t>(nals.read(lengthBytes), nals.left());
        largest = std::max(largest, hevcSpsPixels(nals.here(), size_t(length)));
        nals.skip(size_t(length));
    }
    return largest;
}

// The parameter sets of an 'hvcC' property: the largest SPS, and how long the NAL unit lengths
// of the item's data are.
uint64_t hvcCPixels(const unsigned char* data, size_t size, int& lengthBytes) {
    if (size < 23) return 0;
    lengthBytes = (data[21] & 3) + 1;
    Bytes arrays(data + 23, size - 23);
    uint64_t largest = 0;
    for (int count = data[22]; count > 0 && !arrays.isShort(); --count) {
        arrays.read(1);
        for (auto units = arrays.read(2); units > 0 && !arrays.isShort(); --units) {
            const uint64_t length = std::min<uint64_t>(arrays.read(2), arrays.left());
            largest = std::max(largest, hevcSpsPixels(arrays.here(), size_t(length)));
            arrays.skip(size_t(length));
        }
    }
    return largest;
}

uint64_t saturatingAdd(uint64_t a, uint64_t b) {
    return std::min(HeifLayout::kTooMany, a + std::min(b, HeifLayout::kTooMany));
}

struct Box {
    uint32_t type = 0;
    const unsigned char* body = nullptr;
    size_t size = 0;
};

// The boxes inside a span, in order; a box that claims more than is left ends the list there.
std::vector<Box> boxesIn(const unsigned char* data, size_t size) {
    std::vector<Box> boxes;
    Bytes at(data, size);
    while (at.left() >= 8) {
        const size_t start = at.at();
        uint64_t length = at.read(4);
        const auto type = uint32_t(at.read(4));
        if (length == 1)
            length = at.read(8);
        else if (length == 0)
            length = size - start;
        const size_t header = at.at() - start;
        if (at.isShort() || length < header || length - header > at.left()) break;
        boxes.push_back({type, at.here(), size_t(length - header)});
        at.skip(size_t(length - header));
    }
    return boxes;
}

struct Extent {
    uint64_t offset = 0;
    uint64_t length = 0;
};

constexpr size_t kMaxExtents = 1024;

struct Location {
    int method = 0;  // 0: in the file, 1: in 'idat'
    std::vector<Extent> extents;
};

std::map<uint32_t, Location> readLocations(const Box& iloc) {
    std::map<uint32_t, Location> locations;
    Bytes in(iloc.body, iloc.size);
    const auto version = int(in.read(1));
    in.read(3);
    const auto sizes = in.read(2);
    const int offsetSize = int(sizes >> 12), lengthSize = int((sizes >> 8) & 15);
    const int baseSize = int((sizes >> 4) & 15), indexSize = version >= 1 ? int(sizes & 15) : 0;
    const uint64_t count = in.read(version < 2 ? 2 : 4);
    for (uint64_t i = 0; i < count && !in.isShort(); ++i) {
        const auto id = uint32_t(in.read(version < 2 ? 2 : 4));
        Location location;
        if (version >= 1) location.method = int(in.read(2) & 15);
        in.read(2);
        const uint64_t base = in.read(baseSize);
        // Extents of no bytes at all (every field size 0) would let a count run on unread.
        for (auto extents = in.read(2); extents > 0 && !in.isShort() && location.extents.size() < kMaxExtents;
             --extents) {
            in.read(indexSize);
            const uint64_t offset = in.read(offsetSize);
            location.extents.push_back({base + offset, in.read(lengthSize)});
        }
        locations[id] = std::move(location);
    }
    return locations;
}

}  // namespace

std::optional<HeifLayout> HeifLayout::read(const unsigned char* data, size_t size) {
    const std::vector<Box> top = boxesIn(data, size);
    const auto meta =
        std::find_if(top.begin(), top.end(), [](const Box& b) { return b.type == fourCc("meta"); });
    if (meta == top.end() || meta->size < 4) return std::nullopt;

    HeifLayout layout;
    std::map<uint32_t, Location> locations;
    std::vector<Box> properties;
    std::map<uint32_t, std::vector<uint16_t>> associations;
    Box idat;
    for (const Box& box : boxesIn(meta->body + 4, meta->size - 4)) {
        if (box.type == fourCc("iinf") && box.size >= 4) {
            const size_t entries = box.body[0] == 0 ? 6 : 8;
            for (const Box& infe :
                 boxesIn(box.body + std::min(entries, box.size), box.size - std::min(entries, box.size))) {
                if (infe.type != fourCc("infe")) continue;
                Bytes in(infe.body, infe.size);
                const auto version = int(in.read(1));
                if (version < 2) continue;
                in.read(3);
                const auto id = uint32_t(in.read(version == 2 ? 2 : 4));
                in.read(2);
                const auto type = uint32_t(in.read(4));
                if (!in.isShort()) layout.m_items[id].type = type;
            }
        } else if (box.type == fourCc("pitm")) {
            Bytes in(box.body, box.size);
            const auto version = int(in.read(1));
            in.read(3);
            layout.m_primary = uint32_t(in.read(version == 0 ? 2 : 4));
        } else if (box.type == fourCc("iloc")) {
            locations = readLocations(box);
        } else if (box.type == fourCc("idat")) {
            idat = box;
        } else if (box.type == fourCc("iref") && box.size >= 4) {
            const int idBytes = box.body[0] == 0 ? 2 : 4;
            for (const Box& reference : boxesIn(box.body + 4, box.size - 4)) {
                Bytes in(reference.body, reference.size);
                const auto from = uint32_t(in.read(idBytes));
                for (auto count = in.read(2); count > 0 && !in.isShort(); --count) {
                    const auto to = uint32_t(in.read(idBytes));
                    if (in.isShort()) break;
                    if (reference.type == fourCc("dimg")) layout.m_items[from].tiles.push_back(to);
                    if (reference.type == fourCc("auxl")) layout.m_items[to].auxiliaries.push_back(from);
                }
            }
        } else if (box.type == fourCc("iprp")) {
            for (const Box& inner : boxesIn(box.body, box.size)) {
                if (inner.type == fourCc("ipco")) properties = boxesIn(inner.body, inner.size);
                if (inner.type != fourCc("ipma") || inner.size < 4) continue;
                Bytes in(inner.body, inner.size);
                const auto version = int(in.read(1));
                const bool wide = (in.read(3) & 1) != 0;
                for (auto entries = in.read(4); entries > 0 && !in.isShort(); --entries) {
                    const auto id = uint32_t(in.read(version < 1 ? 2 : 4));
                    for (auto count = in.read(1); count > 0 && !in.isShort(); --count)
                        associations[id].push_back(uint16_t(wide ? in.read(2) & 0x7fff : in.read(1) & 0x7f));
                }
            }
        }
    }

    // An item's data: its one extent where it lies, else its extents joined into `joined`; nothing
    // when any lies outside what holds it.
    std::vector<unsigned char> joined;
    auto itemData = [&](uint32_t id) -> std::basic_string_view<unsigned char> {
        joined.clear();
        const auto found = locations.find(id);
        if (found == locations.end()) return {};
        const unsigned char* source = found->second.method == 1 ? idat.body : data;
        const size_t sourceSize = found->second.method == 1 ? idat.size : size;
        if (found->second.method > 1 || !source) return {};
        for (const Extent& extent : found->second.extents) {
            uint64_t length = extent.length == 0 && found->second.extents.size() == 1
                                  ? sourceSize - std::min<uint64_t>(extent.offset, sourceSize)
                                  : extent.length;
            if (extent.offset > sourceSize || length > sourceSize - extent.offset) return {};
            if (found->second.extents.size() == 1) return {source + extent.offset, size_t(length)};
            joined.insert(joined.end(), source + extent.offset, source + extent.offset + length);
        }
        return {joined.data(), joined.size()};
    };

    for (auto& [id, item] : layout.m_items) {
        int lengthBytes = 4;
        for (const uint16_t index : associations[id]) {
            if (index == 0 || index > properties.size()) continue;
            const Box& property = properties[index - 1];
            if (property.type == fourCc("ispe") && property.size >= 12) {
                Bytes in(property.body + 4, 8);
                const uint64_t width = in.read(4);
                item.stated = width * in.read(4);
            } else if (property.type == fourCc("hvcC")) {
                item.coded = std::max(item.coded, hvcCPixels(property.body, property.size, lengthBytes));
            } else if (property.type == fourCc("av1C") && property.size > 4) {
                item.coded = std::max(item.coded, av1ObusPixels(property.body + 4, property.size - 4));
            }
        }
        if (item.type == fourCc("hvc1")) {
            const auto bytes = itemData(id);
            item.coded = std::max(item.coded, hevcNalsPixels(bytes.data(), bytes.size(), lengthBytes));
        } else if (item.type == fourCc("av01")) {
            const auto bytes = itemData(id);
            item.coded = std::max(item.coded, av1ObusPixels(bytes.data(), bytes.size()));
        } else if (item.type == fourCc("grid")) {
            const auto bytes = itemData(id);
            Bytes in(bytes.data(), bytes.size());
            in.read(1);
            const int sideBytes = (in.read(1) & 1) ? 4 : 2;
            in.read(2);  // rows and columns, each less one: the references count the tiles
            const uint64_t width = in.read(sideBytes);
            item.gridOutput = width * in.read(sideBytes);
        }
    }
    return layout;
}

uint64_t HeifLayout::decodedPixels(uint32_t item) const {
    std::map<uint32_t, uint64_t> known;
    return pixels(item, known, 0);
}

uint64_t HeifLayout::pixels(uint32_t id, std::map<uint32_t, uint64_t>& known, int depth) const {
    const auto found = m_items.find(id);
    if (found == m_items.end()) return 0;
    // Pictures derive from pictures a level or two deep; a chain of thousands would only exhaust
    // the stack.
    if (depth > kMaxDepth) return kTooMany;
    // Worked out once however often the item is referenced (and counted each time); one met again
    // on its own way down refers to itself, which no decoder can finish.
    const auto [entry, first] = known.try_emplace(id, kTooMany);
    if (!first) return entry->second;
    const Item& item = found->second;
    uint64_t tiles = 0;
    for (const uint32_t tile : item.tiles) tiles = saturatingAdd(tiles, pixels(tile, known, depth + 1));
    uint64_t total = std::max({item.stated, item.coded, item.gridOutput, tiles});
    // An alpha plane the size of its picture is within what the picture's measure allows for; one
    // coded larger than its picture is not.
    for (const uint32_t alpha : item.auxiliaries) total = std::max(total, pixels(alpha, known, depth + 1));
    known[id] = std::min(total, kTooMany);
    return known[id];
}

}  // namespace quillaby::imaging
