#pragma once
// The settings file as the main window applies it: each line takes effect as it is read (the
// window moves, the skin loads, the folder opens), and the window's state is what gets written.

#include <string>

#include "shell/settings_file.h"

namespace quillaby::shell {

class MainWindow;

class WindowSettings : public SettingsFileListener {
public:
    explicit WindowSettings(MainWindow& window);

    // Reads the file at path. When no skin was loaded from it (a first run, a short file, a skin
    // that cannot be loaded) the default skin is loaded and becomes the skin setting.
    SettingsFileLoad load(const std::string& path);
    // Writes the file atomically; false when it could not be written.
    bool save(const std::string& path) const;

    void windowLeft(double pixels) override;
    void windowTop(double pixels) override;
    bool skinFolder(const std::string& folder) override;
    bool currentFolder(const std::string& path) override;

private:
    MainWindow& m_window;
    bool m_skinLoaded = false;
};

}  // namespace quillaby::shell
