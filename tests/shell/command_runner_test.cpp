// The toolbar's commands run from the window: what each job shows in order, the main window
// disabled meanwhile, the cancel of the progress window, the Shift forms, the closing question
// and closing the window under a running job.

#include "shell/command_runner.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "shell/folder_browser.h"
#include "shell/gui_job_host.h"
#include "shell/main_window.h"
#include "shell/run_notice.h"
#include "skin/guide_window.h"
#include "skin/progress_window.h"
#include "skin/skinned_message_box.h"
#include "tests/support/gui_fixture.h"

using namespace quillaby;
using test::GuiFixture;

namespace {

// Points in toolbar coordinates, 25 pixels apart along one row, that the tests click as the album,
// thumbnails and index buttons.
const QPoint kAlbumButton(12, 12);
const QPoint kThumbnailsButton(37, 12);
const QPoint kIndexButton(62, 12);

// What the job showed, in order: "status:...", "percent:..." and "main:..." lines, each checked
// against what the progress window itself shows at that moment.
struct JobLog {
    // Each line carries its kind as a prefix, so one list keeps the order of reports across all
    // three signals.
    QStringList lines;
    // Stays true only if every report matched the progress window or the main status line at the
    // moment the report arrived.
    bool windowMatched = true;
    bool mainWindowEnabled = false;  // ever, while the job ran
    bool progressShown = false;      // ever, while the job ran
};

// Answers the boxes a job opens, from a timer whose ticks arrive while the box waits: the skinned
// question with the named control, a standard message box with OK. Records their texts.
class BoxAnswerer : public QObject {
public:
    // The 5 ms timer keeps firing inside a modal box's own event loop, which is how the answerer
    // reaches a box that the job opened and is waiting on.
    explicit BoxAnswerer(QString questionControl) : m_control(std::move(questionControl)) {
        connect(&m_timer, &QTimer::timeout, this, &BoxAnswerer::tick);
        m_timer.start(5);
    }
    QStringList questions;
    QStringList messages;
    // Runs instead of answering when a question is open.
    std::function<void()> onQuestion;
    // Runs as a message box is seen, before it is answered.
    std::function<void()> onMessage;

private:
    // Only the active modal widget is looked at, so a tick with no box open, or with another kind
    // of window open, does nothing.
    void tick() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<skin::SkinnedMessageBox*>(modal)) {
            questions << box->text();
            // Returning leaves the question open, so on every later tick its text is recorded
            // again and onQuestion runs again until something closes the box.
            if (onQuestion) {
                onQuestion();
                return;
            }
            // The named control may be a push button, which is clicked directly, or another child
            // widget, which gets a left mouse click instead.
            auto* key = box->findChild<QPushButton*>(m_control);
            if (key) {
                key->click();
                return;
            }
            QTest::mouseClick(box->findChild<QWidget*>(m_control), Qt::LeftButton);
        } else if (auto* message = qobject_cast<QMessageBox*>(modal)) {
            messages << message->text();
            if (onMessage) onMessage();
            // Each message box is dismissed with OK after the hook runs, so a hook can read the
            // program's state while the box is still open.
            message->button(QMessageBox::Ok)->click();
        }
    }

    QString m_control;
    QTimer m_timer;
};

// Registered as the handler for file URLs, it collects each URL the program asks the desktop to
// open, and nothing is launched.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened << url; }
};

class Folder {
public:
    // Writes a small gray noimage.jpg into the application folder and three photos into Trip: one
    // landscape, one portrait and one square. It then opens a window and, only if that worked, the
    // Trip folder, which is why each test checks window first.
    Folder() {
        fixture.writePhoto(fixture.appFolder() + "/noimage.jpg", QSize(32, 24), Qt::gray);
        fixture.writePhoto(fixture.photos("Trip/a.jpg"), QSize(64, 48), Qt::red);
        fixture.writePhoto(fixture.photos("Trip/b.jpg"), QSize(48, 64), Qt::green);
        fixture.writePhoto(fixture.photos("Trip/c.jpg"), QSize(40, 40), Qt::blue);
        window = fixture.openWindow();
        if (window) window->folderBrowser().openFolder(fixture.photos("Trip"));
    }
    // Both helpers take paths relative to the photos folder, as the data rows list them.
    bool exists(const QString& relative) const { return QFile::exists(fixture.photos(relative)); }
    QSize imageSize(const QString& relative) const { return QImageReader(fixture.photos(relative)).size(); }

