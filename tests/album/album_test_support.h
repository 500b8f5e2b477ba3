#pragma once
// Fixtures for the album tests: a scratch folder, small files and JPEGs of a chosen size, and an
// application folder with a style whose segments are easy to read in a page.

#include <string>
#include <vector>

#include "core/job_result.h"
#include "tests/support/recording_host.h"
#include "tests/support/temp_folder.h"

namespace quillaby::album {
class AlbumSession;
struct AlbumResult;
}  // namespace quillaby::album

namespace quillaby::album::test {

using quillaby::test::RecordingHost;
using quillaby::test::TempFolder;

void writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);
// A grey baseline JPEG of the given size (parent folders are created).
void writeJpeg(const std::string& path, int width, int height, unsigned char grey = 128);
// Names in a folder, sorted; empty when it does not exist.
std::vector<std::string> folderEntries(const std::string& path);
bool exists(const std::string& path);

// The marker style: segment k is written "[k]" so a page reads as the sequence of its segments,
// e.g. "[0]Trip[1]Title[2]...[10]\r\n". One line, so every segment but the last is exactly "[k]".
std::string markerStyle();

// <root>/app: HTML/~Default.htm (the marker style), HTML/~Default/{a.css,b.gif}, noimage.jpg 50x40.
// Returns the application folder (no trailing "/").
std::string makeApplicationFolder(const std::string& root);

// Create Photo Album and Create Album Index on the session's current folder, as the window runs
// them (compileAlbum records the style used as SelectedStyle).
AlbumResult compile(AlbumSession& session, core::JobHost& host);
core::JobResult compileIndex(const AlbumSession& session, core::JobHost& host);

// Replaces the date of the album information line ("on 12/7/2001") by "on DATE".
std::string maskDate(const std::string& page);

}  // namespace quillaby::album::test
