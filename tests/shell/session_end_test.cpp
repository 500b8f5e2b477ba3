// The end of the desktop session: SIGTERM closes the window as its close box does, so a running
// job is cancelled and waited for and the settings are saved.

#include "shell/session_end.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <csignal>

#include "shell/command_runner.h"
#include "shell/folder_browser.h"
#include "shell/gui_job_host.h"
#include "shell/main_window.h"
#include "tests/support/gui_fixture.h"

using namespace quillaby;

class SessionEndTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::useProgramLook(); }

    // The job is interrupted from inside: SIGTERM is raised while it reports progress, and the
    // test checks that the window closes as if its close box had been used.
    void sigtermClosesTheWindowUnderARunningJob() {
        test::GuiFixture fixture;
        // Twelve photos named "00.jpg" to "11.jpg" in Trip, zero-padded to two digits, give the
        // job something to work through.
        for (int i = 0; i < 12; ++i)
            fixture.writePhoto(fixture.photos(QString("Trip/%1.jpg").arg(i, 2, 10, QChar('0'))),
                               QSize(64, 48), Qt::red);
        auto window = fixture.openWindow();
        QVERIFY(window);
        window->folderBrowser().openFolder(fixture.photos("Trip"));
        shell::SessionEnd sessionEnd;
        QSignalSpy ending(&sessionEnd, &shell::SessionEnd::ending);
        QSignalSpy finished(&window->commands(), &shell::CommandRunner::jobFinished);
        bool raised = false;
        // SIGTERM goes out once, at the first non-zero percent, so it arrives while the job runs;
        // the raised flag stops repeats.
        connect(&window->host(), &shell::GuiJobHost::percentShown, this, [&raised](int percent) {
            if (raised || percent == 0) return;
            raised = true;
            std::raise(SIGTERM);
        });

        // This click on the toolbar must start the job, otherwise no percent arrives and the
        // window never closes.
        QTest::mouseClick(&window->toolbar(), Qt::LeftButton, {}, QPoint(37, 12));
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 30000);

        // One ending signal, one finished job and a settings file on disk show that the job was
        // cancelled and waited for, and that the settings were saved.
        QCOMPARE(ending.count(), 1);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!window->jobRunning());
        QVERIFY(QFile::exists(QString::fromStdString(window->settingsPath())));
    }
};

QTEST_MAIN(SessionEndTest)
#include "session_end_test.moc"
