#include "shell/run_notice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>

#include "album/album_layout.h"

namespace quillaby::shell {

RunNotice::RunNotice(Sender sender, qint64 longRunMs) : m_send(std::move(sender)), m_longRunMs(longRunMs) {}

void RunNotice::begin(const QString& name) {
    m_name = name;
    m_open = true;
    m_clock.start();
}

bool RunNotice::end(const QString& closingWords, bool windowActive) {
    if (!m_open) return false;
    m_open = false;
    if (windowActive || m_clock.elapsed() < m_longRunMs) return false;
    m_send(m_name, closingWords);
    return true;
}

void RunNotice::sendDesktopNotification(const QString& summary, const QString& body) {
    // Without an address or the bus of the user's runtime folder there is no session: asking
    // for one anyway could start a bus of its own (autolaunch).
    const QString runtimeBus = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus");
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
        (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") || !QFileInfo::exists(runtimeBus)))
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout). The
    // body is markup to some servers: plain text only.
    call << QString::fromLatin1(album::kApplicationTitle) << uint(0) << QStringLiteral("quillaby") << summary
         << body.toHtmlEscaped() << QStringList() << QVariantMap() << int(-1);
    // No answer awaited: a missing service must not hold the window.
    bus.send(call);
}

}  // namespace quillaby::shell
