#pragma once
// The progress window that stands in front of the main window while a long job runs: a bar drawn
// from the skin with the percentage written across it, a one-line status text and a cancel
// button. Borderless, centred on the screen, not draggable. Enter, Esc and Alt+C cancel like a
// click on the cancel picture.
//
// The window is not a child of its owner (see owned_window.h): disabling the owner while the job
// runs leaves it usable.

#include <QImage>
#include <QWidget>

#include "skin/skin_image.h"

class QLabel;
class QPushButton;

namespace quillaby::skin {

class PictureButton;

class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    // Reads progfrm.bmp and progbtns.bmp of skinFolder (ends in "/") and places the window in
    // the middle of the owner's screen. owner may be null.
    explicit ProgressWindow(const QString& skinFolder, QWidget* owner = nullptr);
    ~ProgressWindow() override;

    // False when a bitmap of the skin could not be read; the window then shows what it has.
    bool skinLoaded() const { return m_skinLoaded; }

    // The status line under the bar.
    void setStatus(const QString& text);
    QString status() const;
    // The album the job works on, shown from the window's first paint in the strip above the
    // bar, so no text of the job's (an album index names every album) passes for it.
    void setAlbumName(const QString& name);
    QString albumName() const;

    // Sets the percentage (clamped to 0..100) and redraws the bar at once.
    void setPercent(int percent);
    int percent() const { return m_percent; }

    // Closes the window at the job's end, without a cancel. Any other close, the window
    // manager's included, is the cancel action. Deleting the window needs neither.
    void finish();

    // Set by the cancel action; never cleared: a new job gets a new window.
    bool cancelRequested() const { return m_cancelRequested; }

    // Pixels of the bar filled at a percentage: 2.95 a percent, rounded to the nearest pixel
    // with halves up (50 % fills 148 of the 295 pixels).
    static int fillWidth(int percent);
    // The bar as the window paints it: the empty image with the text in the empty colour, its
    // left fillWidth(percent) columns replaced by the full image with the text in the full colour.
    // Pieces come from the sheet as drawn, text colours from the plain sheet.
    static QImage drawBar(const SkinBitmap& sheet, int percent, const QFont& font);

Q_SIGNALS:
    // The cancel action ran; the window has hidden itself by the time this arrives.
    void cancelled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void cancel();

    QImage m_background;
    SkinBitmap m_sheet;
    QImage m_bar;  // null until the first percentage
    int m_percent = 0;
    bool m_skinLoaded = false;
    bool m_cancelRequested = false;
    bool m_finished = false;
    QLabel* m_status;
    QLabel* m_album;
    PictureButton* m_cancelButton;
    QPushButton* m_keyButton;
};

}  // namespace quillaby::skin
