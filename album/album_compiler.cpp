#include "album/album_compiler.h"

#include <optional>
#include <string>
#include <vector>

#include "album/album_index_compiler.h"
#include "album/album_layout.h"
#include "album/album_style.h"
#include "album/album_thumbnails.h"
#include "album/folder_date_title.h"
#include "album/html_names.h"
#include "album/index_image_source.h"
#include "album/live_photos.h"
#include "album/page_writer.h"
#include "album/photo_info.h"
#include "album/style_resources.h"
#include "album/web_pictures.h"
#include "core/atomic_file.h"
#include "core/file_kinds.h"
#include "core/file_system.h"
#include "core/progress_percent.h"
#include "imaging/thumbnail_freshness.h"
#include "movies/movie_file.h"

namespace quillaby::album {

namespace {

constexpr const char* kNoImagesMessage =
    "No images were found in the current directory.\r\r"
    "Please select the directory the images are in before compiling your album.";

// The box of a movie or of a photo without thumbnail: thumbnailSize wide, the height of a
// 648 x 488 landscape photo at that width, cut to whole pixels.
core::PixelSize defaultThumbnailBox(int thumbnailSize) { return {thumbnailSize, thumbnailSize * 488 / 648}; }

// What a cell links for a photo or movie of the newer kinds: the copy made for browsers when
// there is a current one, else the original; and whether a browser plays the movie linked.
struct CellLink {
    std::string copyLink;  // empty: the original is linked
    bool playableMovie = false;
};

CellLink cellLink(const AlbumLayout& layout, const std::string& name, const std::string& nameLink) {
    CellLink link;
    const core::FileKind* kind = core::kindOfName(name);
    if (!kind || kind->classic) return link;
    const std::string source = layout.imageFolder + name;
    if (kind->media == core::Media::Photo) {
        if ((kind->derived & core::kDisplayCopy) &&
            imaging::isPictureCurrent(displayCopyPath(layout, name), {source}, 0))
            link.copyLink = displayCopyLink(layout, nameLink);
        return link;
    }
    if ((kind->derived & core::kBrowserCopy) &&
        imaging::isMovieCopyCurrent(webMoviePath(layout, name), source)) {
        link.copyLink = webMovieLink(layout, nameLink);
        link.playableMovie = true;
        return link;
    }
    // Only the header is read: what the container says of its streams.
    if (const auto movie = movies::MovieFile::open(source))
        link.playableMovie = (*movie)->facts().link == movies::MovieLink::Original;
    return link;
}

// The album page of one folder, written step by step; each step gives the reason it stopped.
class AlbumPage {
public:
    AlbumPage(const AlbumJob& job, core::JobHost& host, const AlbumLayout::Collection& collection)
        : m_job(job), m_host(host), m_collection(collection) {}

