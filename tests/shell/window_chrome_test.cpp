// The main window's chrome: dragging it by its background or title, and its close box.

#include <QFile>
#include <QTest>

#include "album/album_session.h"
#include "shell/folder_browser.h"
#include "shell/main_window.h"
#include "skin/picture_button.h"
#include "skin/skin_geometry.h"
#include "skin/skin_image.h"
#include "tests/support/gui_fixture.h"

using namespace quillaby;
namespace mw = skin::main_window;
using test::GuiFixture;

class WindowChromeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every test in this class uses the program's own look, so object names under a point and
    // close-box images match the default skin.
    void initTestCase() { test::useProgramLook(); }

    void dragMovesTheWindowByThePointersDistance_data() {
        QTest::addColumn<QPoint>("press");  // in the window
        QTest::addColumn<QString>("area");
        // The window itself is named "Form1", so a press on its background has no child under it.
        QTest::newRow("background") << QPoint(450, 100) << "Form1";
        QTest::newRow("title") << QPoint(100, 8) << "Label2";
    }
    void dragMovesTheWindowByThePointersDistance() {
        QFETCH(QPoint, press);
        QFETCH(QString, area);
        GuiFixture fixture;
        auto window = fixture.openWindow();
        QVERIFY(window);
        // childAt gives null over the background, and then the window itself is the target.
        QWidget* target = window->childAt(press) ? window->childAt(press) : window.get();
        QCOMPARE(target->objectName(), area);
        const QPoint start = window->pos();
        const QPoint global = window->mapToGlobal(press);

        // Builds each mouse event with a position local to the target and a global one, so
        // dragging sees the screen movement.
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent event(type, QPointF(target->mapFromGlobal(at)), QPointF(at), button, held,
                              Qt::NoModifier);
            QApplication::sendEvent(target, &event);
        };
        send(QEvent::MouseButtonPress, global, Qt::LeftButton, Qt::LeftButton);
        // The move in between goes to (40, 5); only the last position, 100 right and 30 up,
        // decides where the window ends.
        send(QEvent::MouseMove, global + QPoint(40, 5), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, global + QPoint(100, -30), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, global + QPoint(100, -30), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(window->pos(), start + QPoint(100, -30));
        // After the release the pointer moves without taking the window along.
        send(QEvent::MouseMove, global + QPoint(150, 0), Qt::NoButton, Qt::NoButton);
        QCOMPARE(window->pos(), start + QPoint(100, -30));
    }

    void closeBoxSavesTheSettings() {
        GuiFixture fixture;
        const QString folder = fixture.makeFolder("Trip");
        auto window = fixture.openWindow();
        QVERIFY(window);
        // A folder is opened so the saved settings have a known folder to check.
        QVERIFY(window->folderBrowser().openFolder(folder));
        const QString settings = QString::fromStdString(window->settingsPath());
        QVERIFY(!QFile::exists(settings));

        auto* close = window->findChild<skin::PictureButton*>("PicMinX0");
        // PicMinX0 is the close box: a click hides the window and writes the settings.
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!window->isVisible());
        QFile file(settings);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // Index 13 is the 14th line, the folder, as writeSettings in the start-up tests also lays
        // out; splitting on the line feed leaves the carriage return on the line.
        QCOMPARE(lines.value(13), folder.toUtf8() + "\r");
    }

    void closeBoxReleasedElsewhereKeepsTheWindow() {
        GuiFixture fixture;
        auto window = fixture.openWindow();
        QVERIFY(window);
        auto* close = window->findChild<skin::PictureButton*>("PicMinX0");
        const QImage sheet = GuiFixture::sheet(1, GuiFixture::kDefaultColours);

        QTest::mousePress(close, Qt::LeftButton);
        // While pressed, the close box shows its pressed piece from the default sheet.
        QVERIFY(test::samePixels(close->face(), sheet.copy(skin::toQRect(mw::closePressed))));
        // The release at (-30, 20) is outside the close box, so it neither closes the window nor
        // saves.
        QTest::mouseRelease(close, Qt::LeftButton, {}, QPoint(-30, 20));
        QVERIFY(window->isVisible());
        // The face goes back to its rest piece, and no settings file is written.
        QVERIFY(test::samePixels(close->face(), sheet.copy(skin::toQRect(mw::closeRest))));
        QVERIFY(!QFile::exists(QString::fromStdString(window->settingsPath())));
    }
};

QTEST_MAIN(WindowChromeTest)
#include "window_chrome_test.moc"
