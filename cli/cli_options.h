#pragma once
// Command line of quillaby-cli: a command, its folders, and options that apply to this run only.

#include <optional>
#include <string>
#include <vector>

#include "album/album_job.h"
#include "album/settings.h"

namespace quillaby::cli {

enum class Command { Album, Thumbnails, Index, Queue, Help, Version };

struct CliOptions {
    Command command = Command::Help;
    std::vector<std::string> folders;

    // Settings given on the command line; unset ones keep the settings file's values.
    std::optional<int> thumbnailSize;
    std::optional<int> indexImageSize;
    std::optional<int> photosPerRow;
    std::optional<int> albumsPerRow;
    std::optional<bool> autoThumbnails;
    std::optional<bool> autoIndex;
    std::optional<bool> addFileNames;
    std::optional<bool> newKinds;     // --classic-kinds-only switches them off
    std::optional<bool> movieCopies;  // --movie-copies
    std::optional<bool> webCopies;    // --no-web-copies switches them off

    // Album details that replace the folder's own for this run.
    std::optional<std::string> title;
    std::optional<std::string> description;
    std::optional<std::string> style;  // a style's name or the path of its .htm file
    std::optional<std::string> indexSource;

    bool open = false;
    bool quiet = false;
    // --update: make only the thumbnails that are not current. Every command that runs album
    // jobs takes it (index makes no thumbnails and refuses it).
    bool update = false;
    bool once = false;  // queue: serve what is queued now, then return
    // queue: make every thumbnail again. Without it the queue makes only what is not current,
    // as --update does.
    bool remake = false;
    // What the jobs do: keep the current thumbnails (--update, and queue without --remake).
    bool keepCurrent = false;

    void applyTo(album::Settings& settings) const;
    // What the options ask of one folder's job (--update).
    void applyTo(album::AlbumJob& job) const;
};

struct ParseResult {
    std::optional<CliOptions> options;
    std::string error;  // set when options is empty
};

ParseResult parseCommandLine(const std::vector<std::string>& args);

std::string usageText();

}  // namespace quillaby::cli
