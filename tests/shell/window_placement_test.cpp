// Where the main window goes at start-up: its saved place while the title strip can be grabbed on
// some screen, else centred on the primary screen as on a first run.

#include "shell/window_placement.h"

#include <QTest>

using quillaby::shell::placeWindow;
using quillaby::shell::titleStripOnScreen;

using Screens = QList<QRect>;
Q_DECLARE_METATYPE(Screens)

class WindowPlacementTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void savedPlaceOrFirstRunPlace_data() {
        QTest::addColumn<QPoint>("saved");
        QTest::addColumn<Screens>("screens");  // available areas, the primary first
        QTest::addColumn<QPoint>("placed");

        const QRect primary(0, 0, 1280, 1024);
        const QPoint centred((1280 - 457) / 2, (1024 - 409) / 2);
        QTest::newRow("on the primary") << QPoint(100, 80) << Screens{primary} << QPoint(100, 80);
        QTest::newRow("title strip partly on it")
            << QPoint(1200, 500) << Screens{primary} << QPoint(1200, 500);
        QTest::newRow("last row of the strip on it")
            << QPoint(50, -19) << Screens{primary} << QPoint(50, -19);
        QTest::newRow("beyond the right edge") << QPoint(1300, 100) << Screens{primary} << centred;
        QTest::newRow("below the bottom") << QPoint(100, 1024) << Screens{primary} << centred;
        // The window's body would show, yet it could not be dragged.
        QTest::newRow("strip just above the top") << QPoint(100, -20) << Screens{primary} << centred;

        const QRect left(-1920, 0, 1920, 1080);
        QTest::newRow("negative, on a monitor to the left")
            << QPoint(-1500, 200) << Screens{primary, left} << QPoint(-1500, 200);
        QTest::newRow("negative, on a monitor above")
            << QPoint(300, -900) << Screens{primary, QRect(0, -1080, 1920, 1080)} << QPoint(300, -900);
        QTest::newRow("that monitor unplugged") << QPoint(-1500, 200) << Screens{primary} << centred;
        // A short monitor to the right: under it lies no screen.
        QTest::newRow("in the gap below a short monitor")
            << QPoint(1400, 700) << Screens{primary, QRect(1280, 0, 1024, 600)} << centred;
        // The available area leaves out the panel at the bottom.
        QTest::newRow("under the panel") << QPoint(100, 990) << Screens{QRect(0, 0, 1280, 984)}
                                         << QPoint((1280 - 457) / 2, (984 - 409) / 2);
    }
    void savedPlaceOrFirstRunPlace() {
        QFETCH(QPoint, saved);
        QFETCH(Screens, screens);
        QFETCH(QPoint, placed);
        const QRect window(saved, QSize(457, 409));
        QCOMPARE(placeWindow(window, screens, screens.first()), placed);
        QCOMPARE(titleStripOnScreen(window, screens), placed == saved);
    }

    void centredOnThePrimaryWhereverItLies() {
        // The primary right of a larger monitor: centred on the primary, not on the desktop.
        const QRect primary(1920, 0, 1280, 1024);
        const Screens screens{primary, QRect(0, 0, 1920, 1200)};
        QCOMPARE(placeWindow(QRect(QPoint(5000, 5000), QSize(457, 409)), screens, primary),
                 QPoint(1920 + (1280 - 457) / 2, (1024 - 409) / 2));
    }
};

QTEST_GUILESS_MAIN(WindowPlacementTest)
#include "window_placement_test.moc"
