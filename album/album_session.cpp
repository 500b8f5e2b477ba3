/*
 * Keeps the state of the folder on show: its layout, its photo list, the album details, the style
 * choices and the selections among them. The constructor loads the installed styles. openFolder
 * changes nothing unless the new folder's photos can be listed. It then clears the details,
 * rebuilds the style choices and reads info.txt, and only after that matches the recorded style
 * and picks a photo, so each step sees what the earlier ones set.
 */
#include "album/album_session.h"

#include <algorithm>

#include "album/album_layout.h"
#include "album/album_style.h"
#include "album/index_image_source.h"
#include "album/photo_info.h"
#include "core/file_system.h"

namespace quillaby::album {

namespace {

constexpr const char* kDefaultStyleName = "~Default";

}  // namespace

// Members start up in declaration order, and selectedStyle and settings come before
// m_applicationFolder, so both read the parameter before it is moved from.
AlbumSession::AlbumSession(std::string applicationFolder)
    : selectedStyle(defaultStylePath(applicationFolder)),
      settings(defaultSettings(applicationFolder)),
      m_applicationFolder(std::move(applicationFolder)) {
    m_catalogue.loadInstalled(m_applicationFolder);
}

std::string AlbumSession::imageFolder() const { return folderWithSlash(m_currentPath); }

void AlbumSession::selectPhoto(int index) {
    // An index out of range (-1, or one equal to the photo count) clears the selection but leaves
    // indexImageSource as it was.
    if (index < 0 || static_cast<size_t>(index) >= m_photos.size()) {
        m_selectedPhoto = -1;
        return;
    }
    m_selectedPhoto = index;
    indexImageSource = m_photos[static_cast<size_t>(index)];
}

void AlbumSession::selectStyle(int index) {
    const int count = static_cast<int>(styleChoices().size());
    m_selectedStyle = (index >= 0 && index < count) ? index : -1;
}

std::string AlbumSession::selectedStylePath() const {
    if (m_selectedStyle < 0) return {};
    return styleChoices()[static_cast<size_t>(m_selectedStyle)].path;
}

bool AlbumSession::openFolder(const std::string& path, core::JobHost& host) {
    const std::string folder = normalFolderPath(path);
    auto listing = core::listFiles(folder, photoPatterns(settings.newKinds));
    // Returning here keeps the previous folder, photos and details untouched.
    if (!listing) return false;

    m_currentPath = folder;
    m_layout = albumLayout(folder);
    m_photos = std::move(*listing);
    m_selectedPhoto = -1;
    host.pumpEvents();

    title.clear();
    description.clear();
    indexImageSource.clear();

    m_catalogue.buildForFolder(m_layout, m_applicationFolder);
    // The old index pointed into the previous folder's choices.
    m_selectedStyle = -1;

    // The album details from info.txt, or the default title.
    m_detailsError.clear();
    const auto info = readPhotoInfo(m_layout.infoFile);
    // readPhotoInfo yields an error, no info (no info.txt, so the default title is used), or the
    // details.
    if (!info) {
        // The details stay empty; the jobs refuse to run rather than replace the file.
        m_detailsError = info.error();
        host.setMainStatus("The photo information cannot be read.");
    } else if (*info) {
        host.setMainStatus("Photo information found.");
        const PhotoInfo& read = **info;
        title = read.title;
        description = read.description;
        // Only an info.txt of more than two lines sets the index image source, and more than three
        // sets the style.
        if (read.lineCount > 2) {
            indexImageSource = read.indexImageSource;
            // Exact, case-sensitive match; a name not in the list selects no photo here.
            const auto found = std::find(m_photos.begin(), m_photos.end(), read.indexImageSource);
            if (found != m_photos.end()) selectPhoto(static_cast<int>(found - m_photos.begin()));
        }
        if (read.lineCount > 3) selectedStyle = recordedStylePath(read.stylePath, m_applicationFolder);
    } else {
        title = defaultAlbumTitle(m_layout.folderName, host);
    }

    // The folder's style: the recorded one, letter case ignored.
    const auto& choices = styleChoices();
    for (size_t i = 0; i < choices.size(); ++i) {
        if (core::equalsIgnoringCase(choices[i].path, selectedStyle)) {
            m_selectedStyle = static_cast<int>(i);
            break;
        }
    }
    // With a default style chosen, the next folder looks first for its collection's own default.
    if (m_selectedStyle >= 0 && m_layout.collection &&
        core::equalsIgnoringCase(choices[static_cast<size_t>(m_selectedStyle)].name, kDefaultStyleName)) {
        const size_t nameStart = selectedStyle.rfind('/');
        selectedStyle =
            m_layout.collection->styleFolder +
            (nameStart == std::string::npos ? selectedStyle : selectedStyle.substr(nameStart + 1));
    }
    // When no choice matches, any entry named ~Default is used; without one the index stays -1.
    if (m_selectedStyle < 0) {
        for (size_t i = 0; i < choices.size(); ++i) {
            if (core::equalsIgnoringCase(choices[i].name, kDefaultStyleName)) {
                m_selectedStyle = static_cast<int>(i);
                break;
            }
        }
    }

    if (m_selectedPhoto < 0) {
        if (const auto first = defaultIndexImagePhoto(m_photos)) selectPhoto(static_cast<int>(*first));
    }
    return true;
}

}  // namespace quillaby::album
