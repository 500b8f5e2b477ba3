#pragma once
// Where things live: the application folder, the folders of an album and its collection, and the
// listing of a folder's photos, movies and styles.
//
// Folder paths that something is appended to end in "/"; the folder browser's current path does
// not (except "/" itself). Names are compared the way the platform's file lists did: letter case
// ignored (ASCII), byte order as the tie-break.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillaby::album {

inline constexpr const char* kApplicationTitle = "Quillaby";
inline constexpr const char* kLineEnd = "\r\n";

// File patterns of the folder browser's lists.
inline const std::vector<std::string> kPhotoPatterns{"*.jpg", "*.jpeg", "*.gif", "*.bmp"};
inline const std::vector<std::string> kMoviePatterns{"*.mpg", "*.avi", "*.mpeg"};
inline const std::vector<std::string> kStylePatterns{"*.htm"};

// The folder of the running executable, without a trailing "/".
std::string applicationFolder();

bool equalsIgnoringCase(std::string_view a, std::string_view b);
// Case-insensitive order with byte order as the tie-break: a strict weak (in fact total) order.
bool fileNameLess(std::string_view a, std::string_view b);

// True when name matches one of patterns ("*.jpg" style, letter case ignored).
bool matchesPatterns(std::string_view name, const std::vector<std::string>& patterns);

struct FileListing {
    bool ok = false;
    std::vector<std::string> names;  // bare file names in file-name order
    std::string error;               // why the folder could not be listed
};
// The regular files of folder matching patterns. A folder that does not exist is an error.
FileListing listFiles(const std::string& folder, const std::vector<std::string>& patterns);
// Every regular file of folder.
FileListing listAllFiles(const std::string& folder);

// The name of a file derived from `name`: its stem up to and including the last "." followed by
// extension ("IMG_01.JPEG", "jpg" -> "IMG_01.jpg"). A name without "." gets "." + extension.
std::string derivedName(const std::string& name, const std::string& extension);
// `name` up to and including its last "." (the whole name followed by "." when there is none).
std::string nameStem(const std::string& name);

// The folder browser's path in its canonical form: absolute, no "." or "..", no trailing "/"
// except for "/" itself.
std::string normalFolderPath(const std::string& path);
// currentPath + "/" (just "/" for the root).
std::string folderWithSlash(const std::string& currentPath);
// The last name of a folder path ("" for "/").
std::string lastName(const std::string& path);

// The folder that holds the image folder, ending in "/". The root "/" and the top folder of any
// mounted file system have none: an album can only be made for a folder inside another folder. Accepts the image folder with or without "/".
std::optional<std::string> collectionFolder(const std::string& imageFolder);
// collectionFolder + "Album/".
std::optional<std::string> albumFolder(const std::string& imageFolder);
// The album page of an image folder: AlbumFolder + folder name + ".htm"; "" at the root.
std::string albumPagePath(const std::string& imageFolder);
// AlbumFolder + "index.htm"; "" at the root.
std::string albumIndexPagePath(const std::string& imageFolder);

bool fileExists(const std::string& path);    // a regular file (symbolic links followed)
bool folderExists(const std::string& path);  // a directory (symbolic links followed)

// Creates the folder when it does not exist; false with a reason otherwise.
bool ensureFolder(const std::string& path, std::string* error);

// "<what> <path>: <strerror(errnum)>"
std::string systemError(const std::string& what, const std::string& path, int errnum);

}  // namespace quillaby::album
