/*
 * Turns the command-line words into a CliOptions or an error text, and writes the help text.
 * parseCommandLine walks the arguments once: before a "--", words starting with '-' are matched
 * first against fixed flags, then against a table that maps each valued option to a setter and a
 * phrase describing the value it takes. The first other word is the command and every later one a
 * folder. After the walk, rules tie options and folder counts to the command and keepCurrent is
 * derived. applyTo copies only what was given, so callers load the settings file first and apply
 * the options after it.
 */
#include "cli/cli_options.h"

#include <charconv>
#include <functional>
#include <map>

#include "album/album_layout.h"

namespace quillaby::cli {
namespace {

// from_chars must consume the whole text, so "12px", " 12", "+12" and an empty text all fail, as
// does a number too large for int. The range is inclusive: with 16 and 640, "640" gives 640 and
// "641" gives nullopt.
std::optional<int> parseNumber(const std::string& text, int low, int high) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < low || value > high) return std::nullopt;
    return value;
}

// Only the exact lower-case words count; "ON" or "yes" gives nullopt, which the caller reports as
// a bad value.
std::optional<bool> parseSwitch(const std::string& text) {
    if (text == "on") return true;
    if (text == "off") return false;
    return std::nullopt;
}

}  // namespace

// Each option left unset keeps the value the settings already hold; the index image size is
// widened to the float the settings store.
void CliOptions::applyTo(album::Settings& settings) const {
    if (thumbnailSize) settings.thumbnailSize = *thumbnailSize;
    if (indexImageSize) settings.indexImageSize = static_cast<float>(*indexImageSize);
    if (photosPerRow) settings.photosPerRow = *photosPerRow;
    if (albumsPerRow) settings.albumsPerRow = *albumsPerRow;
    if (autoThumbnails) settings.autoThumbnails = *autoThumbnails;
    if (autoIndex) settings.autoIndex = *autoIndex;
    if (addFileNames) settings.addFileNames = *addFileNames;
    if (newKinds) settings.newKinds = *newKinds;
    if (movieCopies) settings.movieCopies = *movieCopies;
    if (webCopies) settings.webCopies = *webCopies;
}

// Writes the job's flag whether it is true or false, so the job's own default never survives.
void CliOptions::applyTo(album::AlbumJob& job) const { job.keepCurrentThumbnails = keepCurrent; }

