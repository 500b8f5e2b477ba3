/*
 * Writes the album index page of a collection. compileAlbumIndex reads the collection's own
 * details and style, takes the collection's lock file when the Album folder exists, lists the
 * album pages, and has IndexCells build one picture cell per page for a PageWriter. Each cell
 * links the album page and shows its index image from the img folder, sized from that image or
 * from noimage.jpg, with a caption from the album folder's info.txt title and a date taken from
 * its folder name. The page is written atomically and the lock released before the status line
 * changes and the style's resources are copied. An unreadable picture, info file or listing stops
 * the run with its reason, and a cancel between cells ends it before the page is written.
 */
#include "album/album_index_compiler.h"

#include <optional>
#include <string>
#include <vector>

#include "album/album_layout.h"
#include "album/album_style.h"
#include "album/folder_date_title.h"
#include "album/html_names.h"
#include "album/page_writer.h"
#include "album/photo_info.h"
#include "album/style_resources.h"
#include "core/atomic_file.h"
#include "core/file_lock.h"
#include "core/file_system.h"
#include "core/progress_percent.h"
#include "imaging/image_size.h"

namespace quillaby::album {

namespace {

// The album pages of an album folder: every "*.htm" but index.htm and names starting with "~".
std::vector<std::string> albumPages(const std::vector<std::string>& htmFiles) {
    std::vector<std::string> pages;
    for (const std::string& name : htmFiles) {
        // Case is ignored only for index.htm, so "INDEX.HTM" is skipped too; the rest keep the
        // listing's order, which becomes the order of the cells.
        if (core::equalsIgnoringCase(name, kIndexPageName) || name.starts_with('~')) continue;
        pages.push_back(name);
    }
    return pages;
}

// The collection's own details, from its info.txt, else its path as the title and the default style.
core::Result<PhotoInfo> indexDetails(const AlbumLayout::Collection& collection,
                                     const std::string& applicationFolder) {
    // An error reading info.txt stops the index, while an info.txt that is absent reads as no
    // details and gets the defaults below.
    const auto info = readPhotoInfo(collection.infoFile);
    if (!info) return core::Failure{info.error()};
    if (!*info) {
        PhotoInfo details;
        details.title = defaultIndexTitle(collection.folder, homeFolders());
        details.stylePath = defaultStylePath(applicationFolder);
        return details;
    }
    PhotoInfo details = **info;
    // The recorded style path passes through recordedStylePath and then resolveIgnoringCase before
    // readAlbumStyle ever reads it.
    details.stylePath = core::resolveIgnoringCase(recordedStylePath(details.stylePath, applicationFolder));
    return details;
}

// The picture cells of the album pages, one after another; each gives the reason it stopped.
class IndexCells {
public:
    IndexCells(const AlbumLayout::Collection& collection, const std::string& applicationFolder,
               core::JobHost& host)
        : m_collection(collection), m_applicationFolder(applicationFolder), m_host(host) {}

    core::Result<PictureCell> cell(const std::string& pageName);

private:
    core::Result<core::PixelSize> indexImageBox(const std::string& indexImage);

