/*
 * Reads and writes the info.txt fields. Reading checks that the file exists, reads it with a size
 * cap and hands the text to parsePhotoInfo, which takes up to four lines through splitLines.
 * Writing passes each field through formatPhotoInfo, which keeps every field on one line, so a
 * later read finds the same four lines again.
 */
#include "album/photo_info.h"

#include <unistd.h>

#include "album/album_layout.h"
#include "album/folder_date_title.h"
#include "album/html_names.h"
#include "core/atomic_file.h"

namespace quillaby::album {

std::vector<std::string> splitLines(const std::string& text, size_t maxLines) {
    std::vector<std::string> lines;
    size_t start = 0;
    // For example, "a\r\nb\rc\nd" gives "a", "b" and "c\nd". A text ending in a line end gives no
    // empty last line, and an empty text gives no lines.
    while (start < text.size() && lines.size() < maxLines) {
        const size_t cr = text.find('\r', start);
        if (cr == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, cr - start));
        start = cr + 1;
        if (start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

core::Result<std::optional<PhotoInfo>> readPhotoInfo(const std::string& path) {
    // Four lines; a description may be long, but not this long. The file travels with photo
    // folders, so its size is not to be trusted.
    constexpr size_t kMaxBytes = size_t{4} << 20;
    // A missing file is no failure but nullopt; anything else that exists is left to readSmallFile
    // to accept or refuse.
    if (::access(path.c_str(), F_OK) != 0) return std::optional<PhotoInfo>();
    core::Result<std::string> content = core::readSmallFile(path, kMaxBytes);
    if (!content) return core::Failure{content.error()};
    return std::optional<PhotoInfo>(parsePhotoInfo(*content));
}

PhotoInfo parsePhotoInfo(const std::string& content) {
    const std::vector<std::string> lines = splitLines(content, 4);
    PhotoInfo info;
    info.lineCount = static_cast<int>(lines.size());
    std::string* fields[] = {&info.title, &info.description, &info.indexImageSource, &info.stylePath};
    // splitLines takes at most four lines, so each index has a field; fields past lineCount stay
    // empty.
    for (size_t i = 0; i < lines.size(); ++i) *fields[i] = lines[i];
    return info;
}

std::string formatPhotoInfo(const PhotoInfo& info) {
    return titleOnOneLine(info.title) + kLineEnd + descriptionToHtml(info.description) + kLineEnd +
           info.indexImageSource + kLineEnd + titleOnOneLine(info.stylePath) + kLineEnd;
}

core::Status writePhotoInfo(const std::string& path, const PhotoInfo& info) {
    if (info.indexImageSource.find_first_of("\r\n") != std::string::npos)
        return core::Failure{"The photo name \"" + info.indexImageSource +
                             "\" holds a line break, so it cannot be the index image."};
    return core::writeFileAtomically(path, formatPhotoInfo(info));
}

std::string descriptionToHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // "a\r\nb" gives "a<br>b", and "a\nb" gives "ab".
        if (c == '\r')
            out += "<br>";
        else if (c != '\n')
            out += c;
    }
    return out;
}

std::string titleOnOneLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A CR LF pair makes one space: "a\r\nb" gives "a b", while "a\n\rb" gives two spaces.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        out += (text[i] == '\r' || text[i] == '\n') ? ' ' : text[i];
    }
    return out;
}

std::string defaultAlbumTitle(const std::string& folderName, const core::JobHost& host) {
    if (auto date = folderDateTitle(folderName, host)) return *date;
    // The title is HTML, as typed; a folder's name is text and must not become markup.
    return htmlNameTextKeepingBytes(folderName);
}

}  // namespace quillaby::album