ParseResult parseCommandLine(const std::vector<std::string>& args) {
    CliOptions options;
    std::optional<Command> command;
    bool onlyFolders = false;

    using Setter = std::function<bool(const std::string&)>;
    // Each setter captures a reference to a field of this function's local options, so the table
    // is usable only inside this call. It stores the parse result, nullopt on bad text, and
    // returns whether a value came out.
    auto number = [](std::optional<int>& target, int low, int high) -> Setter {
        return
            [&target, low, high](const std::string& v) { return bool(target = parseNumber(v, low, high)); };
    };
    auto onOff = [](std::optional<bool>& target) -> Setter {
        return [&target](const std::string& v) { return bool(target = parseSwitch(v)); };
    };
    // Any text is accepted, the empty one too.
    auto text = [](std::optional<std::string>& target) -> Setter {
        return [&target](const std::string& v) {
            target = v;
            return true;
        };
    };
    // Keys are option names without their value; the phrase is used both in "needs ..." and in
    // "takes ..., not ..." errors.
    const std::map<std::string, std::pair<Setter, const char*>> valued = {
        {"--thumbnail-size", {number(options.thumbnailSize, 16, 640), "a number from 16 to 640"}},
        {"--index-image-size", {number(options.indexImageSize, 16, 640), "a number from 16 to 640"}},
        {"--photos-per-row", {number(options.photosPerRow, 1, 32767), "a number from 1 to 32767"}},
        {"--albums-per-row", {number(options.albumsPerRow, 1, 32767), "a number from 1 to 32767"}},
        {"--auto-thumbnails", {onOff(options.autoThumbnails), "on or off"}},
        {"--auto-index", {onOff(options.autoIndex), "on or off"}},
        {"--file-names", {onOff(options.addFileNames), "on or off"}},
        {"--title", {text(options.title), "a text"}},
        {"--description", {text(options.description), "a text"}},
        {"--style", {text(options.style), "a style name or path"}},
        {"--index-source", {text(options.indexSource), "a file name"}},
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // After "--", no word is read as an option any more, not even a second "--"; until a
        // command has been seen, the next word is still taken as the command.
        if (!onlyFolders && arg == "--") {
            onlyFolders = true;
            continue;
        }
        // A lone "-" has one character and falls through to the command or folder branch.
        if (!onlyFolders && arg.size() > 1 && arg[0] == '-') {
            std::string value;
            bool hasInlineValue = false;
            // Only a long option splits at its first '=': "--title=a=b" gives the option "--title"
            // and the value "a=b"; a short "-x=1" keeps its '=' and is then unknown.
            if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                hasInlineValue = true;
            }
            // Help and version stop the walk, so later words go unchecked; the rules after the
            // loop still judge what came before.
            if (arg == "--help" || arg == "-h") {
                command = Command::Help;
                break;
            }
            if (arg == "--version") {
                command = Command::Version;
                break;
            }
            // The conditional picks which flag to set; "--quiet" and "-q" both reach quiet.
            if (arg == "--open" || arg == "--quiet" || arg == "-q" || arg == "--update") {
                (arg == "--open" ? options.open : arg == "--update" ? options.update : options.quiet) = true;
                continue;
            }
            // The comparison makes --movie-copies store true in movieCopies and
            // --classic-kinds-only store false in newKinds.
            if (arg == "--movie-copies" || arg == "--classic-kinds-only") {
                (arg == "--movie-copies" ? options.movieCopies : options.newKinds) = arg == "--movie-copies";
                continue;
            }
            if (arg == "--no-web-copies") {
                options.webCopies = false;
                continue;
            }
            if (arg == "--once" || arg == "--remake") {
                (arg == "--once" ? options.once : options.remake) = true;
                continue;
            }
            auto found = valued.find(arg);
            if (found == valued.end()) return {std::nullopt, "unknown option " + arg};
            // Without '=', the next argument is the value even if it starts with '-': "--title
            // --open" sets the title to "--open". At the end of the list the error names what the
            // option needs.
            if (!hasInlineValue) {
                if (i + 1 >= args.size()) return {std::nullopt, arg + " needs " + found->second.second};
                value = args[++i];
            }
            // For example "--thumbnail-size 700" gives: --thumbnail-size takes a number from 16 to
            // 640, not "700".
            if (!found->second.first(value))
                return {std::nullopt, arg + " takes " + found->second.second + ", not \"" + value + "\""};
            continue;
        }
        // The word "help" as a command works as --help does but does not stop the walk, so a bad
        // later word is still an error.
        if (!command) {
            if (arg == "album")
                command = Command::Album;
            else if (arg == "thumbnails")
                command = Command::Thumbnails;
            else if (arg == "index")
                command = Command::Index;
            else if (arg == "queue")
                command = Command::Queue;
            else if (arg == "help")
                command = Command::Help;
            else
                return {std::nullopt, "unknown command \"" + arg + "\""};
            continue;
        }
        // Folders keep their order; duplicates are kept and each is run.
        options.folders.push_back(arg);
    }

    // Options alone, without a command word, are an error unless --help or --version ended the
    // walk.
    if (!command) return {std::nullopt, "no command given"};
    options.command = *command;
    if (options.command == Command::Album || options.command == Command::Thumbnails) {
        if (options.folders.empty()) return {std::nullopt, "no folder given"};
    } else if (options.command == Command::Index) {
        if (options.folders.size() != 1) return {std::nullopt, "index takes exactly one folder"};
        if (options.update) return {std::nullopt, "index makes no thumbnails, so --update does not apply"};
    } else if (options.command == Command::Queue) {
        if (!options.folders.empty()) return {std::nullopt, "queue takes no folder"};
    }
    // These checks run for every command, so "album --once x" is refused even though the folder
    // rule passed.
    if (options.once && options.command != Command::Queue) return {std::nullopt, "--once belongs to queue"};
    if (options.remake && options.command != Command::Queue)
        return {std::nullopt,
                "--remake belongs to queue (album and thumbnails remake everything unless --update)"};
    if (options.remake && options.update)
        return {std::nullopt, "--remake and --update ask for opposite things"};
    // Folders queued one at a time, mostly a photo or two more each: only what changed is made.
    options.keepCurrent = options.update || (options.command == Command::Queue && !options.remake);
    // Worked cases: "queue" alone gives keepCurrent true, "queue --remake" false, "album --update
    // x" true and "album x" false. The empty error marks success.
    return {options, {}};
}

