#include "shell/window_settings.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

#include "album/album_session.h"

namespace quillaby::shell {

namespace {

int wholePixels(double pixels) {
    // Far beyond any screen: keep the conversion defined for a hand-edited file.
    return static_cast<int>(std::lround(std::clamp(pixels, -1e6, 1e6)));
}

}  // namespace

WindowSettings::WindowSettings(SettingsTarget target) : m_target(std::move(target)) {}

services::SettingsFileLoad WindowSettings::load(const std::string& path) {
    album::Settings& settings = m_target.session.settings;
    services::SettingsFileLoad result = services::loadSettingsFile(path, settings, *this);
    if (!m_skinLoaded) {
        // A first run, or a file that ended before its skin line or named a skin that cannot
        // be loaded: a borderless window without its skin would have no close box and no
        // toolbar, so the default skin stands in, and is what the file will name next time.
        settings.skinFolder = album::defaultSettings(m_target.session.applicationFolder()).skinFolder;
        m_skinLoaded = m_target.loadSkin();
    }
    return result;
}

bool WindowSettings::save(const std::string& path) const {
    services::SettingsSnapshot snapshot;
    snapshot.settings = m_target.session.settings;
    snapshot.windowLeft = m_target.window.x();
    snapshot.windowTop = m_target.window.y();
    snapshot.currentFolder = m_target.session.currentPath();
    return services::saveSettingsFile(path, snapshot).ok();
}

void WindowSettings::windowLeft(double pixels) {
    m_target.window.move(wholePixels(pixels), m_target.window.y());
}

void WindowSettings::windowTop(double pixels) {
    m_target.window.move(m_target.window.x(), wholePixels(pixels));
}

bool WindowSettings::skinFolder(const std::string& /*folder*/) {
    // The reader has already put the folder into the settings.
    m_skinLoaded = m_target.loadSkin();
    return m_skinLoaded;
}

bool WindowSettings::currentFolder(const std::string& path) { return m_target.openFolder(path); }

}  // namespace quillaby::shell