    const AlbumLayout::Collection& m_collection;
    std::string m_applicationFolder;
    core::JobHost& m_host;
    // The size of noimage.jpg, empty until an album without index image needs it, then read once
    // and reused for every later one.
    std::optional<core::PixelSize> m_noImageBox;
};

core::Result<core::PixelSize> IndexCells::indexImageBox(const std::string& indexImage) {
    // An index image that exists but cannot be read stops the index; only a missing one falls back
    // to the noimage.jpg size.
    if (core::fileExists(indexImage)) {
        auto size = imaging::readImageSize(indexImage);
        if (!size) return core::Failure{"The index image " + indexImage + " cannot be read."};
        return *size;
    }
    // An album without index image keeps its cell, sized like noimage.jpg.
    if (!m_noImageBox) {
        const std::string noImage = noImagePath(m_applicationFolder);
        auto size = imaging::readImageSize(noImage);
        if (!size) return core::Failure{"The picture " + noImage + " is missing or cannot be read."};
        m_noImageBox = *size;
    }
    return *m_noImageBox;
}

core::Result<PictureCell> IndexCells::cell(const std::string& pageName) {
    // Drops the last four characters, the ".htm": "Trip.htm" gives "Trip", the album folder whose
    // info.txt supplies the caption.
    const std::string albumName = pageName.substr(0, pageName.size() - 4);
    const std::string pictureName = thumbnailName(pageName);
    const auto box = indexImageBox(m_collection.imgFolder + pictureName);
    if (!box) return core::Failure{box.error()};

    std::string caption;
    // A missing info.txt leaves the caption empty, a present but empty title falls back to the
    // folder name as HTML text, and an unreadable file stops the index.
    const auto title = readPhotoInfoTitle(infoFileOf(m_collection.folder + albumName + "/"));
    if (!title) return core::Failure{title.error()};
    if (*title) caption = (*title)->empty() ? htmlNameText(albumName) : **title;
    // The date goes on its own line after a "<br>", even when the caption before it is empty.
    if (const auto date = folderDateTitle(albumName, m_host)) caption += "<br>" + *date;

    // The page link is the bare page name because the index page lies in the same Album folder as
    // every album page.
    return PictureCell{htmlNameLink(pageName),
                       m_collection.imgLink + htmlNameLink(pictureName),
                       htmlNameText(pageName),
                       *box,
                       std::move(caption),
                       {},
                       false,
                       {},
                       {},
                       {}};
}

}  // namespace

core::JobResult compileAlbumIndex(const AlbumJob& job, core::JobHost& host, AbandonedFiles abandoned,
                                  const std::string& doneStatus) {
    const auto& collection = job.layout.collection;
    if (!collection) return noCollectionStop(host);
    // Abandoned temporary files are swept here only when the caller has not already done so.
    if (abandoned == AbandonedFiles::Remove) removeAbandonedFiles(job.layout);

    host.setProgressStatus("Compiling Album Index... initialising...");
    host.doPercent(0);
    host.pumpEvents();

    const std::string& albumFolder = collection->albumFolder;
    // The details come from the collection's info.txt, not from the job, so the index page takes
    // the collection's title, description and style.
    const auto details = indexDetails(*collection, job.applicationFolder);
    if (!details) return core::JobResult::stopped(details.error());
    const auto style = readAlbumStyle(details->stylePath, job.applicationFolder);
    if (!style) return core::JobResult::stopped(style.error());
    host.pumpEvents();

    // Held from the listing until the page is written: a sibling run that lists in between would
    // write a page without this run's album, or this run one without the sibling's.
    std::optional<core::FileLock> lock;
    // The lock file lies inside the Album folder, so it is taken only when that folder exists;
    // when it does not, no lock is taken and a failed listing stops the run as "no album to index
    // yet".
    if (core::folderExists(albumFolder)) {
        bool cancelled = false;
        auto taken =
            core::FileLock::acquire(collection->lockFile, core::FileLock::AtRelease::RemoveFile, [&] {
                host.setProgressStatus("Compiling Album Index... waiting for another run to finish...");
                host.pumpEvents();
                cancelled = host.cancelRequested();
                return !cancelled;
            });
        if (cancelled) return core::JobResult::cancelled();
        if (!taken) return core::JobResult::stopped(taken.error());
        lock.emplace(std::move(taken).value());
    }
    const auto listing = core::listFiles(albumFolder, kStylePatterns);
    if (!listing) return core::JobResult::stopped("There is no album to index yet. " + listing.error());
    const std::vector<std::string> albums = albumPages(*listing);

    PageWriter writer(style->segments, job.settings.albumsPerRow);
    writer.setIndexPage();
    // The collection's title fills both title arguments of the head.
    writer.writeHead(details->title, details->title, details->description);
    IndexCells cells(*collection, job.applicationFolder, host);
    for (size_t i = 0; i < albums.size(); ++i) {
        const auto cell = cells.cell(albums[i]);
        if (!cell) return core::JobResult::stopped(cell.error());
        writer.writeCell(*cell);

        // Progress is given after each cell: with 4 albums the cells report progressPercent(0, 4)
        // through progressPercent(3, 4).
        host.doPercent(core::progressPercent(i, albums.size()));
        host.setProgressStatus("Compiling Album Index..." + albums[i]);
        host.pumpEvents();
        if (host.cancelRequested()) return core::JobResult::cancelled();
    }
    const std::string page = writer.finish(albums.size(), "albums", host.shortDate(core::today()));
    if (const core::Status written = core::writeFileAtomically(collection->indexPage, page); !written)
        return core::JobResult::stopped(written.error());
    // Released right after the write, so a waiting sibling run lists the Album folder only once
    // this index page is on disk.
    lock.reset();

    // The caller's closing words, given in doneStatus, are what the status line shows.
    host.setMainStatus(doneStatus);

    // The resources of the style actually read. A style path in info.txt that names no file (it
    // may come with a collection from elsewhere) must not pick the folder that gets copied into
    // the published album.
    return copyStyleResources(styleResourceFolder(style->path), collection->imgFolder, host);
}

}  // namespace quillaby::album
