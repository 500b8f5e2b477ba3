/*
 * Implements the job host for a terminal. Progress updates redraw a single bar line on stderr.
 * Each message clears the bar, prints its text and redraws the bar if it was showing. A signal
 * handler counts interrupts, and that count serves as the cancel button. Documents open through a
 * spawned xdg-open that the host waits for.
 */
#include "cli/terminal_job_host.h"

#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "services/system_dates.h"

extern char** environ;

namespace quillaby::cli {
namespace {

// Written by the signal handler and read by the job thread, so it is atomic.
std::atomic<int> g_interrupts{0};

void onInterrupt(int) {
    // The first signal only marks the cancel. From the second on, fetch_add returns 1 or more and
    // the process ends at once with status 130.
    if (g_interrupts.fetch_add(1) >= 1) _exit(130);
}

int terminalWidth() {
    winsize size{};
    // A width of 20 or less, or a stderr that is no terminal, falls back to 80 columns.
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 20) return size.ws_col;
    return 80;
}

// Cuts text to at most `columns` characters without splitting a UTF-8 sequence.
std::string fitColumns(const std::string& text, size_t columns) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes (10xxxxxx) are not counted, so the cut always falls before a lead
        // byte. For example, "éa" with columns 1 returns "é" as two bytes.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (chars++ == columns) return text.substr(0, i);
    }
    return text;
}

}  // namespace

TerminalJobHost::TerminalJobHost(bool quiet, bool openDocuments)
    : m_showBar(!quiet && isatty(STDERR_FILENO)), m_openDocuments(openDocuments) {}

TerminalJobHost::~TerminalJobHost() { clearBar(); }

void TerminalJobHost::installInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool TerminalJobHost::interrupted() { return g_interrupts.load() > 0; }

void TerminalJobHost::setProgressStatus(const std::string& text) {
    m_status = text;
    drawBar();
}

void TerminalJobHost::doPercent(int progressPercent) {
    m_percent = progressPercent;
    drawBar();
}

bool TerminalJobHost::cancelRequested() const { return interrupted(); }

void TerminalJobHost::setMainStatus(const std::string&) {}

// No questions can be asked here, so the answer is always No.
bool TerminalJobHost::askYesNo(const std::string&) { return false; }

void TerminalJobHost::showInformation(const std::string& text) {
    printError(m_folder.empty() ? text : m_folder + ": " + text);
}

void TerminalJobHost::showWarning(const std::string& text) { printError("warning: " + text); }

void TerminalJobHost::pictureFailed(const std::string& path, const std::string& reason) {
    printError("skipped " + path + ": " + reason);
}

void TerminalJobHost::openDocument(const std::string& path) {
    if (!m_openDocuments) return;
    // The path goes to the opener as one argument; no shell ever sees it.
    const char* argv[] = {"xdg-open", path.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) {
        printError("cannot open " + path + ": xdg-open is not available");
        return;
    }
    int status = 0;
    // Reaps the opener so no zombie is left; its exit status is ignored.
    waitpid(pid, &status, 0);
}

std::string TerminalJobHost::longDate(const core::CalendarDate& date) const {
    return services::systemLongDate(date);
}

std::string TerminalJobHost::shortDate(const core::CalendarDate& date) const {
    return services::systemShortDate(date);
}

void TerminalJobHost::drawBar() {
    if (!m_showBar) return;
    // A terminal cannot show thousands of redraws a second; the last state of a burst is enough.
    const auto now = std::chrono::steady_clock::now();
    // The first draw and the 100% state are never skipped, so a finished job always shows its full
    // bar.
    if (m_barShown && m_percent != 100 && now - m_lastDraw < std::chrono::milliseconds(40)) return;
    m_lastDraw = now;
    const int width = terminalWidth();
    constexpr int kBarCells = 24;
    // Only the bar uses the clamped value; the number shows the raw one. For example, 50 gives
    // 24*50/100 = 12 filled cells.
    const int filled = kBarCells * std::clamp(m_percent, 0, 100) / 100;
    std::string line = "[" + std::string(filled, '#') + std::string(kBarCells - filled, '-') + "] ";
    char percent[8];
    std::snprintf(percent, sizeof percent, "%3d%% ", m_percent);
    line += percent;
    // One column is left free so the line never wraps and the next \r still returns to its start.
    line += fitColumns(m_status, static_cast<size_t>(std::max(0, width - 1 - int(line.size()))));
    // \r goes back to column 0 and ESC[K erases the rest, so a shorter line leaves no remains.
    std::fprintf(stderr, "\r\033[K%s", line.c_str());
    std::fflush(stderr);
    m_barShown = true;
}

void TerminalJobHost::clearBar() {
    if (!m_barShown) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    m_barShown = false;
}

void TerminalJobHost::printError(const std::string& text) {
    // Read before clearBar resets m_barShown.
    const bool redraw = m_barShown;
    clearBar();
    // Messages written for message boxes break lines with CR, which a terminal would overprint.
    std::string lines = text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != '\r') continue;
        // A CR before an LF is dropped, and a lone CR becomes an LF, so "a\r\nb\rc" prints as
        // "a\nb\nc".
        if (i + 1 < lines.size() && lines[i + 1] == '\n')
            lines.erase(i, 1);
        else
            lines[i] = '\n';
    }
    std::fprintf(stderr, "quillaby-cli: %s\n", lines.c_str());
    if (redraw) drawBar();
}

}  // namespace quillaby::cli
