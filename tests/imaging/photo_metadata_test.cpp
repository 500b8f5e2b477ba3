/*
 * Tests the photo metadata reader: GPS detection in TIFF data, movie placement from XMP marks,
 * what fixture photos of several formats carry, and copying an embedded movie out. TIFF data and
 * XMP text are built in the tests, and whole files come from the test data folder.
 */
#include "imaging/photo_metadata.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "movies/movie_file.h"
#include "tests/support/temp_folder.h"

namespace quillaby::imaging {
namespace {

std::string fixture(const std::string& name) { return std::string(QUILLABY_TEST_DATA) + "/" + name; }

// A file that cannot be opened reads as an empty string.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A TIFF structure of either byte order: IFD0 with a GPS pointer (or without), and a GPS IFD with
// the given tags, each an ASCII value of two bytes held in the entry.
std::vector<unsigned char> tiff(bool little, bool gpsPointer, const std::vector<uint16_t>& gpsTags) {
    std::vector<unsigned char> out;
    // Writes the low bytes of a value, lowest first when little-endian and highest first
    // otherwise: put(42, 2) gives 2A 00 or 00 2A.
    auto put = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<unsigned char>(value >> (8 * (little ? i : bytes - 1 - i))));
    };
    out.push_back(little ? 'I' : 'M');
    out.push_back(little ? 'I' : 'M');
    put(42, 2);
    put(8, 4);
    put(1, 2);  // IFD0: one entry
    // Each 12-byte entry holds a tag, a type, a count and a value. With the pointer, the value is
    // 26, where the GPS directory starts: 8 for the header, 2 for the entry count, 12 for the one
    // entry and 4 for the next-directory offset.
    put(gpsPointer ? 0x8825 : 0x0112, 2);
    put(4, 2);
    put(1, 4);
    put(gpsPointer ? 26 : 1, 4);
    put(0, 4);
    put(static_cast<uint32_t>(gpsTags.size()), 2);  // the GPS IFD, at 26
    for (const uint16_t tag : gpsTags) {
        put(tag, 2);
        // Type 2 with a count of 2 is a two-byte ASCII value, which fits in the entry's own four
        // value bytes.
        put(2, 2);
        put(2, 4);
        put(0, 4);
    }
    put(0, 4);
    return out;
}

TEST(PhotoMetadataTest, ALocationIsALatitudeOrLongitudeInTheGpsDirectory) {
    struct Case {
        bool little;
        bool pointer;
        std::vector<uint16_t> tags;
        bool location;
    };
    // A location needs both the pointer and a latitude or longitude tag; the version alone or an
    // empty directory gives false.
    const Case cases[] = {
        {false, true, {0x0001, 0x0002, 0x0003, 0x0004}, true},
        {true, true, {0x0004}, true},
        {true, true, {0x0000}, false},  // the version alone: a phone with location off
        {true, true, {}, false},
        {false, false, {0x0002}, false},  // no pointer to the directory
    };
    for (const Case& c : cases) {
        const std::vector<unsigned char> data = tiff(c.little, c.pointer, c.tags);
        EXPECT_EQ(tiffHasLocation(data.data(), data.size()), c.location) << c.little << c.tags.size();
        // Cut short anywhere, nothing is read outside the data.
        for (size_t size = 0; size < data.size(); ++size) tiffHasLocation(data.data(), size);
    }
    const unsigned char junk[] = "XX\0*\xff\xff\xff\xff";
    EXPECT_FALSE(tiffHasLocation(junk, sizeof junk));
}

