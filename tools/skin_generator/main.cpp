// Draws every bitmap of the installed skins (each also at twice the size, as NAME@2x.bmp), the
// placeholder pictures and the program's icon into a resources folder. Run it after changing a
// palette or a drawing, then commit the files it wrote:
//   skin_generator RESOURCES_FOLDER
// It needs no display (run it with QT_QPA_PLATFORM=offscreen) and Liberation Sans installed.

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>

#include "tools/skin_generator/app_icon_art.h"
#include "tools/skin_generator/main_window_art.h"
#include "tools/skin_generator/options_dialog_art.h"
#include "tools/skin_generator/placeholder_art.h"
#include "tools/skin_generator/skin_palette.h"
#include "tools/skin_generator/small_window_art.h"

namespace {

using namespace quillaby::tools;

bool save(const QImage& image, const QString& path, const char* format, int quality = -1) {
    // 24-bit pixels, no alpha: the skin readers and the thumbnailer expect plain RGB.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (!rgb.save(path, format, quality)) {
        QTextStream(stderr) << "cannot write " << path << "\n";
        return false;
    }
    return true;
}

// scale 1 writes NAME.bmp, scale 2 NAME@2x.bmp (the twin a window on a high-density screen uses).
bool writeSkin(const SkinPalette& palette, const QDir& skins, int scale) {
    if (!skins.mkpath(palette.folderName)) return false;
    const QString folder = skins.filePath(palette.folderName) + QLatin1Char('/');
    const QString suffix = scale == 1 ? QStringLiteral(".bmp") : QStringLiteral("@%1x.bmp").arg(scale);

    const MainWindowArt main(palette, scale);
    const QImage mainFrame = main.background();
    const OptionsDialogArt options(palette, scale);
    const QImage optionsFrame = options.background();
    const SmallWindowArt small(palette, scale);
    const QImage progressFrame = small.progressBackground();
    const QImage messageFrame = small.messageBackground();

    return save(mainFrame, folder + "mainfrm" + suffix, "BMP") &&
           save(main.sheet(mainFrame), folder + "mainbtns" + suffix, "BMP") &&
           save(optionsFrame, folder + "optnfrm" + suffix, "BMP") &&
           save(options.sheet(optionsFrame), folder + "optnbtns" + suffix, "BMP") &&
           save(options.captionSheet(optionsFrame), folder + "optncaps" + suffix, "BMP") &&
           save(progressFrame, folder + "progfrm" + suffix, "BMP") &&
           save(small.progressSheet(progressFrame), folder + "progbtns" + suffix, "BMP") &&
           save(messageFrame, folder + "msgfrm" + suffix, "BMP") &&
           save(small.messageSheet(messageFrame), folder + "msgbtns" + suffix, "BMP");
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: skin_generator RESOURCES_FOLDER\n";
        return 2;
    }
    if (!QFontDatabase::families().contains(QStringLiteral("Liberation Sans"))) {
        // Another font would change every caption; refuse rather than write different files.
        QTextStream(stderr) << "Liberation Sans is not installed (Debian: fonts-liberation)\n";
        return 1;
    }
    const QDir resources(QString::fromLocal8Bit(argv[1]));
    if (!resources.mkpath(QStringLiteral("Skins"))) {
        QTextStream(stderr) << "cannot create " << resources.filePath("Skins") << "\n";
        return 1;
    }
    const QDir skins(resources.filePath(QStringLiteral("Skins")));

    bool ok = true;
    for (const SkinPalette& palette : skinPalettes())
        for (const int scale : {1, 2}) ok = writeSkin(palette, skins, scale) && ok;
    ok = save(PlaceholderArt::movie(QStringLiteral("AVI")), resources.filePath("AVI.jpg"), "JPG", 90) && ok;
    ok = save(PlaceholderArt::movie(QStringLiteral("MPEG")), resources.filePath("MPEG.jpg"), "JPG", 90) && ok;
    ok = save(PlaceholderArt::damagedPhoto(), resources.filePath("damaged.jpg"), "JPG", 90) && ok;
    ok = save(PlaceholderArt::noImage(), resources.filePath("noimage.jpg"), "JPG", 90) && ok;
    // The icon keeps its transparent surround.
    if (!AppIconArt::icon(256).save(resources.filePath("quillaby.png"), "PNG")) {
        QTextStream(stderr) << "cannot write " << resources.filePath("quillaby.png") << "\n";
        ok = false;
    }
    return ok ? 0 : 1;
}
