/*
 * Ties the drive choice, the folder list and the photo list to the session. openFolder() is the
 * one path for a folder change: the session opens the folder, then the browser records it as the
 * last folder on its drive, moves the drive choice without firing changeDrive(), shows it in the
 * folder list, refills the photo list and emits folderChanged(). changeDrive() goes through
 * openFolder() with the remembered folder. The drives come from m_driveSource and are read again
 * only when the drive choice is clicked, scrolled or keyed.
 */
#include "shell/folder_browser.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QSignalBlocker>
#include <QUrl>

#include "album/album_layout.h"
#include "album/album_session.h"
#include "shell/file_name_text.h"
#include "shell/focus_frame.h"
#include "shell/folder_list.h"
#include "shell/list_entry_delegate.h"
#include "skin/choice_box.h"
#include "skin/clipped_choice.h"
#include "skin/skin_geometry.h"
#include "skin/skin_image.h"
#include "skin/step_button.h"

namespace quillaby::shell {

namespace mw = skin::main_window;

FolderBrowser::FolderBrowser(album::AlbumSession& session, core::JobHost& host, skin::ScrollBusy& busy,
                             QWidget* window)
    : QObject(window), m_session(session), m_host(host), m_drives(QStringList()) {
    const auto drive = skin::ClippedChoice::create(
        window, busy, {mw::driveChoiceFrame, mw::driveChoiceInFrame, mw::driveStepButton}, "Picture2",
        "Drive1", "picScroll0");
    m_drive = drive.box;
    m_driveStep = drive.step;
    connect(m_drive, &QComboBox::currentIndexChanged, this, &FolderBrowser::changeDrive);
    connect(m_driveStep, &skin::StepButton::hovered, this,
            [this] { Q_EMIT hint(QStringLiteral("Change Selected Drive")); });
    // Opening the list or stepping it reads the drives first (see eventFilter).
    m_drive->installEventFilter(this);
    m_driveStep->installEventFilter(this);

    m_folders = new FolderList(window);
    m_folders->setGeometry(skin::toQRect(mw::folderList));
    connect(m_folders, &FolderList::openRequested, this,
            [this](const std::string& path) { openFolder(path); });
    // The status line is short: the list itself shows which folder went.
    connect(m_folders, &FolderList::folderGone, this,
            [this] { Q_EMIT hint(QStringLiteral("Folder no longer exists.")); });

    m_photos = new QListWidget(window);
    m_photos->setObjectName("File1");
    m_photos->setGeometry(skin::toQRect(mw::photoList));
    m_photos->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_photos->setItemDelegate(new ListEntryDelegate(m_photos));
    m_photosFrame = new FocusFrame(m_photos);
    connect(m_photos, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) Q_EMIT photoSelected(row);
    });
    connect(m_photos, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { openPhoto(m_photos->row(item)); });

    // Must come last: refreshDrives() fills m_drive, which exists only from here on.
    setDriveSource(&DriveList::mounted);
}

void FolderBrowser::setDriveSource(std::function<DriveList()> source) {
    m_driveSource = std::move(source);
    refreshDrives();
}

void FolderBrowser::setDrives(DriveList drives) {
    // The drives are copied into the source, so every refresh returns the same set.
    setDriveSource([drives] { return drives; });
}

void FolderBrowser::refreshDrives() {
    DriveList drives = m_driveSource();
    // Unchanged places and a box still holding one item per place leave the box alone; the count
    // check refills a box that was cleared elsewhere.
    if (drives.places() == m_drives.places() && m_drive->count() == m_drives.places().size()) return;
    m_drives = std::move(drives);
    // Blocked so that clearing and refilling the box does not fire changeDrive() and open a
    // folder.
    const QSignalBlocker blocker(m_drive);
    m_drive->clear();
    for (const Place& place : m_drives.places()) m_drive->addItem(place.label, place.path);
    // With no folder opened yet the box keeps whatever choice the refill left.
    if (!m_session.currentPath().empty()) m_drive->setCurrentIndex(m_drives.driveOf(m_session.currentPath()));
    m_drive->update();
}

