#pragma once
#include <string>

namespace quillaby::album {

// Program-wide settings; read by each job when it runs, so a change applies to the next command.
struct Settings {
    int thumbnailSize = 160;     // longest side of a thumbnail, 16..640
    float indexImageSize = 320;  // longest side of an album index image, 16..640 (whole values)
    int photosPerRow = 6;        // 1..24 in the options dialog; any count of 1 or more works
    int albumsPerRow = 3;        // the same
    bool autoThumbnails = true;
    bool autoIndex = true;
    bool addFileNames = true;
    std::string skinFolder;  // ends in "/"; defaultSettings() fills it
    bool automatedMode = false;
    // The phone kinds of the table of kinds (HEIC, PNG, MP4, MOV, ...) besides the classic ones;
    // off, every page and file is what the classic kinds alone give.
    bool newKinds = true;
    // H.264 copies of the movies whose picture no browser plays (HEVC, ...): slow, so asked for.
    bool movieCopies = false;
    // With the phone kinds: a web copy (long side 2048) of every photo larger than that, which the
    // album's viewer shows in place of the original.
    bool webCopies = true;
};

// The defaults, with the skin folder inside the given application folder.
Settings defaultSettings(const std::string& applicationFolder);

// The settings as a job works with them. The settings file is read without a range check and
// keeps what it holds, which a job uses unchanged where it can: the sizes are brought into their
// ranges (a hand-edited 32767 or 0 must not make a picture of gigabytes or of one pixel), the
// counts per row only up to 1.
Settings workSettings(Settings settings);

}  // namespace quillaby::album
