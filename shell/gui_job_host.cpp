#include "shell/gui_job_host.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QUrl>

#include "album/workspace.h"
#include "shell/system_dates.h"

namespace quillaby::shell {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }


}  // namespace

GuiJobHost::GuiJobHost(QLabel* status, QWidget* owner) : m_status(status), m_owner(owner) {}

void GuiJobHost::setProgressStatus(const std::string& text) { m_progressStatus = text; }

void GuiJobHost::doPercent(int progressPercent) { m_progressPercent = progressPercent; }

void GuiJobHost::pumpEvents() { QCoreApplication::processEvents(); }

void GuiJobHost::setMainStatus(const std::string& text) { m_status->setText(qs(text)); }

bool GuiJobHost::askYesNo(const std::string& text) {
    return QMessageBox::question(m_owner, album::kApplicationTitle, qs(text)) == QMessageBox::Yes;
}

void GuiJobHost::showInformation(const std::string& text) {
    QMessageBox::information(m_owner, album::kApplicationTitle, qs(text));
}

void GuiJobHost::showWarning(const std::string& text) {
    QMessageBox::warning(m_owner, album::kApplicationTitle, qs(text));
}

void GuiJobHost::pictureFailed(const std::string& path, const std::string& reason) {
    // The job goes on without the picture; the status line tells which one was skipped.
    m_status->setText(qs("Skipped " + album::lastName(path) + ": " + reason));
}

void GuiJobHost::openDocument(const std::string& path) {
    // Never through a shell command built from the path.
    QDesktopServices::openUrl(QUrl::fromLocalFile(qs(path)));
}

std::string GuiJobHost::longDate(const core::CalendarDate& date) const {
    return systemLongDate(date);
}

std::string GuiJobHost::shortDate(const core::CalendarDate& date) const {
    return systemShortDate(date);
}

}  // namespace quillaby::shell
