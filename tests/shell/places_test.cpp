// The places of the window: the drive choice's places and their labels, a path dropped on the
// window (text boxes included), a typed path and a photo opened in the desktop's viewer.

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "shell/album_details.h"
#include "shell/description_box.h"
#include "shell/drive_list.h"
#include "shell/folder_browser.h"
#include "shell/main_window.h"
#include "shell/path_entry.h"
#include "shell/recent_folders.h"
#include "skin/choice_box.h"
#include "tests/support/gui_fixture.h"

using namespace quillaby;
using test::GuiFixture;

// Stands in for the desktop's viewer.
class ViewerStandIn : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened << url; }
};

namespace {

QString current(shell::MainWindow& window) { return QString::fromStdString(window.session().currentPath()); }

// Sends a drag of these urls onto the window and drops it; true when the drag was accepted.
bool drop(shell::MainWindow& window, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    const QPoint point(300, 200);
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    QDropEvent dropped(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &dropped);
    return enter.isAccepted();
}

// Drops urls where the pointer is over `over`, delivered as the platform delivers a drop: to the
// innermost widget there that takes drops. True when the drag was accepted.
bool dropOver(QWidget* over, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QWidget* window = over->window();
    const QPoint inWindow = over->mapTo(window, over->rect().center());
    QWidget* target = window->childAt(inWindow);
    while (target && target != window && !target->acceptDrops()) target = target->parentWidget();
    if (!target || !target->acceptDrops()) return false;
    const QPoint point = target->mapFrom(window, inWindow);
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent dropped(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &dropped);
    return dropped.isAccepted();
}

}  // namespace

class PlacesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::useProgramLook(); }

    void placesInOrderWithTheirLabels() {
        const auto drives =
            shell::DriveList::fromPlaces("/home/ann", "/home/ann/Pictures",
                                         {{"USB STICK", "/media/ann/USB"}, {"Backup", "/run/media/ann/b"}});
        QCOMPARE(drives.labels(), (QStringList{"Home", "Pictures", "/", "Backup", "USB STICK"}));
        QCOMPARE(drives.rootIndex(), 2);
        QCOMPARE(drives.driveOf("/home/ann/Pictures/Rome"), 1);
        QCOMPARE(drives.driveOf("/home/ann"), 0);
        QCOMPARE(drives.driveOf("/home/anna"), 2);  // a longer name is no child
        QCOMPARE(drives.driveOf("/etc"), 2);
        QCOMPARE(drives.driveOf("/media/ann/USB/DCIM"), 4);

        // Pictures that is the home folder itself, or missing, is not offered twice or at all.
        QCOMPARE(shell::DriveList::fromPlaces("/home/ann", "/home/ann", {}).labels(),
                 (QStringList{"Home", "/"}));
        QCOMPARE(shell::DriveList::fromPlaces("/home/ann", "", {}).labels(), (QStringList{"Home", "/"}));

        // The system's own places: home and the root are always there.
        const auto mounted = shell::DriveList::mounted();
        QVERIFY(mounted.places().contains(shell::Place{"Home", QDir::homePath()}));
        QVERIFY(mounted.places().contains(shell::Place{"/", "/"}));
    }

    void driveChoiceShowsLabelsAndOpensTheirFolders() {
        GuiFixture fixture;
        const QString home = fixture.makeFolder("ann");
        const QString pictures = fixture.makeFolder("ann/Pictures");
        const QString stick = fixture.makeFolder("stick");
        auto window = fixture.openWindow();
        QVERIFY(window);
        auto& browser = window->folderBrowser();
        browser.setDriveSource([=] {
            return shell::DriveList::fromPlaces(home, pictures, {{"USB STICK", stick}});
        });
        QVERIFY(browser.openFolder(home));
        skin::ChoiceBox* choice = browser.driveChoice();
        QStringList shown;
        for (int i = 0; i < choice->count(); ++i) shown << choice->itemText(i);
        QCOMPARE(shown, (QStringList{"Home", "Pictures", "/", "USB STICK"}));
        QCOMPARE(choice->currentText(), QString("Home"));

        choice->setCurrentIndex(3);
        QCOMPARE(current(*window), stick);
        choice->setCurrentIndex(1);
        QCOMPARE(current(*window), pictures);
        QVERIFY(browser.openFolder(pictures + "/.."));
        QCOMPARE(choice->currentText(), QString("Home"));
    }

    // Bookmarks by their names (percent-encoded file URLs decoded), then the folders worked on
    // last; choosing one opens it, and the choice then shows the drive it is on.
    void bookmarksAndRecentFoldersAreShortcuts() {
        GuiFixture fixture;
        const QString home = fixture.makeFolder("ann");
        const QString spaced = fixture.makeFolder("ann/My Photos");
        const QString plain = fixture.makeFolder("ann/Plain");
        const QString worked = fixture.makeFolder("ann/Trips/Rome");
        const QString file = fixture.photos("bookmarks");
        const QByteArray encodedSpaced = QUrl::fromLocalFile(spaced).toEncoded();
        QVERIFY(encodedSpaced.contains("My%20Photos"));
        fixture.writeFile(file, encodedSpaced + " Holidays\n" + QUrl::fromLocalFile(plain).toEncoded() +
                                    "\nsftp://host/photos Server\n" +
                                    QUrl::fromLocalFile(home + "/gone").toEncoded() + " Gone\n\nnot a url\n" +
                                    QUrl::fromLocalFile(home).toEncoded() + " Home again\n");
        const QList<shell::Place> bookmarks = shell::DriveList::readBookmarks(file);
        QCOMPARE(bookmarks,
                 (QList<shell::Place>{{"Holidays", spaced}, {"Plain", plain}, {"Home again", home}}));

        shell::RecentFolders recent(fixture.photos("recent.ini").toStdString());
        for (int i = 0; i < 6; ++i) QVERIFY(recent.add("/folder" + std::to_string(i)));
        QVERIFY(recent.add(worked.toStdString()));
        shell::RecentFolders reread(recent.file());
        reread.load();
        QCOMPARE(reread.folders(), (std::vector<std::string>{worked.toStdString(), "/folder5", "/folder4",
                                                             "/folder3", "/folder2"}));

        auto window = fixture.openWindow();
        QVERIFY(window);
        auto& browser = window->folderBrowser();
        browser.setDriveSource([=] {
            return shell::DriveList::fromPlaces(home, "", {})
                .withShortcuts(bookmarks + shell::DriveList::folderPlaces({worked}));
        });
        QVERIFY(browser.openFolder(home));
        skin::ChoiceBox* choice = browser.driveChoice();
        QStringList shown;
        for (int i = 0; i < choice->count(); ++i) shown << choice->itemText(i);
        // The bookmark of the home folder is listed already.
        QCOMPARE(shown, (QStringList{"Home", "/", "Holidays", "Plain", "Rome"}));
        choice->setCurrentIndex(2);
        QCOMPARE(current(*window), spaced);
        QCOMPARE(choice->currentText(), QString("Home"));
        choice->setCurrentIndex(4);
        QCOMPARE(current(*window), worked);
        QCOMPARE(choice->currentText(), QString("Home"));
    }

    void droppedPathOpensItsFolder_data() {
        QTest::addColumn<QString>("dropped");  // under the fixture's photos
        QTest::addColumn<QString>("opened");
        QTest::newRow("folder") << "Trip"
                                << "Trip";
        QTest::newRow("photo") << "Trip/a.jpg"
                               << "Trip";
        QTest::newRow("album page") << "Albums/Album/Trip.htm"
                                    << "Albums/Trip";
    }
    void droppedPathOpensItsFolder() {
        QFETCH(QString, dropped);
        QFETCH(QString, opened);
        GuiFixture fixture;
        fixture.writePhoto(fixture.makeFolder("Trip") + "/a.jpg", QSize(40, 30), Qt::gray);
        fixture.makeFolder("Albums/Trip");
        fixture.writeFile(fixture.makeFolder("Albums/Album") + "/Trip.htm", "<html></html>");
        auto window = fixture.openWindow();
        QVERIFY(window);
        QVERIFY(drop(*window, {QUrl::fromLocalFile(fixture.photos(dropped))}));
        QCOMPARE(QDir::cleanPath(current(*window)), fixture.photos(opened));
    }

    void folderDroppedOnATextBoxOpensAndLeavesTheTextAlone() {
        GuiFixture fixture;
        const QString trip = fixture.makeFolder("Trip");
        const QString zoo = fixture.makeFolder("Zoo");
        auto window = fixture.openWindow();
        QVERIFY(window);
        QVERIFY(window->folderBrowser().openFolder(trip));
        window->details().descriptionBox()->setPlainText("By the sea");
        QWidget* boxes[] = {window->details().titleBox(), window->details().descriptionBox()->viewport()};
        for (QWidget* box : boxes) {
            QVERIFY(window->folderBrowser().openFolder(trip));
            QVERIFY(dropOver(box, {QUrl::fromLocalFile(zoo)}));
            QCOMPARE(current(*window), zoo);
            QCOMPARE(window->details().titleBox()->text(), QString("Zoo"));
        }
        // Dragged text is still the boxes' own.
        QMimeData text;
        text.setText("typed elsewhere");
        for (QWidget* box : boxes) {
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(box, &enter);
            QVERIFY(enter.isAccepted());
            QDragLeaveEvent leave;  // ends the drag, as the platform does
            QCoreApplication::sendEvent(box, &leave);
        }
    }

    void dropOfNoLocalFileIsRefused() {
        GuiFixture fixture;
        const QString folder = fixture.makeFolder("Trip");
        auto window = fixture.openWindow();
        QVERIFY(window);
        QVERIFY(window->folderBrowser().openFolder(folder));
        QVERIFY(!drop(*window, {QUrl("https://example.org/a.jpg")}));
        QCOMPARE(current(*window), folder);
    }

    void typedPathOpensAFolder() {
        GuiFixture fixture;
        const QString trip = fixture.makeFolder("Trip");
        const QString zoo = fixture.makeFolder("Zoo");
        fixture.writePhoto(zoo + "/a.jpg", QSize(40, 30), Qt::gray);
        auto window = fixture.openWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QVERIFY(window->folderBrowser().openFolder(trip));

        shell::PathEntry& entry = window->pathEntry();
        QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
        QVERIFY(entry.isVisible());
        QCOMPARE(entry.text(), trip);
        QCOMPARE(entry.selectedText(), trip);  // typing replaces it
        QTest::keyClicks(&entry, zoo);
        QTest::keyClick(&entry, Qt::Key_Return);
        QVERIFY(!entry.isVisible());
        QCOMPARE(current(*window), zoo);

        // A file or a missing path is no folder: said so, and the folder stays.
        for (const QString& typed : {zoo + "/a.jpg", fixture.photos("Gone")}) {
            window->openPathEntry();
            entry.clear();
            QTest::keyClicks(&entry, typed);
            QTest::keyClick(&entry, Qt::Key_Return);
            QCOMPARE(window->status(), "Not a folder: " + typed);
            QCOMPARE(current(*window), zoo);
        }

        // A relative path is taken from the folder shown; Esc opens nothing.
        window->openPathEntry();
        entry.setText("../Trip");
        QTest::keyClick(&entry, Qt::Key_Escape);
        QVERIFY(!entry.isVisible());
        QCOMPARE(current(*window), zoo);
        QVERIFY(window->openTypedPath("../Trip"));
        QCOMPARE(current(*window), trip);
    }

    // Closed by Esc or Enter, the path field gives the keyboard back to the control that had it,
    // not to the next one in the Tab order (the toolbar, whose hint would replace the status line).
    void closingThePathFieldGivesTheKeyboardBack() {
        GuiFixture fixture;
        const QString trip = fixture.makeFolder("Trip");
        auto window = fixture.openWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QVERIFY(window->folderBrowser().openFolder(trip));
        QWidget* photos = window->folderBrowser().photoList();
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
            photos->setFocus(Qt::MouseFocusReason);
            window->setStatus("Photo information found.");
            QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
            QVERIFY(window->pathEntry().isVisible());
            QTest::keyClick(&window->pathEntry(), key);
            QVERIFY(!window->pathEntry().isVisible());
            QCOMPARE(QApplication::focusWidget(), photos);
            // Enter opens the folder typed (here the same one), which says its own words.
            if (key == Qt::Key_Escape) QCOMPARE(window->status(), QString("Photo information found."));
        }
    }

    void doubleClickedPhotoOpensInTheViewer() {
        GuiFixture fixture;
        const QString trip = fixture.makeFolder("Trip");
        for (const char* name : {"a.jpg", "b.jpg"})
            fixture.writePhoto(trip + "/" + name, QSize(40, 30), Qt::gray);
        auto window = fixture.openWindow();
        QVERIFY(window);
        QVERIFY(window->folderBrowser().openFolder(trip));
        ViewerStandIn viewer;
        QDesktopServices::setUrlHandler("file", &viewer, "open");
        QListWidget* photos = window->folderBrowser().photoList();
        const QRect row = photos->visualItemRect(photos->item(1));
        // A double click begins with a click of its own.
        QTest::mouseClick(photos->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(photos->viewport(), Qt::LeftButton, {}, row.center());
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(viewer.opened, (QList<QUrl>{QUrl::fromLocalFile(trip + "/b.jpg")}));
    }
};

QTEST_MAIN(PlacesTest)
#include "places_test.moc"
