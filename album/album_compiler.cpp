#include "album/album_compiler.h"

#include <string>
#include <vector>

#include "album/album_index_compiler.h"
#include "album/album_style.h"
#include "album/atomic_file.h"
#include "album/folder_date_title.h"
#include "album/html_names.h"
#include "album/page_text.h"
#include "album/photo_info.h"
#include "album/style_resources.h"
#include "album/workspace.h"
#include "imaging/image_size.h"
#include "imaging/thumbnail_generator.h"

namespace quillaby::album {

namespace {

constexpr const char* kNoImagesMessage =
    "No images were found in the current directory.\r\r"
    "Please select the directory the images are in before compiling your album.";

}  // namespace

imaging::ThumbnailJob thumbnailJob(const AlbumSession& session) {
    imaging::ThumbnailJob job;
    job.imageFolder = session.imageFolder();
    job.photos = session.photos();
    job.movies = session.movies();
    job.indexImageSource = session.indexImageSource;
    job.applicationFolder = session.applicationFolder();
    job.thumbnailSize = session.settings.thumbnailSize;
    job.indexImageSize = session.settings.indexImageSize;
    return job;
}

JobResult compileAlbum(AlbumSession& session, JobHost& host) {
    const Settings& settings = session.settings;
    const std::vector<std::string>& photos = session.photos();
    int failedPictures = 0;
    auto stop = [&](const std::string& reason) {
        JobResult result = JobResult::stopped(reason);
        result.failedPictures = failedPictures;
        return result;
    };

    const auto collection = collectionFolder(session.imageFolder());
    if (!collection) return rootFolderStop(host);
    if (photos.empty()) {
        host.showInformation(kNoImagesMessage);
        JobResult result = JobResult::stopped(kNoImagesMessage);
        result.userInformed = true;
        return result;
    }

    const std::string imageFolder = session.imageFolder();
    const std::string thumbnailFolder = session.thumbnailFolder();

    if (settings.autoThumbnails) {
        // Failures of single pictures are counted; a cancel shows after the first item below.
        failedPictures = imaging::createThumbnails(thumbnailJob(session), host).failedPictures;
    }

    host.pumpEvents();
    host.setProgressStatus("Compiling Album... initialising...");
    host.doPercent(0);
    host.pumpEvents();

    const std::string stylePath = session.selectedStylePath();
    session.selectedStyle = stylePath;
    const StyleReadResult style = readAlbumStyle(stylePath, session.applicationFolder());
    if (!style.segments) return stop(style.error);
    const TemplateSegments& segments = *style.segments;

    std::string error;
    if (!writePhotoInfo(imageFolder + "info.txt",
                        {session.title, session.description, session.indexImageSource, stylePath}, &error))
        return stop(error);

    const std::string albumFolder = *collection + "Album/";
    const std::string folderName = lastName(session.currentPath());
    const std::string pageName = folderName + ".htm";
    const std::string albumPage = albumFolder + pageName;
    const std::string linkPrefix = "../" + htmlNameLink(folderName) + "/";
    if (!ensureFolder(albumFolder, &error)) return stop(error);

    const auto dateTitle = folderDateTitle(folderName, host);
    std::string page;
    page += segments.text[0];
    page += dateTitle ? *dateTitle : htmlNameText(folderName);
    page += segments.text[1];
    page += session.title;
    page += segments.text[2];
    page += session.description;
    page += segments.text[3];

    const FileListing movies = listFiles(session.currentPath(), kMoviePatterns);
    if (!movies.ok) return stop(movies.error);
    const size_t photoCount = photos.size();
    const size_t total = photoCount + movies.names.size();
    page.reserve(page.size() + total * 256);

    const imaging::PixelSize defaultBox = defaultThumbnailBox(settings.thumbnailSize);
    int column = 1;
    for (size_t i = 0; i < total; ++i) {
        const bool isPhoto = i < photoCount;
        const std::string& name = isPhoto ? photos[i] : movies.names[i - photoCount];

        // Movies always get the default box; their thumbnail is not looked at.
        imaging::PixelSize box = defaultBox;
        if (isPhoto) {
            const std::string thumbnail = thumbnailFolder + nameStem(name) + "jpg";
            if (fileExists(thumbnail)) {
                const auto size = imaging::readImageSize(thumbnail);
                if (!size) return stop("The thumbnail " + thumbnail + " cannot be read.");
                box = *size;
            }
        }

        appendPictureCell(page, linkPrefix + htmlNameLink(name),
                          linkPrefix + "index/" + htmlNameLink(nameStem(name)) + "jpg", htmlNameText(name), box);
        page += segments.text[4];
        if (settings.addFileNames) page += htmlNameText(name);
        if (i + 1 < total) {
            if (column >= settings.photosPerRow) {
                page += segments.text[7];
                column = 1;
            } else {
                page += segments.text[5];
                ++column;
            }
        }

        host.doPercent(progressPercent(i, total));
        host.setProgressStatus("Compiling Album..." + name);
        host.pumpEvents();
        if (host.cancelRequested()) {
            JobResult result = JobResult::cancelled();
            result.failedPictures = failedPictures;
            return result;
        }
    }

    page += segments.text[9];
    page += kLineEnd;
    page += std::to_string(total) + " images, created with " + kApplicationTitle + " on " +
            host.shortDate(today());
    page += segments.text[10];
    page += kLineEnd;
    page += kLineEnd;
    if (!writeFileAtomically(albumPage, page, &error)) return stop(error);

    // Resources of the chosen style; without a choice there is nothing to copy from.
    if (session.selectedStylePath().empty())
        return stop("The album page was written, but no album style is chosen, so no style resources were "
                    "copied.");
    // The resources belong to the style the page was made with: the default one when the chosen
    // file has gone.
    const JobResult copied = copyStyleResources(styleResourceFolder(style.path), albumFolder, host);
    if (!copied.completed()) return stop(copied.reason);

    if (settings.autoIndex) {
        const JobResult index = compileAlbumIndex(session, host);
        // A cancel ends only the index compile; the album goes on.
        if (index.status == JobResult::Status::Stopped) return stop(index.reason);
    }

    host.setMainStatus("Album created!");
    host.pumpEvents();

    JobResult result;
    result.failedPictures = failedPictures;
    if (settings.automatedMode) return result;
    const std::string collectionName = lastName(*collection);
    const std::string shownPath = (collectionName.empty() ? "" : "/" + collectionName) + "/Album/" + pageName;
    if (host.askYesNo("Your photo album has been created:\n\n" + shownPath + "\n\nWould you like to view it now?"))
        host.openDocument(albumPage);
    return result;
}

}  // namespace quillaby::album
