#include "album/style_catalogue.h"

#include "album/album_layout.h"
#include "album/album_style.h"
#include "core/file_system.h"

namespace quillaby::album {

namespace {

// The "*.htm" files of folder (ends in "/") as catalogue entries, in file-name order. A folder
// that does not exist gives no entries.
std::vector<StyleEntry> stylesIn(const std::string& folder) {
    std::vector<StyleEntry> entries;
    const auto listing = core::listFiles(folder, kStylePatterns);
    if (!listing) return entries;
    for (const std::string& file : *listing) {
        const size_t dot = file.rfind('.');
        entries.push_back({file.substr(0, dot), folder + file});
    }
    return entries;
}

}  // namespace

void StyleCatalogue::loadInstalled(const std::string& applicationFolder) {
    m_installed = stylesIn(installedStyleFolder(applicationFolder));
    m_choices = m_installed;
    m_choices.insert(m_choices.end(), m_local.begin(), m_local.end());
}

void StyleCatalogue::buildForFolder(const AlbumLayout& layout, const std::string& applicationFolder) {
    m_local.clear();
    m_choices.clear();
    // The application folder itself is no photo folder and gets no local styles; nor does the
    // root, which has no collection.
    if (layout.imageFolder != folderWithSlash(applicationFolder) && layout.collection)
        m_local = stylesIn(layout.collection->styleFolder);
    m_choices = m_installed;
    m_choices.insert(m_choices.end(), m_local.begin(), m_local.end());
}

}  // namespace quillaby::album
