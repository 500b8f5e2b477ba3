/*
 * Turns the command-line text of a start into the folder to queue. commandLineText rejoins the
 * arguments; normaliseCommandLinePath strips quotes, anchors relative paths at workingFolder, then
 * tries an existing folder, an album page's image folder, and otherwise cuts after the last slash.
 */
#include "services/command_line_path.h"

#include <algorithm>
#include <cctype>

#include "album/album_layout.h"
#include "core/file_system.h"

namespace quillaby::services {

namespace {

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Up to and including the last "/"; empty when there is none.
std::string cutAfterLastSlash(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::string commandLineText(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) {
        if (!text.empty()) text += ' ';
        text += argument;
    }
    return text;
}

std::string normaliseCommandLinePath(std::string text, const std::string& workingFolder) {
    // A lone quote becomes empty; the last character is dropped whether or not it is a quote.
    if (!text.empty() && text.front() == '"') text = text.size() >= 2 ? text.substr(1, text.size() - 2) : "";
    if (text.empty()) return {};
    if (text.front() != '/') text = album::folderWithSlash(workingFolder) + text;

    if (core::folderExists(text)) return text;
    if (lowerCase(text).find("album") != std::string::npos) {
        const auto folder = album::imageFolderOfAlbumPage(text);
        if (folder && core::folderExists(*folder)) return *folder;
    }
    // For example "/photos/a.jpg" gives "/photos/"; text without a "/" gives an empty path.
    return cutAfterLastSlash(text);
}

}  // namespace quillaby::services
