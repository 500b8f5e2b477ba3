// The Quillaby desktop program: the skinned main window on the album core.
//
// Usage: quillaby [PATH]
//        quillaby --guide
// PATH, a folder, a photo or an album page, is handed to the queue file; a running copy opens its
// folder and this copy ends, otherwise this copy opens it. --guide shows only the
// getting-started guide.

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QStyleFactory>
#include <filesystem>
#include <string>
#include <vector>

#include "album/album_layout.h"
#include "imaging/vips_runtime.h"
#include "services/command_line_path.h"
#include "shell/session_end.h"
#include "shell/startup.h"
#include "skin/guide_window.h"

namespace {

// Arial where it is installed, else the metric-compatible Liberation Sans, so every control
// keeps the width its place was drawn for.
QFont windowFont() {
    const QStringList families = QFontDatabase::families();
    QFont font(families.contains(QStringLiteral("Arial")) ? QStringLiteral("Arial")
                                                          : QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    return font;
}

}  // namespace

int main(int argc, char* argv[]) {
    quillaby::imaging::setVipsProgramName(argv[0]);
    QApplication app(argc, argv);
    QApplication::setApplicationName(quillaby::album::kApplicationTitle);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setFont(windowFont());
    const std::string applicationFolder = quillaby::album::applicationFolder();
    QApplication::setWindowIcon(
        QIcon(QString::fromStdString(applicationFolder) + QStringLiteral("/quillaby.png")));

    // QApplication has taken its own options out of argv; the rest are bytes as they stand.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && arguments[0] == "--guide") {
        quillaby::skin::GuideWindow guide(QString::fromStdString(applicationFolder) +
                                          QStringLiteral("/getstart.txt"));
        // Ends when the guide's window closes.
        guide.exec();
        return 0;
    }

    // Bytes as the file system has them; empty when the working folder is gone.
    std::error_code workingFolderError;
    quillaby::shell::Startup startup(applicationFolder, quillaby::services::commandLineText(arguments),
                                     std::filesystem::current_path(workingFolderError).string());
    if (!startup.run()) return 0;
    // The session's end closes the window like its close box: a running job stops, settings are saved.
    quillaby::shell::SessionEnd sessionEnd;
    return app.exec();
}
