#pragma once
// Closes the program as its close box does when the desktop session ends: on the session
// manager's request to save, and on SIGTERM or SIGHUP, which a session sends the programs that
// take no part in its management. Closing the main window cancels and waits for a running job and
// saves the settings, so an ending session leaves no file half written.

#include <QObject>

class QSocketNotifier;

namespace quillaby::shell {

class SessionEnd : public QObject {
    Q_OBJECT
public:
    // One per process: takes over SIGTERM and SIGHUP until it is destroyed.
    explicit SessionEnd(QObject* parent = nullptr);
    ~SessionEnd() override;

Q_SIGNALS:
    // The session ends; emitted on the window's thread, after which every window is closed.
    void ending();

private:
    void end();

    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace quillaby::shell
