#pragma once
// The path on a start's command line, turned into the folder that is handed to the queue file: a
// folder stays as given, an album page stands for the folder its album was made from, and any
// other file for the folder that holds it.

#include <string>
#include <vector>

namespace quillaby::services {

// The arguments after the program's name as one text, joined by single spaces, the way a shell
// split an unquoted path with spaces.
std::string commandLineText(const std::vector<std::string>& arguments);

// The folder to queue for the command-line text:
//   1. A text that begins with a double quote loses its first and last character.
//   2. A relative path is taken from workingFolder (the starting copy's own folder, which the
//      running copy does not share).
//   3. A path that names a folder is kept as it is, with or without its trailing "/".
//   4. A path that contains "album" in any letter case is read as an album page,
//      COLLECTION/Album/NAME.htm, and stands for COLLECTION/NAME/ (a page name without "." stays
//      whole). When that folder does not exist the path is treated as in 5 instead, so that a
//      photo inside, say, "Albums/Rome/" still hands over its own folder.
//   5. Anything else is cut after its last "/": a file's folder, a missing folder's parent.
// An empty text gives an empty path.
std::string normaliseCommandLinePath(std::string text, const std::string& workingFolder);

}  // namespace quillaby::services