    std::optional<std::string> prepare();
    // What the viewer is told of a photo besides its cell: its sharp thumbnail and web copy.
    void addViewerPictures(const ThumbnailNames& thumbnails, const std::string& name,
                           const std::string& nameLink, const std::string& linkPrefix,
                           PictureCell& cell) const;
    // nullopt when every cell was written; else the stop or cancel.
    std::optional<core::JobResult> writeCells(PageWriter& writer);
    size_t cellCount() const { return m_job.photos.size() + m_job.movies.size(); }

private:
    const AlbumJob& m_job;
    core::JobHost& m_host;
    const AlbumLayout::Collection& m_collection;
};

std::optional<std::string> AlbumPage::prepare() {
    if (const core::Status written = writePhotoInfo(m_job.layout.infoFile, m_job.details); !written)
        return written.error();
    if (const core::Status made = core::ensureFolder(m_collection.albumFolder); !made) return made.error();
    return std::nullopt;
}

void AlbumPage::addViewerPictures(const ThumbnailNames& thumbnails, const std::string& name,
                                  const std::string& nameLink, const std::string& linkPrefix,
                                  PictureCell& cell) const {
    const WebPictureLinks links = webPictureLinks(m_job, thumbnails, name, nameLink);
    if (!links.sharpThumbnail.empty()) cell.sharpSrc = linkPrefix + links.sharpThumbnail;
    if (!links.webCopy.empty()) cell.webCopy = linkPrefix + links.webCopy;
}

std::optional<core::JobResult> AlbumPage::writeCells(PageWriter& writer) {
    const AlbumLayout& layout = m_job.layout;
    const std::string linkPrefix = "../" + htmlNameLink(layout.folderName) + "/";
    const size_t photoCount = m_job.photos.size();
    const size_t total = cellCount();
    const core::PixelSize defaultBox = defaultThumbnailBox(m_job.settings.thumbnailSize);
    const ThumbnailNames thumbnails(m_job.photos, m_job.movies);
    for (size_t i = 0; i < total; ++i) {
        const bool isPhoto = i < photoCount;
        const std::string& name = isPhoto ? m_job.photos[i] : m_job.movies[i - photoCount];

        // Movies get the default box, their thumbnail not looked at, unless it is a poster frame.
        core::PixelSize box = defaultBox;
        const core::FileKind* kind = core::kindOfName(name);
        if (isPhoto || (kind && kind->reader == core::Reader::MovieFrame)) {
            const std::string thumbnail = thumbnailPath(layout, thumbnails, name);
            if (core::fileExists(thumbnail)) {
                const auto size = imaging::readImageSize(thumbnail);
                if (!size) return core::JobResult::stopped("The thumbnail " + thumbnail + " cannot be read.");
                box = *size;
            }
        }
        const std::string nameLink = htmlNameLink(name);
        const CellLink link = cellLink(layout, name, nameLink);
        const std::string original = linkPrefix + nameLink;
        PictureCell cell{link.copyLink.empty() ? original : linkPrefix + link.copyLink,
                         linkPrefix + layout.thumbnailLink + htmlNameLink(thumbnails.of(name)),
                         htmlNameText(name),
                         box,
                         m_job.settings.addFileNames ? htmlNameText(name) : "",
                         link.copyLink.empty() ? "" : original,
                         link.playableMovie,
                         "",
                         {},
                         {}};
        if (const LivePhoto* live = isPhoto ? livePhotoOf(m_job.photoFacts, name) : nullptr)
            if (const std::string motion = motionLink(layout, *live); !motion.empty())
                cell.motion = linkPrefix + motion;
        if (isPhoto) addViewerPictures(thumbnails, name, nameLink, linkPrefix, cell);
        writer.writeCell(cell);

        m_host.doPercent(core::progressPercent(i, total));
        m_host.setProgressStatus("Compiling Album..." + name);
        m_host.pumpEvents();
        if (m_host.cancelRequested()) return core::JobResult::cancelled();
    }
    return std::nullopt;
}

// The question that ends an album run. The skinned box has room for about six lines: with more to
// say, the remarks are short (the failures and damaged pictures were told in full just before, the
// closing note is whole in the status line) and the path follows its heading without a blank line.
std::string closingQuestion(const std::string& shownPath, const std::string& pictures,
                            int moviesOutsideBrowser, const std::string& location) {
    std::string remarks = pictures.empty() ? "" : pictures + ".";
    if (moviesOutsideBrowser > 0)
        remarks += (remarks.empty() ? "" : " ") + std::to_string(moviesOutsideBrowser) +
                   (moviesOutsideBrowser == 1 ? " movie plays" : " movies play") +
                   " only outside a browser; the options can make copies.";
    if (!location.empty()) remarks += (remarks.empty() ? "" : " ") + location;
    const std::string heading = "Your photo album has been created:";
    const std::string question = "Would you like to view it now?";
    if (remarks.empty()) return heading + "\n\n" + shownPath + "\n\n" + question;
    return heading + "\n" + shownPath + "\n\n" + remarks + "\n\n" + question;
}

// Nothing is made for such a folder, not even its thumbnails: the album could never be complete.
core::JobResult indexFolderStop(const AlbumLayout& layout, core::JobHost& host) {
    const std::string& name = layout.folderName;
    const std::string text = "The folder \"" + name + "\" cannot be made into an album: its page, " + name +
                             ".htm, would replace the album index page " + kIndexPageName +
                             ". Rename the folder to make an album of it.";
    host.showWarning(text);
    core::JobResult result = core::JobResult::stopped(text);
    result.userInformed = true;
    return result;
}

}  // namespace

std::string pictureRemarks(int failed, int damaged) {
    auto pictures = [](int count) { return std::to_string(count) + (count == 1 ? " picture" : " pictures"); };
    const std::string isDamaged = damaged == 1 ? " is damaged" : " are damaged";
    if (failed > 0)
        return pictures(failed) + " failed" + (damaged > 0 ? ", " + std::to_string(damaged) + isDamaged : "");
    return damaged > 0 ? pictures(damaged) + isDamaged : "";
}

AlbumResult compileAlbum(const AlbumJob& requested, core::JobHost& host) {
    AlbumResult result;
    result.styleUsed = requested.details.stylePath;
    // What failed in the thumbnails and what is damaged, told once as the run ends, however it ends
    // but by a cancel.
    std::string failures;
    auto tellFailures = [&] {
        if (!failures.empty()) host.showWarning(failures);
        failures.clear();
    };
    auto end = [&](const core::JobResult& outcome) {
        if (outcome.status != core::JobResult::Status::Cancelled) tellFailures();
        result.status = outcome.status;
        result.reason = outcome.reason;
        result.failedPictures += outcome.failedPictures;
        result.userInformed = outcome.userInformed;
        return result;
    };
    auto stop = [&](const std::string& reason) { return end(core::JobResult::stopped(reason)); };

    // Every reason to stop that is known beforehand is found before anything is written.
    const auto& collection = requested.layout.collection;
    if (!collection) return end(noCollectionStop(host));
    if (albumPageIsIndexPage(requested.layout)) return end(indexFolderStop(requested.layout, host));
    if (!requested.detailsError.empty()) return end(unreadableDetailsStop(requested, host));
    if (requested.photos.empty()) {
        host.showInformation(kNoImagesMessage);
        core::JobResult noImages = core::JobResult::stopped(kNoImagesMessage);
        noImages.userInformed = true;
        return end(noImages);
    }
    // The style's resources are copied into the album: without a choice there is nothing to copy
    // from, and a page without its resources is no finished album.
    if (requested.details.stylePath.empty())
        return stop("No album style is chosen, so no album was made. Choose a style and try again.");
    const AlbumJob job = withPhotoFacts(withUsableIndexImageSource(requested, host));
    removeAbandonedFiles(job.layout);

    // Failures of single pictures are counted; a cancel shows after the first cell below.
    if (job.settings.autoThumbnails) {
        const core::JobResult thumbnails =
            createThumbnails(job, host, AbandonedFiles::AlreadyRemoved, &failures);
        result.failedPictures = thumbnails.failedPictures;
        result.damagedPictures = thumbnails.damagedPictures;
        result.thumbnailsMade = thumbnails.thumbnailsMade;
        result.thumbnailsKept = thumbnails.thumbnailsKept;
        result.closingNote = thumbnails.closingNote;
        result.moviesOutsideBrowser = thumbnails.moviesOutsideBrowser;
    }

    // Told beside the run's own closing words, in the status line and the closing question alike.
    const std::string location = locationNote(job.photoFacts.withLocation);
    if (!location.empty())
        result.closingNote = result.closingNote.empty() ? location : result.closingNote + " " + location;

    host.pumpEvents();
    host.setProgressStatus("Compiling Album... initialising...");
    host.doPercent(0);
    host.pumpEvents();

    const auto style = readAlbumStyle(job.details.stylePath, job.applicationFolder);
    if (!style) return stop(style.error());
    AlbumPage album(job, host, *collection);
    if (const auto failed = album.prepare()) return stop(*failed);

    PageWriter writer(style->segments, job.settings.photosPerRow);
    writer.reserve(album.cellCount() * 256 + 4096);
    const auto dateTitle = folderDateTitle(job.layout.folderName, host);
    writer.writeHead(dateTitle ? *dateTitle : htmlNameText(job.layout.folderName), job.details.title,
                     job.details.description);
    if (const auto stopped = album.writeCells(writer)) return end(*stopped);
    const std::string page = writer.finish(album.cellCount(), "images", host.shortDate(core::today()));
    if (const core::Status written = core::writeFileAtomically(collection->albumPage, page); !written)
        return stop(written.error());

    // The resources belong to the style the page was made with: the default one when the chosen
    // file has gone.
    const core::JobResult copied =
        copyStyleResources(styleResourceFolder(style->path), collection->imgFolder, host);
    if (!copied.completed()) return stop(copied.reason);

    // A page with failed or damaged pictures is never reported as simply created: the count
    // follows the closing words. The closing note follows in the status line, whole in its
    // tooltip, for a run that asks no question. The line says it before the failures are told,
    // the index step included, which would otherwise call the run simply created meanwhile.
    const std::string pictures = pictureRemarks(result.failedPictures, result.damagedPictures);
    std::string status = "Album created!";
    if (!pictures.empty()) status += " " + pictures + ".";
    if (!result.closingNote.empty()) status += " " + result.closingNote;
    if (job.settings.autoIndex) {
        const core::JobResult index = compileAlbumIndex(job, host, AbandonedFiles::AlreadyRemoved, status);
        // A cancel ends only the index compile; the album goes on to its own closing words.
        if (index.status == core::JobResult::Status::Stopped) return stop(index.reason);
    }
    host.setMainStatus(status);
    host.pumpEvents();
    tellFailures();

    if (job.settings.automatedMode) return result;
    const std::string collectionName = lastName(collection->folder);
    const std::string shownPath = (collectionName.empty() ? "" : "/" + collectionName) + "/" +
                                  lastName(collection->albumFolder) + "/" + collection->pageName;
    if (host.askYesNo(closingQuestion(shownPath, pictures, result.moviesOutsideBrowser, location)))
        host.openDocument(collection->albumPage);
    return result;
}

}  // namespace quillaby::album