TEST(PhotoMetadataTest, FindsTheMovieTheXmpMarksAtTheEnd) {
    // The movie is the last item, 300 bytes long, so in a 1000-byte file it starts at 700.
    const std::string container =
        R"(<rdf:Description GCamera:MotionPhoto="1" GCamera:MotionPhotoVersion="1"><Container:Directory><rdf:Seq>)"
        R"(<rdf:li><Container:Item Item:Mime="image/jpeg" Item:Semantic="Primary" Item:Length="0"/></rdf:li>)"
        R"(<rdf:li><Container:Item Item:Mime="video/mp4" Item:Semantic="MotionPhoto" Item:Length="300"/></rdf:li>)";
    struct Case {
        std::string xmp;
        uint64_t size;
        std::optional<EmbeddedMovie> movie;
    };
    // MicroVideoOffset counts back from the end: 1000 - 250 gives 750, and 100 - 40 gives 60. A
    // movie filling the file, a flag of 0, a negative offset, another prefix or empty XMP give
    // none.
    const Case cases[] = {
        {container, 1000, EmbeddedMovie{700, 300}},
        {R"(GCamera:MicroVideo="1" GCamera:MicroVideoVersion="1" GCamera:MicroVideoOffset="250")", 1000,
         EmbeddedMovie{750, 250}},
        {"<GCamera:MicroVideo>1</GCamera:MicroVideo>\n<GCamera:MicroVideoOffset>40</"
         "GCamera:MicroVideoOffset>",
         100, EmbeddedMovie{60, 40}},
        {container, 300, std::nullopt},  // the movie would be the whole file
        {R"(GCamera:MicroVideo="0" GCamera:MicroVideoOffset="250")", 1000, std::nullopt},
        {R"(GCamera:MicroVideo="1" GCamera:MicroVideoOffset="-5")", 1000, std::nullopt},
        {R"(XGCamera:MicroVideo="1" GCamera:MicroVideoOffset="5")", 1000, std::nullopt},
        {"", 1000, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(embeddedMovieOf(c.xmp, c.size), c.movie) << c.xmp;
}

TEST(PhotoMetadataTest, ReadsWhatAPhotoCarries) {
    const auto motion = readPhotoMetadata(fixture("motion-photo.jpg"));
    ASSERT_TRUE(motion) << motion.error();
    ASSERT_TRUE(motion->movie);
    // The motion photo ends with the bytes of short.mp4, so the movie's offset is everything
    // before them.
    const uint64_t movieSize = bytesOf(fixture("short.mp4")).size();
    EXPECT_EQ(motion->movie->length, movieSize);
    EXPECT_EQ(motion->movie->offset, bytesOf(fixture("motion-photo.jpg")).size() - movieSize);
    EXPECT_FALSE(motion->location);

    const auto located = readPhotoMetadata(fixture("gps.jpg"));
    ASSERT_TRUE(located) << located.error();
    EXPECT_TRUE(located->location);
    EXPECT_FALSE(located->movie);

    const auto identified = readPhotoMetadata(fixture("live-identified.jpg"));
    ASSERT_TRUE(identified) << identified.error();
    EXPECT_EQ(identified->contentIdentifier, "5C1F0A3E-LIVE-0700");
    const auto movie = movies::MovieFile::open(fixture("live-identified.mov"));
    ASSERT_TRUE(movie) << movie.error();
    EXPECT_EQ(movieContentIdentifier(**movie), "5C1F0A3E-LIVE-0700");

    // Other formats, even a cut GIF, read without error and carry nothing.
    for (const char* plain : {"whole.jpg", "heic-with-thumbnail.heic", "quadrants.webp", "truncated.gif"}) {
        const auto read = readPhotoMetadata(fixture(plain));
        ASSERT_TRUE(read) << plain << ": " << read.error();
        EXPECT_FALSE(read->location) << plain;
        EXPECT_FALSE(read->movie) << plain;
        EXPECT_EQ(read->contentIdentifier, "") << plain;
    }
}

TEST(PhotoMetadataTest, AMarkedMovieThatIsNoMovieIsNone) {
    quillaby::test::TempFolder temp;
    // The marks stay, the movie's bytes are replaced by a JPEG's.
    std::string photo = bytesOf(fixture("motion-photo.jpg"));
    const size_t movieSize = bytesOf(fixture("short.mp4")).size();
    // Only the movie's first 16 bytes become 'x'. The read still succeeds, but the marks alone do
    // not make a movie.
    photo.replace(photo.size() - movieSize, 16, std::string(16, 'x'));
    const std::string path = temp.path() + "/fake.jpg";
    std::ofstream(path, std::ios::binary) << photo;
    const auto read = readPhotoMetadata(path);
    ASSERT_TRUE(read) << read.error();
    EXPECT_FALSE(read->movie);
}

TEST(PhotoMetadataTest, TakesTheMovieOutWithoutChangingThePhoto) {
    quillaby::test::TempFolder temp;
    const std::string photo = fixture("motion-photo.jpg");
    const std::string before = bytesOf(photo);
    const auto read = readPhotoMetadata(photo);
    ASSERT_TRUE(read && read->movie);
    const std::string target = temp.path() + "/motion.mp4";
    // The copy appears at the target only on commit, and the photo's bytes stay as they were.
    auto staged = stageEmbeddedMovie(photo, *read->movie, target);
    ASSERT_TRUE(staged) << staged.error();
    EXPECT_FALSE(std::filesystem::exists(target));  // not in place before it is committed
    ASSERT_TRUE((*staged)->commit());
    EXPECT_EQ(bytesOf(target), bytesOf(fixture("short.mp4")));
    EXPECT_EQ(bytesOf(photo), before);

    // A photo that ends before the movie its marks name leaves nothing.
    const std::string cut = temp.path() + "/cut.jpg";
    std::ofstream(cut, std::ios::binary) << before.substr(0, before.size() - 10);
    // Ten bytes short, the photo no longer holds the whole range, so staging fails and leaves no
    // file.
    auto short_ = stageEmbeddedMovie(cut, *read->movie, temp.path() + "/cut.mp4");
    EXPECT_FALSE(short_);
    EXPECT_FALSE(std::filesystem::exists(temp.path() + "/cut.mp4"));
}

}  // namespace
}  // namespace quillaby::imaging
