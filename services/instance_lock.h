#pragma once
// Whether another copy of the program runs on the same settings folder: a lock file there,
// held for the whole life of the copy that took it. A lock left behind by a copy that crashed is
// recognised by its process being gone, and taken over.

#include <QLockFile>
#include <QString>

namespace quillaby::services {

class InstanceLock {
public:
    // settingsFolder (shell/settings_folder.h): no trailing "/".
    explicit InstanceLock(const QString& settingsFolder);

    // Takes the lock when no running copy holds it; true when this copy holds it now.
    bool take();
    bool held() const { return m_lock.isLocked(); }
    // After take() failed: true when a running copy holds the lock (rather than the folder being
    // one the lock cannot be written in).
    bool heldElsewhere() const { return m_heldElsewhere; }

private:
    QLockFile m_lock;
    bool m_heldElsewhere = false;
};

}  // namespace quillaby::services
