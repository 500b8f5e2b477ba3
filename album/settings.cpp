#include "album/settings.h"

#include <algorithm>

namespace quillaby::album {

Settings defaultSettings(const std::string& applicationFolder) {
    Settings settings;
    settings.skinFolder = applicationFolder + "/Skins/~Default/";
    return settings;
}

Settings workSettings(Settings settings) {
    settings.thumbnailSize = std::clamp(settings.thumbnailSize, 16, 640);
    // Written so that a value that is no number at all ends at the bottom of the range too.
    float& indexSize = settings.indexImageSize;
    indexSize = !(indexSize >= 16.0F) ? 16.0F : std::min(indexSize, 640.0F);
    // A count of cells per row costs nothing however large; only one below 1 makes no rows.
    settings.photosPerRow = std::max(settings.photosPerRow, 1);
    settings.albumsPerRow = std::max(settings.albumsPerRow, 1);
    return settings;
}

}  // namespace quillaby::album
