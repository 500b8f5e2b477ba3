// The settings file as the main window applies and writes it.

#include <QFile>
#include <QTest>

#include "album/album_session.h"
#include "shell/folder_browser.h"
#include "shell/main_window.h"
#include "skin/skin_geometry.h"
#include "skin/skin_image.h"
#include "tests/support/gui_fixture.h"

using namespace quillaby;
namespace mw = skin::main_window;
using test::GuiFixture;

namespace {

QByteArray settingsText(const QStringList& lines) {
    QByteArray text;
    for (const QString& line : lines) text += line.toUtf8() + "\r\n";
    return text;
}

// Whether the window shows the toolbar of the skin drawn with `seed`.
bool showsSkin(shell::MainWindow& window, int seed) {
    const QImage sheet = GuiFixture::sheet(seed, GuiFixture::kDefaultColours);
    const QImage shot = test::grabImage(&window, skin::toQRect(mw::toolbar)).copy(0, 0, 25, 25);
    return test::samePixels(shot, sheet.copy(0, 0, 25, 25));
}

}  // namespace

class WindowSettingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::useProgramLook(); }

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
            QVERIFY(window.loadSkin());
            QVERIFY(window.folderBrowser().openFolder(folder));
            window.move(123, 77);
            QVERIFY(window.saveSettings());
        }
        shell::MainWindow window(fixture.appFolder().toStdString());
        const services::SettingsFileLoad load = window.loadSettings();
        QVERIFY(!load.firstRun);
        QCOMPARE(load.linesApplied, 17);
        const auto& settings = window.session().settings;
        QVERIFY(!settings.newKinds);
        QVERIFY(settings.movieCopies);
        QCOMPARE(settings.thumbnailSize, 200);
        QCOMPARE(settings.indexImageSize, 500.0f);
        QCOMPARE(settings.photosPerRow, 4);
        QCOMPARE(settings.albumsPerRow, 2);
        QVERIFY(!settings.autoThumbnails);
        QVERIFY(settings.autoIndex);
        QVERIFY(!settings.addFileNames);
        QVERIFY(settings.automatedMode);
        QCOMPARE(QString::fromStdString(settings.skinFolder), fixture.skinFolder("Second"));
        QVERIFY(showsSkin(window, 2));
        QCOMPARE(QString::fromStdString(window.session().currentPath()), folder);
        QCOMPARE(window.pos(), QPoint(123, 77));
    }

    // Reading stops at the first line that cannot be used; what came before stays in force.
    void badLinesStopTheReading_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<int>("thumbnailSize");
        QTest::addColumn<bool>("folderOpened");
        QTest::addColumn<bool>("automatedMode");
        QTest::addColumn<int>("skinSeed");
        const QString skin = "SKIN", folder = "FOLDER";
        const QStringList good{"x",   "",     "",     " 30 ", " 20 ", " 200 ", " 320 ", " 6 ",
                               " 3 ", "True", "True", "True", skin,   folder,  "True"};
        QTest::newRow("all good") << good << QPoint(30, 20) << 200 << true << true << 2;
        QStringList lines = good;
        lines[5] = "201.5";
        QTest::newRow("half goes to even") << lines << QPoint(30, 20) << 202 << true << true << 2;
        lines = good;
        lines[5] = "70000";
        QTest::newRow("beyond 16 bits") << lines << QPoint(30, 20) << 160 << false << false << 1;
        lines = good;
        lines[9] = "Yes";
        QTest::newRow("not a boolean") << lines << QPoint(30, 20) << 200 << false << false << 1;
        QTest::newRow("ten lines") << good.mid(0, 10) << QPoint(30, 20) << 200 << false << false << 1;
        lines = good;
        lines[12] = "NOSKIN";
        QTest::newRow("skin that cannot be loaded") << lines << QPoint(30, 20) << 200 << false << false << 1;
        lines = good;
        lines[13] = "GONE";
        QTest::newRow("folder that is gone") << lines << QPoint(30, 20) << 200 << false << false << 2;
    }
    void badLinesStopTheReading() {
        QFETCH(QStringList, lines);
        QFETCH(QPoint, place);
        QFETCH(int, thumbnailSize);
        QFETCH(bool, folderOpened);
        QFETCH(bool, automatedMode);
        QFETCH(int, skinSeed);
        GuiFixture fixture;
        const QString folder = fixture.makeFolder("Trip");
        lines.replaceInStrings("NOSKIN", fixture.appFolder() + "/Skins/Missing/");
        lines.replaceInStrings("SKIN", fixture.skinFolder("Second"));
        lines.replaceInStrings("FOLDER", folder);
        lines.replaceInStrings("GONE", fixture.photos("Gone"));

        shell::MainWindow window(fixture.appFolder().toStdString());
        fixture.writeFile(QString::fromStdString(window.settingsPath()), settingsText(lines));
        window.loadSettings();
        QCOMPARE(window.pos(), place);
        QCOMPARE(window.session().settings.thumbnailSize, thumbnailSize);
        QCOMPARE(window.session().currentPath() == folder.toStdString(), folderOpened);
        QCOMPARE(window.session().settings.automatedMode, automatedMode);
        QVERIFY(showsSkin(window, skinSeed));
        if (skinSeed == 1)
            QCOMPARE(QString::fromStdString(window.session().settings.skinFolder),
                     fixture.skinFolder("~Default"));
    }
};

QTEST_MAIN(WindowSettingsTest)
#include "window_settings_test.moc"