bool FolderBrowser::eventFilter(QObject* watched, QEvent* event) {
    // Everything that opens the drive list or moves its choice: a click on it or on its step
    // button, the wheel, and the keys that open or step a drop-down.
    bool readsDrives = false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            readsDrives = true;
            break;
        case QEvent::Wheel:
        case QEvent::KeyPress:
            // On the step button only a press counts; wheel and keys count only on the box itself.
            readsDrives = watched == m_drive;
            break;
        default:
            break;
    }
    if (readsDrives) refreshDrives();
    // The base filter lets the event through, so the box still opens or steps, now over the fresh
    // drives.
    return QObject::eventFilter(watched, event);
}

void FolderBrowser::showDrive(int index) {
    const QSignalBlocker blocker(m_drive);
    m_drive->setCurrentIndex(index);
    m_drive->update();
}

bool FolderBrowser::openFolder(const QString& path) { return openFolder(pathBytes(path)); }

bool FolderBrowser::openFolder(const std::string& path) {
    // Emitted before the attempt, so listeners hear of it even when the open fails.
    Q_EMIT folderChanging();
    // A failed open returns before any widget is touched, so what is shown stays as it was.
    if (!m_session.openFolder(path, m_host)) return false;

    const std::string& current = m_session.currentPath();
    const int drive = m_drives.driveOf(current);
    // Keyed by the place's path, the same key changeDrive() looks the folder up by.
    m_lastFolderOnDrive.insert(m_drives.places().value(drive).path, QByteArray::fromStdString(current));
    showDrive(drive);
    m_folders->showFolder(current);
    {
        // Blocked so that filling the list and setting its row does not emit photoSelected().
        const QSignalBlocker blocker(m_photos);
        m_photos->clear();
        for (const auto& name : m_session.photos()) m_photos->addItem(readableText(name));
        m_photos->setCurrentRow(m_session.selectedPhoto());
    }
    Q_EMIT folderChanged();
    return true;
}

void FolderBrowser::openPhoto(int row) {
    if (row < 0 || size_t(row) >= m_session.photos().size()) return;
    const std::string path = m_session.imageFolder() + m_session.photos()[size_t(row)];
    // The bytes are turned into a file name by Qt's local encoding before they become a URL.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path)))))
        Q_EMIT hint(QStringLiteral("No viewer could open the photo."));
}

void FolderBrowser::changeDrive(int index) {
    if (index < 0 || index >= m_drives.places().size()) return;
    const QString root = m_drives.places()[index].path;
    const std::string rootBytes = pathBytes(root);
    // With no folder remembered for this place, its own path is tried.
    const std::string last =
        m_lastFolderOnDrive.value(root, QByteArray::fromStdString(rootBytes)).toStdString();
    // The place itself is tried second only when it was not already the first try.
    if (openFolder(last) || (last != rootBytes && openFolder(rootBytes))) return;
    QApplication::beep();
    // Back to the root; if even that cannot be read, the browser stays where it was.
    if (index != m_drives.rootIndex()) {
        // The box is moved to the root without a signal, then the root is opened; that call takes
        // the branch below, so the recursion stops after one level and may beep a second time.
        showDrive(m_drives.rootIndex());
        changeDrive(m_drives.rootIndex());
    } else if (!m_session.currentPath().empty()) {
        // The user's choice had moved the box, so it is set back to the drive of the folder still
        // shown.
        showDrive(m_drives.driveOf(m_session.currentPath()));
    }
}

void FolderBrowser::applySkin(const QImage& sheet, const QColor& back, const QColor& text) {
    m_driveStep->setPieces(sheet,
                           {mw::stepButtonRest, mw::stepButtonUpperPressed, mw::stepButtonLowerPressed});
    for (QWidget* field : std::initializer_list<QWidget*>{m_drive, m_folders, m_photos})
        skin::applyFieldColours(field, back, text);
    m_folders->focusFrame()->setColour(text);
    m_photosFrame->setColour(text);
}

}  // namespace quillaby::shell
