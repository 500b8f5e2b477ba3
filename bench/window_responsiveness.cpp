// How alive the window stays while Create Photo Album runs from it on a large folder: the longest
// time the window's event loop is away (measured as the longest interval between the ticks of a
// 2 ms timer), per stage of the job, and the time from a click on the progress window's cancel
// picture to the progress window closing and to the job's end. The clicks are posted as mouse
// events, so they wait in the queue like real ones.
//
//   window_responsiveness_bench APP_FOLDER ALBUM_FOLDER [BIG_PHOTO_FOLDER]
//
// APP_FOLDER: a built application folder (build/app). ALBUM_FOLDER: a folder of photos inside a
// collection folder; its thumbnails, the collection's Album folder and info.txt files are
// rewritten. BIG_PHOTO_FOLDER: a folder beside it holding one large photo; its Shift+Index (the
// index image decoded from that photo) is timed too. For comparison the album is compiled once
// more on the window's own thread, letting events run between items, as a job without a thread of
// its own would. Run by bench/window_responsiveness.sh.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <map>

#include "album/album_compiler.h"
#include "album/album_job.h"
#include "imaging/vips_runtime.h"
#include "shell/command_runner.h"
#include "shell/folder_browser.h"
#include "shell/gui_job_host.h"
#include "shell/main_window.h"
#include "skin/progress_window.h"
#include "skin/skinned_message_box.h"

using namespace quillaby;

namespace {

// The stage of Create Photo Album a progress status belongs to.
QString stageOf(const QString& status) {
    if (status.startsWith("Creating Thumbnails")) return "thumbnails";
    if (status.startsWith("Creating Index Image")) return "index image";
    if (status.startsWith("Compiling Album Index")) return "album index";
    if (status.startsWith("Compiling Album")) return "album page";
    if (status.startsWith("Copying")) return "resources";
    return status.isEmpty() ? "start" : status;
}

// Ticks every 2 ms and keeps, per stage, the longest interval between two ticks.
class LoopWatch : public QObject {
public:
    LoopWatch() {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_last >= 0) {
                double& longest = m_longest[m_stage];
                const double gap = (now - m_last) / 1e6;
                longest = std::max(longest, gap);
                if (gap > m_worst) {
                    m_worst = gap;
                    m_worstAt = m_status;
                }
            }
            m_last = now;
        });
        m_clock.start();
        m_timer.start(2);
    }
    void reset() {
        m_longest.clear();
        m_stage = "start";
        m_worst = 0;
        m_worstAt.clear();
        m_last = -1;
    }
    void setStage(const QString& stage) { m_stage = stage; }
    // The status shown when the longest gap ended.
    void setStatus(const QString& status) { m_status = status; }
    const QString& worstAt() const { return m_worstAt; }
    const std::map<QString, double>& longest() const { return m_longest; }
    double overall() const {
        double most = 0;
        for (const auto& [stage, ms] : m_longest) most = std::max(most, ms);
        return most;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    QString m_stage = "start";
    std::map<QString, double> m_longest;
    double m_worst = 0;
    QString m_status;
    QString m_worstAt;
};

// Answers the closing question No and clicks OK on any message, from a ticking timer.
class Answerer : public QObject {
public:
    Answerer() {
        connect(&m_timer, &QTimer::timeout, this, [] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<skin::SkinnedMessageBox*>(modal))
                box->findChild<QPushButton*>("Command1_1")->click();
            else if (auto* message = qobject_cast<QMessageBox*>(modal))
                message->button(QMessageBox::Ok)->click();
        });
        m_timer.start(10);
    }

private:
    QTimer m_timer;
};

void postClick(QWidget* target, QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    const QPointF global = target->mapToGlobal(QPointF(at));
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, QPointF(at), global,
                                                        Qt::LeftButton, Qt::LeftButton, keys));
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(at), global,
                                                        Qt::LeftButton, Qt::NoButton, keys));
}

