#include "album/settings.h"

namespace quillaby::album {

Settings defaultSettings(const std::string& applicationFolder) {
    Settings settings;
    settings.skinFolder = applicationFolder + "/Skins/~Default/";
    return settings;
}

}  // namespace quillaby::album
