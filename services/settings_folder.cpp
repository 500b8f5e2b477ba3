/*
 * Picks the folder that holds the settings: the application folder when it can be written to, else
 * an XDG configuration folder. settingsFolder gathers the facts from the process, lets
 * chooseSettingsFolder decide, then creates a per-user folder when needed.
 */
#include "services/settings_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace quillaby::services {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string chooseSettingsFolder(const SettingsFolderFacts& facts) {
    if (facts.applicationFolderWritable) return facts.applicationFolder;
    std::string base;
    if (!facts.xdgConfigHome.empty() && facts.xdgConfigHome.front() == '/')
        base = withoutTrailingSlashes(facts.xdgConfigHome);
    else if (!facts.home.empty())
        base = withoutTrailingSlashes(facts.home) + "/.config";
    else  // no home at all: the application folder is the only place left to name
        return facts.applicationFolder;
    // Base "/" gives "/quillaby", not "//quillaby"; HOME "/home/u/" gives
    // "/home/u/.config/quillaby".
    return (base == "/" ? std::string() : base) + "/quillaby";
}

std::string settingsFolder(const std::string& applicationFolder) {
    SettingsFolderFacts facts;
    facts.applicationFolder = applicationFolder;
    // Write and search permission are both needed to create files in the folder.
    facts.applicationFolderWritable = ::access(applicationFolder.c_str(), W_OK | X_OK) == 0;
    facts.xdgConfigHome = environment("XDG_CONFIG_HOME");
    facts.home = environment("HOME");
    const std::string folder = chooseSettingsFolder(facts);
    if (folder != applicationFolder) {
        std::error_code error;
        // The mode is set only when the folder was just created, and only on the last folder, not
        // on parents such as ".config"; any error is ignored.
        if (fs::create_directories(folder, error))
            fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    }
    return folder;
}

}  // namespace quillaby::services
