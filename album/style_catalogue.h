#pragma once
#include <string>
#include <vector>

#include "album/album_layout.h"

namespace quillaby::album {

struct StyleEntry {
    std::string name;  // file name without its extension, e.g. "~Default"
    std::string path;  // full path of the .htm file
};

// Installed styles (filled once from ApplicationFolder/HTML) and the styles of the current
// collection (CollectionFolder/HTML), combined into the choice list: installed first, then local.
class StyleCatalogue {
public:
    void loadInstalled(const std::string& applicationFolder);
    // Rebuilds the local styles and the choices for the folder of layout.
    void buildForFolder(const AlbumLayout& layout, const std::string& applicationFolder);

    const std::vector<StyleEntry>& choices() const { return m_choices; }

private:
    std::vector<StyleEntry> m_installed;
    std::vector<StyleEntry> m_local;
    std::vector<StyleEntry> m_choices;
};

}  // namespace quillaby::album
