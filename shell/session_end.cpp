#include "shell/session_end.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>

#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

namespace quillaby::shell {

namespace {

// A signal handler may do almost nothing: it writes a byte that the event loop then reads.
int g_wakeUp[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_wakeUp[1], &byte, 1);
}

void handleSignals(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

}  // namespace

SessionEnd::SessionEnd(QObject* parent) : QObject(parent) {
#if QT_CONFIG(sessionmanager)
    connect(qApp, &QGuiApplication::commitDataRequest, this, &SessionEnd::end);
#endif
    if (::pipe2(g_wakeUp, O_CLOEXEC | O_NONBLOCK) != 0) return;
    m_notifier = new QSocketNotifier(g_wakeUp[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(g_wakeUp[0], bytes, sizeof bytes) > 0) {
        }
        end();
    });
    handleSignals(onSignal);
}

SessionEnd::~SessionEnd() {
    if (!m_notifier) return;
    handleSignals(SIG_DFL);
    delete m_notifier;
    ::close(g_wakeUp[0]);
    ::close(g_wakeUp[1]);
    g_wakeUp[0] = g_wakeUp[1] = -1;
}

void SessionEnd::end() {
    Q_EMIT ending();
    // The main window's close stops its job and saves; the last window closed ends the program.
    QApplication::closeAllWindows();
}

}  // namespace quillaby::shell
