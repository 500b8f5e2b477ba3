#pragma once
// The main window: a borderless 457 x 409 window drawn from the skin. It owns the session and
// puts together the pieces that live in their own files: the folder browser, the album details,
// the toolbar, the preview and the chrome (drag, close and minimise boxes).

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

#include "album/album_session.h"
#include "services/settings_file.h"
#include "shell/window_settings.h"
#include "skin/scroll_busy.h"

class QLabel;

namespace quillaby::skin {
class GuideWindow;
class PictureButton;
class WindowDrag;
}  // namespace quillaby::skin

namespace quillaby::shell {

class AlbumDetails;
class CommandRunner;
class FolderBrowser;
class GuiJobHost;
class PathEntry;
class Preview;
class QueueTimer;
class Toolbar;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // applicationFolder: the folder of the program's data (styles, skins), no trailing "/".
    explicit MainWindow(const std::string& applicationFolder, QWidget* parent = nullptr);
    ~MainWindow() override;

    album::AlbumSession& session() { return m_session; }
    GuiJobHost& host() { return *m_host; }
    FolderBrowser& folderBrowser() { return *m_browser; }
    AlbumDetails& details() { return *m_details; }
    Preview& preview() { return *m_preview; }
    Toolbar& toolbar() { return *m_toolbar; }
    CommandRunner& commands() { return *m_commands; }
    // A job runs; nothing else may start one until it ends.
    bool jobRunning() const;
    QueueTimer& queue() { return *m_queue; }

    // Loads and paints the skin of settings.skinFolder. Both bitmaps are read before anything is
    // painted: when one cannot be read the window stays exactly as it was, false is returned and
    // failedFile, when given, names the file.
    bool loadSkin(QString* failedFile = nullptr);
    // Shows the photo selected in the photo list and makes it the index-image source.
    void showSelectedPhoto();

    // The settings file of the application folder.
    std::string settingsPath() const;
    // Reads the settings file, moving the window, loading the skin and opening the folder as
    // their lines arrive; without a file, loads the default skin.
    services::SettingsFileLoad loadSettings();
    // Writes the settings file with the window's place and the current folder.
    bool saveSettings();

    // The title label and caption: " Quillaby", followed by " - " and the album title if any.
    void mirrorTitle(const QString& title);

    // Puts a hint or short result in the status line, unless it shows that text already. While
    // automated mode is on, "Ready" reads "Automated mode on" instead.
    void setStatus(const QString& text);
    // After Alt+1: the caption, the title label and the status line show the mode as it now is.
    void showAutomatedMode();
    QString status() const;
    QString titleText() const;

public Q_SLOTS:
    // The options dialog, modal; afterwards the toolbar shows the switches as they now are.
    void openOptions();
    // The skin browser, modal.
    void openSkinBrowser();
    // The getting-started guide, modeless; one at a time, brought to the front and focused.
    void openGuide();
    // A folder handed over (queue, drop): a minimised or hidden window is restored and raised.
    void bringToFront();
    // Opens a folder given from outside the browser (a drop, a typed path) as a hand-off does:
    // the window comes to the front, and a folder that cannot be opened is said so.
    bool openHandedFolder(const std::string& path);
    // A dropped or typed path: a folder, or a photo or album page that stands for one.
    bool openDroppedPath(const QString& path);
    // Ctrl+L: the field to type or paste a folder path into.
    void openPathEntry();
    // A typed path: opened when it names a folder, else the status line says it does not.
    bool openTypedPath(const QString& text);
    PathEntry& pathEntry() { return *m_pathEntry; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Files dragged over the text boxes: taken by the window, as over any other place of it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SettingsTarget settingsTarget();
    void showSwitches();
    void folderChanged();
    QImage previewBackdrop() const;
    void addShortcuts();
    // After a job: a button's hint left in the status line would read as if nothing happened.
    void jobFinished();
    // A toolbar hint goes to the status line; what the line said before it comes back when the
    // keyboard's focus leaves the toolbar.
    void showToolbarHint(const QString& hint);
    void toolbarFocusLeft();

    album::AlbumSession m_session;
    skin::ScrollBusy m_scrollBusy;
    QImage m_background;
    QImage m_sheet;
    QLabel* m_titleLabel;
    QLabel* m_statusLabel;
    skin::PictureButton* m_minimiseBox;
    skin::PictureButton* m_closeBox;
    skin::WindowDrag* m_drag;
    std::unique_ptr<GuiJobHost> m_host;
    // After the host and the session, which its job uses until it is gone.
    std::unique_ptr<CommandRunner> m_commands;
    Toolbar* m_toolbar;
    FolderBrowser* m_browser;
    AlbumDetails* m_details;
    Preview* m_preview;
    QueueTimer* m_queue;
    PathEntry* m_pathEntry;
    QPointer<skin::GuideWindow> m_guide;
    QString m_title;              // the album title last mirrored
    QString m_beforeToolbarHint;  // the status line before the toolbar's hints replaced it
};

}  // namespace quillaby::shell
