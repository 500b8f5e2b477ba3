// The folder browser and the album details: a folder change and what it shows, the step buttons,
// the description rule, the title in the caption and the hints.

#include "shell/folder_browser.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include "shell/album_details.h"
#include "shell/description_box.h"
#include "shell/folder_list.h"
#include "skin/choice_box.h"
#include "skin/skin_geometry.h"
#include "skin/skin_image.h"
#include "skin/step_button.h"
#include "tests/support/gui_fixture.h"

using namespace quillaby;
namespace mw = skin::main_window;
using test::GuiFixture;

// Registering SkinRect as a metatype lets it serve as a QTest data column, which
// stepButtonShowsTheHalfPressed_data needs for its expected sheet piece.
Q_DECLARE_METATYPE(skin::SkinRect)

class FolderBrowserTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest runs this once before the first test function, so every test below sees the same look.
    void initTestCase() { test::useProgramLook(); }

    // Checks that opening a folder with an info.txt fills the album details, selects the named
    // photo, sets the status and caption, and moves the folder list to that folder.
    void folderChangeShowsItsPhotoInformation() {
        GuiFixture fixture;
        fixture.writeStyle(fixture.appFolder() + "/HTML", "Classic");
        const QString folder = fixture.makeFolder("Trip");
        for (const char* name : {"a.jpg", "b.JPG", "c.gif"})
            fixture.writePhoto(folder + "/" + name, QSize(40, 30), Qt::gray);
        // Line 4 names the style in other letter case than the catalogue.
        const QString style = (fixture.appFolder() + "/html/CLASSIC.HTM");
        fixture.writeFile(folder + "/info.txt",
                          "Beach days\r\nSun<br>Sand\r\nb.JPG\r\n" + style.toUtf8() + "\r\n");
        auto window = fixture.openWindow();
        QVERIFY(window);

        QVERIFY(window->folderBrowser().openFolder(folder));
        auto& details = window->details();
        QCOMPARE(details.titleBox()->text(), QString("Beach days"));
        // The stored "<br>" stays literal in the box rather than becoming a line break, which
        // matches the form descriptionTakesItsHtmlFormOnLeaving expects after focus leaves.
        QCOMPARE(details.descriptionBox()->toPlainText(), QString("Sun<br>Sand"));
        // "Classic" is matched although the path says html/CLASSIC.HTM and the style was written
        // under HTML, so the style lookup ignores letter case.
        QCOMPARE(details.styleChoice()->currentText(), QString("Classic"));
        QCOMPARE(window->folderBrowser().photoList()->currentItem()->text(), QString("b.JPG"));
        // All three files are listed: the upper-case .JPG and the .gif count as photos alongside
        // a.jpg.
        QCOMPARE(window->folderBrowser().photoList()->count(), 3);
        QCOMPARE(window->status(), QString("Photo information found."));
        // The caption is " Quillaby - " followed by the title, with a leading space; titleText and
        // windowTitle must agree.
        QCOMPARE(window->titleText(), QString(" Quillaby - Beach days"));
        QCOMPARE(window->windowTitle(), QString(" Quillaby - Beach days"));
        QCOMPARE(window->folderBrowser().folderList()->path(), folder.toStdString());
    }

    // A leading eight-digit yyyymmdd becomes a long date, and the rest of the name is dropped.
    // "20011307" has month 13, so it is not a date and the name is kept whole.
    void defaultTitleFromTheFolderName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("dated") << "20011207 Zoo"
                               << "Friday, December 7, 2001";
        QTest::newRow("date only") << "20011207"
                                   << "Friday, December 7, 2001";
        QTest::newRow("not a date") << "20011307 Zoo"
                                    << "20011307 Zoo";
        QTest::newRow("plain") << "Zoo"
                               << "Zoo";
    }
    // With no info.txt, the title comes from the folder name alone, the description is empty and
    // the style falls back to "~Default".
    void defaultTitleFromTheFolderName() {
        QFETCH(QString, name);
        QFETCH(QString, title);
        GuiFixture fixture;
        auto window = fixture.openWindow();
        QVERIFY(window);
        QVERIFY(window->folderBrowser().openFolder(fixture.makeFolder(name)));
        QCOMPARE(window->details().titleBox()->text(), title);
        QCOMPARE(window->details().descriptionBox()->toPlainText(), QString());
        QCOMPARE(window->details().styleChoice()->currentText(), QString("~Default"));
    }

    // A failed openFolder returns false and leaves both the session path and the folder list on
    // the folder opened before.
    void folderThatCannotBeListedChangesNothing() {
        GuiFixture fixture;
        const QString folder = fixture.makeFolder("Trip");
        auto window = fixture.openWindow();
        QVERIFY(window);
        QVERIFY(window->folderBrowser().openFolder(folder));
        // fixture.photos("Gone") is never created, so the folder cannot be listed.
        QVERIFY(!window->folderBrowser().openFolder(fixture.photos("Gone")));
        QCOMPARE(QString::fromStdString(window->session().currentPath()), folder);
        QCOMPARE(window->folderBrowser().folderList()->path(), folder.toStdString());
    }

    // Checks the folder list layout and that only Enter, not selection, opens a folder.
    void folderListOpensBySelectionAndEnter() {
        GuiFixture fixture;
        fixture.makeFolder("Trip/Day 2");
        fixture.makeFolder("Trip/day 1");
        // A dot-prefixed folder must not appear among the listed subfolders.
        fixture.makeFolder("Trip/.hidden");
        auto window = fixture.openWindow();
        QVERIFY(window);
        QVERIFY(window->folderBrowser().openFolder(fixture.photos("Trip")));
        shell::FolderList* list = window->folderBrowser().folderList();
        // The chain from the root to Trip, then its subfolders in name order.
        QStringList shown;
        for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
        // SkipEmptyParts drops the empty piece before the leading slash; the root is shown as "/"
        // instead.
        const QStringList chain = fixture.photos("Trip").split('/', Qt::SkipEmptyParts);
        // Subfolders sort without regard to case, so "day 1" comes before "Day 2".
        const QStringList expected = QStringList{"/"} + chain + QStringList{"day 1", "Day 2"};
        QCOMPARE(shown, expected);
        // The current row is Trip itself. For example, with a chain [tmp, x, Trip] the rows are
        // "/", tmp, x, Trip, so Trip sits at row 3, which equals chain.size().
        QCOMPARE(list->currentRow(), chain.size());

        list->setFocus();
        // The last row is "Day 2".
        list->setCurrentRow(list->count() - 1);
        QCOMPARE(list->path(), fixture.photos("Trip").toStdString());  // selecting alone opens nothing
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(list->path(), fixture.photos("Trip/Day 2").toStdString());
        QCOMPARE(window->details().titleBox()->text(), QString("Day 2"));
    }

    // The y position picks the half of the style step button: the lower half moves the index down
    // by one and the upper half moves it up, clamped at both ends. A press at y 8 counts as the
    // upper half.
    void styleStepButtonAtTheEnds_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("expected");
        QTest::newRow("lower half steps down") << 0 << 12 << 1;
        QTest::newRow("upper half steps up") << 1 << 3 << 0;
        QTest::newRow("halfway row steps up") << 1 << 8 << 0;
        QTest::newRow("upper half at the first") << 0 << 3 << 0;
        QTest::newRow("lower half at the last") << 2 << 15 << 2;
    }
    void styleStepButtonAtTheEnds() {
        QFETCH(int, start);
        QFETCH(int, y);
        QFETCH(int, expected);
        GuiFixture fixture;
        fixture.writeStyle(fixture.appFolder() + "/HTML", "Classic");
        fixture.writeStyle(fixture.appFolder() + "/HTML", "Dark");
        auto window = fixture.openWindow();
        QVERIFY(window);
        QVERIFY(window->folderBrowser().openFolder(fixture.makeFolder("Trip")));
        skin::ChoiceBox* choice = window->details().styleChoice();
        // The choice has three entries: the two styles written above plus one further entry.
        QCOMPARE(choice->count(), 3);
        choice->setCurrentIndex(start);

        skin::StepButton* step = window->details().styleStepButton();
        QTest::mousePress(step, Qt::LeftButton, {}, QPoint(8, y));
        QTest::mouseRelease(step, Qt::LeftButton, {}, QPoint(8, y));
        QCOMPARE(choice->currentIndex(), expected);
        // The session's selected style index follows the choice.
        QCOMPARE(window->session().selectedStyleIndex(), expected);
        // Back at rest after the release.
        const QImage sheet = GuiFixture::sheet(1, GuiFixture::kDefaultColours);
        // Only the top-left 16 by 18 pixels of the face are compared, against the rest piece on
        // sheet 1 in the default colours.
        QVERIFY(
            test::samePixels(step->face().copy(0, 0, 16, 18), sheet.copy(skin::toQRect(mw::stepButtonRest))));
    }

    // While the button is held, the face shows the pressed piece for the half under the pointer; a
    // press at y 8 shows the lower pressed piece.
    void stepButtonShowsTheHalfPressed_data() {
        QTest::addColumn<int>("y");
        QTest::addColumn<skin::SkinRect>("piece");
        QTest::newRow("upper") << 7 << mw::stepButtonUpperPressed;
        QTest::newRow("halfway") << 8 << mw::stepButtonLowerPressed;
    }
    void stepButtonShowsTheHalfPressed() {
        QFETCH(int, y);
        QFETCH(skin::SkinRect, piece);
        GuiFixture fixture;
        auto window = fixture.openWindow();
        QVERIFY(window);
        skin::StepButton* step = window->folderBrowser().driveStepButton();
        QTest::mousePress(step, Qt::LeftButton, {}, QPoint(8, y));
        const QImage sheet = GuiFixture::sheet(1, GuiFixture::kDefaultColours);
        QVERIFY(test::samePixels(step->face().copy(0, 0, 16, 18), sheet.copy(skin::toQRect(piece))));
        // The release comes after the check so the face is compared while still pressed, and the
        // button is not left held.
        QTest::mouseRelease(step, Qt::LeftButton, {}, QPoint(8, y));
    }

    // Checks that the drive step moves between drives and that each drive remembers the folder
    // last shown on it.
    void driveStepOpensTheNextDrive() {
        GuiFixture fixture;
        const QString first = fixture.makeFolder("DriveA");
        const QString second = fixture.makeFolder("DriveB");
        fixture.makeFolder("DriveB/Inside");
        auto window = fixture.openWindow();
        QVERIFY(window);
        auto& browser = window->folderBrowser();
        browser.setDrives(shell::DriveList({first, second}));
        QVERIFY(browser.openFolder(first));
        // The choice holds one entry besides the drives, so the first drive sits at index 1.
        QCOMPARE(browser.driveChoice()->currentIndex(), 1);

        skin::StepButton* step = browser.driveStepButton();
        // y 14 is in the lower half, so the step moves to the next drive.
        QTest::mouseClick(step, Qt::LeftButton, {}, QPoint(8, 14));
        QCOMPARE(QString::fromStdString(window->session().currentPath()), second);
        // The last drive: a further step down changes nothing.
        QVERIFY(browser.openFolder(second + "/Inside"));
        QTest::mouseClick(step, Qt::LeftButton, {}, QPoint(8, 14));
        QCOMPARE(QString::fromStdString(window->session().currentPath()), second + "/Inside");
        // Back to a drive opens the folder last shown there.
        QTest::mouseClick(step, Qt::LeftButton, {}, QPoint(8, 2));
        QCOMPARE(QString::fromStdString(window->session().currentPath()), first);
        QTest::mouseClick(step, Qt::LeftButton, {}, QPoint(8, 14));
        QCOMPARE(QString::fromStdString(window->session().currentPath()), second + "/Inside");
    }

    // Checks that the drive list is read again from the drive source when the step button is
    // pressed or the list is opened.
    void drivesAreReadAgainWhenTheChoiceIsOpenedOrStepped() {
        GuiFixture fixture;
        const QString first = fixture.makeFolder("DriveA");
        const QString second = fixture.makeFolder("DriveB");
        auto window = fixture.openWindow();
        QVERIFY(window);
        auto& browser = window->folderBrowser();
        QStringList mounted{first};
        // The lambda captures mounted by reference, so each re-read sees the list as changed later
        // in this test.
        browser.setDriveSource([&mounted] { return shell::DriveList(mounted); });
        QVERIFY(browser.openFolder(first));
        skin::ChoiceBox* choice = browser.driveChoice();
        // One mounted drive plus the one other entry gives a count of 2.
        QCOMPARE(choice->count(), 2);

        // A disk plugged in shows at the press of the step button; the choice stays put until
        // the release steps onto it.
        mounted << second;
        skin::StepButton* step = browser.driveStepButton();
        QTest::mousePress(step, Qt::LeftButton, {}, QPoint(8, 14));
        QCOMPARE(choice->count(), 3);
        QCOMPARE(choice->currentText(), first);
        QTest::mouseRelease(step, Qt::LeftButton, {}, QPoint(8, 14));
        QCOMPARE(QString::fromStdString(window->session().currentPath()), second);

        // The first disk unplugged: opening the list reads the drives, the choice keeps its drive.
        mounted = QStringList{second};
        // Opening the popup triggers the re-read; hidePopup closes it without choosing an entry.
        QTest::mouseClick(choice, Qt::LeftButton);
        choice->hidePopup();
        QCOMPARE(choice->count(), 2);
        QCOMPARE(choice->currentText(), second);
        QCOMPARE(QString::fromStdString(window->session().currentPath()), second);
    }

    // Checks that a step started while another step is still running is ignored.
    void busyStepButtonDoesNothing() {
        GuiFixture fixture;
        fixture.writeStyle(fixture.appFolder() + "/HTML", "Classic");
        fixture.writeStyle(fixture.appFolder() + "/HTML", "Dark");
        auto window = fixture.openWindow();
        QVERIFY(window);
        QVERIFY(window->folderBrowser().openFolder(fixture.makeFolder("Trip")));
        skin::ChoiceBox* choice = window->details().styleChoice();
        choice->setCurrentIndex(0);
        skin::StepButton* step = window->details().styleStepButton();
        // A step that begins while another scroll action runs does nothing: re-enter through
        // the events the first step lets run.
        bool nestedRan = false;
        // A zero-delay timer fires inside the event processing of the outer click, so the inner
        // click arrives while the first step is still running.
        QTimer::singleShot(0, step, [&] {
            QTest::mouseClick(step, Qt::LeftButton, {}, QPoint(8, 14));
            nestedRan = true;
        });
        QTest::mouseClick(step, Qt::LeftButton, {}, QPoint(8, 14));
        QVERIFY(nestedRan);
        // With three entries, two accepted steps down from 0 would reach 2; ending at 1 shows the
        // nested click did nothing.
        QCOMPARE(choice->currentIndex(), 1);
    }

    // Checks that the description box shows line breaks while editing and switches to the "<br>"
    // form when focus leaves.
    void descriptionTakesItsHtmlFormOnLeaving() {
        GuiFixture fixture;
        auto window = fixture.openWindow();
        QVERIFY(window);
        // The window must be active for the setFocus calls below to move focus and deliver the
        // focus events this test depends on.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QVERIFY(window->folderBrowser().openFolder(fixture.makeFolder("Trip")));
        shell::DescriptionBox* box = window->details().descriptionBox();
        box->setFocus();
        QTest::keyClicks(box, "Day one");
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClicks(box, "Day two");
        // The session holds the "<br>" form as soon as the text is typed, while the box still
        // shows a real line break.
        QCOMPARE(window->session().description, std::string("Day one<br>Day two"));
        QCOMPARE(box->toPlainText(), QString("Day one\nDay two"));

        window->details().titleBox()->setFocus();
        QCOMPARE(box->toPlainText(), QString("Day one<br>Day two"));
        // Leaving again changes nothing.
        box->setFocus();
        window->details().titleBox()->setFocus();
        // Converting again must not alter text that is already in "<br>" form.
        QCOMPARE(box->toPlainText(), QString("Day one<br>Day two"));
    }

    // Checks that each edit to the title updates the caption and the session at once.
    void titleIsMirroredInTheCaption() {
        GuiFixture fixture;
        auto window = fixture.openWindow();
        QVERIFY(window);
        QLineEdit* title = window->details().titleBox();
        title->clear();
        QTest::keyClicks(title, "Zoo");
        QCOMPARE(window->windowTitle(), QString(" Quillaby - Zoo"));
        QCOMPARE(window->session().title, std::string("Zoo"));
        title->clear();
        // An empty title drops the " - " suffix entirely, leaving only " Quillaby".
        QCOMPARE(window->windowTitle(), QString(" Quillaby"));
        QCOMPARE(window->titleText(), QString(" Quillaby"));
    }

    // Checks that hovering over a control sets its hint as the status, and that hovering anywhere
    // else sets "Ready".
    void hintsFollowThePointer_data() {
        QTest::addColumn<QPoint>("point");  // in the window
        QTest::addColumn<QString>("hint");
        QTest::newRow("drive step") << QPoint(215, 60) << "Change Selected Drive";
        QTest::newRow("style step") << QPoint(262, 33) << "Change Selected Album Style";
        QTest::newRow("style hint area") << QPoint(278, 26) << "Change Selected Album Style";
        // The row names give the x position within the strip; the points add 8 to reach window
        // coordinates.
        QTest::newRow("album button at x 25") << QPoint(8 + 25, 30) << "Create Photo Album";
        QTest::newRow("index button at x 50") << QPoint(8 + 50, 30) << "Create Album Index";
        QTest::newRow("strip at x 126") << QPoint(8 + 126, 30) << "Ready";
        QTest::newRow("background") << QPoint(450, 100) << "Ready";
        QTest::newRow("title") << QPoint(100, 8) << "Ready";
    }
    void hintsFollowThePointer() {
        QFETCH(QPoint, point);
        QFETCH(QString, hint);
        GuiFixture fixture;
        auto window = fixture.openWindow();
        QVERIFY(window);
        // The status is set to "Version" first, so the rows that expect "Ready" prove the hover
        // actually replaced the status.
        window->setStatus("Version");
        test::hover(window.get(), point);
        QCOMPARE(window->status(), hint);
    }
};

// QTEST_MAIN supplies main and runs every private slot. The .moc include is needed because this
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(FolderBrowserTest)
#include "folder_browser_test.moc"
