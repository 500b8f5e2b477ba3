#pragma once
// The sample tables of an MP4 or MOV file, walked as FFmpeg's demuxer walks its boxes but without
// keeping anything, and checked against the file before the demuxer builds its index from them.
// The demuxer makes an index entry for every sample a table claims, whether or not the file holds
// the samples: a 17 KB file whose size table claims 89 million samples would cost 2 GB, before a
// single sample is read and with no way to interrupt it.

#include <cstdint>
#include <string>

#include "core/file_window.h"
#include "core/result.h"

namespace quillaby::movies {

// The most index entries (samples, pieces of sound chunks, samples of fragments, each sample
// again for each edit that shows it) one movie may claim: ten hours of 60 fps video with its
// AAC sound.
inline constexpr uint64_t kMaxMovieIndexEntries = 4'000'000;
// What the demuxer holds for one index entry: the entry (24 bytes), the sample's size and
// composition time, and the tables read.
inline constexpr uint64_t kMovieIndexEntryBytes = 40;
// The most tracks (streams) a movie may have: a film with its languages and subtitles has a few
// dozen. More are refused before any is read or probed.
inline constexpr unsigned kMaxMovieStreams = 64;

struct MovieTables {
    unsigned tracks = 0;
    uint64_t indexEntries = 0;  // the most the demuxer's index may hold

    uint64_t indexBytes() const { return indexEntries * kMovieIndexEntryBytes; }
};

// Walks the boxes of an ISO media file (MP4, MOV, M4V, 3GP; a file of any other kind claims
// nothing) of fileSize bytes, as FFmpeg's demuxer does, reading only box headers and table
// headers. Refused ("refused: ..." saying which table claims what) when a table claims more
// entries than its box holds, when samples of a stated size claim more bytes than the file has,
// when the index would hold more than kMaxMovieIndexEntries entries, when the movie has more than
// kMaxMovieStreams tracks, and when its header is compressed (QuickTime's cmov), which could hide
// any of these.
core::Result<MovieTables> readMovieTables(core::FileWindow& file, uint64_t fileSize);
// The same for the file at path; a path that is no regular file that can be read claims nothing
// (whoever opens it says what is wrong with it).
core::Result<MovieTables> readMovieTables(const std::string& path);

// "17 KB", "128 MB", "8.3 GB": a size as told in a refusal.
std::string byteSizeText(uint64_t bytes);

}  // namespace quillaby::movies
