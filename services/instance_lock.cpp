#include "services/instance_lock.h"

namespace quillaby::services {

InstanceLock::InstanceLock(const QString& settingsFolder)
    : m_lock(settingsFolder + QStringLiteral("/quillaby.lock")) {
    // Held for hours: only a holder that is gone makes the lock stale, never its age.
    m_lock.setStaleLockTime(0);
}

bool InstanceLock::take() {
    if (m_lock.isLocked()) return true;
    const bool taken = m_lock.tryLock(0);
    m_heldElsewhere = !taken && m_lock.error() == QLockFile::LockFailedError;
    return taken;
}

}  // namespace quillaby::services
