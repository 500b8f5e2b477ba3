#include "imaging/vips_runtime.h"

#include <glib.h>
#include <vips/vips.h>

#include <atomic>
#include <mutex>

namespace quillaby::imaging {
namespace {

std::atomic<bool> vipsStarted{false};

std::string& programName() {
    static std::string name = "quillaby";
    return name;
}

void dropVipsWarning(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

}  // namespace

void setVipsProgramName(const char* argv0) {
    if (argv0 && *argv0) programName() = argv0;
}

bool startVips() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        started = VIPS_INIT(programName().c_str()) == 0;
        vipsStarted = started;
        vips_cache_set_max(0);
        // Loaders of formats that are no photo's (ImageMagick's hundreds, documents, scientific
        // data) are never used: a picture goes only to the loader of the kind it was sniffed as.
        vips_block_untrusted_set(TRUE);
        // Every picture that fails is reported through the job's host; libvips' own warnings
        // about the same damage would only repeat it on stderr.
        g_log_set_handler("VIPS", G_LOG_LEVEL_WARNING, dropVipsWarning, nullptr);
    });
    return started;
}

void finishVipsThread() {
    if (vipsStarted) vips_thread_shutdown();
}

std::string takeVipsError(const char* fallback) {
    std::string text = vips_error_buffer();
    vips_error_clear();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    const auto newline = text.find('\n');
    if (newline != std::string::npos) text.resize(newline);
    return text.empty() ? std::string(fallback) : text;
}

}  // namespace quillaby::imaging
