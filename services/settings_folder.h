#pragma once
// Where the settings file, the queue file and the instance lock live. Every one of them asks
// settingsFolder(), so the window, a second copy handing over a folder and quillaby-cli always
// meet in the same place.

#include <string>

namespace quillaby::services {

// What the choice depends on, gathered from the system by settingsFolder().
struct SettingsFolderFacts {
    std::string applicationFolder;  // no trailing "/"
    bool applicationFolderWritable = false;
    std::string xdgConfigHome;  // $XDG_CONFIG_HOME, empty when unset
    std::string home;           // $HOME, empty when unset
};

// The application folder itself when it is writable (a copy unpacked or installed by its user);
// otherwise, as after a system install, "$XDG_CONFIG_HOME/quillaby" (a relative XDG_CONFIG_HOME is
// ignored, as the base directory rules say) or "$HOME/.config/quillaby". No trailing "/".
std::string chooseSettingsFolder(const SettingsFolderFacts& facts);

// chooseSettingsFolder() for this process; a per-user folder is created (mode 0700) when missing.
// A folder that cannot be created is still returned: its users report the error they meet.
std::string settingsFolder(const std::string& applicationFolder);

}  // namespace quillaby::services
