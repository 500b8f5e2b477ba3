// The skin browser: its list, applying a skin at once, OK, Cancel and the close box, and a skin
// folder that lacks a bitmap.

#include "shell/skin_browser.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "album/album_session.h"
#include "shell/folder_browser.h"
#include "shell/main_window.h"
#include "skin/skin_geometry.h"
#include "skin/skin_image.h"
#include "tests/support/gui_fixture.h"

using namespace quillaby;
namespace mw = skin::main_window;
using shell::SkinBrowser;
using test::GuiFixture;

namespace {

// The main window's close box shows which skin it was painted from.
QImage closeBox(shell::MainWindow& window) { return test::grabImage(&window, skin::toQRect(mw::closeBox)); }
// The close box at rest, cut from the sheet generated for a seed and colours, to compare with what
// the window paints.
QImage closeBoxOf(int seed, const test::SkinColours& colours) {
    return GuiFixture::sheet(seed, colours).copy(skin::toQRect(mw::closeRest));
}

// Item texts in list order.
QStringList lines(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

}  // namespace

class SkinBrowserTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::useProgramLook(); }

    // Each word gets an upper-case first letter and a lower-case rest. A leading "~" is no letter,
    // so "~Default" becomes "~default"; double spaces and the empty name pass through.
    void properCase_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("two words") << "blue SKY"
                                   << "Blue Sky";
        QTest::newRow("a mark first") << "~Default"
                                      << "~default";
        QTest::newRow("double space") << "a  b"
                                      << "A  B";
        QTest::newRow("empty") << ""
                               << "";
    }
    void properCase() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(SkinBrowser::properCase(name), shown);
    }

    void listsTheSkinsAndSelectsTheCurrentOneWithoutReloading() {
        GuiFixture fixture;
        fixture.writeSkin("Blue Sky", 3, GuiFixture::kSecondColours);
        auto window = fixture.openWindow();
        QVERIFY(window);
        // A background changed on disk since the load shows whether the browser reloads it.
        QVERIFY(GuiFixture::background(5).save(fixture.skinFolder("~Default") + "mainfrm.bmp"));
        const QImage before = test::grabImage(window.get());

        SkinBrowser browser(*window);
        QCOMPARE(browser.windowTitle(), "Skin Browser");
        // The dialog has a fixed size.
        QCOMPARE(browser.size(), QSize(217, 241));
        // In the order of the platform's file lists, where "~" comes after the letters.
        QCOMPARE(lines(browser.list()), QStringList({"Blue Sky", "Second", "~default"}));
        // Row 2 is "~default", the skin the window loaded.
        QCOMPARE(browser.list()->currentRow(), 2);
        // Unchanged pixels show that selecting the current skin did not reload the background
        // changed on disk.
        QVERIFY(test::samePixels(test::grabImage(window.get()), before));
    }

    void aSelectionAppliesAtOnceAndCancelRestores_data() {
        QTest::addColumn<QString>("close");
        QTest::addColumn<bool>("kept");
        QTest::newRow("OK") << "ok" << true;
        QTest::newRow("close box") << "box" << true;
        QTest::newRow("Cancel") << "cancel" << false;
        // OK and the close box keep the new skin; Cancel and Esc restore the original.
        QTest::newRow("Esc") << "esc" << false;
    }
    void aSelectionAppliesAtOnceAndCancelRestores() {
        QFETCH(QString, close);
        QFETCH(bool, kept);
        GuiFixture fixture;
        fixture.writeSkin("Blue Sky", 3, GuiFixture::kSecondColours);
        fixture.writePhoto(fixture.photos("Trip/a.jpg"), QSize(64, 48), Qt::red);
        auto window = fixture.openWindow();
        QVERIFY(window);
        QVERIFY(window->folderBrowser().openFolder(fixture.photos("Trip")));
        const std::string original = window->session().settings.skinFolder;

        SkinBrowser browser(*window);
        browser.show();
        QVERIFY(QTest::qWaitForWindowActive(&browser));
        // Selecting a row applies the skin at once, both in the settings and in the painted close
        // box, before any button is pressed.
        browser.list()->setCurrentRow(0);
        const std::string blueSky = fixture.skinFolder("Blue Sky").toStdString();
        QCOMPARE(window->session().settings.skinFolder, blueSky);
        QVERIFY(test::samePixels(closeBox(*window), closeBoxOf(3, GuiFixture::kSecondColours)));

        // Command1 is OK and Command2 is Cancel, as the data rows pair them.
        if (close == "ok")
            QTest::mouseClick(browser.findChild<QPushButton*>("Command1"), Qt::LeftButton);
        else if (close == "box")
            browser.close();
        else if (close == "cancel")
            QTest::mouseClick(browser.findChild<QPushButton*>("Command2"), Qt::LeftButton);
        else
            QTest::keyClick(browser.list(), Qt::Key_Escape);

        QVERIFY(!browser.isVisible());
        QCOMPARE(window->session().settings.skinFolder, kept ? blueSky : original);
        // Seed 3 with the second colours is "Blue Sky" as written above; seed 1 with the default
        // colours is the skin the window opened with.
        const QImage expected =
            kept ? closeBoxOf(3, GuiFixture::kSecondColours) : closeBoxOf(1, GuiFixture::kDefaultColours);
        QVERIFY(test::samePixels(closeBox(*window), expected));
        // The photo is still shown.
        QCOMPARE(window->session().selectedPhoto(), 0);
    }

    void aSkinFolderThatLacksABitmapIsReportedAndTheWindowKeepsItsSkin_data() {
        QTest::addColumn<QString>("missing");
        QTest::newRow("main sheet") << "mainbtns.bmp";
        QTest::newRow("options background") << "optnfrm.bmp";
    }
    void aSkinFolderThatLacksABitmapIsReportedAndTheWindowKeepsItsSkin() {
        QFETCH(QString, missing);
        GuiFixture fixture;
        // Only the "Second" skin loses one bitmap; the others stay whole.
        QFile::remove(fixture.skinFolder("Second") + missing);
        auto window = fixture.openWindow();
        QVERIFY(window);
        const std::string original = window->session().settings.skinFolder;
        const QImage before = test::grabImage(window.get());

        SkinBrowser browser(*window);
        QStringList warnings;
        // The sink collects each warning text so the test can count and inspect them.
        browser.setWarningSink([&](const QString& text) { warnings << text; });
        // A skin missing a bitmap is still listed, first.
        QCOMPARE(browser.list()->item(0)->text(), "Second");
        browser.list()->setCurrentRow(0);

        // One warning names the skin in quotes and the missing file, while the skin folder and the
        // painted window stay as they were.
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings[0].contains("\"Second\""));
        QVERIFY(warnings[0].contains(missing));
        QCOMPARE(window->session().settings.skinFolder, original);
        QVERIFY(test::samePixels(test::grabImage(window.get()), before));
        // Accepting afterwards does not apply the broken skin either.
        browser.accept();
        QCOMPARE(window->session().settings.skinFolder, original);
    }
};

QTEST_MAIN(SkinBrowserTest)
#include "skin_browser_test.moc"
