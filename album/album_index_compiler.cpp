#include "album/album_index_compiler.h"

#include <optional>
#include <string>
#include <vector>

#include "album/album_style.h"
#include "album/atomic_file.h"
#include "album/folder_date_title.h"
#include "album/html_names.h"
#include "album/page_text.h"
#include "album/photo_info.h"
#include "album/style_resources.h"
#include "album/workspace.h"
#include "imaging/image_size.h"

namespace quillaby::album {

namespace {

struct IndexDetails {
    std::string title;
    std::string description;
    std::string stylePath;
};

// The album pages of an album folder: every "*.htm" but index.htm and names starting with "~".
std::vector<std::string> albumPages(const std::vector<std::string>& htmFiles) {
    std::vector<std::string> pages;
    for (const std::string& name : htmFiles) {
        if (equalsIgnoringCase(name, "index.htm") || name.starts_with('~')) continue;
        pages.push_back(name);
    }
    return pages;
}

}  // namespace

JobResult compileAlbumIndex(const AlbumSession& session, JobHost& host) {
    const auto collection = collectionFolder(session.imageFolder());
    if (!collection) return rootFolderStop(host);

    host.setProgressStatus("Compiling Album Index... initialising...");
    host.doPercent(0);
    host.pumpEvents();

    const std::string albumFolder = *collection + "Album/";
    const std::string indexPage = albumFolder + "index.htm";

    IndexDetails details;
    const PhotoInfoRead info = readPhotoInfo(*collection + "info.txt");
    if (info.exists) {
        if (!info.ok) return JobResult::stopped(info.error);
        const auto& lines = info.lines;
        if (!lines.empty()) details.title = lines[0];
        if (lines.size() > 1) details.description = lines[1];
        if (lines.size() > 3) details.stylePath = lines[3];
    } else {
        details.title = htmlNameText(*collection);
        details.stylePath = defaultStylePath(session.applicationFolder());
    }

    const StyleReadResult style = readAlbumStyle(details.stylePath, session.applicationFolder());
    if (!style.segments) return JobResult::stopped(style.error);
    const TemplateSegments& segments = *style.segments;
    host.pumpEvents();

    const FileListing listing = listFiles(albumFolder, kStylePatterns);
    if (!listing.ok) return JobResult::stopped("There is no album to index yet. " + listing.error);
    const std::vector<std::string> albums = albumPages(listing.names);

    std::string page;
    page += segments.text[0];
    page += details.title;
    page += segments.text[1];
    page += details.title;
    page += segments.text[2];
    page += details.description;
    page += segments.text[3];

    std::optional<imaging::PixelSize> noImageBox;
    int column = 1;
    for (size_t i = 0; i < albums.size(); ++i) {
        const std::string& pageName = albums[i];
        const std::string albumName = pageName.substr(0, pageName.size() - 4);
        const std::string stem = nameStem(pageName);

        if (i > 0) {
            if (column >= session.settings.albumsPerRow) {
                page += segments.text[7];
                column = 1;
            } else {
                page += segments.text[5];
                ++column;
            }
        }

        // An album without index image keeps its cell, sized like noimage.jpg.
        const std::string indexImage = albumFolder + "img/" + stem + "jpg";
        imaging::PixelSize box;
        if (fileExists(indexImage)) {
            const auto size = imaging::readImageSize(indexImage);
            if (!size) return JobResult::stopped("The index image " + indexImage + " cannot be read.");
            box = *size;
        } else {
            if (!noImageBox) {
                const std::string noImage = session.applicationFolder() + "/noimage.jpg";
                noImageBox = imaging::readImageSize(noImage);
                if (!noImageBox)
                    return JobResult::stopped("The picture " + noImage + " is missing or cannot be read.");
            }
            box = *noImageBox;
        }
        appendPictureCell(page, htmlNameLink(pageName), "img\\" + htmlNameLink(stem) + "jpg",
                          htmlNameText(pageName), box);
        page += segments.text[4];

        const PhotoInfoRead albumInfo = readPhotoInfo(*collection + albumName + "/info.txt");
        if (albumInfo.exists) {
            if (!albumInfo.ok) return JobResult::stopped(albumInfo.error);
            const bool hasTitle = !albumInfo.lines.empty() && !albumInfo.lines[0].empty();
            page += hasTitle ? albumInfo.lines[0] : htmlNameText(albumName);
        }
        if (const auto date = folderDateTitle(albumName, host)) page += "<br>" + *date;

        host.doPercent(progressPercent(i, albums.size()));
        host.setProgressStatus("Compiling Album Index..." + pageName);
        host.pumpEvents();
        if (host.cancelRequested()) return JobResult::cancelled();
    }

    page += segments.text[9];
    page += kLineEnd;
    page += std::to_string(albums.size()) + " albums, created with " + kApplicationTitle + " on " +
            host.shortDate(today());
    page += segments.text[10];
    page += kLineEnd;
    page += kLineEnd;
    std::string error;
    if (!writeFileAtomically(indexPage, page, &error)) return JobResult::stopped(error);

    host.setMainStatus("Album created!");

    // The resources of the style actually read. A style path in info.txt that names no file (it
    // may come with a collection from elsewhere) must not pick the folder that gets copied into
    // the published album.
    return copyStyleResources(styleResourceFolder(style.path), albumFolder, host);
}

}  // namespace quillaby::album
