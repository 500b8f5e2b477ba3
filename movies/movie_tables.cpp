#include "movies/movie_tables.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "core/file_window.h"

namespace quillaby::movies {
namespace {

constexpr uint32_t fourcc(const char (&name)[5]) {
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 |
           uint32_t(uint8_t(name[2])) << 8 | uint32_t(uint8_t(name[3]));
}

uint32_t be16(const unsigned char* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t be24(const unsigned char* p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }
uint32_t be32(const unsigned char* p) { return uint32_t(p[0]) << 24 | be24(p + 1); }
uint64_t be64(const unsigned char* p) { return uint64_t(be32(p)) << 32 | be32(p + 4); }

uint64_t saturatingProduct(uint64_t a, uint64_t b) {
    uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}
uint64_t saturatingSum(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// "89,000,000"
std::string countText(uint64_t count) {
    std::string digits = std::to_string(count);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    return digits;
}

std::string typeText(uint32_t type) {
    std::string text = "'";
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((type >> shift) & 0xFF);
        text += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return text + "'";
}

// Boxes nested deeper than this are never read by FFmpeg ("atoms too deeply nested"), which
// stops at 10; the walk goes two further.
constexpr int kMaxDepth = 12;
// The most boxes one walk visits: a real header has a few hundred; a million are refused rather
// than walked.
constexpr uint64_t kMaxBoxes = 1'000'000;
// How far into a sample description its own boxes may start: past its fixed fields, which
// differ by kind and version, and a QuickTime colour table of up to 256 colours.
constexpr uint64_t kDescriptionFields = 16 + 2200;

// What the tables of one track claim; FFmpeg builds its index from them as the track ends.
struct Track {
    uint32_t handler = 0;
    uint64_t samples = 0;  // the largest count of a size table
    // The size table with one size for every sample that claims the most bytes.
    uint64_t statedSamples = 0;
    uint64_t statedSize = 0;
    uint32_t statedTable = 0;
    uint64_t chunks = 0;
    uint64_t mostPerChunk = 0;
    bool timedBySample = false;  // one time entry of duration 1: sound is then indexed by chunk
    uint64_t chunkDivisor = 0;   // samples per index entry of sound indexed by chunk; 0: unknown
    uint64_t edits = 0;          // the edits that show media; each shows its samples again
};

// FFmpeg's samples per index entry of sound read by chunk (mov_build_index), from the samples
// per frame a description states: big frames (GSM) one by one, small ones packed to 1024 samples.
uint64_t chunkDivisorOf(uint64_t samplesPerFrame) {
    if (samplesPerFrame >= 160) return samplesPerFrame;
    if (samplesPerFrame > 1) return (1024 / samplesPerFrame) * samplesPerFrame;
    return 1024;
}

class TableWalk {
public:
    TableWalk(core::FileWindow& file, uint64_t size) : m_file(file), m_size(size) { m_tracks.emplace_back(); }

    core::Result<MovieTables> run() {
        if (core::Status walked = chain(0, m_size, fourcc("root"), 0); !walked)
            return core::Failure{walked.error()};
        uint64_t total = m_fragmentEntries;
        for (const Track& track : m_tracks) {
            // FFmpeg indexes sound timed sample by sample (uncompressed sound, mostly) by chunk,
            // not by sample; a track of another kind may turn out to be sound by its codec.
            const bool byChunk = track.handler == fourcc("soun") && track.timedBySample;
            const bool perhapsByChunk = track.handler != fourcc("vide") && track.timedBySample;
            const uint64_t statedBytes = saturatingProduct(track.statedSamples, track.statedSize);
            if (!byChunk && statedBytes > m_size)
                return refuse("its sample table " + typeText(track.statedTable) + " claims " +
                              countText(track.statedSamples) + " samples of " + countText(track.statedSize) +
                              (track.statedSize == 1 ? " byte (" : " bytes (") + byteSizeText(statedBytes) +
                              "), more than the file's " + byteSizeText(m_size));
            uint64_t entries = byChunk ? 0 : track.samples;
            if (perhapsByChunk) {
                const uint64_t divisor = track.chunkDivisor ? track.chunkDivisor : 160;
                const uint64_t perChunk =
                    track.mostPerChunk / divisor + (track.mostPerChunk % divisor ? 1 : 0);
                entries = std::max(entries, saturatingProduct(track.chunks, perChunk));
            }
            total = saturatingSum(total, saturatingProduct(entries, std::max<uint64_t>(1, track.edits)));
        }
        if (total > kMaxMovieIndexEntries)
            return refuse("its sample tables claim " + countText(total) + " samples, more than the " +
                          countText(kMaxMovieIndexEntries) + " a movie may have");
        MovieTables tables;
        tables.tracks = m_trackCount;
        tables.indexEntries = total;
        return tables;
    }

private:
    struct Box {
        uint64_t payload;  // the first byte after its header
        uint64_t end;      // within its parent
        uint32_t type;

        uint64_t size() const { return end - payload; }
    };

    static core::Failure refuse(const std::string& why) { return core::Failure{"refused: " + why}; }

    // n bytes at offset, or nullptr when the file ends first.
    const unsigned char* at(uint64_t offset, size_t n) {
        if (offset > m_size || m_size - offset < n) return nullptr;
        return m_file.at(static_cast<off_t>(offset), n);
    }

    // The first n bytes of a box's contents, or nullptr when it holds fewer.
    const unsigned char* head(const Box& box, size_t n) {
        return box.size() < n ? nullptr : at(box.payload, n);
    }

    // A table of count entries of entrySize bytes, after fixed bytes of its box: refused when
    // its box cannot hold them, or when there are more than any movie has.
    core::Status fits(const Box& box, uint64_t fixed, uint64_t count, uint64_t entrySize) {
        const uint64_t room = box.size() > fixed ? box.size() - fixed : 0;
        if (saturatingProduct(count, entrySize) > room)
            return refuse("its table " + typeText(box.type) + " claims " + countText(count) +
                          " entries, more than its " + byteSizeText(room) + " hold");
        if (count > kMaxMovieIndexEntries)
            return refuse("its table " + typeText(box.type) + " claims " + countText(count) +
                          " entries, more than the " + countText(kMaxMovieIndexEntries) +
                          " a movie may have");
        return {};
    }

    Track& track() { return m_tracks.back(); }

    // The boxes from begin to end, as FFmpeg's mov_read_default reads them.
    core::Status chain(uint64_t begin, uint64_t end, uint32_t parent, int depth) {
        if (depth > kMaxDepth) return {};
        end = std::min(end, m_size);
        uint64_t position = begin;
        while (position < end && end - position >= 8) {
            if (++m_boxes > kMaxBoxes)
                return refuse("its header holds more than " + countText(kMaxBoxes) + " boxes");
            const unsigned char* header = at(position, 8);
            if (!header) break;
            uint64_t size = be32(header);
            uint32_t type = be32(header + 4);
            uint64_t headerSize = 8;
            // A "free" or "hoov" box that holds a movie header is read as the movie header.
            if ((type == fourcc("free") || type == fourcc("hoov")) && size >= 8)
                if (const unsigned char* inner = at(position + 12, 4))
                    if (be32(inner) == fourcc("mvhd") || be32(inner) == fourcc("cmov")) type = fourcc("moov");
            // Tracks and media data count only at the top and in the movie header.
            if (parent != fourcc("root") && parent != fourcc("moov") &&
                (type == fourcc("trak") || type == fourcc("mdat")))
                break;
            if (size == 1 && end - position >= 16) {
                const unsigned char* large = at(position + 8, 8);
                if (!large) break;
                size = be64(large);
                headerSize = 16;
            } else if (size == 0) {
                size = end - position;
            }
            if (size < headerSize) break;
            const uint64_t boxEnd = position + std::min(size, end - position);
            if (core::Status seen = visit({position + headerSize, boxEnd, type}, depth); !seen) return seen;
            position = boxEnd;
        }
        return {};
    }

    core::Status visit(const Box& box, int depth) {
        static const uint32_t kContainers[] = {
            fourcc("moov"), fourcc("mdia"), fourcc("minf"), fourcc("stbl"), fourcc("dinf"),
            fourcc("edts"), fourcc("mvex"), fourcc("moof"), fourcc("tref"), fourcc("udta"),
            fourcc("ilst"), fourcc("sinf"), fourcc("schi"), fourcc("wave"),
        };
        const uint32_t type = box.type;
        if (std::find(std::begin(kContainers), std::end(kContainers), type) != std::end(kContainers))
            return chain(box.payload, box.end, type, depth + 1);
        switch (type) {
            case fourcc("trak"): {
                if (++m_trackCount > kMaxMovieStreams)
                    return refuse("it has more than " + countText(kMaxMovieStreams) +
                                  " tracks, the most a movie may have");
                m_tracks.emplace_back();
                m_inTrack = true;
                core::Status walked = chain(box.payload, box.end, type, depth + 1);
                m_inTrack = false;
                return walked;
            }
            case fourcc("traf"):
                m_fragmentSampleSize = 0;
                return chain(box.payload, box.end, type, depth + 1);
            case fourcc("meta"):
                return meta(box, depth);
            case fourcc("stsd"):
                return descriptions(box, depth);
            case fourcc("cmov"):
                return refuse("its header is compressed (QuickTime 'cmov'), which is not read");
            case fourcc("hdlr"):
                // As FFmpeg, only the kinds of media that set the track's kind (not a data handler's).
                if (const unsigned char* p = head(box, 12); p && m_inTrack) {
                    const uint32_t kind = be32(p + 8);
                    if (kind == fourcc("vide") || kind == fourcc("soun") || kind == fourcc("subp") ||
                        kind == fourcc("clcp"))
                        track().handler = kind;
                }
                return {};
            case fourcc("stts"): {
                const unsigned char* p = head(box, 8);
                if (!p) return {};
                const uint32_t count = be32(p + 4);
                if (core::Status ok = fits(box, 8, count, 8); !ok) return ok;
                if (count == 1)
                    if (const unsigned char* entry = head(box, 16))
                        track().timedBySample |= be32(entry + 12) == 1;
                return {};
            }
            case fourcc("ctts"):
            case fourcc("stss"):
            case fourcc("stps"): {
                const unsigned char* p = head(box, 8);
                return p ? fits(box, 8, be32(p + 4), type == fourcc("ctts") ? 8 : 4) : core::Status{};
            }
            case fourcc("stsc"):
                return sampleToChunk(box);
            case fourcc("stsz"):
            case fourcc("stz2"):
                return sampleSizes(box);
            case fourcc("stco"):
            case fourcc("co64"): {
                const unsigned char* p = head(box, 8);
                if (!p) return {};
                const uint32_t count = be32(p + 4);
                if (core::Status ok = fits(box, 8, count, type == fourcc("co64") ? 8 : 4); !ok) return ok;
                track().chunks = std::max<uint64_t>(track().chunks, count);
                return {};
            }
            case fourcc("elst"):
                return edits(box);
            case fourcc("sbgp"): {
                const unsigned char* p = head(box, 16);
                if (!p) return {};
                const uint64_t fixed = p[0] == 1 ? 16 : 12;
                const unsigned char* count = head(box, fixed);
                return count ? fits(box, fixed, be32(count + fixed - 4), 8) : core::Status{};
            }
            case fourcc("sidx"): {
                const unsigned char* version = head(box, 1);
                if (!version) return {};
                const uint64_t fixed = 4 + 8 + (version[0] == 1 ? 16 : 8) + 4;
                const unsigned char* p = head(box, fixed);
                return p ? fits(box, fixed, be16(p + fixed - 2), 12) : core::Status{};
            }
            case fourcc("trex"):
                if (const unsigned char* p = head(box, 20))
                    m_defaultSampleSizes.push_back({be32(p + 4), be32(p + 16)});
                return {};
            case fourcc("tfhd"):
                return fragmentHeader(box);
            case fourcc("trun"):
                return fragmentRun(box);
            case fourcc("senc"): {
                const unsigned char* p = head(box, 8);
                if (!p) return {};
                const uint32_t count = be32(p + 4);
                if (core::Status ok = fits(box, 8, count, 1); !ok) return ok;
                m_fragmentEntries = saturatingSum(m_fragmentEntries, count);
                return {};
            }
            default:
                return {};
        }
    }

    // FFmpeg reads a metadata box from the first handler box it finds at a multiple of four
    // bytes into it (ISO's metadata box has four bytes of version and flags, QuickTime's none).
    core::Status meta(const Box& box, int depth) {
        for (uint64_t tag = box.payload; tag < box.end && box.end - tag > 8; tag += 4) {
            const unsigned char* p = at(tag, 4);
            if (!p) break;
            if (be32(p) == fourcc("hdlr")) return chain(tag - 4, box.end, fourcc("meta"), depth + 1);
        }
        return {};
    }

    // The sample descriptions: a sound description says how FFmpeg indexes sound read by chunk,
    // and every description may end with boxes of its own, which FFmpeg reads as any other
    // (tables among them apply to the track). Where they start depends on the kind of
    // description, its version and colour table, so they are looked for at every place they
    // could start.
    core::Status descriptions(const Box& box, int depth) {
        const unsigned char* p = head(box, 8);
        if (!p) return {};
        const uint64_t count = be32(p + 4);
        if (count == 0 || count > box.size() / 8 || count > 1024) return {};  // FFmpeg reads none
        uint64_t position = box.payload + 8;
        for (uint64_t i = 0; i < count; ++i) {
            const unsigned char* entry = at(position, 8);
            if (!entry) break;
            const uint64_t size = be32(entry);
            if (size <= 7) break;
            const uint64_t end = std::min(m_size, position + size);
            soundDescription(position, size);
            for (uint64_t offset = 16; offset < std::min(size, kDescriptionFields); offset += 2) {
                if (position + offset >= end || end - (position + offset) <= 8) break;
                if (!m_chainsWalked.insert(position + offset).second) continue;
                if (core::Status walked = chain(position + offset, end, fourcc("stsd"), depth + 1); !walked)
                    return walked;
            }
            position += size;
        }
        return {};
    }

    void soundDescription(uint64_t position, uint64_t size) {
        const unsigned char* entry = at(position, std::min<uint64_t>(size, 72));
        if (!entry || size < 36) return;
        const uint32_t format = be32(entry + 4);
        uint64_t divisor = 1024;
        if (format == fourcc("agsm") || format == fourcc("Qclp") || format == fourcc("Qclq") ||
            format == fourcc("sqcp"))
            divisor = 160;
        else if (format == fourcc("MAC3") || format == fourcc("MAC6"))
            divisor = chunkDivisorOf(6);
        else if (const uint32_t version = be16(entry + 16); version == 1 && size >= 52)
            divisor = std::min<uint64_t>(1024, chunkDivisorOf(be32(entry + 36)));
        else if (version == 2 && size >= 72)
            divisor = std::min<uint64_t>(1024, chunkDivisorOf(be32(entry + 68)));
        Track& current = track();
        current.chunkDivisor = current.chunkDivisor ? std::min(current.chunkDivisor, divisor) : divisor;
    }

    core::Status sampleToChunk(const Box& box) {
        const unsigned char* p = head(box, 8);
        if (!p) return {};
        const uint32_t count = be32(p + 4);
        if (core::Status ok = fits(box, 8, count, 12); !ok) return ok;
        uint64_t most = 0;
        for (uint64_t i = 0; i < count; ++i) {
            const unsigned char* entry = at(box.payload + 8 + i * 12, 12);
            if (!entry) break;
            most = std::max<uint64_t>(most, be32(entry + 4));
        }
        track().mostPerChunk = std::max(track().mostPerChunk, most);
        return {};
    }

    core::Status sampleSizes(const Box& box) {
        const unsigned char* p = head(box, 12);
        if (!p) return {};
        const uint32_t count = be32(p + 8);
        Track& current = track();
        if (box.type == fourcc("stsz")) {
            const uint32_t size = be32(p + 4);
            if (size == 0) {
                if (core::Status ok = fits(box, 12, count, 4); !ok) return ok;
            } else if (saturatingProduct(count, size) >
                       saturatingProduct(current.statedSamples, current.statedSize)) {
                current.statedSamples = count;
                current.statedSize = size;
                current.statedTable = box.type;
            }
        } else {
            const uint32_t bits = p[7];
            if (bits != 4 && bits != 8 && bits != 16) return {};  // FFmpeg reads no such table
            const uint64_t bytes = (uint64_t{count} * bits + 7) / 8;
            if (core::Status ok = fits(box, 12, bytes, 1); !ok) return ok;
        }
        current.samples = std::max<uint64_t>(current.samples, count);
        return {};
    }

    core::Status edits(const Box& box) {
        const unsigned char* p = head(box, 8);
        if (!p) return {};
        const bool wide = p[0] == 1;
        const uint64_t entrySize = wide ? 20 : 12;
        const uint32_t count = be32(p + 4);
        if (core::Status ok = fits(box, 8, count, entrySize); !ok) return ok;
        uint64_t shown = 0;
        for (uint64_t i = 0; i < count; ++i) {
            const unsigned char* entry = at(box.payload + 8 + i * entrySize, entrySize);
            if (!entry) break;
            const bool empty = wide ? be64(entry + 8) == UINT64_MAX : be32(entry + 4) == UINT32_MAX;
            if (!empty) ++shown;
        }
        track().edits = std::max(track().edits, shown);
        return {};
    }

    core::Status fragmentHeader(const Box& box) {
        const unsigned char* p = head(box, 8);
        if (!p) return {};
        const uint32_t flags = be24(p + 1);
        const uint32_t trackId = be32(p + 4);
        uint64_t offset = 8 + (flags & 0x1 ? 8 : 0) + (flags & 0x2 ? 4 : 0) + (flags & 0x8 ? 4 : 0);
        m_fragmentSampleSize = 0;
        for (const auto& [id, size] : m_defaultSampleSizes)
            if (id == trackId) m_fragmentSampleSize = size;
        if (flags & 0x10)
            if (const unsigned char* size = head(box, offset + 4)) m_fragmentSampleSize = be32(size + offset);
        return {};
    }

    core::Status fragmentRun(const Box& box) {
        const unsigned char* p = head(box, 8);
        if (!p) return {};
        const uint32_t flags = be24(p + 1);
        const uint32_t count = be32(p + 4);
        const uint64_t fixed = 8 + (flags & 0x1 ? 4 : 0) + (flags & 0x4 ? 4 : 0);
        const uint64_t perSample = 4 * static_cast<uint64_t>(__builtin_popcount(flags & 0xF00));
        if (perSample > 0) {
            if (core::Status ok = fits(box, fixed, count, perSample); !ok) return ok;
        } else if (count > kMaxMovieIndexEntries) {
            return refuse("its table " + typeText(box.type) + " claims " + countText(count) +
                          " samples, more than the " + countText(kMaxMovieIndexEntries) +
                          " a movie may have");
        }
        if (!(flags & 0x200) && saturatingProduct(count, m_fragmentSampleSize) > m_size)
            return refuse("its table " + typeText(box.type) + " claims " + countText(count) + " samples of " +
                          countText(m_fragmentSampleSize) + " bytes (" +
                          byteSizeText(saturatingProduct(count, m_fragmentSampleSize)) +
                          "), more than the file's " + byteSizeText(m_size));
        m_fragmentEntries = saturatingSum(m_fragmentEntries, count);
        return {};
    }

    core::FileWindow& m_file;
    uint64_t m_size;
    std::vector<Track> m_tracks;  // the first for tables before any track
    unsigned m_trackCount = 0;
    bool m_inTrack = false;
    uint64_t m_boxes = 0;
    uint64_t m_fragmentEntries = 0;
    uint64_t m_fragmentSampleSize = 0;
    std::vector<std::pair<uint32_t, uint32_t>> m_defaultSampleSizes;  // track id, sample size
    std::unordered_set<uint64_t> m_chainsWalked;                      // inside sample descriptions
};

}  // namespace

std::string byteSizeText(uint64_t bytes) {
    char text[32];
    const double kb = static_cast<double>(bytes) / 1024;
    if (bytes < 1024)
        std::snprintf(text, sizeof text, bytes == 1 ? "%llu byte" : "%llu bytes",
                      static_cast<unsigned long long>(bytes));
    else if (kb < 1024)
        std::snprintf(text, sizeof text, "%.0f KB", kb);
    else if (kb < 1024 * 1024)
        std::snprintf(text, sizeof text, "%.0f MB", kb / 1024);
    else
        std::snprintf(text, sizeof text, "%.1f GB", kb / (1024 * 1024));
    return text;
}

core::Result<MovieTables> readMovieTables(core::FileWindow& file, uint64_t fileSize) {
    return TableWalk(file, fileSize).run();
}

core::Result<MovieTables> readMovieTables(const std::string& path) {
    core::FileWindow file(path);
    struct stat info {};
    if (!file || ::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode)) return MovieTables{};
    return readMovieTables(file, static_cast<uint64_t>(info.st_size));
}

}  // namespace quillaby::movies
