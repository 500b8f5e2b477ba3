// The start-up sequence: the screen check, the hand-over of a command-line path, the first run,
// the window's place and the version line.

#include "shell/startup.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTest>
#include <QWindow>

#include "album/album_session.h"
#include "services/instance_lock.h"
#include "services/settings_file.h"
#include "shell/folder_browser.h"
#include "shell/main_window.h"
#include "shell/queue_timer.h"
#include "skin/guide_window.h"
#include "tests/support/box_answerer.h"
#include "tests/support/gui_fixture.h"

using namespace quillaby;
using test::GuiFixture;

namespace {

// A 1280 by 1024 screen at 96 dots per inch, which raises no screen warning; tests that want the
// warning keep this area and pass 120 instead.
const shell::ScreenMetrics kScreen{QRect(0, 0, 1280, 1024), 96};

// The settings file's path is built from the fixture's application folder and the running test
// executable's file name, so each test binary reads and writes its own file.
QString settingsPath(const GuiFixture& fixture) {
    const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QString::fromStdString(
        services::settingsFilePath(fixture.appFolder().toStdString(), executable.toStdString()));
}

// Returns an empty array when the file cannot be opened, so a missing queue file compares unequal
// to any expected content instead of failing to open.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A settings file with the window at `place`, the default skin and `folder`.
void writeSettings(GuiFixture& fixture, QPoint place, const QString& folder) {
    // Each entry is written with a CRLF ending, so the file has 15 lines: the header, two blank
    // lines, x and y of the window, six fixed values, the skin folder at index 12 and the folder
    // at index 13.
    QByteArray text;
    for (const QString& line :
         {QStringLiteral("Quillaby Initialisation File"), QString(), QString(),
          QStringLiteral(" %1 ").arg(place.x()), QStringLiteral(" %1 ").arg(place.y()),
          QStringLiteral(" 160 "), QStringLiteral(" 320 "), QStringLiteral(" 6 "), QStringLiteral(" 3 "),
          QStringLiteral("True"), QStringLiteral("True"), QStringLiteral("True"),
          fixture.skinFolder("~Default"), folder, QStringLiteral("True")})
        text += line.toUtf8() + "\r\n";
    // Writing the file before the Startup is made is what turns a run into a later run rather than
    // a first one.
    fixture.writeFile(settingsPath(fixture), text);
}

// Both the default command line and the default screen leave the start-up with no path to hand
// over and no screen warning.
std::unique_ptr<shell::Startup> makeStartup(GuiFixture& fixture, const QString& commandLine = {},
                                            const shell::ScreenMetrics& screen = kScreen) {
    const std::string app = fixture.appFolder().toStdString();
    // The application folder is passed both as the first and the third argument.
    auto startup = std::make_unique<shell::Startup>(app, commandLine.toStdString(), app);
    startup->setScreen(screen);
    // A fresh "Initial" folder is given to every start-up, so a first run opens there, while a
    // saved settings file can name another folder.
    startup->setInitialFolder(fixture.makeFolder("Initial"));
    return startup;
}

// Reads the folder the window's album session has open, as a QString for QCOMPARE.
QString currentFolder(shell::Startup& startup) {
    return QString::fromStdString(startup.window()->session().currentPath());
}

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every test in this class uses the program's own look, so positions and images match the
    // default skin.
    void initTestCase() { test::useProgramLook(); }

