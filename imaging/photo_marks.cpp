#include "imaging/photo_marks.h"

#include <charconv>
#include <cstring>

namespace quillaby::imaging {
namespace {

// The value of an XMP property, written as an attribute (name="value") or as an element
// (<name>value</name>), searched from `from`; empty when absent.
std::string_view xmpValue(std::string_view xmp, std::string_view name, size_t from = 0,
                          size_t to = std::string_view::npos) {
    const std::string_view part = xmp.substr(from, to == std::string_view::npos ? to : to - from);
    for (size_t at = part.find(name); at != std::string_view::npos; at = part.find(name, at + 1)) {
        if (at > 0 && part[at - 1] != ' ' && part[at - 1] != '<' && part[at - 1] != '\n' &&
            part[at - 1] != '\t' && part[at - 1] != '\r')
            continue;  // the end of a longer name
        size_t value = at + name.size();
        while (value < part.size() && (part[value] == ' ' || part[value] == '\n')) ++value;
        if (value >= part.size()) break;
        if (part[value] == '=' && value + 1 < part.size()) {
            const char quote = part[value + 1];
            if (quote != '"' && quote != '\'') continue;
            const size_t end = part.find(quote, value + 2);
            if (end == std::string_view::npos) break;
            return part.substr(value + 2, end - value - 2);
        }
        if (part[value] == '>') {
            const size_t end = part.find('<', value + 1);
            if (end == std::string_view::npos) break;
            return part.substr(value + 1, end - value - 1);
        }
    }
    return {};
}

std::optional<uint64_t> number(std::string_view text) {
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// How many bytes from the file's end the movie starts: the Length of the Container directory's
// MotionPhoto item (the movie is the last item), or the MicroVideo offset.
std::optional<uint64_t> movieBytesFromEnd(std::string_view xmp) {
    if (xmpValue(xmp, "GCamera:MotionPhoto") == "1") {
        for (size_t item = xmp.find("Container:Item"); item != std::string_view::npos;
             item = xmp.find("Container:Item", item + 1)) {
            const size_t end = xmp.find('>', item);
            if (xmpValue(xmp, "Item:Semantic", item, end) != "MotionPhoto") continue;
            if (const auto length = number(xmpValue(xmp, "Item:Length", item, end))) return length;
        }
    }
    if (xmpValue(xmp, "GCamera:MicroVideo") == "1") return number(xmpValue(xmp, "GCamera:MicroVideoOffset"));
    return std::nullopt;
}

}  // namespace

ExifFacts readExif(const unsigned char* tiff, size_t size) {
    ExifFacts facts;
    if (size < 8) return facts;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return facts;
    auto read = [&](const unsigned char* base, size_t offset, int bytes, bool le) -> uint32_t {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= static_cast<uint32_t>(base[offset + i]) << (8 * (le ? i : bytes - 1 - i));
        return value;
    };
    // The entries of the directory at ifd inside [base, base + limit), each asked of `found`
    // (tag, type, count, value or offset) until it says stop.
    auto entries = [&](const unsigned char* base, size_t limit, size_t ifd, bool le, auto found) {
        if (ifd < 8 || limit < 2 || ifd > limit - 2) return;
        const uint32_t count = read(base, ifd, 2, le);
        for (uint32_t i = 0; i < count; ++i) {
            const size_t entry = ifd + 2 + 12 * size_t{i};
            if (entry + 12 > limit) return;
            if (found(read(base, entry, 2, le), read(base, entry + 2, 2, le), read(base, entry + 4, 4, le),
                      read(base, entry + 8, 4, le)))
                return;
        }
    };
    size_t gps = 0, exif = 0;
    entries(tiff, size, read(tiff, 4, 4, little), little,
            [&](uint32_t tag, uint32_t, uint32_t, uint32_t value) {
                if (tag == 0x8825) gps = value;
                if (tag == 0x8769) exif = value;
                return gps && exif;
            });
    entries(tiff, size, gps, little, [&](uint32_t tag, uint32_t, uint32_t count, uint32_t) {
        facts.location = (tag == 0x0002 || tag == 0x0004) && count > 0;  // GPSLatitude, GPSLongitude
        return facts.location;
    });
    // Apple's maker note: "Apple iOS\0", a version, "MM", then a directory whose offsets count from
    // the note's start; its tag 0x0011 is the identifier a live photo's still and movie share.
    entries(tiff, size, exif, little, [&](uint32_t tag, uint32_t, uint32_t count, uint32_t offset) {
        if (tag != 0x927c) return false;
        if (offset >= size || count > size - offset || count < 16) return true;
        const unsigned char* note = tiff + offset;
        if (std::memcmp(note, "Apple iOS\0", 10) != 0 || note[12] != 'M' || note[13] != 'M') return true;
        entries(note, count, 14, false, [&](uint32_t noteTag, uint32_t type, uint32_t length, uint32_t at) {
            if (noteTag != 0x0011 || type != 2 || length <= 4 || at >= count || length > count - at)
                return noteTag == 0x0011;
            facts.contentIdentifier.assign(reinterpret_cast<const char*>(note + at), length);
            facts.contentIdentifier.erase(facts.contentIdentifier.find_last_not_of('\0') + 1);
            return true;
        });
        return true;
    });
    return facts;
}

bool tiffHasLocation(const unsigned char* tiff, size_t size) { return readExif(tiff, size).location; }

std::optional<EmbeddedMovie> embeddedMovieOf(std::string_view xmp, uint64_t fileSize) {
    const auto fromEnd = movieBytesFromEnd(xmp);
    if (!fromEnd || *fromEnd == 0 || *fromEnd >= fileSize) return std::nullopt;
    return EmbeddedMovie{fileSize - *fromEnd, *fromEnd};
}

}  // namespace quillaby::imaging
