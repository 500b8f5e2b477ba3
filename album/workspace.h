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

#include "core/file_names.h"
#include "core/result.h"

namespace quillaby::album {

inline constexpr const char* kApplicationTitle = "Quillaby";
inline constexpr const char* kLineEnd = "\r\n";

// File patterns of the folder browser's lists, from the table of kinds: the classic kinds, or with
// newKinds the phone kinds too.
std::vector<std::string> photoPatterns(bool newKinds = false);
std::vector<std::string> moviePatterns(bool newKinds = false);
inline const std::vector<std::string> kStylePatterns{"*.htm"};

// The folder of the running executable, without a trailing "/".
std::string applicationFolder();

// Bare file names in file-name order.
using FileNames = std::vector<std::string>;
// The regular files of folder matching patterns. A folder that does not exist is an error.
core::Result<FileNames> listFiles(const std::string& folder, const std::vector<std::string>& patterns);
// Every regular file of folder.
core::Result<FileNames> listAllFiles(const std::string& folder);

// The folder browser's path in its canonical form: absolute, no "." or "..", no trailing "/"
// except for "/" itself.
std::string normalFolderPath(const std::string& path);
// currentPath + "/" (just "/" for the root).
std::string folderWithSlash(const std::string& currentPath);
// The last name of a folder path ("" for "/").
std::string lastName(const std::string& path);

// The folder that holds the image folder, ending in "/". The root "/" and the top folder of any
// mounted file system have none: an album can only be made for a folder inside another folder. Accepts the
// image folder with or without "/".
std::optional<std::string> collectionFolder(const std::string& imageFolder);
// collectionFolder + "Album/".
std::optional<std::string> albumFolder(const std::string& imageFolder);
// The album page of an image folder: AlbumFolder + folder name + ".htm"; "" at the root.
std::string albumPagePath(const std::string& imageFolder);
// The album index page's name, and its path AlbumFolder + "index.htm" ("" at the root).
inline constexpr const char* kIndexPageName = "index.htm";
std::string albumIndexPagePath(const std::string& imageFolder);
// Whether the image folder's album page would be the album index page: a folder named "index",
// letter case ignored, as the index compiler and case-blind file systems and servers see it.
bool albumPageIsIndexPage(const std::string& imageFolder);
// The advisory lock a run holds from listing AlbumFolder until its index page is written, so that
// sibling runs of one collection do not drop each other's albums: AlbumFolder + ".quillaby.lock",
// hidden, matched by no listing pattern, and there only while a run holds it; "" at the root.
std::string collectionLockPath(const std::string& imageFolder);
// AlbumFolder + "img/" + folder name + ".jpg": the album's picture on the index page; "" at the root.
std::string indexImagePath(const std::string& imageFolder);

// The thumbnail of a photo or movie, named by the table of kinds (core::thumbnailName: Beach.JPEG
// -> Beach.jpg, IMG_0001.HEIC -> IMG_0001.HEIC.jpg), in ImageFolder + "index/".
std::string thumbnailName(const std::string& name);
std::string thumbnailFolder(const std::string& imageFolder);
std::string thumbnailPath(const std::string& imageFolder, const std::string& name);

// The pictures of the application folder: a movie's placeholder (AVI.jpg for "*.avi", MPEG.jpg
// for the others) and the stand-in of an album without index image.
std::string moviePlaceholderPath(const std::string& applicationFolder, const std::string& movieName);
std::string noImagePath(const std::string& applicationFolder);
// The stand-in thumbnail of a photo that cannot be decoded.
std::string damagedPhotoPath(const std::string& applicationFolder);

// path itself when it names a file, else the entry of its folder whose name matches ignoring
// letter case, else path unchanged.
std::string resolveIgnoringCase(const std::string& path);

bool fileExists(const std::string& path);    // a regular file (symbolic links followed)
bool folderExists(const std::string& path);  // a directory (symbolic links followed)

// What killed runs left in the folders that the jobs of an image folder write (the image folder,
// its thumbnail folder, AlbumFolder and its img folder): their abandoned temporary files are
// removed (core/atomic_file.h). Every job runs this first.
void removeAbandonedFiles(const std::string& imageFolder);
// For a job run inside another (Create Photo Album runs the other two), which has removed them.
enum class AbandonedFiles { Remove, AlreadyRemoved };

// Creates the folder when it does not exist.
core::Status ensureFolder(const std::string& path);

}  // namespace quillaby::album
