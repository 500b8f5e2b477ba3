#include "album/workspace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace quillaby::album {

namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// '*' matches any run of characters, '?' one character; letters compare without regard to case.
bool wildcardMatch(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

FileListing listMatching(const std::string& folder, const std::vector<std::string>* patterns) {
    FileListing listing;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
        listing.error = "Cannot list " + folder + ": " + error.message();
        return listing;
    }
    for (const fs::directory_entry& entry : it) {
        std::string name = entry.path().filename().string();
        if (patterns && !matchesPatterns(name, *patterns)) continue;
        std::error_code typeError;
        if (!entry.is_regular_file(typeError)) continue;  // folders, dangling links, devices
        listing.names.push_back(std::move(name));
    }
    std::sort(listing.names.begin(), listing.names.end(),
              [](const std::string& a, const std::string& b) { return fileNameLess(a, b); });
    listing.ok = true;
    return listing;
}

}  // namespace

std::string applicationFolder() {
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error) return ".";
    std::string folder = exe.parent_path().string();
    return folder.empty() ? "/" : folder;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

bool fileNameLess(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(lowerAscii(a[i]));
        const auto y = static_cast<unsigned char>(lowerAscii(b[i]));
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;  // same letters in other case: byte order decides
}

bool matchesPatterns(std::string_view name, const std::vector<std::string>& patterns) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pattern) { return wildcardMatch(pattern, name); });
}

FileListing listFiles(const std::string& folder, const std::vector<std::string>& patterns) {
    return listMatching(folder, &patterns);
}

FileListing listAllFiles(const std::string& folder) { return listMatching(folder, nullptr); }

std::string nameStem(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name + "." : name.substr(0, dot + 1);
}

std::string derivedName(const std::string& name, const std::string& extension) {
    return nameStem(name) + extension;
}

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
    struct stat folderStat {}, parentStat {};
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
    return album ? *album + "index.htm" : std::string();
}

bool fileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool folderExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ensureFolder(const std::string& path, std::string* error) {
    if (folderExists(path)) return true;
    if (::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && folderExists(path))) return true;
    if (error) *error = systemError("Cannot create the folder", path, errno);
    return false;
}

std::string systemError(const std::string& what, const std::string& path, int errnum) {
    return what + " " + path + ": " + std::strerror(errnum);
}

}  // namespace quillaby::album
