/*
 * Tests the table of file kinds and everything that must agree with it. Each row's extension must
 * be unique and found by kindOfName whatever its case. The classic patterns must match fixed
 * lists, and sniffContent must tell each format from its leading bytes. The desktop entry's
 * MimeType line and the README's kinds list must match the table exactly. Those last two read the
 * files named by QUILLABY_DESKTOP_ENTRY and QUILLABY_README and fail at once if they cannot be
 * opened.
 */
#include "core/file_kinds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace quillaby::core {
namespace {

using namespace std::string_literals;

TEST(FileKinds, EveryExtensionHasOneRowFoundIgnoringCase) {
    std::set<std::string> seen;
    for (const FileKind& kind : fileKinds()) {
        const std::string extension(kind.extension);
        // insert reports false for a repeat, so a duplicated extension fails here.
        EXPECT_TRUE(seen.insert(extension).second) << extension;
        // "A." plus the upper-cased extension, e.g. jpg becomes A.JPG; lookup must return this
        // very row, compared by address.
        std::string upper = "A." + extension;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(kindOfName(upper), &kind) << upper;
        EXPECT_NE(kind.derived & kThumbnail, 0u) << extension;
    }
    EXPECT_EQ(kindOfName("notes.txt"), nullptr);
    // A bare extension with no name and dot before it is no match.
    EXPECT_EQ(kindOfName("jpg"), nullptr);
    EXPECT_EQ(kindOfName("IMG.HEIC")->reader, Reader::Heif);
    EXPECT_NE(kindOfName("IMG.HEIC")->derived & kDisplayCopy, 0u);
    EXPECT_FALSE(kindOfName("IMG.HEIC")->browserShows);
    EXPECT_EQ(kindOfName("a.mpg")->reader, Reader::MoviePlaceholder);
    EXPECT_EQ(kindOfName("a.MOV")->media, Media::Movie);
}

TEST(FileKinds, ClassicPatternsAreTodaysLists) {
    EXPECT_EQ(kindPatterns(Media::Photo, KindSet::Classic),
              (std::vector<std::string>{"*.jpg", "*.jpeg", "*.gif", "*.bmp"}));
    EXPECT_EQ(kindPatterns(Media::Movie, KindSet::Classic),
              (std::vector<std::string>{"*.mpg", "*.avi", "*.mpeg"}));
    // The full sets are only counted, nine per media, not listed.
    EXPECT_EQ(kindPatterns(Media::Photo, KindSet::All).size(), 9u);
    EXPECT_EQ(kindPatterns(Media::Movie, KindSet::All).size(), 9u);
}

std::vector<unsigned char> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Builds an ISO file head: a ftyp box of size, "ftyp", the major brand, four zero bytes, then the
// compatible brands, followed by an empty 8-byte mdat box header. E.g. ftyp("heic", "mif1heic")
// makes a 16-byte body and a box size of 24.
std::vector<unsigned char> ftyp(const std::string& major, const std::string& compatible) {
    const std::string box = major + std::string("\0\0\0\0", 4) + compatible;
    const size_t size = 8 + box.size();
    // Only the size's low byte is set, so this serves boxes under 256 bytes.
    std::string head{'\0', '\0', '\0', static_cast<char>(size)};
    return bytes(head + "ftyp" + box + std::string("\0\0\0\x08mdat", 8));
}

TEST(FileKinds, SniffingTellsEachKindByItsFirstBytes) {
    // Truncated heads, two JPEG bytes or a bare BM, must stay Unknown. An avif brand among the
    // compatible ones gives Avif even under a mif1 major brand. A lone wide box counts as an ISO
    // movie.
    const struct {
        std::vector<unsigned char> head;
        Content content;
    } cases[] = {
        {{0xff, 0xd8, 0xff, 0xe0}, Content::Jpeg},
        {{0xff, 0xd8}, Content::Unknown},
        {bytes("GIF89a\x10\0\x10\0"s), Content::Gif},
        {bytes("GIF87a"), Content::Gif},
        {bytes("BM" + std::string(24, '\0')), Content::Bmp},
        {bytes("BM"), Content::Unknown},
        {bytes("\x89PNG\r\n\x1a\n"), Content::Png},
        {bytes("RIFF\x10\0\0\0WEBPVP8 "s), Content::Webp},
        {bytes("RIFF\x10\0\0\0AVI LIST"s), Content::Avi},
        {ftyp("heic", "mif1heic"), Content::Heif},
        {ftyp("mif1", "mif1miaf"), Content::Heif},
        {ftyp("avif", "avifmif1miaf"), Content::Avif},
        {ftyp("mif1", "avifmif1"), Content::Avif},
        {ftyp("isom", "isomiso2avc1mp41"), Content::IsoMovie},
        {ftyp("qt  ", "qt  "), Content::IsoMovie},
        {ftyp("3gp4", "isom3gp4"), Content::IsoMovie},
        {bytes(std::string("\0\0\0\x08wide", 8)), Content::IsoMovie},
        {{0x1a, 0x45, 0xdf, 0xa3, 0x9f}, Content::Matroska},
        {{0x00, 0x00, 0x01, 0xba, 0x44}, Content::MpegPs},
        {{0x00, 0x00, 0x01, 0xb3, 0x14}, Content::MpegPs},
        {bytes("These are my holiday notes"), Content::Unknown},
        {{}, Content::Unknown},
    };
    // On failure the message shows at most the first 12 bytes of the head.
    for (const auto& [head, content] : cases)
        EXPECT_EQ(sniffContent(head.data(), head.size()), content)
            << std::string(head.begin(), head.begin() + std::min<size_t>(head.size(), 12));
}

// The desktop entry offers the program for folders and for the photo kinds it lists by default.
TEST(FileKinds, DesktopEntryOffersTheListedKinds) {
    std::ifstream file(QUILLABY_DESKTOP_ENTRY);
    ASSERT_TRUE(file);
    std::string line;
    std::string offered;
    while (std::getline(file, line))
        if (line.rfind("MimeType=", 0) == 0) offered = line.substr(9);
    std::string expected = "inode/directory;";
    // Mime types shared by several rows are offered once, at their first place, photos before
    // movies.
    std::set<std::string_view> types;
    // Every photo kind, then the movies a browser or our frame reader knows (the classic movie
    // kinds only ever get a placeholder, so the entry does not offer them).
    for (const Media media : {Media::Photo, Media::Movie})
        for (const FileKind& kind : fileKinds())
            if (kind.media == media && (media == Media::Photo || !kind.classic) &&
                types.insert(kind.mimeType).second)
                expected += std::string(kind.mimeType) + ";";
    EXPECT_EQ(offered, expected);
}

// The README's list of kinds names exactly the extensions of the table, each under its media.
TEST(FileKinds, TheReadmeListsEveryKindOfTheTable) {
    std::ifstream file(QUILLABY_README);
    ASSERT_TRUE(file);
    std::string line, media;
    bool inList = false;
    std::map<std::string, std::set<std::string>> listed;
    while (std::getline(file, line)) {
        // The list runs from a line with the kinds opening comment to the closing one, which ends
        // reading.
        if (line.find("<!-- kinds") != std::string::npos) inList = true;
        if (line.find("<!-- /kinds -->") != std::string::npos) break;
        if (!inList) continue;
        if (line.rfind("- Photos:", 0) == 0) media = "photo";
        if (line.rfind("- Movies:", 0) == 0) media = "movie";
        // Each backticked token starting with a dot, e.g. `.jpg`, adds jpg under the media of the
        // latest Photos or Movies line.
        for (size_t at = line.find("`."); at != std::string::npos; at = line.find("`.", at + 1)) {
            const size_t end = line.find('`', at + 1);
            // A backtick without a closing one is ignored.
            if (end != std::string::npos) listed[media].insert(line.substr(at + 2, end - at - 2));
        }
    }
    std::map<std::string, std::set<std::string>> table;
    for (const FileKind& kind : fileKinds())
        table[kind.media == Media::Photo ? "photo" : "movie"].insert(std::string(kind.extension));
    // Map equality fails on an extension missing from either side or listed under the wrong media.
    EXPECT_EQ(listed, table);
}

}  // namespace
}  // namespace quillaby::core
