#pragma once
#include <string>

namespace quillaby::album {

// Program-wide settings; read by each job when it runs, so a change applies to the next command.
struct Settings {
    int thumbnailSize = 160;     // longest side of a thumbnail, 16..640
    float indexImageSize = 320;  // longest side of an album index image, 16..640 (whole values)
    int photosPerRow = 6;        // 1..24
    int albumsPerRow = 3;        // 1..24
    bool autoThumbnails = true;
    bool autoIndex = true;
    bool addFileNames = true;
    std::string skinFolder;      // ends in "/"; defaultSettings() fills it
    bool automatedMode = false;
};

// The defaults, with the skin folder inside the given application folder.
Settings defaultSettings(const std::string& applicationFolder);

}  // namespace quillaby::album