    void firstRunOpensTheGuideAndTheStartFolder() {
        GuiFixture fixture;
        fixture.writePhoto(fixture.photos("Initial/a.jpg"), {40, 30}, Qt::red);
        test::BoxAnswerer boxes;
        auto startup = makeStartup(fixture);
        QVERIFY(startup->run());
        shell::MainWindow* window = startup->window();

        QVERIFY(startup->firstRun());
        // At 96 dots per inch no message box appears on a first run.
        QVERIFY(boxes.shown().isEmpty());
        QVERIFY(window->isVisible());
        // With no saved place the window is centred: (1280 - 457) / 2 is 411 and (1024 - 409) / 2
        // is 307 after integer division.
        QCOMPARE(window->pos(), QPoint((1280 - 457) / 2, (1024 - 409) / 2));
        QCOMPARE(window->status(), QStringLiteral("Version: 2.0 Rev. 0"));
        QCOMPARE(currentFolder(*startup), fixture.photos("Initial"));
        QCOMPARE(window->folderBrowser().photoList()->count(), 1);
        // Automated mode stays off on a first run; the saved settings in the next test turn it on.
        QVERIFY(!window->session().settings.automatedMode);

        skin::GuideWindow* guide = startup->guide();
        QVERIFY(guide && guide->isVisible());
        // The guide is modeless and owned by the main window's native window, so it stays above it
        // without blocking it.
        QVERIFY(!guide->isModal());
        QCOMPARE(guide->windowHandle()->transientParent(), window->windowHandle());

        // The queue timer runs even in the first copy, which holds the instance lock.
        QVERIFY(window->queue().running());
        QVERIFY(startup->holdsInstanceLock());
        QCOMPARE(startup->helpFile(), fixture.appFolder() + "/Quillaby.hlp");

        // Closing the window is what writes the settings file; before this a first run has none.
        window->close();
        QVERIFY(QFileInfo::exists(settingsPath(fixture)));
    }

    void laterRunRestoresTheSavedStateWithoutGuide() {
        GuiFixture fixture;
        const QString trip = fixture.makeFolder("Trip");
        writeSettings(fixture, {100, 80}, trip);
        auto startup = makeStartup(fixture);
        QVERIFY(startup->run());
        QVERIFY(!startup->firstRun());
        QVERIFY(!startup->guide());
        QCOMPARE(currentFolder(*startup), trip);
        QCOMPARE(startup->window()->pos(), QPoint(100, 80));
        // Automated mode comes from the saved settings written by writeSettings, unlike the first
        // run above.
        QVERIFY(startup->window()->session().settings.automatedMode);
        QCOMPARE(startup->window()->status(), QStringLiteral("Version: 2.0 Rev. 0"));
    }

