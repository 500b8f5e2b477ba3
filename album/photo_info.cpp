#include "album/photo_info.h"

#include <unistd.h>

#include <cerrno>

#include "album/atomic_file.h"
#include "album/folder_date_title.h"
#include "album/workspace.h"

namespace quillaby::album {

std::vector<std::string> splitLines(const std::string& text, size_t maxLines) {
    std::vector<std::string> lines;
    size_t start = 0;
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

PhotoInfoRead readPhotoInfo(const std::string& path) {
    PhotoInfoRead result;
    if (!fileExists(path)) {
        // A name that exists but is no regular file (a folder called info.txt) cannot be read.
        result.exists = ::access(path.c_str(), F_OK) == 0;
        if (result.exists) result.error = "Cannot read " + path + ": not a file";
        return result;
    }
    result.exists = true;
    std::string content;
    if (!readWholeFile(path, content, &result.error)) return result;
    result.lines = splitLines(content, 4);
    result.ok = true;
    return result;
}

std::string formatPhotoInfo(const PhotoInfo& info) {
    return info.title + kLineEnd + info.description + kLineEnd + info.indexImageSource + kLineEnd +
           info.stylePath + kLineEnd;
}

bool writePhotoInfo(const std::string& path, const PhotoInfo& info, std::string* error) {
    return writeFileAtomically(path, formatPhotoInfo(info), error);
}

std::string descriptionToHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\r')
            out += "<br>";
        else if (c != '\n')
            out += c;
    }
    return out;
}

std::string defaultAlbumTitle(const std::string& folderName, const JobHost& host) {
    if (auto date = folderDateTitle(folderName, host)) return *date;
    return folderName;
}

}  // namespace quillaby::album
