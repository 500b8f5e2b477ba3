#pragma once
// The settings file: eighteen CR LF lines in the application folder (files of fifteen or
// seventeen, from before the later lines were added, read with their defaults), read line by line with each
// line applied as it arrives, written atomically.

#include <string>
#include <vector>

#include "album/settings.h"
#include "core/result.h"

namespace quillaby::services {

// Receives the lines whose effect reaches beyond the settings themselves. Returning false from
// skinFolder or currentFolder marks the line as replaced (a skin or folder that cannot be used).
class SettingsFileListener {
public:
    virtual ~SettingsFileListener() = default;
    virtual void windowLeft(double /*pixels*/) {}
    virtual void windowTop(double /*pixels*/) {}
    virtual bool skinFolder(const std::string& /*folder*/) { return true; }
    virtual bool currentFolder(const std::string& /*path*/) { return true; }
};

struct SettingsFileLoad {
    bool firstRun = false;  // the file does not exist
    int linesApplied = 0;   // lines read and applied; a bad line counts not, the lines after it do
    // The lines (1-based) that could not be used: each keeps the value it had before the reading
    // (the default, or for the skin the default skin). The lines after one are read all the same.
    std::vector<int> replacedLines;
    // Why the file could not be read at all (then no line is applied), else empty.
    std::string unreadable;
};

// One sentence for the user about what the reading replaced ("Settings file: line 6 (thumbnail
// size) could not be read and keeps its default."), naming no line's text; empty when all was
// read.
std::string settingsLoadNote(const SettingsFileLoad& load);

// <settingsFolder>/<executable name>.ini (settingsFolder: see shell/settings_folder.h)
std::string settingsFilePath(const std::string& settingsFolder, const std::string& executableName);

// Reads the file into settings (defaults stay for lines not reached).
SettingsFileLoad loadSettingsFile(const std::string& path, album::Settings& settings,
                                  SettingsFileListener& listener);

// Applies the lines of a settings file's content, as loadSettingsFile does once it has read them.
SettingsFileLoad applySettingsText(const std::string& content, album::Settings& settings,
                                   SettingsFileListener& listener);

struct SettingsSnapshot {
    album::Settings settings;
    double windowLeft = 0;  // pixels
    double windowTop = 0;
    std::string currentFolder;
};

// The fifteen lines, exactly as written to disk.
std::string formatSettingsFile(const SettingsSnapshot& snapshot);
// Writes the file atomically; false with a reason when it could not be written. A path that is a
// symbolic link is written through to the file it names, as an editor does, so the link stays.
core::Status saveSettingsFile(const std::string& path, const SettingsSnapshot& snapshot);

}  // namespace quillaby::services