    // Records what the job shows; `step` runs after each report is recorded.
    void record(JobLog& log, std::function<void(const QString&)> step = {}) {
        shell::GuiJobHost& host = window->host();
        shell::CommandRunner& commands = window->commands();
        // Each report records its line, folds its match into windowMatched and notes the main
        // window's enabled state and the progress window's visibility before running step. The
        // lambda holds log and commands by reference, so both must outlive the job.
        auto note = [this, &log, &commands, step](const QString& line, bool matches) {
            log.lines << line;
            log.windowMatched = log.windowMatched && matches;
            log.mainWindowEnabled = log.mainWindowEnabled || window->isEnabled();
            log.progressShown = log.progressShown || commands.progressWindow()->isVisible();
            if (step) step(line);
        };
        // The main window is the context of each connection, so the connections end with it.
        // Status and percent reports are compared with what the progress window shows as the
        // signal arrives.
        QObject::connect(&host, &shell::GuiJobHost::progressStatusShown, window.get(),
                         [&commands, note](auto text) {
                             note("status:" + text, commands.progressWindow()->status() == text);
                         });
        QObject::connect(
            &host, &shell::GuiJobHost::percentShown, window.get(), [&commands, note](int percent) {
                note("percent:" + QString::number(percent), commands.progressWindow()->percent() == percent);
            });
        QObject::connect(&host, &shell::GuiJobHost::mainStatusShown, window.get(),
                         [this, note](auto text) { note("main:" + text, window->status() == text); });
    }

    // A synthetic click sent straight to the toolbar at a point in toolbar coordinates, with any
    // modifier keys held.
    void click(QPoint button, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        QTest::mouseClick(&window->toolbar(), Qt::LeftButton, keys, button);
    }
    // A click as the window system delivers it, which a disabled window does not take.
    void press(QPoint button) {
        // The point is mapped into main window coordinates because the events go to the window
        // itself rather than to the toolbar.
        const QPoint at = window->toolbar().mapTo(window.get(), button);
        test::sendMouse(QEvent::MouseButtonPress, window.get(), at, Qt::LeftButton, Qt::LeftButton);
        test::sendMouse(QEvent::MouseButtonRelease, window.get(), at, Qt::LeftButton, Qt::NoButton);
    }

    // Hidden files in the folders a job writes: a half-written file would be one.
    QStringList leftovers() const {
        QStringList found;
        // Lists the files in each of the four folders, hidden ones included, then keeps only names
        // that start with a dot, each reported with its relative folder.
        for (const QString& relative :
             {QString("Trip"), QString("Trip/index"), QString("Album"), QString("Album/img")})
            for (const QString& name : QDir(fixture.photos(relative)).entryList(QDir::Files | QDir::Hidden))
                if (name.startsWith('.')) found << relative + "/" + name;
        return found;
    }

    GuiFixture fixture;
    std::unique_ptr<shell::MainWindow> window;
};

// With three photos the percent steps by a third and is truncated: 100/3 shows 33 and 200/3 shows
// 66. Each photo's name comes before its percent, and the index image step names the first photo.
const QStringList kThumbnailLines{
    "status:Creating Thumbnails...",        "percent:0",
    "status:Creating Thumbnails... a.jpg",  "percent:33",
    "status:Creating Thumbnails... b.jpg",  "percent:66",
    "status:Creating Thumbnails... c.jpg",  "percent:100",
    "status:Creating Index Image... a.jpg", "main:Thumbnails created!",
};
// Album pages report the other way round from thumbnails: each percent comes before the name of
// the photo it reached, and no space follows the dots.
const QStringList kAlbumPageLines{
    "status:Compiling Album... initialising...",
    "percent:0",
    "percent:33",
    "status:Compiling Album...a.jpg",
    "percent:66",
    "status:Compiling Album...b.jpg",
    "percent:100",
    "status:Compiling Album...c.jpg",
};
// The index reports only 0 and 100, then the page it made, and ends with its own closing words.
const QStringList kIndexLines{
    "status:Compiling Album Index... initialising...", "percent:0",           "percent:100",
    "status:Compiling Album Index...Trip.htm",         "main:Album created!",
};

}  // namespace

class CommandRunnerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::useProgramLook(); }

    void eachCommandShowsItsStepsInOrder_data() {
        QTest::addColumn<QPoint>("button");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("written");
        // The album button runs thumbnails, album pages and index in turn, so its log is the three
        // lists joined, with the album's closing words repeated at the very end.
        QTest::newRow("album") << kAlbumButton
                               << kThumbnailLines + kAlbumPageLines + kIndexLines +
                                      QStringList{"main:Album created!"}
                               << QStringList{"Trip/index/c.jpg", "Album/img/Trip.jpg", "Album/Trip.htm",
                                              "Album/index.htm", "Trip/info.txt"};
        QTest::newRow("thumbnails") << kThumbnailsButton << kThumbnailLines
                                    << QStringList{"Trip/index/a.jpg", "Trip/index/c.jpg",
                                                   "Album/img/Trip.jpg"};
        QTest::newRow("index") << kIndexButton << kIndexLines << QStringList{"Album/index.htm"};
    }
    void eachCommandShowsItsStepsInOrder() {
        QFETCH(QPoint, button);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, written);
        Folder folder;
        QVERIFY(folder.window);
        // The index lists the album pages there are.
        folder.fixture.writeFile(folder.fixture.photos("Album/Trip.htm"), "page");
        BoxAnswerer answerer("Command1_1");
        JobLog log;
        QSignalSpy started(&folder.window->commands(), &shell::CommandRunner::jobStarted);
        QSignalSpy finished(&folder.window->commands(), &shell::CommandRunner::jobFinished);
        // Every button of the disabled window is tried while the job runs: none starts a job.
        bool tried = false;
        // The presses happen once, on the first report, when the job is surely running and the
        // window disabled; started.count() of 1 later shows that none of them began a job.
        folder.record(log, [&folder, &tried](const QString&) {
            if (tried) return;
            tried = true;
            for (QPoint other : {kAlbumButton, kThumbnailsButton, kIndexButton}) folder.press(other);
        });

        folder.click(button);
        // The job is already running and the window disabled right after the click, before any
        // event loop turn. The wait below then lets the job run to its end.
        QVERIFY(folder.window->jobRunning());
        QVERIFY(!folder.window->isEnabled());
        // QTRY keeps processing events while it waits, which lets both the job and the answerer's
        // timer run, for up to 30 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);

        QCOMPARE(log.lines, expected);
        QVERIFY(log.windowMatched);
        QVERIFY(log.progressShown);
        QVERIFY(!log.mainWindowEnabled);
        QCOMPARE(started.count(), 1);
        QVERIFY(!folder.window->jobRunning());
        QVERIFY(folder.window->isEnabled());
        // Once the job is done the progress window is gone, so progressWindow() gives null.
        QVERIFY(!folder.window->commands().progressWindow());
        // Only the album command asks its closing question; thumbnails and index finish without
        // one.
        QCOMPARE(answerer.questions.size(), button == kAlbumButton ? 1 : 0);
        QVERIFY(answerer.messages.isEmpty());
        for (const QString& file : written) QVERIFY2(folder.exists(file), qPrintable(file));
    }

    // The status line says a cancelled run was cancelled, with the pictures that failed before it,
    // instead of the last picture's report or "Ready".
    void cancelStopsTheJobAtItsNextTest_data() {
        QTest::addColumn<QPoint>("button");
        QTest::addColumn<bool>("autoThumbnails");
        QTest::addColumn<bool>("automated");
        QTest::addColumn<bool>("brokenFirst");  // a file that is no picture comes first
        QTest::addColumn<QString>("cancelAt");  // the line after which the cancel picture is clicked
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("status");
        // Rows differ in when the cancel comes and what the run had made by then. Files from
        // before the cancel must stay, and files from after it must never appear.
        QTest::newRow("thumbnails, after the first photo")
            << kThumbnailsButton << true << false << false << "percent:33" << QStringList{"Trip/index/a.jpg"}
            << QStringList{"Trip/index/b.jpg", "Trip/index/c.jpg", "Album/img/Trip.jpg"} << 0 << "Cancelled.";
        // The broken file sorts first and makes four entries, so the first report is 100/4 = 25
        // percent. That picture fails before the cancel, and the final status counts it.
        QTest::newRow("thumbnails, after a failed picture")
            << kThumbnailsButton << true << false << true << "percent:25" << QStringList{}
            << QStringList{"Trip/index/b.jpg", "Trip/index/c.jpg"} << 0 << "Cancelled. 1 picture failed.";
        QTest::newRow("album, in the album page")
            << kAlbumButton << false << false << false << "status:Compiling Album...a.jpg"
            << QStringList{"Trip/info.txt"} << QStringList{"Album/Trip.htm", "Album/index.htm"} << 0
            << "Cancelled.";
        // Automated mode with auto thumbnails: the picture that failed during thumbnails is still
        // counted when the cancel comes later in the album pages.
        QTest::newRow("album, automated, after a failed picture")
            << kAlbumButton << true << true << true << "status:Compiling Album...a.jpg" << QStringList{}
            << QStringList{"Album/Trip.htm", "Album/index.htm"} << 0 << "Cancelled. 1 picture failed.";
        // A cancel in the index ends the index only; the album still asks its question.
        QTest::newRow("album, in its album index")
            << kAlbumButton << false << false << false << "status:Compiling Album Index... initialising..."
            << QStringList{"Album/Trip.htm"} << QStringList{"Album/index.htm"} << 1 << "Album created!";
    }
    void cancelStopsTheJobAtItsNextTest() {
        QFETCH(QPoint, button);
        QFETCH(bool, autoThumbnails);
        QFETCH(bool, automated);
        QFETCH(bool, brokenFirst);
        QFETCH(QString, cancelAt);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        QFETCH(int, questions);
        QFETCH(QString, status);
        Folder folder;
        QVERIFY(folder.window);
        if (brokenFirst) {
            // Reopening the folder makes the browser list the new file before the job starts.
            folder.fixture.writeFile(folder.fixture.photos("Trip/0-broken.jpg"), "not a picture");
            folder.window->folderBrowser().openFolder(folder.fixture.photos("Trip"));
        }
        folder.window->session().settings.autoThumbnails = autoThumbnails;
        folder.window->session().settings.automatedMode = automated;
        // The status is set to Ready first, so the check at the end shows that the run replaced it
        // with its own words.
        folder.window->setStatus("Ready");
        BoxAnswerer answerer("Command1_1");
        JobLog log;
        bool hiddenAtOnce = false;
        bool stillDisabled = false;
        folder.record(log, [&](const QString& line) {
            if (line != cancelAt) return;
            skin::ProgressWindow* progress = folder.window->commands().progressWindow();
            // The keyboard's cancel (Esc, Enter, Alt+C): the picture's click lets events run before
            // it cancels, so the job may take one more step first.
            progress->findChild<QPushButton*>("Command1")->click();
            // The keyboard cancel must hide the progress window at once, while the main window
            // stays disabled until the job itself stops at its next check.
            hiddenAtOnce = !progress->isVisible();
            stillDisabled = !folder.window->isEnabled();
        });
        QSignalSpy finished(&folder.window->commands(), &shell::CommandRunner::jobFinished);

        folder.click(button);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);

        QVERIFY(hiddenAtOnce);
        QVERIFY(stillDisabled);
        QVERIFY(folder.window->isEnabled());
        QVERIFY(!log.lines.contains("main:Thumbnails created!"));
        QCOMPARE(folder.window->status(), status);
        QCOMPARE(answerer.questions.size(), questions);
        for (const QString& file : present) QVERIFY2(folder.exists(file), qPrintable(file));
        for (const QString& file : absent) QVERIFY2(!folder.exists(file), qPrintable(file));
    }

    // F1 reaches the guide while the job has the main window disabled; the commands' keys do not
    // start a second job, and closing the guide gives the keyboard back to the progress window.
    void f1OpensTheGuideWhileAJobRuns() {
        Folder folder;
        QVERIFY(folder.window);
        shell::MainWindow* window = folder.window.get();
        // Finds a visible guide among the top-level windows, or gives null. It is called at each
        // check because the guide opens and closes during the job.
        auto guide = [] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<skin::GuideWindow*>(top); found && found->isVisible())
                    return found;
            return static_cast<skin::GuideWindow*>(nullptr);
        };
        bool openedInJob = false;
        bool closedInJob = false;
        bool keyboardBack = false;
        JobLog log;
        folder.record(log, [&](const QString& line) {
            skin::ProgressWindow* progress = window->commands().progressWindow();
            if (line == "percent:33") {
                // Ctrl+M on the progress window and Ctrl+T on the disabled main window must not
                // start a second job, as started.count() of 1 confirms at the end; F1 must still
                // open the guide.
                QTest::keyClick(progress, Qt::Key_M, Qt::ControlModifier);
                QTest::keyClick(window, Qt::Key_T, Qt::ControlModifier);
                QTest::keyClick(progress, Qt::Key_F1);
                openedInJob = guide() && window->jobRunning() && !window->isEnabled();
            } else if (line == "percent:66" && guide()) {
                QTest::keyClick(guide(), Qt::Key_Escape);
                closedInJob = !guide() && window->jobRunning();
            } else if (line == "percent:100") {
                // By the last report the keyboard must belong to the progress window again.
                keyboardBack = QApplication::activeWindow() == progress;
            }
        });
        QSignalSpy started(&window->commands(), &shell::CommandRunner::jobStarted);
        QSignalSpy finished(&window->commands(), &shell::CommandRunner::jobFinished);

        folder.click(kThumbnailsButton);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);

        QVERIFY(openedInJob);
        QVERIFY(closedInJob);
        QVERIFY(keyboardBack);
        QCOMPARE(started.count(), 1);
        QVERIFY(!log.mainWindowEnabled);
        // Between jobs F1 opens it as well.
        QTest::keyClick(window, Qt::Key_F1);
        QVERIFY(guide());
    }

    void shiftAlbumCompilesWithoutShowingTheProgressWindow() {
        Folder folder;
        QVERIFY(folder.window);
        UrlRecorder urls;
        // Every file URL the program opens goes to the recorder. The handler is unset after the
        // wait so later tests get the default one.
        QDesktopServices::setUrlHandler("file", &urls, "open");
        // Command1_0 is the control that answers yes to the closing question, so the finished
        // album page gets opened.
        BoxAnswerer answerer("Command1_0");
        JobLog log;
        folder.record(log);
        QSignalSpy finished(&folder.window->commands(), &shell::CommandRunner::jobFinished);

        folder.click(kAlbumButton, Qt::ShiftModifier);
        QVERIFY(!folder.window->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QDesktopServices::unsetUrlHandler("file");

        // Shift keeps the progress window hidden throughout, yet the reports, their order and
        // their matches are the same as in a normal album run.
        QVERIFY(!log.progressShown);
        QVERIFY(!log.mainWindowEnabled);
        QVERIFY(log.windowMatched);
        QCOMPARE(log.lines,
                 kThumbnailLines + kAlbumPageLines + kIndexLines + QStringList{"main:Album created!"});
        QCOMPARE(answerer.questions.size(), 1);
        QCOMPARE(urls.opened, QList<QUrl>{QUrl::fromLocalFile(folder.fixture.photos("Album/Trip.htm"))});
        QVERIFY(folder.window->isEnabled());
    }

    // A second run makes only what is not current and leaves the rest untouched; Ctrl with the
    // click makes every picture again.
    void commandsRemakeOnlyWhatIsNotCurrentUnlessCtrlIsHeld() {
        Folder folder;
        QVERIFY(folder.window);
        folder.window->session().settings.autoIndex = false;
        folder.window->session().settings.automatedMode = true;  // no closing question
        QSignalSpy finished(&folder.window->commands(), &shell::CommandRunner::jobFinished);
        // Collects the write times of the first three index images and the album image, the files
        // a remake would rewrite.
        auto stamps = [&folder] {
            QList<std::filesystem::file_time_type> times;
            for (const char* name :
                 {"Trip/index/a.jpg", "Trip/index/b.jpg", "Trip/index/c.jpg", "Album/img/Trip.jpg"})
                times << std::filesystem::last_write_time(folder.fixture.photos(name).toStdString());
            return times;
        };
        folder.click(kAlbumButton);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        const auto first = stamps();

        // The new photo makes the folder not current, so the next runs must make its index image
        // and leave every file made earlier untouched.
        folder.fixture.writePhoto(folder.fixture.photos("Trip/d.jpg"), QSize(40, 30), Qt::yellow);
        QVERIFY(folder.window->folderBrowser().openFolder(folder.fixture.photos("Trip")));
        for (QPoint button : {kAlbumButton, kThumbnailsButton}) {
            folder.click(button);
            // finished counts across runs: the album run is the second job and the thumbnails run
            // the third.
            QTRY_COMPARE_WITH_TIMEOUT(finished.count(), button == kAlbumButton ? 2 : 3, 30000);
            QVERIFY(folder.exists("Trip/index/d.jpg"));
            QCOMPARE(stamps(), first);
        }
        // Shift+Index with the same photo chosen: its index image is current too.
        folder.click(kIndexButton, Qt::ShiftModifier);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 4, 30000);
        QCOMPARE(folder.window->status(), QString("New Index Image Set!"));
        QCOMPARE(stamps(), first);

        // Ctrl makes every picture again, so each of the four write times must differ from the
        // first run's.
        folder.click(kThumbnailsButton, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 5, 30000);
        const auto remade = stamps();
        for (int i = 0; i < first.size(); ++i)
            QVERIFY2(remade[i] != first[i], qPrintable(QString::number(i)));
    }

    // Only a long run that ends in the background is told, once; without a session bus the
    // notice goes nowhere, silently.
    void runNoticeTellsLongRunsEndedInTheBackground() {
        QStringList sent;
        shell::RunNotice notice(
            [&sent](const QString& name, const QString& words) { sent << name + "|" + words; }, 50);
        notice.begin("Garden");
        QVERIFY(!notice.end("Album created!", false));  // short
        notice.begin("Garden");
        QTest::qWait(60);
        QVERIFY(!notice.end("Album created!", true));  // the window is active
        notice.begin("Garden");
        QTest::qWait(60);
        QVERIFY(notice.end("Album created!", false));
        // A second end without a new begin sends nothing, so each run is told at most once.
        QVERIFY(!notice.end("Album created!", false));
        QCOMPARE(sent, QStringList{"Garden|Album created!"});

        // Emptying both variables leaves no session bus to reach, and the call must simply return.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "");
        qputenv("XDG_RUNTIME_DIR", "");
        shell::RunNotice::sendDesktopNotification("Garden", "Album created!");
    }

    // The progress window names the album of its own run from the start, never the one before.
    void progressWindowNamesTheRunningAlbum() {
        Folder folder;
        QVERIFY(folder.window);
        folder.fixture.writePhoto(folder.fixture.photos("Garden/rose.jpg"), QSize(40, 30), Qt::red);
        QSignalSpy finished(&folder.window->commands(), &shell::CommandRunner::jobFinished);
        QStringList named;
        QObject::connect(&folder.window->commands(), &shell::CommandRunner::jobStarted, folder.window.get(),
                         [&] { named << folder.window->commands().progressWindow()->albumName(); });
        folder.click(kThumbnailsButton);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QVERIFY(folder.window->folderBrowser().openFolder(folder.fixture.photos("Garden")));
        folder.click(kThumbnailsButton);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 30000);
        QCOMPARE(named, (QStringList{"Trip", "Garden"}));
    }

    void shiftIndexMakesTheChosenPhotoTheIndexImage_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QSize>("imageSize");  // invalid: no index image
        QTest::addColumn<QString>("warning");
        // A portrait photo becomes a 240 by 320 index image. No choice, or a file that is no
        // picture, leaves no index image and brings one warning.
        QTest::newRow("a portrait photo") << "b.jpg"
                                          << "New Index Image Set!" << QSize(240, 320) << "";
        QTest::newRow("no photo chosen") << ""
                                         << "Index image not set." << QSize() << "No index image is chosen.";
        QTest::newRow("a file that is no picture") << "broken.jpg"
                                                   << "Index image not set." << QSize() << "broken.jpg";
    }
    void shiftIndexMakesTheChosenPhotoTheIndexImage() {
        QFETCH(QString, source);
        QFETCH(QString, status);
        QFETCH(QSize, imageSize);
        QFETCH(QString, warning);
        Folder folder;
        QVERIFY(folder.window);
        folder.fixture.writeFile(folder.fixture.photos("Trip/broken.jpg"), "not a picture");
        // The source is set straight in the session; an empty name means no photo is chosen.
        folder.window->session().indexImageSource = source.toStdString();
        BoxAnswerer answerer("Command1_1");
        JobLog log;
        folder.record(log);
        QSignalSpy finished(&folder.window->commands(), &shell::CommandRunner::jobFinished);

        folder.click(kIndexButton, Qt::ShiftModifier);
        QVERIFY(!folder.window->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);

        QVERIFY(!log.progressShown);
        QCOMPARE(folder.window->status(), status);
        QVERIFY(!log.lines.contains("main:New Index Image Set!") || imageSize.isValid());
        // QImageReader gives an invalid size for a file that does not exist, which is what the
        // rows without an index image expect.
        QCOMPARE(folder.imageSize("Album/img/Trip.jpg"), imageSize);
        // The folders are made even when no picture is written.
        QVERIFY(QFileInfo(folder.fixture.photos("Album/img")).isDir());
        QFile info(folder.fixture.photos("Trip/info.txt"));
        QVERIFY(info.open(QIODevice::ReadOnly));
        // The third line of info.txt holds the source name. Lines are CRLF-separated and the split
        // is on LF only, so the line ends in CR, and an empty source gives a lone CR.
        QCOMPARE(info.readAll().split('\n').value(2), (source + "\r").toUtf8());
        QCOMPARE(answerer.messages.size(), warning.isEmpty() ? 0 : 1);
        if (!warning.isEmpty())
            QVERIFY2(answerer.messages.first().contains(warning), qPrintable(answerer.messages.first()));
        QVERIFY(folder.window->isEnabled());
    }

    void closingQuestionOpensTheAlbumOnlyOnYes_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("opened");
        // Yes and the keyboard default open the album page; No and the close box leave it
        // unopened.
        QTest::newRow("Yes") << "Picture1_0" << true;
        QTest::newRow("Enter, Alt+Y") << "Command1_0" << true;
        QTest::newRow("No") << "Picture1_1" << false;
        QTest::newRow("close box") << "Picture1_2" << false;
    }
    void closingQuestionOpensTheAlbumOnlyOnYes() {
        QFETCH(QString, control);
        QFETCH(bool, opened);
        Folder folder;
        QVERIFY(folder.window);
        folder.window->session().settings.autoThumbnails = false;
        folder.window->session().settings.autoIndex = false;
        UrlRecorder urls;
        QDesktopServices::setUrlHandler("file", &urls, "open");
        BoxAnswerer answerer(control);
        QSignalSpy finished(&folder.window->commands(), &shell::CommandRunner::jobFinished);

        folder.click(kAlbumButton);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QDesktopServices::unsetUrlHandler("file");

        // The question shows the page path from the collection folder's name down, with a leading
        // slash.
        const QString collection = QFileInfo(folder.fixture.photos()).fileName();
        QCOMPARE(answerer.questions, QStringList{"Your photo album has been created:\n\n/" + collection +
                                                 "/Album/Trip.htm\n\nWould you like to view it now?"});
        const QList<QUrl> expected{QUrl::fromLocalFile(folder.fixture.photos("Album/Trip.htm"))};
        QCOMPARE(urls.opened, opened ? expected : QList<QUrl>{});
    }

    // A folder of photos cut short: no box while the run goes on, each damaged picture in the
    // status line, one message at the end naming the count, and the closing words count them too,
    // in each command that makes thumbnails and in automated mode.
    void damagedPicturesOpenNoBoxUntilTheRunEnds_data() {
        QTest::addColumn<QPoint>("button");
        QTest::addColumn<bool>("automated");
        QTest::addColumn<QString>("closing");
        QTest::newRow("thumbnails") << kThumbnailsButton << false
                                    << "Thumbnails created! 4 pictures are damaged.";
        QTest::newRow("album") << kAlbumButton << false << "Album created! 4 pictures are damaged.";
        QTest::newRow("album, automated") << kAlbumButton << true << "Album created! 4 pictures are damaged.";
    }
    void damagedPicturesOpenNoBoxUntilTheRunEnds() {
        QFETCH(QPoint, button);
        QFETCH(bool, automated);
        QFETCH(QString, closing);
        Folder folder;
        QVERIFY(folder.window);
        const QString data = QUILLABY_TEST_DATA;
        // Three JPEGs cut at half and one truncated GIF make four damaged pictures next to the
        // three good photos.
        for (const QString name : {"d-cut.jpg", "e-cut.jpg", "f-cut.jpg"})
            QVERIFY(QFile::copy(data + "/truncated-at-half.jpg", folder.fixture.photos("Trip/" + name)));
        QVERIFY(QFile::copy(data + "/truncated.gif", folder.fixture.photos("Trip/g-cut.gif")));
        // Reopened so the browser lists the copied files before the run.
        folder.window->folderBrowser().openFolder(folder.fixture.photos("Trip"));
        folder.window->session().settings.automatedMode = automated;
        BoxAnswerer answerer("Command1_1");
        JobLog log;
        folder.record(log);
        QStringList seenBeforeMessage;
        QString statusAtMessage;
        // Captures the log and the status line at the moment the single message appears, to prove
        // that every damaged line came before it.
        answerer.onMessage = [&] {
            seenBeforeMessage = log.lines;
            statusAtMessage = folder.window->status();
        };
        QSignalSpy finished(&folder.window->commands(), &shell::CommandRunner::jobFinished);

        folder.click(button);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);

        QCOMPARE(answerer.messages.size(), 1);
        const QString told = answerer.messages[0];
        QVERIFY2(told.startsWith("4 pictures of the folder \"Trip\" are damaged and show only what could be "
                                 "read:\n\n"),
                 qPrintable(told));
        // With four damaged pictures the message lists some and closes with "... and 1 more.", so
        // one is left out of the list.
        QVERIFY2(told.endsWith("\n... and 1 more."), qPrintable(told));
        const QStringList damaged = log.lines.filter(": damaged: the picture ends early");
        QCOMPARE(damaged.size(), 4);
        for (const QString& line : damaged) QVERIFY2(seenBeforeMessage.contains(line), qPrintable(line));
        // Before the message, an album run has reached its index page and a thumbnails run has
        // already given its closing words.
        QVERIFY(seenBeforeMessage.contains(button == kAlbumButton ? "status:Compiling Album Index...Trip.htm"
                                                                  : "main:" + closing));
        QCOMPARE(folder.window->status(), closing);
        // The run's own words, not the index step's "Album created!", while the message is open.
        QCOMPARE(statusAtMessage, closing);
        // Only the album run outside automated mode asks its question, and the question repeats
        // the count between blank lines.
        QCOMPARE(answerer.questions.size(), button == kAlbumButton && !automated ? 1 : 0);
        if (!answerer.questions.isEmpty())
            QVERIFY2(answerer.questions[0].contains("\n\n4 pictures are damaged.\n\n"),
                     qPrintable(answerer.questions[0]));
        QVERIFY(folder.exists("Trip/index/d-cut.jpg"));
    }

    // Closing the window under a job, as the window manager or the end of the session does.
    void closingDuringAJobCancelsItAndSaves_data() {
        QTest::addColumn<QString>("closeAt");  // a job line, or "question"
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("in the thumbnails")
            << "percent:33" << QStringList{"Trip/index/a.jpg"}
            << QStringList{"Trip/index/b.jpg", "Album/img/Trip.jpg", "Album/Trip.htm"};
        // At the question the album is finished, so its pages stay. Closing there must still open
        // nothing, although this answerer would say yes.
        QTest::newRow("at the closing question")
            << "question" << QStringList{"Album/Trip.htm", "Album/index.htm"} << QStringList{};
    }
    void closingDuringAJobCancelsItAndSaves() {
        QFETCH(QString, closeAt);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        Folder folder;
        QVERIFY(folder.window);
        shell::MainWindow* window = folder.window.get();
        UrlRecorder urls;
        QDesktopServices::setUrlHandler("file", &urls, "open");
        BoxAnswerer answerer("Command1_0");
        bool closed = false;
        // Closes at most once: both the log step and the question hook can reach it, and the
        // question hook runs again on every tick.
        auto closeWindow = [&] {
            if (closed) return;
            closed = true;
            window->close();
        };
        if (closeAt == "question") answerer.onQuestion = closeWindow;
        JobLog log;
        folder.record(log, [&](const QString& line) {
            if (line == closeAt) closeWindow();
        });
        QSignalSpy finished(&window->commands(), &shell::CommandRunner::jobFinished);

        folder.click(kAlbumButton);
        // Waits for the close rather than for jobFinished, then checks that the job still ended
        // exactly once.
        QTRY_VERIFY_WITH_TIMEOUT(closed, 30000);
        QDesktopServices::unsetUrlHandler("file");

        QVERIFY(!window->isVisible());
        QVERIFY(!window->jobRunning());
        QCOMPARE(finished.count(), 1);
        // No modal box may stay open once the window has closed.
        QVERIFY(!QApplication::activeModalWidget());
        // Closing under a job still writes the settings file.
        QVERIFY(QFile::exists(QString::fromStdString(window->settingsPath())));
        QVERIFY(urls.opened.isEmpty());
        QVERIFY(!log.lines.contains("main:Thumbnails created!") || closeAt == "question");
        // An empty list means the cut-short job left no hidden half-written file in any of the
        // four folders.
        QCOMPARE(folder.leftovers(), QStringList{});
        for (const QString& file : present) QVERIFY2(folder.exists(file), qPrintable(file));
        for (const QString& file : absent) QVERIFY2(!folder.exists(file), qPrintable(file));
    }
};

QTEST_MAIN(CommandRunnerTest)
#include "command_runner_test.moc"
