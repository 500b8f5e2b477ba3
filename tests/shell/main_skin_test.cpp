// Loading the main window's skin: every piece painted where it belongs, colours from the sheet's
// samples, and a skin with a missing or small bitmap.

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "shell/preview.h"
#include "skin/skin_geometry.h"
#include "skin/skin_image.h"
#include "tests/support/gui_fixture.h"

using namespace quillaby;
namespace mw = skin::main_window;
using test::GuiFixture;

// Lets SkinRect be used as a QTest data column.
Q_DECLARE_METATYPE(skin::SkinRect)

namespace {

// A window rectangle at x,y with the size of a sheet piece, so a grab there can be compared with
// the piece cut from the sheet.
QRect at(int x, int y, skin::SkinRect piece) { return QRect(x, y, piece.w, piece.h); }

// The colour found in `area` that is closest to `wanted`, as a distance: anti-aliased text
// reaches its full colour only inside the strokes.
int closestDistance(const QImage& area, const QColor& wanted) {
    // Starts above any reachable distance. The distance is the sum of channel differences:
    // (250,0,0) against (255,0,0) gives 5, and 0 means the exact colour is present.
    int best = 1 << 30;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            const QColor c = area.pixelColor(x, y);
            best = std::min(best, std::abs(c.red() - wanted.red()) + std::abs(c.green() - wanted.green()) +
                                      std::abs(c.blue() - wanted.blue()));
        }
    return best;
}

}  // namespace

class MainSkinTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::useProgramLook(); }

    void piecesComeFromTheSheet_data() {
        // Each row also sets the two switches, because the thumbnails and index cells are painted
        // as "on" or "rest" pieces according to the settings. The toolbar cells at x 8, 33 and 58
        // are 25 pixels apart.
        QTest::addColumn<QRect>("place");  // in the window
        QTest::addColumn<skin::SkinRect>("piece");
        QTest::addColumn<bool>("autoThumbnails");
        QTest::addColumn<bool>("autoIndex");
        const bool on = true, off = false;
        QTest::newRow("minimise box") << at(421, 2, mw::minimiseRest) << mw::minimiseRest << on << on;
        QTest::newRow("close box") << at(439, 2, mw::closeRest) << mw::closeRest << on << on;
        QTest::newRow("album button")
            << at(8, 24, mw::toolbarButtonRest[0]) << mw::toolbarButtonRest[0] << on << on;
        QTest::newRow("thumbnails on")
            << at(33, 24, mw::thumbnailsButtonOn) << mw::thumbnailsButtonOn << on << off;
        QTest::newRow("index on") << at(58, 24, mw::indexButtonOn) << mw::indexButtonOn << off << on;
        QTest::newRow("thumbnails off")
            << at(33, 24, mw::toolbarButtonRest[1]) << mw::toolbarButtonRest[1] << off << on;
        QTest::newRow("index off") << at(58, 24, mw::toolbarButtonRest[2]) << mw::toolbarButtonRest[2] << on
                                   << off;
        // One 55 by 25 piece from the sheet at 75,0 covers the last toolbar cells and is expected
        // at 83,24.
        const skin::SkinRect rowEnd{75, 0, 55, 25};
        QTest::newRow("options, skins, strip") << at(83, 24, rowEnd) << rowEnd << on << on;
        QTest::newRow("drive step") << at(208, 56, mw::stepButtonRest) << mw::stepButtonRest << on << on;
        QTest::newRow("style step") << at(256, 27, mw::stepButtonRest) << mw::stepButtonRest << on << on;
    }
    void piecesComeFromTheSheet() {
        QFETCH(QRect, place);
        QFETCH(skin::SkinRect, piece);
        QFETCH(bool, autoThumbnails);
        QFETCH(bool, autoIndex);
        GuiFixture fixture;
        shell::MainWindow window(fixture.appFolder().toStdString());
        // The switches are set before loadSkin, since the toolbar cells are painted from the
        // settings when the skin loads.
        window.session().settings.autoThumbnails = autoThumbnails;
        window.session().settings.autoIndex = autoIndex;
        QVERIFY(window.loadSkin());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QImage sheet = GuiFixture::sheet(1, GuiFixture::kDefaultColours);
        // The expected pixels are the piece cut from a freshly generated default sheet.
        const QImage expected = sheet.copy(skin::toQRect(piece));
        QVERIFY(test::samePixels(test::grabImage(&window, place), expected));
    }

    void backgroundAndPreviewBackdrop() {
        GuiFixture fixture;
        auto window = fixture.openWindow();
        QVERIFY(window);
        const QImage background = GuiFixture::background(1);
        // A strip along the top and a narrow band inside the window must match the background
        // bitmap exactly.
        for (const QRect area : {QRect(0, 0, 457, 2), QRect(226, 80, 8, 150)})
            QVERIFY2(test::samePixels(test::grabImage(window.get(), area), background.copy(area)),
                     qPrintable(QString("at %1,%2").arg(area.x()).arg(area.y())));
        // The empty preview: the backdrop, with the "no picture" mark in its middle.
        const QRect preview = skin::toQRect(mw::previewArea);
        // markArea is relative to the preview, so it is moved into window coordinates.
        const QRect mark = window->preview().markArea().translated(preview.topLeft());
        QVERIFY(window->preview().showsMark());
        const QImage shot = test::grabImage(window.get());
        int markPixels = 0;
        for (int y = preview.top(); y <= preview.bottom(); ++y)
            for (int x = preview.left(); x <= preview.right(); ++x) {
                // Compares RGB only; the mask drops the alpha byte.
                const bool same = (shot.pixel(x, y) & 0xffffff) == (background.pixel(x, y) & 0xffffff);
                // Outside the mark every pixel must be the backdrop; inside it, differing pixels
                // are counted.
                if (!mark.contains(x, y)) QVERIFY2(same, qPrintable(QString("at %1,%2").arg(x).arg(y)));
                markPixels += !same;
            }
        // More than 100 differing pixels inside the mark show that the mark is drawn.
        QVERIFY(markPixels > 100);
    }

    void coloursFollowTheSamples() {
        GuiFixture fixture;
        auto window = fixture.openWindow();
        QVERIFY(window);
        auto* status = window->findChild<QLabel*>("Label1");
        auto* title = window->findChild<QLabel*>("Label2");
        // Gives the status label text whose strokes can be measured.
        status->setText("MWMWMW");

        for (const auto& [skinName, colours] : {std::pair{QString("~Default"), GuiFixture::kDefaultColours},
                                                std::pair{QString("Second"), GuiFixture::kSecondColours}}) {
            window->session().settings.skinFolder = fixture.skinFolder(skinName).toStdString();
            QVERIFY(window->loadSkin());
            // The empty end of the title box and of the photo list show the back colour.
            const QImage titleBox = test::grabImage(window->findChild<QLineEdit*>("Text1"));
            // A point near the right end of the title box and mid height, where no text reaches.
            QCOMPARE(titleBox.pixelColor(titleBox.width() - 2, titleBox.height() / 2), colours.back);
            const QImage photos = test::grabImage(window->findChild<QListWidget*>("File1"));
            QCOMPARE(photos.pixelColor(photos.width() / 2, photos.height() - 10), colours.back);
            // Text is drawn in the sampled colours, within anti-aliasing.
            QVERIFY(closestDistance(test::grabImage(status), colours.text) < 40);
            QVERIFY(closestDistance(test::grabImage(title), colours.title) < 40);
        }
    }

    void missingBitmapLeavesTheWindowAsItWas_data() {
        QTest::addColumn<QString>("missing");
        QTest::newRow("background") << "mainfrm.bmp";
        QTest::newRow("sheet") << "mainbtns.bmp";
    }
    void missingBitmapLeavesTheWindowAsItWas() {
        QFETCH(QString, missing);
        GuiFixture fixture;
        auto window = fixture.openWindow();
        QVERIFY(window);
        const QImage before = test::grabImage(window.get());

        // Removes one bitmap from the Second skin before switching to it.
        QFile::remove(fixture.skinFolder("Second") + missing);
        window->session().settings.skinFolder = fixture.skinFolder("Second").toStdString();
        QString failed;
        // loadSkin fails and names the missing file through its out parameter.
        QVERIFY(!window->loadSkin(&failed));
        QCOMPARE(failed, missing);
        // Both bitmaps are read before anything is painted: nothing of the new skin shows.
        QVERIFY(test::samePixels(test::grabImage(window.get()), before));
    }

    void smallBackgroundLeavesGrey() {
        GuiFixture fixture;
        // The Small skin's background is only 200 by 150.
        fixture.writeSkin("Small", 3, GuiFixture::kDefaultColours, QSize(200, 150));
        auto window = fixture.openWindow();
        QVERIFY(window);
        window->session().settings.skinFolder = fixture.skinFolder("Small").toStdString();
        QVERIFY(window->loadSkin());
        const QImage shot = test::grabImage(window.get());
        // 230,160 lies beyond the 200 by 150 background and stays plain grey.
        QCOMPARE(shot.pixelColor(230, 160), QColor(224, 224, 224));
        // 100,2 lies inside it and shows the background.
        QCOMPARE(shot.pixelColor(100, 2), GuiFixture::background(3).pixelColor(100, 2));
        // The preview lies wholly outside the small background.
        const QImage preview = test::grabImage(window.get(), skin::toQRect(mw::previewArea));
        // This point of the preview lies outside the small background and is grey as well.
        QCOMPARE(preview.pixelColor(100, 70), QColor(224, 224, 224));
    }
};

QTEST_MAIN(MainSkinTest)
#include "main_skin_test.moc"
