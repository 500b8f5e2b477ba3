// The sample tables of MP4 and MOV files, checked before FFmpeg's demuxer builds its index: each
// hostile claim is made in a copy of a small fixture (short.mp4, four samples), and refused with
// the table and the claim named.

#include "movies/movie_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/file_window.h"
#include "movies/movie_file.h"
#include "movies/movie_poster.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace quillaby::movies {
namespace {

using Bytes = std::vector<unsigned char>;

std::string fixture(const std::string& name) { return std::string(QUILLABY_TEST_DATA) + "/" + name; }

// Appends the value most significant byte first, the order ISO box fields use: 20 becomes 00 00 00
// 14.
void put32(Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}
// Reads four bytes at 'at' back into a big-endian value; callers pass an offset with at least four
// bytes after it.
uint32_t get32(const Bytes& bytes, size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
           bytes[at + 3];
}
// Builds a payload from 32-bit fields in order: {0, 100, 89'000'000} is 12 bytes, holding the
// version and flags, the sample size and the sample count of an 'stsz' box.
Bytes fields(std::initializer_list<uint32_t> values) {
    Bytes out;
    for (uint32_t value : values) put32(out, value);
    return out;
}

// A box tree as far as the containers the tests change: a box's payload, or its children.
struct Box {
    // Four-character box type. The root that shortMovie builds has an empty type and is never
    // written itself.
    std::string type;
    // Bytes after the 8-byte header; write uses them only when container is false.
    Bytes payload;
    std::vector<Box> children;
    // Decides whether write emits the children or the payload. parse sets it only for the types it
    // descends into, and container() sets it for any type, such as 'moof'.
    bool container = false;

