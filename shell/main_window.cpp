#include "shell/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>
#include <array>
#include <initializer_list>

#include "album/album_layout.h"
#include "services/command_line_path.h"
#include "services/settings_folder.h"
#include "shell/album_details.h"
#include "shell/command_runner.h"
#include "shell/description_box.h"
#include "shell/file_name_text.h"
#include "shell/folder_browser.h"
#include "shell/folder_list.h"
#include "shell/gui_job_host.h"
#include "shell/guide_key.h"
#include "shell/options_dialog.h"
#include "shell/path_entry.h"
#include "shell/preview.h"
#include "shell/queue_timer.h"
#include "shell/skin_browser.h"
#include "shell/toolbar.h"
#include "shell/window_settings.h"
#include "skin/choice_box.h"
#include "skin/command_key.h"
#include "skin/elided_text.h"
#include "skin/guide_window.h"
#include "skin/picture_button.h"
#include "skin/skin_geometry.h"
#include "skin/skin_image.h"
#include "skin/window_drag.h"

namespace quillaby::shell {

namespace mw = skin::main_window;

namespace {

const QColor kUncovered(mw::uncoveredGrey, mw::uncoveredGrey, mw::uncoveredGrey);

// What the status line says for "Ready" while automated mode is on.
QString automatedModeText() { return QStringLiteral("Automated mode on"); }

// The first local file or folder of a drag, or an empty text.
QString droppedPath(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return {};
}

QLabel* transparentLabel(const char* name, skin::SkinRect place, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(skin::toQRect(place));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

MainWindow::MainWindow(const std::string& applicationFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint),
      m_session(applicationFolder) {
    setObjectName("Form1");
    setFixedSize(mw::windowSize.w, mw::windowSize.h);
    setMouseTracking(true);

    // Created in stacking order: the style's hint area (inside the album details) lies under
    // the toolbar and the style choice.
    m_details = new AlbumDetails(m_session, m_scrollBusy, this);
    m_toolbar = new Toolbar(m_session.settings, this);
    m_toolbar->setGeometry(skin::toQRect(mw::toolbar));
    m_toolbar->raise();

    m_titleLabel = transparentLabel("Label2", mw::titleLabel, this);
    m_statusLabel = transparentLabel("Label1", mw::statusLabel, this);
    m_host = std::make_unique<GuiJobHost>(m_statusLabel, this, m_session.settings);
    m_commands = std::make_unique<CommandRunner>(m_session, *m_host, this);

    m_minimiseBox = new skin::PictureButton(this);
    m_minimiseBox->setObjectName("PicMinX1");
    m_minimiseBox->setGeometry(skin::toQRect(mw::minimiseBox));
    m_closeBox = new skin::PictureButton(this);
    m_closeBox->setObjectName("PicMinX0");
    m_closeBox->setGeometry(skin::toQRect(mw::closeBox));

    m_browser = new FolderBrowser(m_session, *m_host, m_scrollBusy, this);
    m_preview = new Preview(this);
    m_preview->setGeometry(skin::toQRect(mw::previewArea));

    m_queue = new QueueTimer(*this);

    // Laid over the top of the folder list, which it names a folder for.
    m_pathEntry = new PathEntry(this);
    const QRect folders = skin::toQRect(mw::folderList);
    m_pathEntry->setGeometry(folders.x(), folders.y(), folders.width(), m_pathEntry->sizeHint().height());
    connect(m_pathEntry, &PathEntry::pathEntered, this, &MainWindow::openTypedPath);
    setAcceptDrops(true);
    // A text box takes a dropped file as text and types its address into itself.
    for (QWidget* box : std::initializer_list<QWidget*>{m_details->titleBox(), m_details->descriptionBox(),
                                                        m_details->descriptionBox()->viewport(), m_pathEntry})
        box->installEventFilter(this);

    m_drag = new skin::WindowDrag(this);
    m_drag->addArea(m_titleLabel);

    connect(m_drag, &skin::WindowDrag::pointerMoved, this, [this] { setStatus(QStringLiteral("Ready")); });
    connect(m_toolbar, &Toolbar::hint, this, &MainWindow::showToolbarHint);
    connect(m_toolbar, &Toolbar::keyboardFocusLeft, this, &MainWindow::toolbarFocusLeft);
    connect(m_browser, &FolderBrowser::hint, this, &MainWindow::setStatus);
    connect(m_details, &AlbumDetails::hint, this, &MainWindow::setStatus);
    connect(m_details, &AlbumDetails::titleChanged, this, &MainWindow::mirrorTitle);
    connect(m_browser, &FolderBrowser::folderChanged, this, &MainWindow::folderChanged);
    connect(m_browser, &FolderBrowser::folderChanging, this, [this] {
        // Said of the folder before; the next one says it again when it has its own.
        if (status() == QStringLiteral("Photo information found.")) setStatus(QStringLiteral("Ready"));
    });
    connect(m_commands.get(), &CommandRunner::jobFinished, this, &MainWindow::jobFinished);
    connect(m_toolbar, &Toolbar::commandRequested, m_commands.get(), &CommandRunner::run);
    connect(m_commands.get(), &CommandRunner::optionsRequested, this, &MainWindow::openOptions);
    connect(m_commands.get(), &CommandRunner::skinsRequested, this, &MainWindow::openSkinBrowser);
    connect(m_browser, &FolderBrowser::photoSelected, this, &MainWindow::showSelectedPhoto);
    connect(m_preview, &Preview::status, this, &MainWindow::setStatus);
    connect(m_closeBox, &skin::PictureButton::clicked, this, [this] {
        QCoreApplication::processEvents();
        close();
    });
    connect(m_minimiseBox, &skin::PictureButton::clicked, this, [this] {
        QCoreApplication::processEvents();
        showMinimized();
    });
    // Alt+X closes like the close box. Out of sight beyond the right edge yet shown, so its
    // mnemonic still fires.
    auto* exitKey = skin::makeCommandKey(QStringLiteral("&X"), QStringLiteral("Command4"), this);
    connect(exitKey, &QPushButton::clicked, this, [this] {
        QCoreApplication::processEvents();
        close();
    });

    for (QWidget* w : std::initializer_list<QWidget*>{m_minimiseBox, m_closeBox})
        w->setFocusPolicy(Qt::NoFocus);
    // Keyboard order: the toolbar, the left half top to bottom, then the album details; the
    // folder list has the focus first.
    const std::array<QWidget*, 7> order{m_toolbar,
                                        m_browser->driveChoice(),
                                        m_browser->folderList(),
                                        m_browser->photoList(),
                                        m_details->styleChoice(),
                                        m_details->titleBox(),
                                        m_details->descriptionBox()};
    for (size_t i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);
    m_browser->folderList()->setFocus();
    addShortcuts();
    mirrorTitle(QString());
}

MainWindow::~MainWindow() = default;

void MainWindow::addShortcuts() {
    for (int cell = 0; cell < mw::toolbarButtonCount; ++cell) {
        auto* key = new QShortcut(Toolbar::shortcutFor(cell), this);
        connect(key, &QShortcut::activated, this, [this, cell] { m_toolbar->runFromKeyboard(cell); });
    }
    // In every window, also while a job has this one disabled.
    new GuideKey([this] { openGuide(); }, this);
    auto* location = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    connect(location, &QShortcut::activated, this, &MainWindow::openPathEntry);
}

void MainWindow::openPathEntry() {
    m_pathEntry->open(QFile::decodeName(QByteArray::fromStdString(m_session.currentPath())));
}

bool MainWindow::openTypedPath(const QString& text) {
    QString path = text.trimmed();
    if (path == QStringLiteral("~") || path.startsWith(QStringLiteral("~/")))
        path.replace(0, 1, QDir::homePath());
    // A relative path is taken from the folder shown, as a file manager's location bar does.
    const QString base = QFile::decodeName(QByteArray::fromStdString(m_session.currentPath()));
    const QFileInfo info(QDir(base.isEmpty() ? QDir::homePath() : base), path);
    if (!info.isDir()) {
        setStatus(QStringLiteral("Not a folder: ") + text.trimmed());
        return false;
    }
    return openHandedFolder(pathBytes(QDir::cleanPath(info.absoluteFilePath())));
}

bool MainWindow::openDroppedPath(const QString& path) {
    if (path.isEmpty()) return false;
    const std::string folder =
        services::normaliseCommandLinePath(pathBytes(path), pathBytes(QDir::currentPath()));
    return openHandedFolder(folder);
}

bool MainWindow::openHandedFolder(const std::string& path) {
    bringToFront();
    if (m_browser->openFolder(path)) return true;
    setStatus(QStringLiteral("Folder not found: ") + QFile::decodeName(QByteArray::fromStdString(path)));
    return false;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!droppedPath(event->mimeData()).isEmpty() && !jobRunning()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QString path = droppedPath(event->mimeData());
    if (path.isEmpty() || jobRunning()) return;
    event->acceptProposedAction();
    openDroppedPath(path);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QWidget::eventFilter(watched, event);
    auto* drag = static_cast<QDropEvent*>(event);
    if (droppedPath(drag->mimeData()).isEmpty()) return false;  // text and the like: the box's own
    if (type == QEvent::Drop)
        dropEvent(drag);
    else if (!jobRunning())
        drag->acceptProposedAction();
    else
        drag->ignore();
    return true;
}

void MainWindow::openGuide() {
    if (!m_guide) {
        const QString path =
            QString::fromStdString(m_session.applicationFolder()) + QStringLiteral("/getstart.txt");
        m_guide = new skin::GuideWindow(path, this);
        m_guide->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_guide->show();
    m_guide->raise();
    m_guide->activateWindow();
}

void MainWindow::bringToFront() {
    if (isMinimized() || !isVisible()) showNormal();
    raise();
    activateWindow();
}

void MainWindow::jobFinished() {
    if (Toolbar::isButtonHint(status()))
        setStatus(m_host->cancelRequested() ? QStringLiteral("Cancelled.") : QStringLiteral("Ready"));
}

void MainWindow::showToolbarHint(const QString& hint) {
    // "Automated mode on" is kept as "Ready", which shows the mode as it is when it comes back.
    const QString now = status() == automatedModeText() ? QStringLiteral("Ready") : status();
    if (!Toolbar::isButtonHint(now)) m_beforeToolbarHint = now;
    setStatus(hint);
}

void MainWindow::toolbarFocusLeft() {
    // Only a hint still showing is taken back: a job's words or another control's hint stay.
    if (!Toolbar::isButtonHint(status())) return;
    setStatus(m_beforeToolbarHint.isEmpty() ? QStringLiteral("Ready") : m_beforeToolbarHint);
}

bool MainWindow::loadSkin(QString* failedFile) {
    const QString folder = QString::fromStdString(m_session.settings.skinFolder);
    // Both bitmaps are read before either replaces what the window shows.
    const qreal ratio = devicePixelRatioF();
    skin::SkinBitmap background = skin::loadSkinBitmapFor(folder, QStringLiteral("mainfrm.bmp"), ratio);
    skin::SkinBitmap sheet = skin::loadSkinBitmapFor(folder, QStringLiteral("mainbtns.bmp"), ratio);
    if (background.isNull() || sheet.isNull()) {
        if (failedFile)
            *failedFile = QString::fromLatin1(background.isNull() ? "mainfrm.bmp" : "mainbtns.bmp");
        return false;
    }
    m_background = std::move(background.drawn);
    m_sheet = std::move(sheet.drawn);
    const QImage& samples = sheet.plain;
    update();

    m_minimiseBox->setPieces(m_sheet, mw::minimiseRest, mw::minimisePressed);
    m_closeBox->setPieces(m_sheet, mw::closeRest, mw::closePressed);
    m_toolbar->applySkin(m_sheet);

    const QColor back = skin::samplePixel(samples, mw::fieldBackSample);
    const QColor text = skin::samplePixel(samples, mw::fieldTextSample);
    m_browser->applySkin(m_sheet, back, text);
    m_details->applySkin(m_sheet, back, text);
    skin::setTextColour(m_statusLabel, text);
    skin::setTextColour(m_titleLabel, skin::samplePixel(samples, mw::titleTextSample));

    m_preview->setBackdrop(previewBackdrop());
    return true;
}

QImage MainWindow::previewBackdrop() const {
    // Where the background does not reach, the preview shows the window's own grey.
    // At the background's own density, so a sharp background stays sharp behind the photo.
    const qreal ratio = m_background.devicePixelRatio();
    QImage backdrop(qRound(mw::previewArea.w * ratio), qRound(mw::previewArea.h * ratio),
                    QImage::Format_RGB32);
    backdrop.setDevicePixelRatio(ratio);
    backdrop.fill(kUncovered);
    QPainter painter(&backdrop);
    const QRectF area = skin::toQRect(mw::previewArea);
    painter.drawImage(QRectF(QPointF(0, 0), area.size()), m_background,
                      QRectF(area.topLeft() * ratio, area.size() * ratio));
    return backdrop;
}

void MainWindow::showSelectedPhoto() {
    const int row = m_browser->photoList()->currentRow();
    if (row < 0 || static_cast<size_t>(row) >= m_session.photos().size()) return;
    const std::string path = m_session.imageFolder() + m_session.photos()[static_cast<size_t>(row)];
    // A file that cannot be read keeps the index-image source as it was.
    if (m_preview->showPhoto(path)) m_session.selectPhoto(row);
}

void MainWindow::folderChanged() {
    m_details->showSession();
    m_preview->clear();
    showSelectedPhoto();
}

void MainWindow::mirrorTitle(const QString& title) {
    m_title = title;
    QString text = QStringLiteral(" ") + album::kApplicationTitle;
    if (m_session.settings.automatedMode) text += QStringLiteral(" [automated]");
    if (!title.isEmpty()) text += QStringLiteral(" - ") + title;
    skin::setElidedText(m_titleLabel, text);
    setWindowTitle(text);
}

void MainWindow::showAutomatedMode() {
    mirrorTitle(m_title);
    const QString on = automatedModeText();
    if (m_session.settings.automatedMode)
        setStatus(on);
    else if (status() == on)
        setStatus(QStringLiteral("Ready"));
}

void MainWindow::openOptions() {
    OptionsDialog dialog(m_session, m_scrollBusy, this);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.exec();
    showSwitches();
}

void MainWindow::openSkinBrowser() {
    QCoreApplication::processEvents();
    SkinBrowser browser(*this);
    browser.exec();
}

void MainWindow::showSwitches() {
    // The options may have switched AutoThumbnails and AutoIndex: the toolbar repaints its row
    // with the on images of the switches that are on.
    m_toolbar->applySkin(m_sheet);
}
bool MainWindow::jobRunning() const { return m_commands->jobRunning(); }

void MainWindow::setStatus(const QString& text) {
    const QString shown =
        text == QStringLiteral("Ready") && m_session.settings.automatedMode ? automatedModeText() : text;
    if (status() != shown) skin::setElidedText(m_statusLabel, shown);
}

QString MainWindow::status() const { return skin::wholeText(m_statusLabel); }

QString MainWindow::titleText() const { return skin::wholeText(m_titleLabel); }

std::string MainWindow::settingsPath() const {
    const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return services::settingsFilePath(services::settingsFolder(m_session.applicationFolder()),
                                      executable.toStdString());
}

SettingsTarget MainWindow::settingsTarget() {
    return {*this, m_session, [this] { return loadSkin(); },
            [this](const std::string& path) { return m_browser->openFolder(path); }};
}

services::SettingsFileLoad MainWindow::loadSettings() {
    return WindowSettings(settingsTarget()).load(settingsPath());
}

bool MainWindow::saveSettings() {
    QCoreApplication::processEvents();
    return WindowSettings(settingsTarget()).save(settingsPath());
}

void MainWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kUncovered);
    painter.drawImage(QPoint(0, 0), m_background);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A job is cancelled and waited for: it leaves no file half written and asks nothing more.
    m_commands->stopJob();
    // A settings file that cannot be written is not reported; the old one stays as it was.
    saveSettings();
    event->accept();
}

}  // namespace quillaby::shell
