#pragma once
// The state the main window keeps for the folder it shows, and the folder change that rebuilds
// it. Both front ends drive this class; the GUI mirrors its fields in widgets.

#include <string>
#include <vector>

#include "album/album_layout.h"
#include "album/settings.h"
#include "album/style_catalogue.h"
#include "core/job_host.h"

namespace quillaby::album {

class AlbumSession {
public:
    // applicationFolder: no trailing "/". Fills the installed styles from its HTML folder.
    explicit AlbumSession(std::string applicationFolder);

    const std::string& applicationFolder() const { return m_applicationFolder; }

    // The folder change: path of the folder browser (no trailing "/" except for "/").
    // Lists photos, empties and re-reads the album details from info.txt (or the default title),
    // rebuilds the style choices and selects the folder's style, and selects a photo.
    // Sets main status "Photo information found." through host when info.txt exists. An info.txt
    // that exists but cannot be read leaves the details empty and is recorded in detailsError, so
    // that no job writes over it.
    // Returns false when the folder cannot be listed (the session keeps its previous folder).
    bool openFolder(const std::string& path, core::JobHost& host);

    const std::string& currentPath() const { return m_currentPath; }  // the folder browser's path
    std::string imageFolder() const;                                  // currentPath + "/"
    // Where the current folder's album files go, worked out when the folder was opened.
    const AlbumLayout& layout() const { return m_layout; }
    const std::string& thumbnailFolder() const { return m_layout.thumbnailFolder; }

    // Why the folder's info.txt could not be read; empty when it was read or does not exist.
    const std::string& detailsError() const { return m_detailsError; }

    // Photos (File1) of the current folder, in file-name order.
    const std::vector<std::string>& photos() const { return m_photos; }

    int selectedPhoto() const { return m_selectedPhoto; }  // -1 when none
    // Selecting a photo makes it the index-image source.
    void selectPhoto(int index);

    // Album details: title (Text1), description in its HTML form (Text2), index-image source (Text3).
    std::string title;
    std::string description;
    std::string indexImageSource;

    // Style choices (Combo1 with StyleChoicePaths) and the selected entry, -1 when none.
    const std::vector<StyleEntry>& styleChoices() const { return m_catalogue.choices(); }
    int selectedStyleIndex() const { return m_selectedStyle; }
    void selectStyle(int index);
    // Path of the selected choice, empty when nothing is selected.
    std::string selectedStylePath() const;
    // SelectedStyle: the path looked for by the next folder change.
    std::string selectedStyle;

    Settings settings;

private:
    std::string m_applicationFolder;
    std::string m_currentPath;
    AlbumLayout m_layout;
    std::vector<std::string> m_photos;
    int m_selectedPhoto = -1;
    std::string m_detailsError;
    StyleCatalogue m_catalogue;
    int m_selectedStyle = -1;
};

}  // namespace quillaby::album
