/*
 * Builds the paths of the installed and default styles. It turns a style file's bytes into CR LF
 * lines and cuts them into the eleven segments around the placeholders. readAlbumStyle chains
 * these steps, falling back to the default style when the asked-for file is missing.
 */
#include "album/album_style.h"

#include "album/album_layout.h"
#include "core/atomic_file.h"
#include "core/file_system.h"

namespace quillaby::album {

std::string installedStyleFolder(const std::string& applicationFolder) {
    return applicationFolder + "/HTML/";
}

std::string defaultStylePath(const std::string& applicationFolder) {
    return installedStyleFolder(applicationFolder) + "~Default.htm";
}

std::string recordedStylePath(const std::string& path, const std::string& applicationFolder) {
    // "Blue.htm" with "/opt/q" gives "/opt/q/HTML/Blue.htm"; an absolute or empty path stays as it
    // is.
    if (path.empty() || path.front() == '/') return path;
    return installedStyleFolder(applicationFolder) + path;
}

std::optional<std::string> joinStyleLines(const std::string& bytes) {
    if (bytes.empty()) return std::nullopt;
    std::string text;
    // Two bytes more make room for the CR LF added after the last line.
    text.reserve(bytes.size() + 2);
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t cr = bytes.find('\r', start);
        if (cr == std::string::npos) {
            text.append(bytes, start, std::string::npos);
            text += kLineEnd;
            break;
        }
        text.append(bytes, start, cr - start);
        text += kLineEnd;
        start = cr + 1;
        // "a\nb\rc\r\n" becomes "a\nb\r\nc\r\n". A CR at the very end ends the loop, so it gets no
        // extra empty line.
        if (start < bytes.size() && bytes[start] == '\n') ++start;
    }
    return text;
}

std::optional<TemplateSegments> cutStyle(const std::string& text) {
    TemplateSegments segments;
    size_t position = 0;
    for (size_t k = 0; k < kStylePlaceholders.size(); ++k) {
        const std::string_view placeholder = kStylePlaceholders[k];
        // The search starts after the previous placeholder, which keeps the order.
        const size_t match = text.find(placeholder, position);
        if (match == std::string::npos) return std::nullopt;
        segments.text[k] = text.substr(position, match - position);
        position = match + placeholder.size();
    }
    segments.text[10] = text.substr(position);
    return segments;
}

core::Result<AlbumStyle> readAlbumStyle(const std::string& stylePath, const std::string& applicationFolder) {
    // Far beyond any page design; a larger file is not a style.
    constexpr size_t kMaxStyleBytes = size_t{16} << 20;
    const std::string path =
        (stylePath.empty() || !core::fileExists(stylePath)) ? defaultStylePath(applicationFolder) : stylePath;
    core::Result<std::string> bytes = core::readSmallFile(path, kMaxStyleBytes);
    if (!bytes) return core::Failure{"The album style cannot be read. " + bytes.error()};
    const auto text = joinStyleLines(*bytes);
    std::optional<TemplateSegments> segments;
    // An empty file gives no text and so fails with the placeholder message.
    if (text) segments = cutStyle(*text);
    if (!segments)
        return core::Failure{
            "The album style " + path +
            " lacks a placeholder or holds them out of order (each of {INSERT Page Title} to "
            "{INSERT Album Information} once, in order)."};
    return AlbumStyle{std::move(*segments), path};
}

std::string styleResourceFolder(const std::string& stylePath) {
    const size_t slash = stylePath.rfind('/');
    const size_t dot = stylePath.rfind('.');
    // "/a/HTML/Blue.htm" gives "/a/HTML/Blue/". In "/a/b.c/Style" the dot comes before the last
    // slash, so the result is "/a/b.c/Style/".
    const bool dotInName = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (dotInName ? stylePath.substr(0, dot) : stylePath) + "/";
}

}  // namespace quillaby::album
