// quillaby-cli: the headless front end. Opens each folder as the folder browser would and runs
// one command on it; a failed folder does not stop the next one.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "album/album_compiler.h"
#include "album/album_index_compiler.h"
#include "album/album_job.h"
#include "album/album_layout.h"
#include "album/album_session.h"
#include "album/album_thumbnails.h"
#include "album/photo_info.h"
#include "cli/cli_options.h"
#include "cli/queue_server.h"
#include "cli/terminal_job_host.h"
#include "imaging/vips_runtime.h"
#include "services/settings_file.h"
#include "services/settings_folder.h"

namespace fs = std::filesystem;
using namespace quillaby;

namespace {

// These match the exit statuses described in the help text.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Reads the GUI's settings file; only the settings matter here, never the window or the folder.
album::Settings loadSettings(const std::string& applicationFolder) {
    // The file is read over the defaults for this application folder.
    album::Settings settings = album::defaultSettings(applicationFolder);
    services::SettingsFileListener ignoreWindow;
    services::loadSettingsFile(
        services::settingsFilePath(services::settingsFolder(applicationFolder), "quillaby"), settings,
        ignoreWindow);
    return settings;
}

// Relative paths are taken from the working folder and normalised without resolving links;
// lexically_normal keeps a trailing slash, which the loop then strips, though a lone "/" is kept.
// From /work, "./pics/" becomes "/work/pics/" and then "/work/pics".
std::string absoluteFolder(const std::string& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(fs::path(path), error).lexically_normal();
    std::string text = absolute.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// A command line's text breaks lines with LF; the description rule turns each CR into "<br>".
std::string crLineEnds(const std::string& text) {
    // A lone LF is replaced by CR, and a CR LF pair is copied unchanged: "a\nb" becomes "a\rb".
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        else
            out += text[i];
    }
    return out;
}

// Finds a style choice by its name (letter case ignored) or by the path of its file.
int findStyle(const album::AlbumSession& session, const std::string& wanted) {
    // Any '/' makes the wanted text a path; both sides go through weakly_canonical, so
    // "./styles/x.htm" matches the stored absolute path. The first match wins, and -1 means none.
    const auto& choices = session.styleChoices();
    const bool isPath = wanted.find('/') != std::string::npos;
    std::error_code error;
    const fs::path wantedPath = isPath ? fs::weakly_canonical(wanted, error) : fs::path();
    for (size_t i = 0; i < choices.size(); ++i) {
        if (isPath ? fs::weakly_canonical(choices[i].path, error) == wantedPath
                   : core::equalsIgnoringCase(choices[i].name, wanted))
            return static_cast<int>(i);
    }
    return -1;
}

class Runner {
public:
    // The options are applied over the loaded settings, so command-line values win; automated mode
    // is set last, so no option can turn it off.
    Runner(const cli::CliOptions& options, const std::string& applicationFolder)
        : m_options(options), m_host(options.quiet, options.open), m_session(applicationFolder) {
        m_session.settings = loadSettings(applicationFolder);
        options.applyTo(m_session.settings);
        // Folders are compiled one after another without questions.
        m_session.settings.automatedMode = true;
    }

    int run() {
        bool allWritten = true;
        // runFolder stands on the right of &=, so it is called for every folder even after a
        // failure; any failure makes the exit status 1.
        for (const std::string& folder : m_options.folders) allWritten &= runFolder(absoluteFolder(folder));
        return allWritten ? kExitOk : kExitFailed;
    }

