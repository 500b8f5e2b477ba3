// The settings file: its lines applied one by one, and the file written from what was read gives
// the same settings back.
#include "services/settings_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "album/settings.h"

using namespace quillaby;

namespace {

// Compares the twelve fields checked here; a written file applied again must reproduce each of
// them.
bool sameSettings(const album::Settings& a, const album::Settings& b) {
    return a.thumbnailSize == b.thumbnailSize && a.indexImageSize == b.indexImageSize &&
           a.photosPerRow == b.photosPerRow && a.albumsPerRow == b.albumsPerRow &&
           a.autoThumbnails == b.autoThumbnails && a.autoIndex == b.autoIndex &&
           a.addFileNames == b.addFileNames && a.skinFolder == b.skinFolder &&
           a.automatedMode == b.automatedMode && a.newKinds == b.newKinds && a.movieCopies == b.movieCopies &&
           a.webCopies == b.webCopies;
}

class CurrentFolder : public services::SettingsFileListener {
public:
    // Keeps the last folder the content named, so the snapshot written below carries it.
    bool currentFolder(const std::string& path) override {
        folder = path;
        return true;
    }
    std::string folder;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    // Starts from defaults, so lines absent from the content leave known values.
    album::Settings read = album::defaultSettings("/app");
    CurrentFolder listener;
    const services::SettingsFileLoad load = services::applySettingsText(content, read, listener);
    // Arbitrary content may apply anywhere from none to all 18 lines.
    if (load.linesApplied < 0 || load.linesApplied > 18) std::abort();
    // What a job works with stays in its ranges, whatever the file held.
    const album::Settings work = album::workSettings(read);
    // The raw settings may hold anything; only what workSettings derives is held to these ranges.
    if (work.thumbnailSize < 16 || work.thumbnailSize > 640 || !(work.indexImageSize >= 16) ||
        work.indexImageSize > 640 || work.photosPerRow < 1 || work.albumsPerRow < 1)
        std::abort();

    services::SettingsSnapshot snapshot;
    snapshot.settings = read;
    snapshot.currentFolder = listener.folder;
    // Defaults from another folder, so a match with read must come from the written file and not
    // from shared starting values.
    album::Settings again = album::defaultSettings("/elsewhere");
    CurrentFolder ignored;
    const services::SettingsFileLoad reload =
        services::applySettingsText(services::formatSettingsFile(snapshot), again, ignored);
    // A written file must apply every one of its 18 lines.
    if (reload.linesApplied != 18 || !sameSettings(read, again)) std::abort();
    return 0;
}
