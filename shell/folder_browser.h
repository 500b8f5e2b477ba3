#pragma once
// The folder browser: the drive choice with its step button, the folder list and the photo list
// of the current folder. A change of folder is the session's folder change; the browser only
// shows its outcome and reports it.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <functional>
#include <string>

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

class FocusFrame;
class FolderList;

class FolderBrowser : public QObject {
    Q_OBJECT
public:
    FolderBrowser(album::AlbumSession& session, core::JobHost& host, skin::ScrollBusy& busy, QWidget* window);

    // Where the drives offered come from (the mounted file systems by default). They are read
    // again whenever the drive choice is opened or stepped, so a disk plugged in meanwhile shows.
    void setDriveSource(std::function<DriveList()> source);
    // A fixed set of drives.
    void setDrives(DriveList drives);
    // Reads the drives again, keeping the drive of the current folder chosen.
    void refreshDrives();

    // The folder change, with the path as the file system's bytes. False when the folder cannot
    // be listed: then nothing changes.
    bool openFolder(const std::string& path);
    bool openFolder(const QString& path);
    bool openFolder(const char* path) { return openFolder(std::string(path)); }
    // The drive change: opens the folder last shown on that drive, else its root. A drive that
    // cannot be read beeps and falls back to the root.
    void changeDrive(int index);

    // The photo at this row of the photo list in the desktop's viewer (a double click).
    void openPhoto(int row);

    void applySkin(const QImage& sheet, const QColor& back, const QColor& text);

    skin::ChoiceBox* driveChoice() const { return m_drive; }
    skin::StepButton* driveStepButton() const { return m_driveStep; }
    FolderList* folderList() const { return m_folders; }
    QListWidget* photoList() const { return m_photos; }
    FocusFrame* photoFocusFrame() const { return m_photosFrame; }

Q_SIGNALS:
    // A folder is about to be opened (it may yet fail to open).
    void folderChanging();
    // The folder changed; the session holds its photos, details and style.
    void folderChanged();
    // The user selected the photo at this row of the photo list.
    void photoSelected(int row);
    // A hint or a short message for the status line.
    void hint(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showDrive(int index);

    album::AlbumSession& m_session;
    core::JobHost& m_host;
    std::function<DriveList()> m_driveSource;
    DriveList m_drives;
    QHash<QString, QByteArray> m_lastFolderOnDrive;
    skin::ChoiceBox* m_drive;
    skin::StepButton* m_driveStep;
    FolderList* m_folders;
    QListWidget* m_photos;
    FocusFrame* m_photosFrame;
};

}  // namespace quillaby::shell
