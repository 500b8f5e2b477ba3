#include "shell/startup.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include "album/album_layout.h"
#include "album/album_style.h"
#include "album/settings.h"
#include "services/command_line_path.h"
#include "services/queue_file.h"
#include "services/settings_folder.h"
#include "shell/folder_browser.h"
#include "shell/main_window.h"
#include "shell/queue_timer.h"
#include "shell/window_placement.h"
#include "skin/guide_window.h"

namespace quillaby::shell {

namespace {

constexpr double kTwipsPerInch = 1440;
// The twips per pixel of a screen at 96 dots per inch, the one the skins are drawn for.
constexpr double kStandardTwipsPerPixel = 15;
// A copy started without a path while another ran looks again for the lock this often, so that it
// takes over when the other one ends.
constexpr int kLockRetryMs = 1000;

QString defaultInitialFolder() {
    const QString pictures = QDir::homePath() + QStringLiteral("/Pictures");
    return QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

}  // namespace

Startup::Startup(std::string applicationFolder, std::string commandLine, std::string workingFolder)
    : m_applicationFolder(std::move(applicationFolder)),
      m_commandLine(std::move(commandLine)),
      m_workingFolder(std::move(workingFolder)),
      m_settingsFolder(services::settingsFolder(m_applicationFolder)),
      m_initialFolder(defaultInitialFolder()),
      m_instanceLock(QString::fromStdString(m_settingsFolder)) {}

Startup::~Startup() = default;

QString Startup::versionText() {
    return QStringLiteral("Version: %1.%2 Rev. %3")
        .arg(QUILLABY_VERSION_MAJOR)
        .arg(QUILLABY_VERSION_MINOR)
        .arg(QUILLABY_VERSION_PATCH);
}

QString Startup::screenWarning() {
    return QStringLiteral(
        "Quillaby does not currently work reliably with systems using modified screen settings, including "
        "Large Screen Fonts. We therefore recommend you shut down any screen modifying software and/ or "
        "turn off Large Screen Fonts and restart Quillaby.");
}

ScreenMetrics Startup::screen() const {
    if (m_screen) return *m_screen;
    const QScreen* screen = m_window ? m_window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return {};
    // After the desktop's scale factor: a screen scaled 2x (192 dpi, QT_SCALE_FACTOR=2) shows the
    // skins at twice the size, their @2x bitmaps even sharp, and counts 96 logical dots per inch
    // like a plain one; only a font setting that Qt does not scale away changes the value.
    return {screen->geometry(), screen->logicalDotsPerInchX()};
}

bool Startup::run() {
    m_window = std::make_unique<MainWindow>(m_applicationFolder);
    MainWindow& window = *m_window;
    album::AlbumSession& session = window.session();
    const QString applicationFolder = QString::fromStdString(m_applicationFolder);

    // 1. Only the name: there is no help viewer.
    m_helpFile = applicationFolder + QStringLiteral("/Quillaby.hlp");
    // 2.
    window.queue().setQueueFile(services::queueFilePath(m_settingsFolder));
    // 3. The window was made with the caption " Quillaby".
    // 4.
    if (const double dpi = screen().logicalDpi; dpi > 0) m_twipsPerPixel = kTwipsPerInch / dpi;
    // 5. Lines of HTML are joined with album::kLineEnd, CR LF, a constant.
    // 6.
    session.settings.automatedMode = false;
    // 7.
    if (m_twipsPerPixel != kStandardTwipsPerPixel)
        QMessageBox::warning(nullptr, QString::fromUtf8(album::kApplicationTitle), screenWarning());
    // 8.
    if (!handOver()) return false;
    // 9. Alt+X and Alt+1 were made out of sight beyond the window's right edge, yet shown.
    // 10.
    session.settings = album::defaultSettings(m_applicationFolder);
    session.selectedStyle = album::defaultStylePath(m_applicationFolder);
    // 11. The style catalogue was read when the session was made, with the window.
    // 12.
    const QRect area = screen().area;
    window.move(area.x() + (area.width() - window.width()) / 2,
                area.y() + (area.height() - window.height()) / 2);
    // 13. Moves the window, loads the skin and opens the saved folder as their lines are read.
    m_firstRun = window.loadSettings().firstRun;
    window.showAutomatedMode();
    // 14.
    if (m_firstRun) {
        m_guide =
            std::make_unique<skin::GuideWindow>(applicationFolder + QStringLiteral("/getstart.txt"), &window);
        m_guide->show();
    }
    // 15.
    keepOnScreen();
    // 16.
    window.setStatus(versionText());
    // 17. Also when the saved folder could not be opened: a browser without a folder shows nothing.
    if (m_firstRun || session.currentPath().empty()) window.folderBrowser().openFolder(m_initialFolder);
    // 18. The guide was opened first; as an owned window it stays in front.
    window.show();
    if (m_guide) {
        // It has the keyboard, so Enter turns its first page.
        m_guide->raise();
        m_guide->activateWindow();
    }
    // 19. A path on this copy's own command line opens without waiting for the timer.
    window.queue().tick();
    // 20.
    window.queue().start();
    return true;
}

bool Startup::handOver() {
    const bool hasPath = !m_commandLine.empty();
    if (hasPath) {
        const std::string folder = services::normaliseCommandLinePath(m_commandLine, m_workingFolder);
        // A path that cannot be queued is lost without a message.
        if (!folder.empty())
            (void)services::QueueFile(services::queueFilePath(m_settingsFolder)).append(folder);
    }
    // Every copy tries for the lock, so that the next copy with a path hands it over to this one.
    if (m_instanceLock.take()) return true;
    if (hasPath && m_instanceLock.heldElsewhere()) return false;
    m_lockRetry = std::make_unique<QTimer>();
    m_lockRetry->setInterval(kLockRetryMs);
    QObject::connect(m_lockRetry.get(), &QTimer::timeout, [this] {
        if (m_instanceLock.take()) m_lockRetry->stop();
    });
    m_lockRetry->start();
    return true;
}

QList<QRect> Startup::screenAreas() const {
    if (m_screen) return {m_screen->area};
    QList<QRect> areas;
    for (const QScreen* each : QGuiApplication::screens()) areas.append(each->availableGeometry());
    return areas;
}

void Startup::keepOnScreen() {
    const QRect area = screen().area;
    QRect place = m_window->geometry();
    place.moveTopLeft(placeWindow(place, screenAreas(), area));
    m_window->move(pullBackRightAndBottom(place, area));
}

}  // namespace quillaby::shell
