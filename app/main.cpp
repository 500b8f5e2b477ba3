// The Quillaby desktop program: the skinned main window on the album core.
//
// Usage: quillaby [FOLDER]
//        quillaby --guide
// FOLDER, when given, is opened after the saved settings have been applied. --guide shows only
// the getting-started guide.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QScreen>
#include <QStyleFactory>

#include "album/workspace.h"
#include "imaging/vips_runtime.h"
#include "shell/folder_browser.h"
#include "shell/main_window.h"
#include "shell/session_end.h"
#include "skin/guide_window.h"

namespace {

using quillaby::shell::MainWindow;

// Arial where it is installed, else the metric-compatible Liberation Sans, so every control
// keeps the width its place was drawn for.
QFont windowFont() {
    const QStringList families = QFontDatabase::families();
    QFont font(families.contains(QStringLiteral("Arial")) ? QStringLiteral("Arial")
                                                         : QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    return font;
}

QString initialFolder() {
    const QString pictures = QDir::homePath() + QStringLiteral("/Pictures");
    return QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

void centreOnScreen(MainWindow& window) {
    const QRect screen = window.screen()->geometry();
    window.move(screen.x() + (screen.width() - window.width()) / 2,
                screen.y() + (screen.height() - window.height()) / 2);
}

// Pulls a window that would stick out beyond the right or bottom edge back onto the screen; the
// left and top edges are left as saved.
void keepOnScreen(MainWindow& window) {
    const QRect screen = window.screen()->geometry();
    QPoint place = window.pos();
    if (place.x() + window.width() > screen.right() + 1) place.setX(screen.right() + 1 - window.width());
    if (place.y() + window.height() > screen.bottom() + 1) place.setY(screen.bottom() + 1 - window.height());
    window.move(place);
}

}  // namespace

int main(int argc, char* argv[]) {
    quillaby::imaging::setVipsProgramName(argv[0]);
    QApplication app(argc, argv);
    QApplication::setApplicationName(quillaby::album::kApplicationTitle);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setFont(windowFont());

    if (QApplication::arguments().value(1) == QStringLiteral("--guide")) {
        const QString folder = QString::fromStdString(quillaby::album::applicationFolder());
        quillaby::skin::GuideWindow guide(folder + QStringLiteral("/getstart.txt"));
        guide.show();
        return app.exec();
    }

    MainWindow window(quillaby::album::applicationFolder());
    // The session's end closes the window like its close box: a running job stops, settings are saved.
    quillaby::shell::SessionEnd sessionEnd;
    centreOnScreen(window);
    window.loadSettings();

    const QStringList arguments = QApplication::arguments().mid(1);
    auto& browser = window.folderBrowser();
    if (!arguments.isEmpty()) browser.openFolder(QFileInfo(arguments.first()).absoluteFilePath());
    if (window.session().currentPath().empty()) browser.openFolder(initialFolder());

    keepOnScreen(window);
    window.setStatus(QStringLiteral("Ready"));
    window.show();
    return app.exec();
}
