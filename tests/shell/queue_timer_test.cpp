// The queue timer: one line a tick, opened in the folder browser and, in automated mode, made into
// an album without the closing question; Alt+1 switches the mode. Ticks are driven directly.

#include "shell/queue_timer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>

#include "album/album_layout.h"
#include "album/album_session.h"
#include "services/queue_record.h"
#include "shell/command_runner.h"
#include "shell/folder_browser.h"
#include "shell/main_window.h"
#include "tests/support/box_answerer.h"
#include "tests/support/gui_fixture.h"

using namespace quillaby;
using test::GuiFixture;

namespace {

struct QueueWindow {
    GuiFixture fixture;
    std::unique_ptr<shell::MainWindow> window;
    QString queueFile;

    QueueWindow() : window(fixture.openWindow()), queueFile(fixture.appFolder() + "/queue.ini") {
        window->queue().setQueueFile(queueFile.toStdString());
    }

    // A folder of the collection with one photo.
    QString photoFolder(const QString& name) {
        const QString folder = fixture.makeFolder("Collection/" + name);
        fixture.writePhoto(folder + "/" + name + ".jpg", {64, 48}, Qt::darkGreen);
        return folder;
    }
    void queue(const QStringList& lines) {
        QByteArray text;
        for (const QString& line : lines) text += line.toUtf8() + "\r\n";
        fixture.writeFile(queueFile, text);
    }
    // What is left to take: the queue file from the offset its record gives.
    QByteArray queueText() const {
        const std::string path = queueFile.toStdString();
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return QByteArray("(none)");
        struct stat info {};
        ::fstat(fd, &info);
        const off_t offset = services::QueueRecord(path).takenOffset(fd, info);
        ::close(fd);
        QFile file(queueFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll().mid(offset) : QByteArray("(none)");
    }
    QString current() const { return QString::fromStdString(window->session().currentPath()); }
    bool albumOf(const QString& name) const {
        return QFileInfo::exists(fixture.photos("Collection/Album/" + name + ".htm"));
    }
    void setAutomated(bool on) { window->session().settings.automatedMode = on; }
    // One tick. When it starts the album's job, a tick meanwhile takes nothing; the job is then
    // waited for.
    void tickToEnd() {
        window->queue().tick();
        if (!window->jobRunning()) return;
        const QByteArray queued = queueText();
        window->queue().tick();
        QCOMPARE(queueText(), queued);
        QSignalSpy finished(&window->commands(), &shell::CommandRunner::jobFinished);
        QVERIFY(finished.wait(60000));
    }
};

}  // namespace

class QueueTimerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::useProgramLook(); }

    void automatedModeMakesTheAlbumsInFileOrder() {
        QueueWindow q;
        const QString a = q.photoFolder("A"), b = q.photoFolder("B"), c = q.photoFolder("C");
        q.queue({a, b + "/", c});
        q.setAutomated(true);
        test::BoxAnswerer boxes;

        q.tickToEnd();
        QCOMPARE(q.current(), a);
        QVERIFY(q.albumOf("A") && !q.albumOf("B"));
        QCOMPARE(q.queueText(), (b + "/\r\n" + c + "\r\n").toUtf8());
        QCOMPARE(q.window->status(), QStringLiteral("Album created!"));

        q.tickToEnd();
        QCOMPARE(q.current(), b);
        QVERIFY(q.albumOf("B") && !q.albumOf("C"));
        QCOMPARE(q.queueText(), (c + "\r\n").toUtf8());

        q.tickToEnd();
        QCOMPARE(q.current(), c);
        QVERIFY(q.albumOf("C"));
        QVERIFY(!QFileInfo::exists(q.queueFile));
        QVERIFY(boxes.shown().isEmpty());
    }

    void withoutAutomatedModeOnlyTheFirstFolderOpens() {
        QueueWindow q;
        const QString a = q.photoFolder("A"), b = q.photoFolder("B"), c = q.photoFolder("C");
        q.queue({a, b, c});
        q.window->queue().tick();
        QCOMPARE(q.current(), a);
        QVERIFY(!QFileInfo::exists(q.queueFile));
        q.window->queue().tick();
        QCOMPARE(q.current(), a);
        QVERIFY(!q.albumOf("A"));
    }

    // A queued path is bytes: a name that is not UTF-8 (Latin-1 from an old archive) opens as it is.
    void aFolderNamedInLatin1Opens() {
        QueueWindow q;
        const std::string folder = q.fixture.photos("Collection").toStdString() + "/Ferien M\xfcnchen";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) QSKIP("this file system refuses names that are not UTF-8");
        QFile queue(q.queueFile);
        QVERIFY(queue.open(QIODevice::WriteOnly));
        queue.write(QByteArray::fromStdString(folder + "\r\n"));
        queue.close();
        q.window->queue().tick();
        QCOMPARE(q.window->session().currentPath(), folder);
    }

    // Lines that open nothing are still taken; the browser stays where it was.
    void emptyAndMissingFoldersAreConsumed_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("writeEmptyFile");
        QTest::newRow("empty file") << QStringList() << true;
        QTest::newRow("empty only line") << QStringList{QString()} << false;
        QTest::newRow("missing folder") << QStringList{"GONE"} << false;
    }
    // A line holding a NUL opens nothing, not even the part before it, and is said in the status line.
    void aLineWithAControlCharacterIsRefused() {
        QueueWindow q;
        const QString here = q.photoFolder("Here"), there = q.photoFolder("There");
        QVERIFY(q.window->folderBrowser().openFolder(here));
        q.fixture.writeFile(q.queueFile, there.toUtf8() + QByteArray("\0/x\r\n", 5));
        q.window->queue().tick();
        QCOMPARE(q.current(), here);
        QVERIFY2(q.window->status().contains("control character"), qPrintable(q.window->status()));
        QVERIFY(!QFileInfo::exists(q.queueFile));
    }

    void emptyAndMissingFoldersAreConsumed() {
        QFETCH(QStringList, lines);
        QFETCH(bool, writeEmptyFile);
        QueueWindow q;
        const QString here = q.photoFolder("Here");
        QVERIFY(q.window->folderBrowser().openFolder(here));
        if (writeEmptyFile)
            q.fixture.writeFile(q.queueFile, {});
        else
            q.queue(lines.replaceInStrings("GONE", q.fixture.photos("Collection/Gone")));
        q.window->queue().tick();
        QCOMPARE(q.current(), here);
        QVERIFY(!QFileInfo::exists(q.queueFile));
    }

    // In automated mode a folder that cannot be opened is said so and compiles nothing: the
    // album of the folder still shown is not what was asked for.
    void automatedModeWithAMissingFolderCompilesNothing() {
        QueueWindow q;
        const QString here = q.photoFolder("Here");
        QVERIFY(q.window->folderBrowser().openFolder(here));
        const QString gone = q.fixture.photos("Collection/Gone");
        q.queue({gone});
        q.setAutomated(true);
        q.tickToEnd();
        QCOMPARE(q.current(), here);
        QVERIFY(!q.albumOf("Here"));
        QCOMPARE(q.window->status(), QStringLiteral("Folder not found: ") + gone);
    }

    // A folder handed to a minimised window brings it back; a modal dialog keeps the queue waiting.
    void handOverRestoresTheWindowAndWaitsForModalDialogs() {
        QueueWindow q;
        const QString a = q.photoFolder("A");
        QDialog modal(q.window.get());
        modal.setModal(true);
        modal.show();
        q.queue({a});
        q.window->queue().tick();
        QVERIFY(QFileInfo::exists(q.queueFile));
        modal.close();
        q.window->showMinimized();
        q.window->queue().tick();
        QVERIFY(!QFileInfo::exists(q.queueFile));
        QCOMPARE(q.current(), a);
        QVERIFY(!q.window->isMinimized());
    }

    void nothingIsTakenWhileTheWindowIsDisabled() {
        QueueWindow q;
        const QString a = q.photoFolder("A");
        q.queue({a});
        q.window->setEnabled(false);
        q.window->queue().tick();
        QCOMPARE(q.queueText(), (a + "\r\n").toUtf8());
        QVERIFY(q.current() != a);
        q.window->setEnabled(true);
        q.window->queue().tick();
        QCOMPARE(q.current(), a);
    }

    void altOneSwitchesAutomatedModeAndSaysSo() {
        QueueWindow q;
        q.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(q.window.get()));
        auto* key = q.window->findChild<QPushButton*>("Command5");
        QVERIFY(key);
        QVERIFY(key->x() > q.window->width());
        QSignalSpy pressed(key, &QPushButton::clicked);
        test::BoxAnswerer boxes;

        // The mode is the settings file's last line.
        auto savedMode = [&] {
            q.window->saveSettings();
            QFile file(QString::fromStdString(q.window->settingsPath()));
            return file.open(QIODevice::ReadOnly) ? file.readAll().split('\n').value(14).trimmed()
                                                  : QByteArray();
        };

        QTest::keyClick(q.window.get(), Qt::Key_1, Qt::AltModifier);
        QVERIFY(pressed.wait());
        QVERIFY(q.window->session().settings.automatedMode);
        QCOMPARE(savedMode(), QByteArray("True"));

        q.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(q.window.get()));
        QTest::keyClick(q.window.get(), Qt::Key_1, Qt::AltModifier);
        QVERIFY(pressed.wait());
        QVERIFY(!q.window->session().settings.automatedMode);
        QCOMPARE(savedMode(), QByteArray("False"));

        QCOMPARE(boxes.shown().size(), 2);
        QCOMPARE(boxes.shown()[0].text, QStringLiteral("Fully automated mode turned on."));
        QCOMPARE(boxes.shown()[1].text, QStringLiteral("Fully automated mode turned off."));
        for (const test::ShownBox& box : boxes.shown()) {
            QCOMPARE(box.title, QStringLiteral("Quillaby"));
            QCOMPARE(box.icon, QMessageBox::Information);
        }
    }
};

QTEST_MAIN(QueueTimerTest)
#include "queue_timer_test.moc"
