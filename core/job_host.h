#pragma once
// The one way a long job talks to its surroundings. Each front end implements it: the GUI with
// its progress window and message boxes, the CLI with a terminal bar and stderr. Every call comes
// from the thread that runs the job, never from a worker.

#include <string>

#include "core/calendar_date.h"

namespace quillaby::core {

class JobHost {
public:
    virtual ~JobHost() = default;

    // The progress window's status line.
    virtual void setProgressStatus(const std::string& text) = 0;
    // Sets ProgressPercent (0..100) and redraws the bar.
    virtual void doPercent(int progressPercent) = 0;
    // Lets pending window events run (a no-op without a window).
    virtual void pumpEvents() = 0;
    virtual bool cancelRequested() const = 0;
    // The main window's status line.
    virtual void setMainStatus(const std::string& text) = 0;

    // Asks a yes/no question; true means Yes.
    virtual bool askYesNo(const std::string& text) = 0;
    virtual void showInformation(const std::string& text) = 0;
    virtual void showWarning(const std::string& text) = 0;
    // A picture that could not be read or written; the job goes on without it.
    virtual void pictureFailed(const std::string& path, const std::string& reason) = 0;
    // A picture made from what could be read of a damaged file, or a movie shown by its
    // placeholder because no frame could be had; the job goes on with it. True when this told the
    // user in full, as the default does with a warning at once; false when the host showed it only
    // in passing (a status line), so that the job tells it in its one message at the end.
    virtual bool pictureDamaged(const std::string& path, const std::string& warning) {
        showWarning(path + ": " + warning);
        return true;
    }
    // Opens a document with the desktop's default program.
    virtual void openDocument(const std::string& path) = 0;

    // The system's long and short date formats.
    virtual std::string longDate(const CalendarDate& date) const = 0;
    virtual std::string shortDate(const CalendarDate& date) const = 0;
};

}  // namespace quillaby::core
