// The toolbar: the cell under the pointer, the pressed image and its restoring.

#include <QSignalSpy>
#include <QTest>

#include "shell/toolbar.h"
#include "skin/skin_geometry.h"
#include "skin/skin_image.h"
#include "tests/support/gui_fixture.h"

using namespace quillaby;
namespace mw = skin::main_window;
using test::GuiFixture;

class ToolbarTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::useProgramLook(); }

    void cellUnderThePointer_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("cell");
        QTest::addColumn<QString>("hint");
        QTest::newRow("0") << 0.0 << 0 << "Create Photo Album";
        QTest::newRow("25, a half to the even cell") << 25.0 << 0 << "Create Photo Album";
        QTest::newRow("26") << 26.0 << 1 << "Create Thumbnails";
        QTest::newRow("49") << 49.0 << 1 << "Create Thumbnails";
        QTest::newRow("50") << 50.0 << 2 << "Create Album Index";
        QTest::newRow("75") << 75.0 << 2 << "Create Album Index";
        QTest::newRow("76") << 76.0 << 3 << "Change Settings and Options";
        QTest::newRow("100") << 100.0 << 4 << "Change Interface Skin";
        QTest::newRow("125") << 125.0 << 4 << "Change Interface Skin";
        QTest::newRow("126") << 126.0 << 5 << "Ready";
        QTest::newRow("129") << 129.0 << 5 << "Ready";
    }
    void cellUnderThePointer() {
        QFETCH(double, x);
        QFETCH(int, cell);
        QFETCH(QString, hint);
        QCOMPARE(shell::Toolbar::cellAt(x), cell);
        QCOMPARE(shell::Toolbar::hintFor(cell), hint);
    }

    void pressShowsThePressedCellAndReleaseRestoresIt_data() {
        QTest::addColumn<int>("pressX");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<bool>("runs");
        QTest::newRow("release over the button") << 30 << QPoint(40, 10) << true;
        QTest::newRow("release on its right edge") << 30 << QPoint(50, 10) << true;
        QTest::newRow("release on the next button") << 30 << QPoint(51, 10) << false;
        QTest::newRow("release below the toolbar") << 30 << QPoint(40, 60) << false;
    }
    void pressShowsThePressedCellAndReleaseRestoresIt() {
        QFETCH(int, pressX);
        QFETCH(QPoint, release);
        QFETCH(bool, runs);
        GuiFixture fixture;
        auto window = fixture.openWindow();
        QVERIFY(window);
        shell::Toolbar& toolbar = window->toolbar();
        const QImage sheet = GuiFixture::sheet(1, GuiFixture::kDefaultColours);
        const QRect cell(25, 0, 25, 25);
        QSignalSpy released(&toolbar, &shell::Toolbar::commandReleased);

        QTest::mousePress(&toolbar, Qt::LeftButton, {}, QPoint(pressX, 10));
        QVERIFY(test::samePixels(toolbar.face().copy(cell), sheet.copy(skin::toQRect(mw::toolbarButtonPressed[1]))));
        QTest::mouseRelease(&toolbar, Qt::LeftButton, {}, release);
        QCOMPARE(released.count() == 1, runs);
        if (runs) QCOMPARE(released.first().at(0).toInt(), mw::thumbnailsButton);
        // AutoThumbnails is on by default: the cell returns to its on image.
        QVERIFY(test::samePixels(toolbar.face().copy(cell), sheet.copy(skin::toQRect(mw::thumbnailsButtonOn))));
    }
};

QTEST_MAIN(ToolbarTest)
#include "toolbar_test.moc"
