/*
 * Builds a fixed-size skin dialog over the main window and changes the skin through that window's
 * session settings. fill() lists the subfolders of the application's Skins folder in fileNameLess
 * order, shows each name in proper case and preselects the skin in use. Each row change goes to
 * select(), which applies that skin only when it loads completely. done() brings back the opening
 * skin on reject, and closeEvent turns the close box into accept.
 */
#include "shell/skin_browser.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

#include "album/album_layout.h"
#include "album/album_session.h"
#include "shell/main_window.h"
#include "skin/skin_folder.h"

namespace quillaby::shell {

SkinBrowser::SkinBrowser(MainWindow& window)
    : QDialog(&window, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      m_window(window) {
    setObjectName("frmSkins");
    setWindowTitle(QStringLiteral("Skin Browser"));
    setFixedSize(217, 241);
    // By default, warnings go to a modal message box with the dialog's title.
    m_warn = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };

    auto* caption = new QLabel(QStringLiteral("Available Skins:"), this);
    caption->setObjectName("Label1");
    caption->setGeometry(8, 8, 201, 17);
    m_list = new QListWidget(this);
    m_list->setObjectName("List1");
    m_list->setGeometry(8, 24, 201, 173);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName("Command1");
    ok->setGeometry(56, 208, 73, 25);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName("Command2");
    cancel->setGeometry(136, 208, 73, 25);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::currentRowChanged, this, &SkinBrowser::select);

    // The dialog is centred over the main window.
    move(window.geometry().center() - rect().center());
    fill();
}

QString SkinBrowser::properCase(const QString& name) {
    QString out = name;
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = (i == 0 || out[i - 1] == QLatin1Char(' ')) ? out[i].toUpper() : out[i].toLower();
    return out;
}

void SkinBrowser::fill() {
    // setCurrentRow below emits currentRowChanged. While m_ready is false, select() ignores it, so
    // preselecting does not reapply the skin in use.
    m_ready = false;
    // Only the folder's last name is matched, ignoring case.
    const std::string current = album::lastName(m_window.session().settings.skinFolder);

    // Listed in the order of the platform's file lists.
    const QDir skins(QString::fromStdString(m_window.session().applicationFolder()) +
                     QStringLiteral("/Skins"));
    std::vector<std::string> names;
    for (const QString& name : skins.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        names.push_back(name.toStdString());
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return core::fileNameLess(a, b); });
    for (const std::string& name : names) {
        // m_folders follows the list row by row and keeps each name as it is on disk, because the
        // list shows a recased name.
        m_folders.append(QString::fromStdString(name));
        m_list->addItem(properCase(QString::fromStdString(name)));
        if (core::equalsIgnoringCase(name, current)) m_list->setCurrentRow(m_list->count() - 1);
    }
    m_skinAtOpening = m_window.session().settings.skinFolder;
    // Events queued while filling are handled while select() still ignores them.
    QCoreApplication::processEvents();
    m_ready = true;
}

void SkinBrowser::select(int row) {
    // Rows outside m_folders, and rows chosen during fill(), do nothing.
    if (!m_ready || row < 0 || row >= m_folders.size()) return;
    album::AlbumSession& session = m_window.session();
    const QString folder = QString::fromStdString(session.applicationFolder()) + QStringLiteral("/Skins/") +
                           m_folders[row] + QLatin1Char('/');
    // The path built here ends with "/". Choosing the skin already in use, ignoring case, does
    // nothing.
    if (core::equalsIgnoringCase(folder.toStdString(), session.settings.skinFolder)) return;

    // The window keeps its skin unless every bitmap of the new one can be read.
    QString missing = skin::firstUnreadableSkinFile(folder);
    if (missing.isEmpty()) {
        const std::string previous = session.settings.skinFolder;
        session.settings.skinFolder = folder.toStdString();
        // loadSkin can fill missing with the file that failed. The previous folder is then put
        // back.
        if (!m_window.loadSkin(&missing)) session.settings.skinFolder = previous;
    }
    // This is reached when a file was unreadable before loading or when loadSkin failed.
    if (!missing.isEmpty()) {
        m_warn(QStringLiteral("The skin \"%1\" cannot be used: its file %2 is missing or cannot be read.\n\n"
                              "The skin in use stays.")
                   .arg(m_list->item(row)->text(), missing));
        return;
    }
    // Pending events are handled before the photo is redrawn in the new skin.
    QCoreApplication::processEvents();
    m_window.showSelectedPhoto();
}

void SkinBrowser::restore() {
    // The saved folder is the one read in fill() when the dialog opened.
    m_window.session().settings.skinFolder = m_skinAtOpening;
    m_window.loadSkin();
    m_window.showSelectedPhoto();
}

void SkinBrowser::done(int result) {
    // accept() from closeEvent calls done() again. This guard lets only the first call act, so
    // Cancel restores the skin once.
    if (m_done) return;
    m_done = true;
    if (result == QDialog::Rejected) restore();
    QDialog::done(result);
}

void SkinBrowser::closeEvent(QCloseEvent* event) {
    // The title bar's close box keeps the chosen skin, as OK does.
    if (!m_done) accept();
    event->accept();
}

}  // namespace quillaby::shell
