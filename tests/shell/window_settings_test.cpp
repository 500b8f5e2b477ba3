// The settings file as the main window applies and writes it.

#include <QFile>
#include <QTest>

#include "album/album_session.h"
#include "shell/folder_browser.h"
#include "shell/main_window.h"
#include "shell/toolbar.h"
#include "skin/skin_geometry.h"
#include "skin/skin_image.h"
#include "tests/support/gui_fixture.h"

using namespace quillaby;
namespace mw = skin::main_window;
using test::GuiFixture;

namespace {

// Each line is encoded as UTF-8 and followed by CR LF, the last line too, so {"a", "b"} gives
// "a\r\nb\r\n", the layout the window's own writes use.
QByteArray settingsText(const QStringList& lines) {
    QByteArray text;
    for (const QString& line : lines) text += line.toUtf8() + "\r\n";
    return text;
}

// Whether the window shows the toolbar of the skin drawn with `seed`.
bool showsSkin(shell::MainWindow& window, int seed) {
    // Compares the top-left 25 by 25 pixels of the toolbar grabbed from the window with the same
    // corner of the fixture's sheet for `seed`. In these tests seed 1 is the "~Default" skin a
    // first run shows, and seed 2 is the "Second" skin.
    const QImage sheet = GuiFixture::sheet(seed, GuiFixture::kDefaultColours);
    const QImage shot = test::grabImage(&window, skin::toQRect(mw::toolbar)).copy(0, 0, 25, 25);
    return test::samePixels(shot, sheet.copy(0, 0, 25, 25));
}

}  // namespace

