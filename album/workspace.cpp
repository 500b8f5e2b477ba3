#include "album/workspace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "core/atomic_file.h"
#include "core/file_kinds.h"
#include "core/system_error.h"

namespace fs = std::filesystem;

namespace quillaby::album {

namespace {

core::Result<FileNames> listMatching(const std::string& folder, const std::vector<std::string>* patterns) {
    FileNames names;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return core::Failure{"Cannot list " + folder + ": " + error.message()};
    for (const fs::directory_entry& entry : it) {
        std::string name = entry.path().filename().string();
        if (patterns && !core::matchesPatterns(name, *patterns)) continue;
        std::error_code typeError;
        if (!entry.is_regular_file(typeError)) continue;  // folders, dangling links, devices
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return core::fileNameLess(a, b); });
    return names;
}

}  // namespace

std::string applicationFolder() {
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error) return ".";
    std::string folder = exe.parent_path().string();
    return folder.empty() ? "/" : folder;
}

std::vector<std::string> photoPatterns(bool newKinds) {
    return core::kindPatterns(core::Media::Photo, newKinds ? core::KindSet::All : core::KindSet::Classic);
}

std::vector<std::string> moviePatterns(bool newKinds) {
    return core::kindPatterns(core::Media::Movie, newKinds ? core::KindSet::All : core::KindSet::Classic);
}

core::Result<FileNames> listFiles(const std::string& folder, const std::vector<std::string>& patterns) {
    return listMatching(folder, &patterns);
}

core::Result<FileNames> listAllFiles(const std::string& folder) { return listMatching(folder, nullptr); }

std::string normalFolderPath(const std::string& path) {
    std::error_code error;
    std::string text = fs::absolute(fs::path(path), error).lexically_normal().string();
    if (error || text.empty()) text = path;
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::string folderWithSlash(const std::string& currentPath) {
    if (!currentPath.empty() && currentPath.back() == '/') return currentPath;
    return currentPath + "/";
}

std::string lastName(const std::string& path) {
    std::string trimmed = path;
    while (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::optional<std::string> collectionFolder(const std::string& imageFolder) {
    std::string trimmed = imageFolder;
    while (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    if (trimmed.empty() || slash == std::string::npos) return std::nullopt;
    std::string parent = trimmed.substr(0, slash + 1);
    // A mounted file system's top folder (a card, a disk) is the root of its own drive: the folder
    // above it belongs to another file system and is no collection.
    struct stat folderStat {
    }, parentStat{};
    if (::stat(trimmed.c_str(), &folderStat) == 0 && ::stat(parent.c_str(), &parentStat) == 0 &&
        folderStat.st_dev != parentStat.st_dev)
        return std::nullopt;
    return parent;
}

std::optional<std::string> albumFolder(const std::string& imageFolder) {
    auto collection = collectionFolder(imageFolder);
    if (!collection) return std::nullopt;
    return *collection + "Album/";
}

std::string albumPagePath(const std::string& imageFolder) {
    auto album = albumFolder(imageFolder);
    return album ? *album + lastName(imageFolder) + ".htm" : std::string();
}

std::string albumIndexPagePath(const std::string& imageFolder) {
    auto album = albumFolder(imageFolder);
    return album ? *album + kIndexPageName : std::string();
}

bool albumPageIsIndexPage(const std::string& imageFolder) {
    return core::equalsIgnoringCase(lastName(imageFolder) + ".htm", kIndexPageName);
}

std::string collectionLockPath(const std::string& imageFolder) {
    auto album = albumFolder(imageFolder);
    return album ? *album + ".quillaby.lock" : std::string();
}

std::string indexImagePath(const std::string& imageFolder) {
    auto album = albumFolder(imageFolder);
    return album ? *album + "img/" + lastName(imageFolder) + ".jpg" : std::string();
}

std::string thumbnailName(const std::string& name) { return core::thumbnailName(name); }

std::string thumbnailFolder(const std::string& imageFolder) {
    return folderWithSlash(imageFolder) + "index/";
}

std::string thumbnailPath(const std::string& imageFolder, const std::string& name) {
    return thumbnailFolder(imageFolder) + thumbnailName(name);
}

std::string moviePlaceholderPath(const std::string& applicationFolder, const std::string& movieName) {
    return applicationFolder + (core::matchesPatterns(movieName, {"*.avi"}) ? "/AVI.jpg" : "/MPEG.jpg");
}

std::string noImagePath(const std::string& applicationFolder) { return applicationFolder + "/noimage.jpg"; }

std::string damagedPhotoPath(const std::string& applicationFolder) {
    return applicationFolder + "/damaged.jpg";
}

std::string resolveIgnoringCase(const std::string& path) {
    if (path.empty() || fileExists(path)) return path;
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto entries = listAllFiles(folder);
    if (!entries) return path;
    for (const std::string& entry : *entries)
        if (core::equalsIgnoringCase(entry, name)) return path.substr(0, path.size() - name.size()) + entry;
    return path;
}

bool fileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool folderExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void removeAbandonedFiles(const std::string& imageFolder) {
    core::removeAbandonedTemporaryFiles(imageFolder);
    core::removeAbandonedTemporaryFiles(thumbnailFolder(imageFolder));
    if (const auto album = albumFolder(imageFolder)) {
        core::removeAbandonedTemporaryFiles(*album);
        core::removeAbandonedTemporaryFiles(*album + "img/");
    }
}

core::Status ensureFolder(const std::string& path) {
    if (folderExists(path)) return {};
    if (::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && folderExists(path))) return {};
    return core::Failure{core::systemError("Cannot create the folder", path, errno)};
}

}  // namespace quillaby::album
