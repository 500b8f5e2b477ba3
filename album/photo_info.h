#pragma once
// The photo information file "info.txt": four CR LF lines (title, description in its HTML form,
// index-image source, style path), written and read as they stand. The collection folder's
// "info.txt" has the same layout and describes the album index page.

#include <optional>
#include <string>
#include <vector>

#include "album/job_host.h"

namespace quillaby::album {

struct PhotoInfo {
    std::string title;
    std::string description;
    std::string indexImageSource;
    std::string stylePath;
};

struct PhotoInfoRead {
    bool exists = false;             // false: no such file (not an error)
    bool ok = false;                 // the file was read
    std::vector<std::string> lines;  // the lines present, at most four
    std::string error;
};

// Reads up to four lines (CR LF or a lone CR ends a line). Reading stops at the end of the file,
// so a short file gives fewer lines.
PhotoInfoRead readPhotoInfo(const std::string& path);

// The four lines, each followed by CR LF.
std::string formatPhotoInfo(const PhotoInfo& info);
// Replaces the file atomically; false with a reason.
bool writePhotoInfo(const std::string& path, const PhotoInfo& info, std::string* error);

// A multi-line description in the form the file keeps: every CR becomes "<br>", every LF is
// dropped. Text without CR and LF is returned unchanged, so the rule can run again and again.
std::string descriptionToHtml(const std::string& text);

// The title of a folder without "info.txt": its folder date in the long date format, else the
// folder name.
std::string defaultAlbumTitle(const std::string& folderName, const JobHost& host);

// Splits text into lines: CR LF or a lone CR ends a line, a lone LF stays inside; text after the
// last line end is a last line. At most maxLines lines are taken.
std::vector<std::string> splitLines(const std::string& text, size_t maxLines);

}  // namespace quillaby::album
