#pragma once
// Tells the desktop that a long run has ended while none of the program's windows was active: a
// freedesktop notification over the session bus with the album's name and the run's closing
// words. Without a session bus, or with no notification service on it, nothing is shown and
// nothing is said: the status line has the same words.

#include <QElapsedTimer>
#include <QString>
#include <functional>

namespace quillaby::shell {

class RunNotice {
public:
    // Shows one notification; the default sends it over D-Bus without waiting for an answer.
    using Sender = std::function<void(const QString& summary, const QString& body)>;
    // Shorter runs end while the user still looks.
    static constexpr qint64 kLongRunMs = 5000;

    explicit RunNotice(Sender sender = sendDesktopNotification, qint64 longRunMs = kLongRunMs);

    // A run on the album `name` starts now.
    void begin(const QString& name);
    // The run has ended (or waits for its closing question) with these words. Sends the notice
    // once per run, when the run took kLongRunMs or more and windowActive is false; true then.
    bool end(const QString& closingWords, bool windowActive);

    // org.freedesktop.Notifications.Notify on the session bus, when there is one.
    static void sendDesktopNotification(const QString& summary, const QString& body);

private:
    Sender m_send;
    qint64 m_longRunMs;
    QElapsedTimer m_clock;
    QString m_name;
    bool m_open = false;
};

}  // namespace quillaby::shell
