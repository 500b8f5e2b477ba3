#pragma once
// The photo information file "info.txt": four CR LF lines (title, description in its HTML form,
// index-image source, style path), written and read as they stand. The collection folder's
// "info.txt" has the same layout and describes the album index page.

#include <optional>
#include <string>
#include <vector>

#include "core/job_host.h"
#include "core/result.h"

namespace quillaby::album {

struct PhotoInfo {
    std::string title;
    std::string description;
    std::string indexImageSource;
    std::string stylePath;
    // How many of the four lines the file held (a short file gives fewer); 4 for written info.
    int lineCount = 4;
};

// Reads up to four lines (CR LF or a lone CR ends a line). nullopt when there is no such file; a
// failure when the name is not a readable regular file of sensible size.
core::Result<std::optional<PhotoInfo>> readPhotoInfo(const std::string& path);

// The fields of an info.txt's content: up to four lines, as readPhotoInfo takes them.
PhotoInfo parsePhotoInfo(const std::string& content);

// The four lines, each followed by CR LF. Nothing can break a line: the title's line breaks
// become spaces and the description's "<br>".
std::string formatPhotoInfo(const PhotoInfo& info);
// Replaces the file atomically. An index-image source holding a line break is refused.
core::Status writePhotoInfo(const std::string& path, const PhotoInfo& info);

// A multi-line description in the form the file keeps: every CR becomes "<br>", every LF is
// dropped. Text without CR and LF is returned unchanged, so the rule can run again and again.
std::string descriptionToHtml(const std::string& text);
// A title on one line: every CR LF, CR or LF becomes a space.
std::string titleOnOneLine(const std::string& text);

// The title of a folder without "info.txt", in the HTML form the title field holds: its folder
// date in the long date format, else the folder name as text (htmlNameText).
std::string defaultAlbumTitle(const std::string& folderName, const core::JobHost& host);

// Splits text into lines: CR LF or a lone CR ends a line, a lone LF stays inside; text after the
// last line end is a last line. At most maxLines lines are taken.
std::vector<std::string> splitLines(const std::string& text, size_t maxLines);

}  // namespace quillaby::album
