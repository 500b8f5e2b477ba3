#pragma once
// The settings file as the main window applies it: each line takes effect as it is read (the
// window moves, the skin loads, the folder opens), and the window's state is what gets written.

#include <functional>
#include <string>

#include "services/settings_file.h"

class QWidget;

namespace quillaby::album {
class AlbumSession;
}  // namespace quillaby::album

namespace quillaby::shell {

// What the settings file acts on: the window that moves, the session whose settings it holds,
// and how the window loads its skin and opens a folder.
struct SettingsTarget {
    QWidget& window;
    album::AlbumSession& session;
    std::function<bool()> loadSkin;
    std::function<bool(const std::string& path)> openFolder;
};

class WindowSettings : public services::SettingsFileListener {
public:
    explicit WindowSettings(SettingsTarget target);

    // Reads the file at path. When no skin was loaded from it (a first run, a short file, a skin
    // that cannot be loaded) the default skin is loaded and becomes the skin setting.
    services::SettingsFileLoad load(const std::string& path);
    // Writes the file atomically; false when it could not be written.
    bool save(const std::string& path) const;

    void windowLeft(double pixels) override;
    void windowTop(double pixels) override;
    bool skinFolder(const std::string& folder) override;
    bool currentFolder(const std::string& path) override;

private:
    SettingsTarget m_target;
    bool m_skinLoaded = false;
};

}  // namespace quillaby::shell
