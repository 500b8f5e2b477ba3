#pragma once
// The start of the program, step by step as the main window's load runs it: shared state and
// screen check, the hand-over of a command-line path to the queue file (a second copy ends right
// there), defaults, styles, the saved settings, the window's place, the guide on a first run, and
// the queue timer. Every step stands alone: one that fails is skipped and the next one runs.

#include <QList>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "services/instance_lock.h"

class QTimer;

namespace quillaby::skin {
class GuideWindow;
}  // namespace quillaby::skin

namespace quillaby::shell {

class MainWindow;

// The screen the window starts on: its area and its logical dots per inch.
struct ScreenMetrics {
    QRect area;
    double logicalDpi = 96;
};

class Startup {
public:
    // applicationFolder: no trailing "/". commandLine: the arguments after the program's name as
    // one text (services::commandLineText). workingFolder: what a relative command-line path is taken from.
    Startup(std::string applicationFolder, std::string commandLine, std::string workingFolder);
    ~Startup();

    // Tests: the screen to start on instead of the window's own.
    void setScreen(const ScreenMetrics& screen) { m_screen = screen; }
    // The folder a first run shows (the user's Pictures folder, else the home folder).
    void setInitialFolder(const QString& folder) { m_initialFolder = folder; }

    // Runs the sequence. False when this copy handed its path to a running copy and must end now,
    // without showing its window and without writing the settings file.
    bool run();

    MainWindow* window() const { return m_window.get(); }
    skin::GuideWindow* guide() const { return m_guide.get(); }
    double twipsPerPixel() const { return m_twipsPerPixel; }
    const QString& helpFile() const { return m_helpFile; }
    bool firstRun() const { return m_firstRun; }
    bool holdsInstanceLock() const { return m_instanceLock.held(); }

    static QString versionText();
    static QString screenWarning();

private:
    ScreenMetrics screen() const;
    bool handOver();
    // Every screen's available area (only the test screen when one is set).
    QList<QRect> screenAreas() const;
    void keepOnScreen();

    std::string m_applicationFolder;
    std::string m_commandLine;
    std::string m_workingFolder;
    std::string m_settingsFolder;  // of the queue file and the instance lock
    std::optional<ScreenMetrics> m_screen;
    QString m_initialFolder;
    services::InstanceLock m_instanceLock;
    std::unique_ptr<QTimer> m_lockRetry;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<skin::GuideWindow> m_guide;
    QString m_helpFile;
    double m_twipsPerPixel = 15;
    bool m_firstRun = false;
};

}  // namespace quillaby::shell
