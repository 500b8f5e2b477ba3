#pragma once
// Where things live: the application folder, the folders of an album and its collection, and the
// file patterns of a folder's photos, movies and styles (core/file_system.h lists them).
//
// Folder paths that something is appended to end in "/"; the folder browser's current path does
// not (except "/" itself). Names are compared the way the platform's file lists did: letter case
// ignored (ASCII), byte order as the tie-break.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_names.h"
#include "core/file_system.h"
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

// The folder browser's path in its canonical form: absolute, no "." or "..", no trailing "/"
// except for "/" itself.
std::string normalFolderPath(const std::string& path);
// currentPath + "/" (just "/" for the root).
std::string folderWithSlash(const std::string& currentPath);
// The last name of a folder path ("" for "/").
std::string lastName(const std::string& path);

// Where the files of one image folder's album go. Worked out once (one look at the file system)
// when a folder is opened; a job takes it with its other values and every step reads it.
struct AlbumLayout {
    std::string imageFolder;      // ends in "/"
    std::string folderName;       // its last name ("" for "/")
    std::string infoFile;         // imageFolder + "info.txt": the album's details
    std::string thumbnailFolder;  // imageFolder + "index/"
    std::string thumbnailLink;    // "index/": the thumbnail folder as a page links it from imageFolder
    // thumbnailFolder + "web/": copies made for browsers that cannot show the original, named by the
    // whole file name plus their own extension (IMG_0001.HEIC.jpg, IMG_0003.MOV.mp4).
    std::string webFolder;
    // thumbnailFolder + "2x/": sharp thumbnails, twice the pixels of the thumbnails, named as they
    // are, for screens of more than one device pixel per pixel.
    std::string sharpFolder;

    // The output of the collection the image folder belongs to. The root "/" and the top folder of
    // any mounted file system have none: an album can only be made for a folder inside another.
    struct Collection {
        std::string folder;       // CollectionFolder: the folder that holds imageFolder, ends in "/"
        std::string infoFile;     // folder + "info.txt": the album index page's details
        std::string styleFolder;  // folder + "HTML/": the collection's own styles
        std::string albumFolder;  // folder + "Album/"
        std::string imgFolder;    // albumFolder + "img/": style resources and index images
        std::string imgLink;      // "img\\": imgFolder as the index page links it (browsers read "/")
        std::string pageName;     // folderName + ".htm"
        std::string albumPage;    // albumFolder + pageName
        std::string indexPage;    // albumFolder + "index.htm"
        std::string indexImage;   // imgFolder + folderName + ".jpg": the album's picture on the index page
        // The advisory lock a run holds from listing albumFolder until its index page is written, so
        // that sibling runs of one collection do not drop each other's albums: hidden, matched by no
        // listing pattern, and there only while a run holds it.
        std::string lockFile;
    };
    std::optional<Collection> collection;
};

// The layout of an image folder (with or without its trailing "/").
AlbumLayout albumLayout(const std::string& imageFolder);

// The album index page's name.
inline constexpr const char* kIndexPageName = "index.htm";
// Whether the image folder's album page would be the album index page: a folder named "index",
// letter case ignored, as the index compiler and case-blind file systems and servers see it.
bool albumPageIsIndexPage(const AlbumLayout& layout);

// The details file of a folder (ends in "/"): folder + "info.txt".
std::string infoFileOf(const std::string& folder);

// The image folder an album page stands for: COLLECTION/Album/NAME.htm gives COLLECTION/NAME/ (a
// page name without "." stays whole); nothing when the page has no collection folder above it.
std::optional<std::string> imageFolderOfAlbumPage(const std::string& page);

// The thumbnail of a photo or movie, named by the table of kinds (core::thumbnailName: Beach.JPEG
// -> Beach.jpg, IMG_0001.HEIC -> IMG_0001.HEIC.jpg), in the thumbnail folder.
std::string thumbnailName(const std::string& name);

// The thumbnail names of one folder's photos and movies, each picture's its own. A newer kind's
// whole-name thumbnail (clip.mp4 -> clip.mp4.jpg) is also what the classic rule names the
// thumbnail of a file named after it (clip.mp4.jpg, clip.mp4.gif): that picture alone then takes
// its whole name followed by ".jpeg" (clip.mp4.jpeg), which no rule gives any other picture and
// which is the same on every run. Names are compared ignoring letter case, as a case-blind disk
// would. Every other picture keeps thumbnailName; classic pictures that share a name among
// themselves (a.jpg beside a.avi) share it as they always have.
class ThumbnailNames {
public:
    ThumbnailNames(const core::FileNames& photos, const core::FileNames& movies);

    // The thumbnail name of one of the folder's pictures.
    std::string of(const std::string& name) const;
    // The pictures that have their usual name back while a thumbnail under their distinct name
    // (distinctPath) is still in the layout's thumbnail folder, left by a collision that is gone.
    // The usual name then holds the other picture's thumbnail, however current it looks.
    core::FileNames reclaimed(const AlbumLayout& layout) const;
    // Where a picture's thumbnail goes under its distinct name.
    std::string distinctPath(const AlbumLayout& layout, const std::string& name) const;

private:
    std::vector<std::string> m_distinct;  // the pictures that take a distinct name, sorted
    std::vector<std::string> m_newKinds;  // the other pictures of newer kinds
};

std::string thumbnailPath(const AlbumLayout& layout, const ThumbnailNames& names, const std::string& name);

// A photo's sharp thumbnail: its thumbnail's name in the sharp folder; and as the album page links
// it from the image folder ("index/2x/...", link form).
std::string sharpThumbnailPath(const AlbumLayout& layout, const ThumbnailNames& names,
                               const std::string& name);
std::string sharpThumbnailLink(const AlbumLayout& layout, const std::string& thumbnailNameLink);

// The copies for browsers in the web folder, named by the whole file name: a photo's display
// copy (IMG_0001.HEIC.jpg) or a large photo's web copy (IMG_0002.JPG.jpg), and a movie's remux or browser
// copy (IMG_0003.MOV.mp4).
std::string displayCopyPath(const AlbumLayout& layout, const std::string& name);
std::string webMoviePath(const AlbumLayout& layout, const std::string& name);
// The same as the album page links them from the image folder ("index/web/...", link form).
std::string displayCopyLink(const AlbumLayout& layout, const std::string& nameLink);
std::string webMovieLink(const AlbumLayout& layout, const std::string& nameLink);

// The pictures of the application folder: a movie's placeholder (AVI.jpg for "*.avi", MPEG.jpg
// for the others) and the stand-in of an album without index image.
std::string moviePlaceholderPath(const std::string& applicationFolder, const std::string& movieName);
std::string noImagePath(const std::string& applicationFolder);
// The stand-in thumbnail of a photo that cannot be decoded.
std::string damagedPhotoPath(const std::string& applicationFolder);

// What killed runs left in the folders that the jobs of an image folder write (the image folder,
// its thumbnail folder, AlbumFolder and its img folder): their abandoned temporary files are
// removed (core/atomic_file.h). Every job runs this first.
void removeAbandonedFiles(const AlbumLayout& layout);
// For a job run inside another (Create Photo Album runs the other two), which has removed them.
enum class AbandonedFiles { Remove, AlreadyRemoved };

}  // namespace quillaby::album