namespace {

// The kinds a folder's lists take, from the table of kinds.
std::string kindsText() {
    // Patterns are joined by single spaces with none in front; an empty list gives an empty text.
    auto joined = [](const std::vector<std::string>& patterns) {
        std::string text;
        for (const std::string& pattern : patterns) text += (text.empty() ? "" : " ") + pattern;
        return text;
    };
    // The kinds are read from the layout's pattern lists at each call, so the help follows those
    // tables.
    return "\nPhotos: " + joined(album::photoPatterns(true)) +
           "; movies: " + joined(album::moviePatterns(true)) + " (letter case ignored).\n";
}

}  // namespace

// kindsText starts with a newline, so the kinds line follows the exit-status paragraph after one
// blank line.
std::string usageText() {
    return R"(Usage: quillaby-cli COMMAND [OPTIONS] FOLDER...
       quillaby-cli queue [--once] [OPTIONS]

Turns folders of photographs into HTML photo albums.

Commands:
  album FOLDER...       make the album page of each folder (thumbnails first, the
                        album index last, as the settings say), one after another
  thumbnails FOLDER...  make the thumbnails and the index image of each folder
  index FOLDER          make the album index page of FOLDER's collection
  queue                 serve the queue file (queue.ini of the program's folder) as
                        the window's automated mode does: make the album of each
                        folder added to it, one after another, printing a line per
                        folder, until interrupted (SIGINT or SIGTERM end it after
                        the current folder); `quillaby PATH` hands PATH over to it.
                        It makes only the thumbnails that are not current, as
                        --update does; --remake makes every one again

Options (for this run only; the settings file is read, never written):
  --thumbnail-size N      longest side of a thumbnail, 16 to 640
  --index-image-size N    longest side of an album's index image, 16 to 640
  --photos-per-row N      thumbnails per row on an album page, 1 or more
  --albums-per-row N      albums per row on the album index page, 1 or more
  --auto-thumbnails on|off  make the thumbnails before an album page
  --auto-index on|off     make the album index page after an album page
  --file-names on|off     show file names under the thumbnails
  --title TEXT            album title (replaces the folder's own)
  --description TEXT      album description, HTML (replaces the folder's own)
  --style NAME|PATH       album style by name (as in the style list) or .htm path
  --index-source FILE     photo of the folder to make the album's index image from
  --update                make only the thumbnails that are not current and leave
                          the others untouched (album, thumbnails, queue); pages are
                          made as usual. A thumbnail is current
                          when it is a complete JPEG of exactly the size the
                          thumbnail size gives for its photo (upright) or movie
                          placeholder, newer than the photo's last change
                          (modified or replaced), or than the movie's and the
                          placeholder's, and no other photo or movie shares its
                          name (a.jpg beside a.gif or a.avi). The index image is
                          current under the same rule when it was made from the
                          photo chosen now. What an --update run writes is
                          byte for byte what a full run would write.
  --movie-copies          make an H.264 copy (at most 1080p) of each movie whose
                          picture no browser plays (HEVC, MPEG-2, ...) and link it;
                          costs about 2 CPU-seconds per second of 4K video
  --no-web-copies         make no web copies: the viewer then shows every photo's
                          original (by default each photo longer than 2048 pixels
                          gets a 2048-pixel JPEG copy for the viewer, made from the
                          same decode as its thumbnail)
  --classic-kinds-only    list only the classic kinds below (no HEIC, PNG, MP4, ...):
                          pages and files are then what they were before the newer
                          kinds were listed
  --once                  queue: serve what is queued now, then end
  --remake                queue: make every thumbnail again, current or not
  --open                  open the page in the default browser at the end
  -q, --quiet             no progress and no summary
  -h, --help              show this help
  --version               show the version

Exit status: 0 when everything was written, 1 when a folder's job stopped or a
picture failed, 2 for bad usage.
)" + kindsText();
}

}  // namespace quillaby::cli
