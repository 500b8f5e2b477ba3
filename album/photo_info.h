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

// Line 1 of an info.txt, read from the file's start whatever its size: what the album index page
// shows of an album. nullopt when there is no such file; a failure when it is no readable regular
// file.
core::Result<std::optional<std::string>> readPhotoInfoTitle(const std::string& path);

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
// date in the long date format, else the folder name, kept as it is but for what could become
// markup (htmlNameTextKeepingBytes).
std::string defaultAlbumTitle(const std::string& folderName, const core::JobHost& host);

// The title of a collection without "info.txt": its folder path (ending in "/"), in which a path
// inside a home folder is written from "~" (~/Pictures/Trips/), so that a published page names no
// user; as text (htmlNameText). An empty or root home changes nothing.
std::string defaultIndexTitle(const std::string& collectionFolder, const std::vector<std::string>& homes);
// The user's home folder as named ($HOME, else the password database's entry) and, when a link
// leads elsewhere, as resolved; none when nothing names one.
std::vector<std::string> homeFolders();

// Splits text into lines: CR LF or a lone CR ends a line, a lone LF stays inside; text after the
// last line end is a last line. At most maxLines lines are taken.
std::vector<std::string> splitLines(const std::string& text, size_t maxLines);

}  // namespace quillaby::album