    // One folder of the command's; prints the file written, or on stderr why not.
    bool runFolder(const std::string& folder) {
        std::error_code error;
        // Checked before openFolder, so a missing path gets its own message.
        if (!fs::is_directory(folder, error)) {
            m_host.printError(folder + ": not a folder");
            return false;
        }
        if (!m_session.openFolder(folder, m_host)) {
            m_host.printError(folder + ": the folder cannot be read");
            return false;
        }
        // The details replace what openFolder put in the session for this folder; a bad photo name
        // or style stops this folder before any job starts.
        if (!applyDetails(folder)) return false;
        m_host.setFolder(folder);

        // The job is built after the details, so it carries the chosen title, style and photo;
        // applyTo then sets whether current thumbnails are kept.
        album::AlbumJob job = album::albumJob(m_session);
        m_options.applyTo(job);
        core::JobResult result;
        std::string written;
        switch (m_options.command) {
            case cli::Command::Album: {
                album::AlbumResult compiled = album::compileAlbum(job, m_host);
                m_session.selectedStyle = compiled.styleUsed;
                result = compiled;
                // Without a collection, written stays empty.
                if (job.layout.collection) written = job.layout.collection->albumPage;
                break;
            }
            case cli::Command::Thumbnails:
                result = album::createThumbnails(job, m_host);
                written = job.layout.thumbnailFolder;
                break;
            case cli::Command::Index:
                result = album::compileAlbumIndex(job, m_host);
                if (job.layout.collection) written = job.layout.collection->indexPage;
                break;
            // Other commands build no job here and count as a failed folder.
            default:
                return false;
        }
        m_host.clearBar();
        // Said once per folder, as the window says it in its closing message.
        if (!result.closingNote.empty()) m_host.showWarning(result.closingNote);
        // A job that did not complete fails; its reason is printed only if the host has not
        // already told the user.
        if (!result.completed()) {
            if (!result.userInformed) m_host.printError(folder + ": " + result.reason);
            return false;
        }
        if (!m_options.quiet) {
            std::printf("%s\n", written.c_str());
            if (job.keepCurrentThumbnails && m_options.command != cli::Command::Index)
                std::printf("%d thumbnail%s made, %d kept\n", result.thumbnailsMade,
                            result.thumbnailsMade == 1 ? "" : "s", result.thumbnailsKept);
        }
        // For thumbnails, written is a folder rather than a page, so nothing is opened.
        if (m_options.open && m_options.command != cli::Command::Thumbnails) m_host.openDocument(written);
        // A job that completed but is not ok() still prints and opens its file, yet counts as
        // failed.
        return result.ok();
    }

private:
    bool applyDetails(const std::string& folder) {
        if (m_options.title) m_session.title = *m_options.title;
        if (m_options.description)
            m_session.description = album::descriptionToHtml(crLineEnds(*m_options.description));
        if (m_options.indexSource) {
            const auto& photos = m_session.photos();
            // The name must equal an entry of the session's photo list exactly, letter case
            // included.
            auto found = std::find(photos.begin(), photos.end(), *m_options.indexSource);
            if (found == photos.end()) {
                m_host.printError(folder + ": no photo named \"" + *m_options.indexSource + "\"");
                return false;
            }
            m_session.selectPhoto(static_cast<int>(found - photos.begin()));
        }
        if (m_options.style) {
            const int index = findStyle(m_session, *m_options.style);
            if (index < 0) {
                m_host.printError("no album style \"" + *m_options.style + "\" for " + folder);
                return false;
            }
            m_session.selectStyle(index);
        }
        return true;
    }

    // Held by reference, so the options must outlive the Runner, as both callers in main ensure.
    const cli::CliOptions& m_options;
    cli::TerminalJobHost m_host;
    album::AlbumSession m_session;
};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const cli::ParseResult parsed = cli::parseCommandLine(args);
    // Usage errors are printed on stderr and end the program before any folder is touched.
    if (!parsed.options) {
        std::fprintf(stderr, "quillaby-cli: %s\nTry 'quillaby-cli --help'.\n", parsed.error.c_str());
        return kExitUsage;
    }
    const cli::CliOptions& options = *parsed.options;
    if (options.command == cli::Command::Help) {
        std::fputs(cli::usageText().c_str(), stdout);
        return kExitOk;
    }
    if (options.command == cli::Command::Version) {
        std::printf("quillaby-cli %s\n", QUILLABY_VERSION);
        return kExitOk;
    }

    // Help and version return before this, so only commands that make pictures set up vips.
    imaging::setVipsProgramName(argv[0]);
    // The copy keeps the keepCurrent value derived for queue, while its Album command sends every
    // folder taken through the album branch of runFolder.
    if (options.command == cli::Command::Queue) {
        cli::TerminalJobHost::installInterruptHandler();
        // Each folder taken is made as `album FOLDER` would make it.
        cli::CliOptions albumOptions = options;
        albumOptions.command = cli::Command::Album;
        Runner runner(albumOptions, album::applicationFolder());
        cli::QueueServer server(
            services::settingsFolder(album::applicationFolder()),
            [&runner](const std::string& folder) { return runner.runFolder(absoluteFolder(folder)); },
            [] { return cli::TerminalJobHost::interrupted(); });
        // once is passed on so the server serves only what is queued now and then returns.
        return server.serve(options.once) ? kExitOk : kExitFailed;
    }
    cli::TerminalJobHost::installInterruptHandler();
    Runner runner(options, album::applicationFolder());
    return runner.run();
}