void waitFor(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

void printGaps(const char* what, double seconds, const LoopWatch& watch) {
    std::printf("%-34s %7.1f s   longest event-loop gap %6.1f ms  (", what, seconds, watch.overall());
    bool first = true;
    for (const auto& [stage, ms] : watch.longest()) {
        std::printf("%s%s %.1f", first ? "" : ", ", qPrintable(stage), ms);
        first = false;
    }
    std::printf(")%s%s\n", watch.worstAt().isEmpty() ? "" : ", longest at ", qPrintable(watch.worstAt()));
    std::fflush(stdout);
}

struct Bench {
    shell::MainWindow& window;
    LoopWatch& watch;
    QString albumFolder;

    void clearOutput() {
        QDir(albumFolder + "/index").removeRecursively();
        QDir(albumFolder + "/../Album").removeRecursively();
    }

    // Presses a toolbar button; optionally clicks cancel once the job shows `cancelAt` (a status
    // prefix) and a percentage of at least cancelPercent in it.
    void run(const char* what, QPoint button, Qt::KeyboardModifiers keys, const QString& cancelAt = {},
             int cancelPercent = 0) {
        shell::CommandRunner& commands = window.commands();
        shell::GuiJobHost& host = window.host();
        QElapsedTimer clock;
        qint64 clicked = -1, closed = -1, ended = -1;
        auto tryCancel = [&] {
            skin::ProgressWindow* progress = commands.progressWindow();
            if (cancelAt.isEmpty() || clicked >= 0 || !progress) return;
            if (!host.progressStatus().startsWith(cancelAt) || host.progressPercent() < cancelPercent) return;
            clicked = clock.nsecsElapsed();
            postClick(progress->findChild<QWidget*>("Picture1"), QPoint(40, 12));
        };
        QObject::connect(&host, &shell::GuiJobHost::progressStatusShown, &watch, [&](const QString& text) {
            watch.setStage(stageOf(text));
            watch.setStatus(text);
            tryCancel();
        });
        QObject::connect(&host, &shell::GuiJobHost::percentShown, &watch, [&] { tryCancel(); });
        // Watches the progress window for its closing.
        QTimer poll;
        poll.setTimerType(Qt::PreciseTimer);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            skin::ProgressWindow* progress = commands.progressWindow();
            if (clicked >= 0 && closed < 0 && (!progress || !progress->isVisible()))
                closed = clock.nsecsElapsed();
        });
        poll.start(1);
        QObject::connect(&commands, &shell::CommandRunner::jobFinished, &watch,
                         [&] { ended = clock.nsecsElapsed(); });

        watch.reset();
        clock.start();
        postClick(&window.toolbar(), button, keys);
        waitFor([&] { return ended >= 0; });
        QObject::disconnect(&host, nullptr, &watch, nullptr);
        QObject::disconnect(&commands, nullptr, &watch, nullptr);
        printGaps(what, ended / 1e9, watch);
        if (!cancelAt.isEmpty())
            std::printf("%-34s click -> progress window closed %.1f ms, click -> job ended %.1f ms\n", "",
                        (closed - clicked) / 1e6, (ended - clicked) / 1e6);
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    imaging::setVipsProgramName(argv[0]);
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: window_responsiveness_bench APP_FOLDER ALBUM_FOLDER [BIG_PHOTO_FOLDER]\n");
        return 2;
    }
    const QString appFolder = QDir(argv[1]).absolutePath();
    const QString albumFolder = QDir(argv[2]).absolutePath();
    const QString bigFolder = argc > 3 ? QDir(argv[3]).absolutePath() : QString();

    shell::MainWindow window(appFolder.toStdString());
    window.loadSkin();
    window.move(16, 16);
    window.show();
    window.folderBrowser().openFolder(albumFolder);
    const size_t photos = window.session().photos().size();
    std::printf("%zu photos in %s, platform %s\n", photos, qPrintable(albumFolder),
                qPrintable(QGuiApplication::platformName()));

    LoopWatch watch;
    Answerer answerer;
    Bench bench{window, watch, albumFolder};
    const QPoint albumButton(12, 12), indexButton(62, 12);
    album::Settings& settings = window.session().settings;

    QElapsedTimer idle;
    idle.start();
    waitFor([&] { return idle.elapsed() > 1000; });
    printGaps("idle window, 1 s", 1.0, watch);

    bench.clearOutput();
    bench.run("Create Photo Album, whole", albumButton, Qt::NoModifier);

    bench.clearOutput();
    bench.run("cancel in the thumbnails at 30 %", albumButton, Qt::NoModifier, "Creating Thumbnails", 30);
    settings.autoThumbnails = false;
    bench.run("album, thumbnails made before", albumButton, Qt::NoModifier);
    bench.run("cancel in the album page at 50 %", albumButton, Qt::NoModifier, "Compiling Album...", 50);
    bench.run("cancel in the album index", albumButton, Qt::NoModifier, "Compiling Album Index");
    settings.autoThumbnails = true;

    if (!bigFolder.isEmpty()) {
        window.folderBrowser().openFolder(bigFolder);
        bench.run("Shift+Index on a large photo", indexButton, Qt::ShiftModifier);
        window.folderBrowser().openFolder(albumFolder);
    }

    // The same album compiled on the window's thread: the job's calls act at once and its
    // pumpEvents lets the window's events run, the design without a job thread.
    bench.clearOutput();
    watch.reset();
    shell::GuiJobHost& host = window.host();
    QObject::connect(&host, &shell::GuiJobHost::progressStatusShown, &watch, [&](const QString& text) {
        watch.setStage(stageOf(text));
        watch.setStatus(text);
    });
    auto* progress = new skin::ProgressWindow(QString::fromStdString(settings.skinFolder), &window);
    host.beginJob();
    host.setProgressWindow(progress);
    progress->show();
    window.setEnabled(false);
    QElapsedTimer clock;
    clock.start();
    const album::AlbumResult result = album::compileAlbum(album::albumJob(window.session()), host);
    const double seconds = clock.nsecsElapsed() / 1e9;
    window.setEnabled(true);
    host.setProgressWindow(nullptr);
    delete progress;
    printGaps("same, on the window's thread", seconds, watch);
    QObject::disconnect(&host, nullptr, &watch, nullptr);
    return result.completed() ? 0 : 1;
}
