#pragma once
// The folder browser: the drive choice with its step button, the folder list and the photo list
// of the current folder. A change of folder is the session's folder change; the browser only
// shows its outcome and reports it.

#include <QHash>
#include <QObject>

#include "shell/drive_list.h"
#include "skin/scroll_busy.h"

class QImage;
class QListWidget;
class QWidget;

namespace quillaby::album {
class AlbumSession;
}  // namespace quillaby::album
namespace quillaby::core {
class JobHost;
}  // namespace quillaby::core

namespace quillaby::skin {
class ChoiceBox;
class StepButton;
}  // namespace quillaby::skin

namespace quillaby::shell {

class FolderList;

class FolderBrowser : public QObject {
    Q_OBJECT
public:
    FolderBrowser(album::AlbumSession& session, core::JobHost& host, skin::ScrollBusy& busy,
                  QWidget* window);

    // Replaces the drives offered (the mounted file systems by default).
    void setDrives(DriveList drives);

    // The folder change. False when the folder cannot be listed: then nothing changes.
    bool openFolder(const QString& path);
    // The drive change: opens the folder last shown on that drive, else its root. A drive that
    // cannot be read beeps and falls back to the root drive.
    void changeDrive(int index);

    void applySkin(const QImage& sheet, const QColor& back, const QColor& text);

    skin::ChoiceBox* driveChoice() const { return m_drive; }
    skin::StepButton* driveStepButton() const { return m_driveStep; }
    FolderList* folderList() const { return m_folders; }
    QListWidget* photoList() const { return m_photos; }

Q_SIGNALS:
    // The folder changed; the session holds its photos, details and style.
    void folderChanged();
    // The user selected the photo at this row of the photo list.
    void photoSelected(int row);
    void hint(const QString& text);

private:
    void showDrive(int index);

    album::AlbumSession& m_session;
    core::JobHost& m_host;
    DriveList m_drives;
    QHash<QString, QString> m_lastFolderOnDrive;
    skin::ChoiceBox* m_drive;
    skin::StepButton* m_driveStep;
    FolderList* m_folders;
    QListWidget* m_photos;
};

}  // namespace quillaby::shell
