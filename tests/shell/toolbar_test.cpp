// The toolbar: the cell under the pointer and its hint, the pressed image and its restoring, what
// a release asks for, the right-button switches with their images, and Alt+X.

#include "shell/toolbar.h"

#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "album/album_session.h"
#include "shell/album_details.h"
#include "shell/main_window.h"
#include "skin/skin_geometry.h"
#include "skin/skin_image.h"
#include "tests/support/gui_fixture.h"

using namespace quillaby;
namespace mw = skin::main_window;
using test::GuiFixture;
using Command = shell::Toolbar::Command;

namespace {

// Toolbar cells are 25 pixels square, side by side on one row starting at x = 0, so cell 2 covers
// x 50 to 74.
QRect cellRect(int cell) { return QRect(cell * 25, 0, 25, 25); }

// Cuts one piece from the default skin sheet, to compare against what the toolbar paints.
QImage sheetPiece(skin::SkinRect piece) {
    return GuiFixture::sheet(1, GuiFixture::kDefaultColours).copy(skin::toQRect(piece));
}

// The image a button shows at rest for the given settings.
QImage restImage(int cell, const album::Settings& settings) {
    // The thumbnails and index buttons are switches: when their setting is on, they rest on their
    // own on image rather than the plain one.
    if (cell == mw::thumbnailsButton && settings.autoThumbnails) return sheetPiece(mw::thumbnailsButtonOn);
    if (cell == mw::indexButton && settings.autoIndex) return sheetPiece(mw::indexButtonOn);
    // Every other button, and a switch that is off, rests on its 25 by 25 square from the sheet's
    // top row.
    return sheetPiece({cell * 25, 0, 25, 25});
}

}  // namespace

// The Options and Skins buttons open modal dialogs: while one of these lives, each is closed
// (Cancel) as soon as it shows.
class ModalCloser {
public:
    // A zero-interval timer fires on each pass of the event loop, including the nested loop a
    // modal dialog runs, so each modal widget is closed on the pass after it shows.
    ModalCloser() {
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        // The timer only runs while this object lives; scoping it around one release keeps it from
        // closing dialogs in later steps.
        m_timer.start(0);
    }

private:
    // Owned by value, so the timer stops when the closer goes out of scope.
    QTimer m_timer;
};

class ToolbarTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every test in this class uses the program's own look, so the toolbar's pixels match the
    // default sheet.
    void initTestCase() { test::useProgramLook(); }

    // The hint is the command's name alone; the button's tooltip adds its shortcut.
    void hintFollowsTheCellUnderThePointer_data() {
        // The x positions are fractional, since cellAt takes a double.
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("cell");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("tip");
        QTest::newRow("0") << 0.0 << 0 << "Create Photo Album"
                           << "Create Photo Album (Ctrl+M)";
        // Exact multiples of 25 are ties between two cells, and the rows expect the even one: 25
        // gives 0, 50 gives 2, 75 gives 2, 100 gives 4 and 125 gives 4.
        QTest::newRow("25, a half to the even cell") << 25.0 << 0 << "Create Photo Album"
                                                     << "Create Photo Album (Ctrl+M)";
        // Just past a tie the next cell is chosen: 26 gives cell 1 and 76 gives cell 3.
        QTest::newRow("26") << 26.0 << 1 << "Create Thumbnails"
                            << "Create Thumbnails (Ctrl+T)";
        QTest::newRow("49") << 49.0 << 1 << "Create Thumbnails"
                            << "Create Thumbnails (Ctrl+T)";
        QTest::newRow("50") << 50.0 << 2 << "Create Album Index"
                            << "Create Album Index (Ctrl+I)";
        QTest::newRow("75") << 75.0 << 2 << "Create Album Index"
                            << "Create Album Index (Ctrl+I)";
        QTest::newRow("76") << 76.0 << 3 << "Change Settings and Options"
                            << "Change Settings and Options (Ctrl+O)";
        QTest::newRow("100") << 100.0 << 4 << "Change Interface Skin"
                             << "Change Interface Skin (Ctrl+K)";
        QTest::newRow("125") << 125.0 << 4 << "Change Interface Skin"
                             << "Change Interface Skin (Ctrl+K)";
        // Cell 5 is the strip after the five buttons: its hint is "Ready" and it has no tooltip.
        QTest::newRow("126") << 126.0 << 5 << "Ready"
                             << "";
        QTest::newRow("129") << 129.0 << 5 << "Ready"
                             << "";
    }
    void hintFollowsTheCellUnderThePointer() {
        QFETCH(double, x);
        QFETCH(int, cell);
        QFETCH(QString, hint);
        QFETCH(QString, tip);
        // All three lookups are static, so the mapping is tested without a window.
        QCOMPARE(shell::Toolbar::cellAt(x), cell);
        QCOMPARE(shell::Toolbar::hintFor(cell), hint);
        QCOMPARE(shell::Toolbar::toolTipFor(cell), tip);
    }

    void theTooltipNamesTheButtonUnderThePointer() {
        GuiFixture fixture;
        auto window = fixture.openWindow();
        QVERIFY(window);
        auto& toolbar = window->toolbar();
        // Point (30, 10) lies in cell 1, the thumbnails button; the event carries both the local
        // and the global position.
        QHelpEvent help(QEvent::ToolTip, QPoint(30, 10), toolbar.mapToGlobal(QPoint(30, 10)));
        QApplication::sendEvent(&toolbar, &help);
        // The tooltip shown is the long form with the shortcut, as toolTipFor gives it.
        QCOMPARE(QToolTip::text(), QString("Create Thumbnails (Ctrl+T)"));
        // Hiding the tooltip keeps it from lingering into later tests.
        QToolTip::hideText();
    }

    // Tab reaches the toolbar and walks its five buttons; Space runs the focused one, and each
    // command's shortcut runs it from anywhere in the window.
    void keyboardReachesEveryCommand() {
        GuiFixture fixture;
        auto window = fixture.openWindow();
        QVERIFY(window);
        // Tab and shortcut keys only reach the window once it is active.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto& toolbar = window->toolbar();
        // Out of the way: each request would open a dialog or start a job.
        QObject::disconnect(&toolbar, &shell::Toolbar::commandRequested, nullptr, nullptr);
        QSignalSpy requests(&toolbar, &shell::Toolbar::commandRequested);
        toolbar.setFocus(Qt::TabFocusReason);
        // Reaching the toolbar with Tab focuses its first button and writes that button's hint in
        // the status line.
        QCOMPARE(toolbar.focusedButton(), 0);
        QCOMPARE(window->status(), QString("Create Photo Album"));
        // Tab moves between buttons while focus stays on the toolbar: three presses go from button
        // 0 to button 3.
        for (int i = 0; i < 3; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(toolbar.hasFocus());
        QCOMPARE(toolbar.focusedButton(), 3);
        // Space on button 3 asks for Options, the command of the focused button.
        QTest::keyClick(&toolbar, Qt::Key_Space);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).at(0).value<Command>(), Command::Options);
        // One Tab moves to button 4, the second moves focus out of the toolbar.
        QTest::keyClick(&toolbar, Qt::Key_Tab);
        QTest::keyClick(&toolbar, Qt::Key_Tab);
        QVERIFY(!toolbar.hasFocus());  // past the last button

        const QList<std::pair<QKeySequence, Command>> keys{
            {QKeySequence("Ctrl+M"), Command::CompileAlbum},
            {QKeySequence("Ctrl+T"), Command::CreateThumbnails},
            {QKeySequence("Ctrl+I"), Command::CompileAlbumIndex},
            {QKeySequence("Ctrl+O"), Command::Options},
            {QKeySequence("Ctrl+K"), Command::Skins}};
        // Each shortcut is sent to the window, not the toolbar, since focus has left the toolbar.
        for (const auto& [key, command] : keys) {
            requests.clear();
            QTest::keySequence(window.get(), key);
            QCOMPARE(requests.size(), 1);
            QCOMPARE(requests.at(0).at(0).value<Command>(), command);
            // The third signal argument asks for a progress window: only the first three commands,
            // up to CompileAlbumIndex in the enum's order, set it.
            QVERIFY(requests.at(0).at(2).toBool() == (command <= Command::CompileAlbumIndex));
        }
    }

    // A button's hint shows while the keyboard is on it; the status line says again what it said
    // before once the keyboard leaves the toolbar, not while another window or box has it.
    void theFocusHintGoesWithTheFocus() {
        GuiFixture fixture;
        auto window = fixture.openWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto& toolbar = window->toolbar();
        // This text is what the status line must show again once focus leaves the toolbar.
        window->setStatus("Photo information found.");
        // Focus by back-tab lands on the last button, Change Interface Skin.
        toolbar.setFocus(Qt::BacktabFocusReason);
        QCOMPARE(window->status(), QString("Change Interface Skin"));
        // Left moves the focus one button back, to Options, and its hint replaces the last one.
        QTest::keyClick(&toolbar, Qt::Key_Left);
        QCOMPARE(window->status(), QString("Change Settings and Options"));
        QWidget* title = window->details().titleBox();
        title->setFocus(Qt::MouseFocusReason);
        // Focus moving to another widget in the window restores the text saved before the toolbar
        // had focus.
        QCOMPARE(window->status(), QString("Photo information found."));
        QTest::keyClicks(title, "Trips");
        // Typing in the title box does not bring back any hint.
        QCOMPARE(window->status(), QString("Photo information found."));
    }

    void hoverWritesTheHintInTheStatusLine() {
        GuiFixture fixture;
        auto window = fixture.openWindow();
        QVERIFY(window);
        // Points are in window coordinates: the toolbar's top-left from the skin geometry, 10
        // pixels down.
        const QPoint toolbar(mw::toolbar.x, mw::toolbar.y + 10);
        // At 25 pixels in, the tie falls to the even cell 0, so the first button's hint shows.
        test::hover(window.get(), toolbar + QPoint(25, 0));
        QCOMPARE(window->status(), QString("Create Photo Album"));
        test::hover(window.get(), toolbar + QPoint(50, 0));
        QCOMPARE(window->status(), QString("Create Album Index"));
        // At 126 the pointer is on the strip after the buttons, whose hint is "Ready".
        test::hover(window.get(), toolbar + QPoint(126, 0));
        QCOMPARE(window->status(), QString("Ready"));
        test::hover(window.get(), toolbar + QPoint(100, 0));
        // Leaving the toolbar for the background after hovering a button sets the status back to
        // "Ready".
        test::hover(window.get(), QPoint(450, 300));  // the background
        QCOMPARE(window->status(), QString("Ready"));
    }

    // One row per release rule: where the press and the release were, with which mouse button
    // and keys, and what the toolbar then asks for or switches.
    void releaseRules_data() {
        QTest::addColumn<int>("pressX");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<int>("mouse");  // Qt::MouseButton
        QTest::addColumn<bool>("shift");
        // Stored as int so a row can say -1 for no request.
        QTest::addColumn<int>("command");  // Command, or -1 for none
        QTest::addColumn<bool>("showProgress");
        QTest::addColumn<QString>("switched");  // "thumbnails", "index" or ""
        // Mouse buttons are kept as ints in the rows and cast back to Qt::MouseButton when
        // fetched.
        const int left = Qt::LeftButton, right = Qt::RightButton, middle = Qt::MiddleButton, none = -1;
        auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };
        row("album, left") << 10 << QPoint(12, 10) << left << false << int(Command::CompileAlbum) << true
                           << "";
        row("album, left with Shift: no progress window first")
            << 10 << QPoint(12, 10) << left << true << int(Command::CompileAlbum) << false << "";
        // A right or middle click on the album button asks for nothing.
        row("album, right") << 10 << QPoint(12, 10) << right << false << none << false << "";
        row("album, middle") << 10 << QPoint(12, 10) << middle << false << none << false << "";
        // A release is inside a button up to and including 25 pixels from its left and top, so x =
        // 25 and y = 25 still count; x = 26 and y = -1 do not.
        row("album, released on its right edge")
            << 10 << QPoint(25, 10) << left << false << int(Command::CompileAlbum) << true << "";
        row("album, released on the next button")
            << 10 << QPoint(26, 10) << left << false << none << false << "";
        row("album, released below the toolbar")
            << 10 << QPoint(12, 60) << left << false << none << false << "";
        row("album, released on the bottom edge")
            << 10 << QPoint(12, 25) << left << false << int(Command::CompileAlbum) << true << "";
        row("album, released above the toolbar")
            << 10 << QPoint(12, -1) << left << false << none << false << "";
        row("thumbnails, left") << 30 << QPoint(40, 10) << left << false << int(Command::CreateThumbnails)
                                << true << "";
        // A middle click on the thumbnails button runs it with no progress window, where the album
        // button ignored it.
        row("thumbnails, middle: no progress window first")
            << 30 << QPoint(40, 10) << middle << false << int(Command::CreateThumbnails) << false << "";
        // A right click on a switch button only toggles its setting, with or without Shift, and
        // asks for no command.
        row("thumbnails, right") << 30 << QPoint(40, 10) << right << false << none << false << "thumbnails";
        row("thumbnails, right with Shift")
            << 30 << QPoint(40, 10) << right << true << none << false << "thumbnails";
        // Released outside the pressed button, a right click switches nothing.
        row("thumbnails, right released elsewhere")
            << 30 << QPoint(80, 10) << right << false << none << false << "";
        row("index, left") << 55 << QPoint(60, 10) << left << false << int(Command::CompileAlbumIndex) << true
                           << "";
        row("index, right") << 55 << QPoint(60, 10) << right << false << none << false << "index";
        // With Shift, both left and right on the index button ask for SetIndexImage instead of
        // toggling or compiling, and ask for no progress window.
        row("index, left with Shift")
            << 55 << QPoint(60, 10) << left << true << int(Command::SetIndexImage) << false << "";
        row("index, right with Shift")
            << 55 << QPoint(60, 10) << right << true << int(Command::SetIndexImage) << false << "";
        row("options, left") << 80 << QPoint(90, 10) << left << false << int(Command::Options) << false << "";
        // Options and Skins answer either button the same way, never with a progress window.
        row("options, right") << 80 << QPoint(90, 10) << right << false << int(Command::Options) << false
                              << "";
        row("skins, left") << 110 << QPoint(110, 10) << left << false << int(Command::Skins) << false << "";
        row("skins, right") << 110 << QPoint(110, 10) << right << false << int(Command::Skins) << false << "";
        // The strip after the buttons shows a pressed image but asks for nothing.
        row("the strip after the buttons") << 127 << QPoint(128, 10) << left << false << none << false << "";
    }
    void releaseRules() {
        QFETCH(int, pressX);
        QFETCH(QPoint, release);
        QFETCH(int, mouse);
        QFETCH(bool, shift);
        QFETCH(int, command);
        QFETCH(bool, showProgress);
        QFETCH(QString, switched);
        GuiFixture fixture;
        auto window = fixture.openWindow();
        QVERIFY(window);
        shell::Toolbar& toolbar = window->toolbar();
        const album::Settings before = window->session().settings;
        QSignalSpy requested(&toolbar, &shell::Toolbar::commandRequested);
        QSignalSpy toggled(&toolbar, &shell::Toolbar::switchToggled);
        const auto button = Qt::MouseButton(mouse);
        const Qt::KeyboardModifiers keys = shift ? Qt::ShiftModifier : Qt::NoModifier;
        // The pressed cell comes from cellAt, so x = 127 gives 5, the strip.
        const int cell = shell::Toolbar::cellAt(pressX);

        QTest::mousePress(&toolbar, button, keys, QPoint(pressX, 10));
        // The strip after the buttons is 5 pixels wide.
        const QRect shown(cell * 25, 0, std::min(25, mw::toolbar.w - cell * 25), 25);
        const QImage sheet = GuiFixture::sheet(1, GuiFixture::kDefaultColours);
        // While pressed, the cell shows the sheet's piece 26 pixels below its rest piece.
        QVERIFY(test::samePixels(toolbar.face().copy(shown), sheet.copy(shown.translated(0, 26))));
        {
            // Options and Skins open modal dialogs on release, and the closer cancels them so the
            // release returns.
            const ModalCloser closer;
            QTest::mouseRelease(&toolbar, button, keys, release);
        }

        QCOMPARE(requested.count(), command < 0 ? 0 : 1);
        if (command >= 0) {
            QCOMPARE(requested.first().at(0).value<Command>(), Command(command));
            // The second argument carries the keyboard modifiers held at release, and the third
            // whether to show a progress window first.
            QCOMPARE(requested.first().at(1).value<Qt::KeyboardModifiers>(), keys);
            QCOMPARE(requested.first().at(2).toBool(), showProgress);
        }
        const album::Settings& after = window->session().settings;
        // Each setting must differ from before only when this row switched it, so the switch row
        // flips it and every other row keeps it.
        QCOMPARE(after.autoThumbnails, before.autoThumbnails != (switched == "thumbnails"));
        QCOMPARE(after.autoIndex, before.autoIndex != (switched == "index"));
        QCOMPARE(toggled.count(), switched.isEmpty() ? 0 : 1);
        // Restored: the on image of a switched-on button, else the one at rest.
        if (cell < mw::toolbarButtonCount)
            QVERIFY(test::samePixels(toolbar.face().copy(cellRect(cell)), restImage(cell, after)));
    }

    void rightClicksSwitchBackAndForth_data() {
        QTest::addColumn<int>("cell");
        QTest::newRow("thumbnails") << mw::thumbnailsButton;
        QTest::newRow("index") << mw::indexButton;
    }
    void rightClicksSwitchBackAndForth() {
        QFETCH(int, cell);
        GuiFixture fixture;
        auto window = fixture.openWindow();
        QVERIFY(window);
        shell::Toolbar& toolbar = window->toolbar();
        const album::Settings& settings = window->session().settings;
        // A reference straight into the session's settings, so each check reads the value after
        // the click.
        bool& setting = cell == mw::thumbnailsButton ? window->session().settings.autoThumbnails
                                                     : window->session().settings.autoIndex;
        // Both switches start on in the fixture's settings, so the first click turns them off.
        QVERIFY(setting);
        for (bool expected : {false, true, false}) {
            QTest::mouseClick(&toolbar, Qt::RightButton, {}, QPoint(cell * 25 + 12, 12));
            QCOMPARE(setting, expected);
            // After each click the face matches the rest image for the new setting: the on image
            // while on, the plain one while off.
            QVERIFY(test::samePixels(toolbar.face().copy(cellRect(cell)), restImage(cell, settings)));
        }
    }

    void optionsShowTheSwitchesAsTheDialogLeftThem() {
        GuiFixture fixture;
        auto window = fixture.openWindow();
        QVERIFY(window);
        shell::Toolbar& toolbar = window->toolbar();
        album::Settings& settings = window->session().settings;
        // Stands in for the options dialog, which may change both settings.
        connect(&toolbar, &shell::Toolbar::commandRequested, this, [&settings](Command command) {
            if (command != Command::Options) return;
            settings.autoIndex = false;
            settings.autoThumbnails = false;
        });
        {
            const ModalCloser closer;
            // (90, 12) lies in cell 3, the Options button.
            QTest::mouseClick(&toolbar, Qt::LeftButton, {}, QPoint(90, 12));
        }
        // The thumbnails and index cells are repainted with their plain rest images once the
        // request has turned both settings off.
        QVERIFY(test::samePixels(toolbar.face().copy(cellRect(1)), sheetPiece(mw::toolbarButtonRest[1])));
        QVERIFY(test::samePixels(toolbar.face().copy(cellRect(2)), sheetPiece(mw::toolbarButtonRest[2])));
    }

    void altXSavesTheSettingsAndCloses() {
        GuiFixture fixture;
        auto window = fixture.openWindow();
        QVERIFY(window);
        // The Alt+X key only works once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        const QString settings = QString::fromStdString(window->settingsPath());
        // The fixture starts with no settings file, so its appearance below is due to Alt+X.
        QVERIFY(!QFile::exists(settings));
        // The spy watches the push button named "Command4", which Alt+X presses.
        QSignalSpy clicked(window->findChild<QPushButton*>("Command4"), &QPushButton::clicked);
        QTest::keyClick(window.get(), Qt::Key_X, Qt::AltModifier);
        // Waits for the click signal, since the key press reaches the button through the event
        // loop.
        QVERIFY(clicked.wait());
        QVERIFY(!window->isVisible());
        QVERIFY(QFile::exists(settings));
    }
};

QTEST_MAIN(ToolbarTest)
#include "toolbar_test.moc"