// Each test builds its own GuiFixture, so every window starts from a fresh application folder with
// no settings file.
class WindowSettingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::useProgramLook(); }

    // The first window lives in the inner block and is destroyed before the second is built on the
    // same folder. What the second shows therefore comes only from the file saveSettings wrote.
    void settingsSurviveARestart() {
        GuiFixture fixture;
        const QString folder = fixture.makeFolder("Trip");
        {
            shell::MainWindow window(fixture.appFolder().toStdString());
            QVERIFY(window.loadSettings().firstRun);
            QVERIFY(showsSkin(window, 1));
            auto& settings = window.session().settings;
            settings.thumbnailSize = 200;
            settings.indexImageSize = 500;
            settings.photosPerRow = 4;
            settings.albumsPerRow = 2;
            settings.autoThumbnails = false;
            settings.addFileNames = false;
            settings.automatedMode = true;
            settings.newKinds = false;
            settings.movieCopies = true;
            settings.skinFolder = fixture.skinFolder("Second").toStdString();
            // Setting skinFolder alone does not change what is drawn; loadSkin applies it, which
            // is why showsSkin is checked with seed 2 only after the restart.
            QVERIFY(window.loadSkin());
            QVERIFY(window.folderBrowser().openFolder(folder));
            // The window is moved before the save, so the position written, and read back below,
            // is (123, 77).
            window.move(123, 77);
            QVERIFY(window.saveSettings());
        }
        shell::MainWindow window(fixture.appFolder().toStdString());
        const services::SettingsFileLoad load = window.loadSettings();
        QVERIFY(!load.firstRun);
        QCOMPARE(load.linesApplied, 18);
        const auto& settings = window.session().settings;
        QVERIFY(!settings.newKinds);
        QVERIFY(settings.movieCopies);
        QCOMPARE(settings.thumbnailSize, 200);
        QCOMPARE(settings.indexImageSize, 500.0f);
        QCOMPARE(settings.photosPerRow, 4);
        QCOMPARE(settings.albumsPerRow, 2);
        QVERIFY(!settings.autoThumbnails);
        // autoIndex was never changed, so its default carries through the file unchanged.
        QVERIFY(settings.autoIndex);
        QVERIFY(!settings.addFileNames);
        QVERIFY(settings.automatedMode);
        QCOMPARE(QString::fromStdString(settings.skinFolder), fixture.skinFolder("Second"));
        QVERIFY(showsSkin(window, 2));
        QCOMPARE(QString::fromStdString(window.session().currentPath()), folder);
        QCOMPARE(window.pos(), QPoint(123, 77));
    }

    // A line that cannot be used keeps its default; every other line is read all the same.
    void badLinesAreReplacedAndTheRestRead_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("thumbnailSize");
        QTest::addColumn<bool>("folderOpened");
        QTest::addColumn<bool>("automatedMode");
        QTest::addColumn<int>("skinSeed");
        QTest::addColumn<QList<int>>("replaced");
        const QString skin = "SKIN", folder = "FOLDER";
        // Entry i is line i + 1 of the file. Entries 3 and 4 hold the position (30, 20), entry 5
        // the thumbnail size, entry 12 the skin and entry 13 the folder. The spaces around the
        // numbers show that padded numbers are accepted.
        const QStringList good{"x",   "",     "",     " 30 ", " 20 ", " 200 ", " 320 ", " 6 ",
                               " 3 ", "True", "True", "True", skin,   folder,  "True"};
        QTest::newRow("all good") << good << 200 << true << true << 2 << QList<int>{};
        QStringList lines = good;
        // 201.5 lies halfway, so it rounds to the even neighbour, 202.
        lines[5] = "201.5";
        QTest::newRow("half goes to even") << lines << 202 << true << true << 2 << QList<int>{};
        lines = good;
        lines[5] = "70000";
        QTest::newRow("beyond 16 bits") << lines << 160 << true << true << 2 << QList<int>{6};
        lines = good;
        lines[5] = QString(" 1") + QChar(0) + "60 ";
        QTest::newRow("NUL in a number") << lines << 160 << true << true << 2 << QList<int>{6};
        lines = good;
        lines[9] = "Yes";
        QTest::newRow("not a boolean") << lines << 200 << true << true << 2 << QList<int>{10};
        // With only ten lines the missing ones keep their defaults and are not reported. No folder
        // is opened, automated mode stays off and the default skin stays.
        QTest::newRow("ten lines") << good.mid(0, 10) << 200 << false << false << 1 << QList<int>{};
        lines = good;
        lines[12] = "NOSKIN";
        QTest::newRow("skin that cannot be loaded") << lines << 200 << true << true << 1 << QList<int>{13};
        lines = good;
        lines[12] = "SLASHLESS";
        QTest::newRow("skin path without its slash") << lines << 200 << true << true << 1 << QList<int>{13};
        lines = good;
        lines[13] = "GONE";
        QTest::newRow("folder that is gone") << lines << 200 << false << true << 2 << QList<int>{14};
    }
    void badLinesAreReplacedAndTheRestRead() {
        QFETCH(QStringList, lines);
        QFETCH(int, thumbnailSize);
        QFETCH(bool, folderOpened);
        QFETCH(bool, automatedMode);
        QFETCH(int, skinSeed);
        QFETCH(QList<int>, replaced);
        GuiFixture fixture;
        const QString folder = fixture.makeFolder("Trip");
        // replaceInStrings replaces substrings, so "NOSKIN" must be substituted before "SKIN";
        // otherwise it would become "NO" followed by the skin path.
        lines.replaceInStrings("NOSKIN", fixture.appFolder() + "/Skins/Missing/");
        QString slashless = fixture.skinFolder("Second");
        // skinFolder ends in a slash, and chop(1) removes it, giving the same folder without its
        // trailing slash.
        slashless.chop(1);
        lines.replaceInStrings("SLASHLESS", slashless);
        lines.replaceInStrings("SKIN", fixture.skinFolder("Second"));
        lines.replaceInStrings("FOLDER", folder);
        lines.replaceInStrings("GONE", fixture.photos("Gone"));

        shell::MainWindow window(fixture.appFolder().toStdString());
        // The file is written after the window exists but before loadSettings, at the path the
        // window itself reports.
        fixture.writeFile(QString::fromStdString(window.settingsPath()), settingsText(lines));
        const services::SettingsFileLoad load = window.loadSettings();
        QCOMPARE(QList<int>(load.replacedLines.begin(), load.replacedLines.end()), replaced);
        // No row touches entries 3 and 4, so the position is read in every case.
        QCOMPARE(window.pos(), QPoint(30, 20));
        QCOMPARE(window.session().settings.thumbnailSize, thumbnailSize);
        QCOMPARE(window.session().currentPath() == folder.toStdString(), folderOpened);
        QCOMPARE(window.session().settings.automatedMode, automatedMode);
        QVERIFY(showsSkin(window, skinSeed));
        // When the skin line is refused, the skin folder setting itself is reset to the default
        // skin's folder, not merely the picture drawn.
        if (skinSeed == 1)
            QCOMPARE(QString::fromStdString(window.session().settings.skinFolder),
                     fixture.skinFolder("~Default"));
    }

    // Once the file has been read, a change is written soon after, without waiting for the close.
    void settingsAreWrittenWhenTheyChange() {
        GuiFixture fixture;
        const QString trip = fixture.makeFolder("Trip");
        const QString garden = fixture.makeFolder("Garden");
        auto window = std::make_unique<shell::MainWindow>(fixture.appFolder().toStdString());
        const QString path = QString::fromStdString(window->settingsPath());
        // Nothing is written before the file is read: the defaults would replace the user's.
        QVERIFY(window->folderBrowser().openFolder(trip));
        // The wait gives any pending write time to happen, so the file's absence shows that none
        // was scheduled before the read.
        QTest::qWait(600);
        QVERIFY(!QFile::exists(path));

        // Only after this read do changes get written.
        QVERIFY(window->loadSettings().firstRun);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Takes a 1-based line number. It returns an empty string when the file cannot be opened
        // or has fewer lines, so the QTRY checks below simply keep polling.
        auto line = [&path](int number) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly)
                       ? QString::fromUtf8(file.readAll()).split("\r\n").value(number - 1)
                       : QString();
        };
        // A right click on Thumbnails switches the automatic thumbnails off.
        QTest::mouseClick(&window->toolbar(), Qt::RightButton, Qt::NoModifier, QPoint(37, 12));
        // QTRY_COMPARE polls, because the write happens some time after the change rather than at
        // once.
        QTRY_COMPARE(line(10), QString("False"));
        QVERIFY(window->folderBrowser().openFolder(garden));
        QTRY_COMPARE(line(14), garden);
        window->move(61, 47);
        // The position is written padded with spaces, in the same form that is read back.
        QTRY_COMPARE(line(4), QString(" 61 "));
        QCOMPARE(line(5), QString(" 47 "));
    }
};

QTEST_MAIN(WindowSettingsTest)
#include "window_settings_test.moc"