    void largeFontsWarnOnceBeforeTheWindowShows() {
        GuiFixture fixture;
        test::BoxAnswerer boxes;
        // Only the resolution changes, from 96 to 120 dots per inch; the screen area stays the
        // same.
        auto startup = makeStartup(fixture, {}, {kScreen.area, 120});
        QVERIFY(startup->run());
        // 1440 twips per inch divided by 120 dots per inch gives 12 twips per pixel; at 96 it
        // would be 15.
        QCOMPARE(startup->twipsPerPixel(), 12.0);
        QCOMPARE(boxes.shown().size(), 1);
        const test::ShownBox& box = boxes.shown().first();
        QCOMPARE(box.title, QStringLiteral("Quillaby"));
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.text,
                 QStringLiteral("Quillaby does not currently work reliably with systems using modified "
                                "screen settings, including Large Screen Fonts. We therefore recommend "
                                "you shut down any screen modifying software and/ or turn off Large "
                                "Screen Fonts and restart Quillaby."));
        // The main window's object name is "Form1": it must not be among the visible windows while
        // the box shows, so the warning comes before the window appears.
        QVERIFY(!box.visibleWindows.contains(QStringLiteral("Form1")));
        QVERIFY(startup->window()->isVisible());
    }

    // Right and bottom edges are pulled back onto the screen; left and top stay as saved while the
    // title strip is on a screen.
    void keepsTheWindowOnScreen_data() {
        // Both columns are in screen pixels; the window is 457 by 409 pixels wide and high on the
        // 1280 by 1024 screen.
        QTest::addColumn<QPoint>("saved");
        QTest::addColumn<QPoint>("placed");
        QTest::newRow("inside") << QPoint(100, 80) << QPoint(100, 80);
        // A window whose bottom-right corner lands exactly on the screen's corner is left where it
        // was saved.
        QTest::newRow("touching the corner")
            << QPoint(1280 - 457, 1024 - 409) << QPoint(1280 - 457, 1024 - 409);
        QTest::newRow("beyond the right") << QPoint(1000, 80) << QPoint(1280 - 457, 80);
        QTest::newRow("beyond the bottom") << QPoint(100, 900) << QPoint(100, 1024 - 409);
        QTest::newRow("beyond both") << QPoint(1270, 1020) << QPoint(1280 - 457, 1024 - 409);
        // Negative positions are kept when part of the title strip is still on screen.
        QTest::newRow("left and above") << QPoint(-30, -10) << QPoint(-30, -10);
        QTest::newRow("above and beyond the right") << QPoint(1000, -10) << QPoint(1280 - 457, -10);
        // A title strip on no screen cannot be grabbed: the window is placed as on a first run.
        const QPoint centred((1280 - 457) / 2, (1024 - 409) / 2);
        // At -1000, -1000 nothing of the window reaches the screen, so it falls back to the
        // centred place, 411 by 307.
        QTest::newRow("far left and above") << QPoint(-1000, -1000) << centred;
        // Here the left edge is fine, but at y = -50 the title strip lies wholly above the screen,
        // so the whole window is centred, not just moved down.
        QTest::newRow("title strip above the screen") << QPoint(100, -50) << centred;
    }
    void keepsTheWindowOnScreen() {
        QFETCH(QPoint, saved);
        QFETCH(QPoint, placed);
        GuiFixture fixture;
        // Each row saves its own place with a fresh folder, so the first-run centring never
        // applies except through the off-screen rule.
        writeSettings(fixture, saved, fixture.makeFolder("Trip"));
        auto startup = makeStartup(fixture);
        QVERIFY(startup->run());
        QCOMPARE(startup->window()->pos(), placed);
    }

    // A second copy with a path: the screen warning, the hand-over, and nothing else.
    void secondCopyHandsItsPathOverAndEnds() {
        GuiFixture fixture;
        const QString trip = fixture.makeFolder("Trip");
        fixture.writePhoto(trip + "/IMG_0001.jpg", {40, 30}, Qt::red);
        // This lock stands for a copy already running, so the Startup below becomes the second
        // copy.
        services::InstanceLock firstCopy(fixture.appFolder());
        QVERIFY(firstCopy.take());

        test::BoxAnswerer boxes;
        // The second copy gets both a photo path and a 120 dpi screen, to show that the warning
        // still comes before the hand-over.
        auto startup = makeStartup(fixture, trip + "/IMG_0001.jpg", {kScreen.area, 120});
        // run() returns false when the start-up hands its path over and ends instead of opening a
        // window.
        QVERIFY(!startup->run());
        QCOMPARE(boxes.shown().size(), 1);
        // The window object exists but is never shown, and no guide is made.
        QVERIFY(!startup->window()->isVisible());
        QVERIFY(!startup->guide());
        // The queue file gets the photo's folder, not the photo itself, ending in a slash and a
        // CRLF.
        QCOMPARE(readAll(fixture.appFolder() + "/queue.ini"), (trip + "/\r\n").toUtf8());
        // A second copy that ends this way writes no settings file.
        QVERIFY(!QFileInfo::exists(settingsPath(fixture)));
    }

    void secondCopyWithoutPathOpensAWindowOfItsOwn() {
        GuiFixture fixture;
        services::InstanceLock firstCopy(fixture.appFolder());
        QVERIFY(firstCopy.take());
        // With an empty command line there is nothing to hand over, so this copy starts normally
        // even though the lock is taken.
        auto startup = makeStartup(fixture);
        QVERIFY(startup->run());
        QVERIFY(startup->window()->isVisible());
        // The lock stays with the first copy; this one runs without it.
        QVERIFY(!startup->holdsInstanceLock());
    }

    // The first copy queues its own path too and takes it before the timer runs.
    void ownPathOpensWithoutWaitingForTheTimer() {
        GuiFixture fixture;
        const QString trip = fixture.makeFolder("Trip");
        // The path is wrapped in double quotes, as a shell passes a path with spaces; the folder
        // it opens has them stripped.
        auto startup = makeStartup(fixture, '"' + trip + '"');
        QVERIFY(startup->run());
        QVERIFY(startup->holdsInstanceLock());
        QCOMPARE(currentFolder(*startup), trip);
        // The copy that holds the lock takes its own entry from the queue file at once, so the
        // file is gone before any timer tick.
        QVERIFY(!QFileInfo::exists(fixture.appFolder() + "/queue.ini"));
    }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
