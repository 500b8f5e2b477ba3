#pragma once
// The file system as the album jobs see it: folder listings in file-name order, files and folders
// that exist, names matched ignoring letter case, folders made on demand.

#include <string>
#include <vector>

#include "core/result.h"

namespace quillaby::core {

// Bare file names in file-name order.
using FileNames = std::vector<std::string>;
// The regular files of folder matching patterns. A folder that does not exist is an error.
Result<FileNames> listFiles(const std::string& folder, const std::vector<std::string>& patterns);
// Every regular file of folder.
Result<FileNames> listAllFiles(const std::string& folder);

// path itself when it names a file, else the file it names when each of its folders and its name
// are matched ignoring letter case ("/x/html/classic.htm" finds "/x/HTML/Classic.htm"), else path
// unchanged.
std::string resolveIgnoringCase(const std::string& path);

bool fileExists(const std::string& path);    // a regular file (symbolic links followed)
bool folderExists(const std::string& path);  // a directory (symbolic links followed)

// Creates the folder when it does not exist.
Status ensureFolder(const std::string& path);

}  // namespace quillaby::core