    // Returns the first child of that type only; later duplicates, such as the copied 'trak'
    // boxes, are not reached.
    Box* find(const std::string& name) {
        for (Box& child : children)
            if (child.type == name) return &child;
        return nullptr;
    }
    // Walks the path one level at a time from this box. It throws and names the missing step, so a
    // case whose path is absent ends with an error instead of a null pointer.
    Box& at(std::initializer_list<const char*> path) {
        Box* box = this;
        for (const char* name : path) {
            box = box->find(name);
            if (!box) throw std::runtime_error(std::string("no box ") + name);
        }
        return *box;
    }
};

Box leaf(const std::string& type, Bytes payload) { return {type, std::move(payload), {}, false}; }
Box container(const std::string& type, std::vector<Box> children) {
    return {type, {}, std::move(children), true};
}

// Splits the bytes in [begin, end) into boxes by their 32-bit size and type, and descends only
// into the listed types. Every other box, 'stsd' and 'meta' among them, keeps its raw payload, so
// its insides are written back byte for byte.
std::vector<Box> parse(const Bytes& bytes, size_t begin, size_t end) {
    static const std::vector<std::string> kContainers = {"moov", "trak", "mdia", "minf",
                                                         "stbl", "edts", "udta"};
    std::vector<Box> boxes;
    // A full 8-byte header must remain; fewer trailing bytes are not kept in the tree.
    while (begin + 8 <= end) {
        const uint32_t size = get32(bytes, begin);
        const std::string type(bytes.begin() + static_cast<long>(begin) + 4,
                               bytes.begin() + static_cast<long>(begin) + 8);
        Box box{type, {}, {}, false};
        if (std::find(kContainers.begin(), kContainers.end(), type) != kContainers.end()) {
            box.container = true;
            // Children are parsed only within this box, from begin + 8 to begin + size.
            box.children = parse(bytes, begin + 8, begin + size);
        } else {
            box.payload.assign(bytes.begin() + static_cast<long>(begin) + 8,
                               bytes.begin() + static_cast<long>(begin + size));
        }
        boxes.push_back(std::move(box));
        // Steps by the declared size, which includes the 8-byte header.
        begin += size;
    }
    return boxes;
}

// Serialises the children, or the payload, first, so the size written is the real length plus 8: a
// 12-byte 'stsz' payload becomes a 20-byte box. Because every size is recomputed, a grown or
// shrunk payload never leaves a parent's size stale.
void write(const Box& box, Bytes& out) {
    Bytes inner;
    if (box.container)
        for (const Box& child : box.children) write(child, inner);
    else
        inner = box.payload;
    put32(out, static_cast<uint32_t>(inner.size() + 8));
    out.insert(out.end(), box.type.begin(), box.type.end());
    out.insert(out.end(), inner.begin(), inner.end());
}

// short.mp4 as a tree: ftyp, free, mdat, then moov (its offsets point before it, so that a
// changed moov leaves them right).
Box shortMovie() {
    const Bytes bytes = test::readBytes(fixture("short.mp4"));
    // The top-level boxes are wrapped in a nameless root; bytesOf writes only the root's children,
    // so the root adds no header.
    return container("", parse(bytes, 0, bytes.size()));
}

Bytes bytesOf(const Box& root) {
    Bytes out;
    for (const Box& box : root.children) write(box, out);
    return out;
}

// The sample table of the first track; when there are several 'trak' boxes, only the first is
// reached.
Box& tableBox(Box& root) { return root.at({"moov", "trak", "mdia", "minf", "stbl"}); }

// readMovieTables takes a path, so the changed bytes go through a file. Every case writes the same
// name and overwrites the file before it.
core::Result<MovieTables> tablesOf(const Bytes& bytes, test::TempFolder& temp, const std::string& name) {
    const std::string path = temp.folder() + name;
    test::writeBytes(path, bytes);
    return readMovieTables(path);
}

// short.mp4's count of 4 is the four samples that the tree-editing cases below start from.
TEST(MovieTablesTest, CountsWhatTheFixturesClaim) {
    struct Case {
        const char* file;
        unsigned tracks;
        uint64_t entries;
    };
    const Case cases[] = {
        {"short.mp4", 1, 4},      {"rotated-90.mov", 1, 20}, {"audio-only.mp4", 1, 45},
        {"hevc-aac.mov", 2, 108}, {"h264-vorbis.mkv", 0, 0},  // not an ISO file: no claims
        {"garbage.jpg", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const core::Result<MovieTables> tables = readMovieTables(fixture(c.file));
        ASSERT_TRUE(tables) << tables.error();
        EXPECT_EQ(tables->tracks, c.tracks);
        EXPECT_EQ(tables->indexEntries, c.entries);
    }
}

// One case per way a table claims more than the file holds; each is refused before FFmpeg reads
// the file, naming the table and the claim.
TEST(MovieTablesTest, RefusesClaimsTheFileCannotHold) {
    struct Case {
        const char* name;
        // Changes a freshly parsed copy of short.mp4; says holds a piece of text the refusal must
        // contain.
        std::function<void(Box&)> change;
        const char* says;
    };
    const Case cases[] = {
        {"89 million samples of one size (the bomb of the report)",
         [](Box& root) {
             // A sample size of 100 times 89,000,000 samples is 8,900,000,000 bytes; divided by
             // 1024^3 that is about 8.3, the GB the message shows.
             tableBox(root).at({"stsz"}).payload = fields({0, 100, 89'000'000});
         },
         "its sample table 'stsz' claims 89,000,000 samples of 100 bytes (8.3 GB), more than the file's"},
        {"a size table longer than its box",
         [](Box& root) {
             // A sample size of 0 means a size per sample follows. The four 4-byte sizes give the
             // 16 bytes the message names, against 1,000,000 entries claimed.
             tableBox(root).at({"stsz"}).payload = fields({0, 0, 1'000'000, 10, 10, 10, 10});
         },
         "its table 'stsz' claims 1,000,000 entries, more than its 16 bytes hold"},
        {"a chunk table longer than its box",
         [](Box& root) {
             // Version and flags, a count of 500,000, then a single offset: 4 bytes of entries.
             tableBox(root).at({"stco"}).payload = fields({0, 500'000, 48});
         },
         "its table 'stco' claims 500,000 entries, more than its 4 bytes hold"},
        {"an edit list that shows every sample again and again",
         [](Box& root) {
             // 4,000 samples of one byte (the file holds that many bytes) shown by 1,001 edits.
             tableBox(root).at({"stsz"}).payload = fields({0, 1, 4000});
             // Version and flags, then 1,001 entries of three fields each. 1,001 edits that each
             // show all 4,000 samples make 4,004,000, just over the 4,000,000 cap.
             Bytes edits = fields({0, 1001});
             for (int i = 0; i < 1001; ++i) {
                 const Bytes edit = fields({1000, 0, 0x10000});  // duration, media time, rate
                 edits.insert(edits.end(), edit.begin(), edit.end());
             }
             Box& track = root.at({"moov", "trak"});
             // Whether or not short.mp4 already has an 'edts', the track ends up with exactly this
             // one list; a new 'edts' goes after the track's first child.
             if (Box* list = track.find("edts"))
                 list->children = {leaf("elst", edits)};
             else
                 track.children.insert(track.children.begin() + 1, container("edts", {leaf("elst", edits)}));
         },
         "its sample tables claim 4,004,000 samples, more than the 4,000,000 a movie may have"},
        {"sound read by chunk, each chunk claiming four billion samples",
         [](Box& root) {
             Box& media = root.at({"moov", "trak", "mdia"});
             // The track is given a sound handler. 'stts' then claims 4 samples of duration 1, and
             // 'stsc' claims one run, from chunk 1, of 4,000,000,000 samples per chunk. 'stco'
             // lists four chunks, all at offset 48, so 4 x 4,000,000,000 samples are claimed.
             media.at({"hdlr"}).payload = fields({0, 0, 0x736F756E /* soun */, 0, 0, 0, 0});
             tableBox(root).at({"stts"}).payload = fields({0, 1, 4, 1});
             tableBox(root).at({"stsc"}).payload = fields({0, 1, 1, 4'000'000'000u, 1});
             tableBox(root).at({"stco"}).payload = fields({0, 4, 48, 48, 48, 48});
         },
         "more than the 4,000,000 a movie may have"},
        {"a fragment whose run claims 89 million samples",
         [](Box& root) {
             // A fragment is appended after 'moov'. Its 'trun' has flags 0, so no per-sample
             // fields follow, and the count of 89,000,000 must be refused on its own.
             root.children.push_back(container(
                 "moof",
                 {leaf("mfhd", fields({0, 1})), container("traf", {leaf("tfhd", fields({0x20000, 1})),
                                                                   leaf("trun", fields({0, 89'000'000}))})}));
         },
         "its table 'trun' claims 89,000,000 samples, more than the 4,000,000 a movie may have"},
        {"65 tracks",
         [](Box& root) {
             Box& movie = root.at({"moov"});
             // The track is copied, not referenced: push_back on movie.children can reallocate the
             // vector and would leave a reference dangling. 64 copies plus the original make 65.
             const Box track = movie.at({"trak"});
             for (int i = 0; i < 64; ++i) movie.children.push_back(track);
         },
         "it has more than 64 tracks"},
        {"a compressed header",
         [](Box& root) {
             // An empty 'cmov' is placed first in 'moov'; it holds nothing, so its presence alone
             // is what gets refused.
             root.at({"moov"}).children.insert(root.at({"moov"}).children.begin(), leaf("cmov", {}));
         },
         "its header is compressed (QuickTime 'cmov')"},
        {"a size table among a sample description's own boxes, in place of the table's own",
         [](Box& root) {
             // 'stsz' is removed from 'stbl', and a 20-byte box of the same type is appended
             // inside the raw 'stsd' payload, so the only size table sits among the description's
             // own boxes.
             std::vector<Box>& tables = tableBox(root).children;
             tables.erase(std::find_if(tables.begin(), tables.end(),
                                       [](const Box& box) { return box.type == "stsz"; }));
             Bytes& descriptions = tableBox(root).at({"stsd"}).payload;
             Bytes hidden = fields({20, 0x7374737A /* stsz */, 0, 100, 89'000'000});
             descriptions.insert(descriptions.end(), hidden.begin(), hidden.end());
             // The description (the only one, after the table's 8 bytes) and its size grow.
             const uint32_t size = get32(descriptions, 8) + static_cast<uint32_t>(hidden.size());
             for (int i = 0; i < 4; ++i)
                 descriptions[8 + static_cast<size_t>(i)] = static_cast<unsigned char>(size >> (24 - 8 * i));
         },
         "claims 89,000,000 samples of 100 bytes"},
        {"a size table behind a metadata box's handler",
         [](Box& root) {
             // Version and flags of 'meta', then a 33-byte 'hdlr' box: an 8-byte header, then 24
             // bytes of fields and the zero byte pushed below.
             Bytes meta = fields({0, 33, 0x68646C72 /* hdlr */, 0, 0, 0x6D646972 /* mdir */, 0, 0, 0});
             meta.push_back(0);
             Bytes table = fields({20, 0x7374737A /* stsz */, 0, 100, 89'000'000});
             meta.insert(meta.end(), table.begin(), table.end());
             // Placed in a new 'udta' at the end of the first track.
             root.at({"moov", "trak"}).children.push_back(container("udta", {leaf("meta", meta)}));
         },
         "claims 89,000,000 samples of 100 bytes"},
    };
    test::TempFolder temp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a freshly parsed tree, so no change carries over to the next.
        Box movie = shortMovie();
        c.change(movie);
        const core::Result<MovieTables> tables = tablesOf(bytesOf(movie), temp, "hostile.mp4");
        // The count is streamed only when the assertion fails, that is, when the file was wrongly
        // accepted and the result holds tables.
        ASSERT_FALSE(tables) << tables->indexEntries;
        // rfind at position 0 checks that the message begins with "refused: ".
        EXPECT_EQ(tables.error().rfind("refused: ", 0), 0u) << tables.error();
        EXPECT_NE(tables.error().find(c.says), std::string::npos) << tables.error();
    }
}

// The report's bomb: every opening of the movie (its poster, its facts, its copy) is refused at
// once, and the run's placeholder says why.
TEST(MovieTablesTest, TheSampleBombIsRefusedBeforeItsIndexIsBuilt) {
    test::TempFolder temp;
    Box movie = shortMovie();
    tableBox(movie).at({"stsz"}).payload = fields({0, 100, 89'000'000});
    // Both 'stsz' and 'stsc' claim 89,000,000 samples.
    tableBox(movie).at({"stsc"}).payload = fields({0, 1, 1, 89'000'000, 1});
    const std::string path = temp.folder() + "bomb.mp4";
    test::writeBytes(path, bytesOf(movie));

    const auto start = std::chrono::steady_clock::now();
    const auto opened = MovieFile::open(path, nullptr, MovieProbe::Streams);
    const auto poster = makeMoviePoster(path, 160);
    // Both opens together must finish within a second, so each must refuse before building any
    // index for 89 million samples.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error().find("refused: its sample table 'stsz' claims 89,000,000 samples"),
              std::string::npos)
        << opened.error();
    ASSERT_FALSE(poster);
    // The poster's error puts "the movie cannot be read: " in front of the same refusal;
    // garbage.jpg gets that prefix in movie_poster_test too.
    EXPECT_EQ(poster.error().rfind("the movie cannot be read: refused: its sample table 'stsz'", 0), 0u)
        << poster.error();
}

}  // namespace
}  // namespace quillaby::movies
