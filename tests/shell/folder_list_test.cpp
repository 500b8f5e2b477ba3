// The folder and photo lists: names that are not UTF-8 from listing to preview, a folder list
// that follows the disk, tooltips on cut names and the focus frame.

#include "shell/folder_list.h"

#include <sys/stat.h>

#include <QBuffer>
#include <QDir>
#include <QFileSystemWatcher>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <fstream>

#include "shell/album_details.h"
#include "shell/file_name_text.h"
#include "shell/focus_frame.h"
#include "shell/folder_browser.h"
#include "shell/preview.h"
#include "tests/support/gui_fixture.h"

using namespace quillaby;
using shell::FolderList;
using shell::pathBytes;
using test::GuiFixture;

namespace {

// Returns the first entry whose whole text matches, or null when none does, so the QVERIFY calls
// on the result fail cleanly instead of dereferencing a missing entry.
QListWidgetItem* entryNamed(QListWidget* list, const QString& text) {
    const auto found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// Keeps only entries whose path starts with the shown folder's path plus a slash. With the path
// "/p/Trip", "/p/Trip/Day 2" counts and any row pointing outside that folder is dropped, so the
// comparisons below see the subfolders alone, in list order.
QStringList subfolderTexts(FolderList* list) {
    QStringList texts;
    const std::string prefix = list->path() + "/";
    for (int row = 0; row < list->count(); ++row)
        if (FolderList::entryPath(list->item(row)).starts_with(prefix)) texts << list->item(row)->text();
    return texts;
}

// Writes the raw bytes in binary mode and reports the stream state after the write, so a file the
// file system will not create under that name comes back as false.
bool writeBytes(const std::string& path, const QByteArray& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.constData(), bytes.size());
    return bool(out);
}

// Encodes a single-colour image of the given size as JPEG in memory. The size feeds the preview's
// layout check; the colour only tells the two photos apart.
QByteArray jpeg(QSize size, const QColor& colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// Asks the list's viewport for the tooltip at an entry, as the pointer resting there would.
QString tooltipAt(QListWidget* list, QListWidgetItem* item) {
    // The entry's centre in viewport coordinates; the event also carries the matching global
    // position. The result is empty when no tooltip is showing afterwards.
    const QPoint at = list->visualItemRect(item).center();
    QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

}  // namespace

class FolderListTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Gives every test the program's look, so sizes and pixel colours match the expected values.
    void initTestCase() { test::useProgramLook(); }

    void namesThatAreNotUtf8AreListedOpenedAndShown() {
        GuiFixture fixture;
        // The parent folder's path as bytes, so the child name below can be built from bytes that
        // are not UTF-8.
        const std::string parent = pathBytes(fixture.makeFolder("Names"));
        const std::string folder = parent +
                                   "/Ferien M\xfc"
                                   "nchen";
        // mkdir returns nonzero when the name is refused; the test is then skipped rather than
        // failed.
        if (::mkdir(folder.c_str(), 0777) != 0) QSKIP("this file system refuses names that are not UTF-8");
        QVERIFY(writeBytes(folder + "/Z\xfc"
                                    "rich.jpg",
                           jpeg(QSize(640, 480), Qt::blue)));
        QVERIFY(writeBytes(folder + "/Bern.jpg", jpeg(QSize(480, 640), Qt::red)));
        auto window = fixture.openWindow();
        QVERIFY(window);
        auto& browser = window->folderBrowser();
        QVERIFY(browser.openFolder(parent));

        FolderList* folders = browser.folderList();
        // Found by its readable text, while the next check shows the entry still holds the
        // folder's exact bytes as its path.
        QListWidgetItem* entry = entryNamed(folders, QString::fromUtf8("Ferien München"));
        QVERIFY(entry);
        QCOMPARE(FolderList::entryPath(entry), folder);
        folders->setFocus();
        folders->setCurrentItem(entry);
        // Return on the current entry opens it: the session, the folder list and the album title
        // box all follow the new folder.
        QTest::keyClick(folders, Qt::Key_Return);
        QCOMPARE(window->session().currentPath(), folder);
        QCOMPARE(folders->path(), folder);
        QCOMPARE(window->details().titleBox()->text(), QString::fromUtf8("Ferien München"));

        // Listed readably, shown from the file's own bytes, made the index-image source.
        QListWidget* photos = browser.photoList();
        QCOMPARE(photos->count(), 2);
        // Bern.jpg sorts first, so the name that is not UTF-8 sits in row 1.
        QCOMPARE(photos->item(1)->text(), QString::fromUtf8("Zürich.jpg"));
        photos->setCurrentRow(1);
        // Waits for the decode to finish, so the photo rectangle checked below belongs to this
        // photo.
        window->preview().waitForDecode();
        // The session keeps the file's own bytes, not the text the list shows.
        QCOMPARE(window->session().indexImageSource, std::string("Z\xfc"
                                                                 "rich.jpg"));
        QVERIFY(qAbs(window->preview().photoRect().width() - 201.3333) < 0.001);
        QVERIFY(!window->preview().showsMark());
    }

    void folderListFollowsTheDisk() {
        GuiFixture fixture;
        const QString trip = fixture.makeFolder("Trip");
        for (const char* name : {"Day 1", "Day 2", "Day 3"}) fixture.makeFolder(QString("Trip/") + name);
        auto window = fixture.openWindow();
        QVERIFY(window);
        QVERIFY(window->folderBrowser().openFolder(trip));
        FolderList* list = window->folderBrowser().folderList();
        // Only the opened folder is watched.
        QCOMPARE(list->watchedFolders(), QStringList{trip});
        list->setCurrentItem(entryNamed(list, "Day 3"));
        // Records every folderGone signal; its first argument is the name of the folder that went.
        QSignalSpy gone(list, &FolderList::folderGone);

        // The watcher reports a change in the shown folder.
        QVERIFY(QDir(trip).rmdir("Day 1"));
        fixture.makeFolder("Trip/Day 4");
        auto* watcher = list->findChild<QFileSystemWatcher*>();
        // Emits the watcher's directoryChanged signal directly, so the test does not wait for the
        // operating system to report the change.
        QVERIFY(QMetaObject::invokeMethod(watcher, "directoryChanged", Q_ARG(QString, trip)));
        // Day 1 is gone and Day 4 is added, in sorted order.
        QCOMPARE(subfolderTexts(list), (QStringList{"Day 2", "Day 3", "Day 4"}));
        // The current entry is kept by name across the refresh.
        QCOMPARE(list->currentItem()->text(), QString("Day 3"));
        QCOMPARE(window->status(), QString("Folder no longer exists."));
        // takeFirst removes the signal it reads, so the later isEmpty checks see only signals sent
        // after it.
        QCOMPARE(gone.takeFirst().first().toString(), QString("Day 1"));

        // Gone before the list heard of it: Enter says so and opens nothing.
        QVERIFY(QDir(trip).rmdir("Day 2"));
        // Resets the status so the next comparison proves that pressing Enter set it again.
        window->setStatus("Ready");
        list->setFocus();
        list->setCurrentItem(entryNamed(list, "Day 2"));
        // Enter on an entry that no longer exists on disk reports it and removes it instead of
        // opening it.
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(window->status(), QString("Folder no longer exists."));
        QCOMPARE(gone.takeFirst().first().toString(), QString("Day 2"));
        // Exactly one folderGone signal for Day 2; the entry was not reported twice.
        QVERIFY(gone.isEmpty());
        QCOMPARE(QString::fromStdString(window->session().currentPath()), trip);
        QCOMPARE(subfolderTexts(list), (QStringList{"Day 3", "Day 4"}));

        // Back from another program, a folder made meanwhile is there without a word.
        fixture.makeFolder("Trip/Day 5");
        window->setStatus("Ready");
        QEvent activated(QEvent::WindowActivate);
        // Activating the window refreshes the list. A folder that appeared is added with no status
        // message and no signal.
        QApplication::sendEvent(list, &activated);
        QCOMPARE(subfolderTexts(list), (QStringList{"Day 3", "Day 4", "Day 5"}));
        QCOMPARE(window->status(), QString("Ready"));
        QVERIFY(gone.isEmpty());

        // The shown folder itself removed.
        for (const char* name : {"Day 3", "Day 4", "Day 5"}) QVERIFY(QDir(trip).rmdir(name));
        // Trip itself is removed from the photos folder once it is empty.
        QVERIFY(QDir(fixture.photos()).rmdir("Trip"));
        list->refresh();
        QCOMPARE(window->status(), QString("Folder no longer exists."));
        QCOMPARE(gone.takeFirst().first().toString(), QString("Trip"));
        // With the shown folder gone, no subfolder entries remain.
        QVERIFY(subfolderTexts(list).isEmpty());
    }

    void cutNamesShowTheWholeNameAsTooltip() {
        GuiFixture fixture;
        // Long enough to be cut in both lists at the program's look.
        const QString longName = "IMG_2001_12_07_holiday_at_the_beach_in_the_evening_sun_number_1";
        const QString folder = fixture.makeFolder("Trip");
        fixture.makeFolder("Trip/" + longName);
        fixture.makeFolder("Trip/Zoo");
        fixture.writePhoto(folder + "/" + longName + ".jpg", QSize(20, 20), Qt::gray);
        fixture.writePhoto(folder + "/a.jpg", QSize(20, 20), Qt::gray);
        auto window = fixture.openWindow();
        QVERIFY(window);
        QVERIFY(window->folderBrowser().openFolder(folder));

        QListWidget* photos = window->folderBrowser().photoList();
        // A name that fits gets no tooltip, so the helper returns an empty string.
        QCOMPARE(tooltipAt(photos, entryNamed(photos, "a.jpg")), QString());
        QCOMPARE(tooltipAt(photos, entryNamed(photos, longName + ".jpg")), longName + ".jpg");
        // Hides the tooltip so the next call cannot read a tip that is still visible from this
        // one.
        QToolTip::hideText();
        FolderList* folders = window->folderBrowser().folderList();
        QCOMPARE(tooltipAt(folders, entryNamed(folders, longName)), longName);
    }

    void focusedListShowsAFrameInTheSkinsTextColour() {
        GuiFixture fixture;
        fixture.writePhoto(fixture.makeFolder("Trip") + "/a.jpg", QSize(20, 20), Qt::gray);
        auto window = fixture.openWindow();
        QVERIFY(window);
        // Waits for the window to be active so the setFocus calls below give real keyboard focus.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QVERIFY(window->folderBrowser().openFolder(fixture.photos("Trip")));
        QListWidget* folders = window->folderBrowser().folderList();
        QListWidget* photos = window->folderBrowser().photoList();

        // Runs the check in each skin with the colours its sheet was built from, so the frame is
        // shown to follow the skin rather than a fixed colour.
        for (const auto& [skin, colours] : {std::pair{QString("~Default"), GuiFixture::kDefaultColours},
                                            std::pair{QString("Second"), GuiFixture::kSecondColours}}) {
            window->session().settings.skinFolder = fixture.skinFolder(skin).toStdString();
            QVERIFY(window->loadSkin());
            for (QListWidget* list : {folders, photos}) {
                QListWidget* other = list == folders ? photos : folders;
                // Tab focus reason, the kind of focus for which the frame is checked.
                list->setFocus(Qt::TabFocusReason);
                const QImage focused = test::grabImage(list);
                const int w = focused.width(), h = focused.height();
                // Four points on the frame: the top-left corner, the left and right edges at mid
                // height, and the bottom middle one row above the last.
                for (const QPoint p :
                     {QPoint(0, 0), QPoint(1, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, h - 2)})
                    QVERIFY2(
                        focused.pixelColor(p) == colours.text,
                        qPrintable(QString("%1 at %2,%3").arg(list->objectName()).arg(p.x()).arg(p.y())));
                // The other list shows none.
                const QImage unfocused = test::grabImage(other);
                // The unfocused list's left edge at mid height, the place where the focused list
                // shows the frame.
                QVERIFY(unfocused.pixelColor(1, unfocused.height() / 2) != colours.text);
            }
        }
    }
};

QTEST_MAIN(FolderListTest)
#include "folder_list_test.moc"
