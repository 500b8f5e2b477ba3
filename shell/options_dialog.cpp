/*
 * Builds the skinned options dialog and moves data between its controls, the session's settings
 * and the parent collection's info file. The constructor first creates every control, then calls
 * loadSkin, showSettings and readIndexDetails in that order, because each one needs widgets made
 * earlier. accept() writes the index details first and copies the slider and check box values into
 * the session only if that write succeeds. m_indexDetailsPath is set only when the info file was
 * read, and it alone decides whether OK writes that file. The ScrollBusy shared with the main
 * window is handed to every slider and to the style list.
 */
#include "shell/options_dialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <climits>

#include "album/album_session.h"
#include "album/photo_info.h"
#include "album/workspace.h"
#include "shell/description_box.h"
#include "shell/window_placement.h"
#include "skin/choice_box.h"
#include "skin/clipped_choice.h"
#include "skin/command_key.h"
#include "skin/elided_text.h"
#include "skin/options_captions.h"
#include "skin/picture_button.h"
#include "skin/skin_folder.h"
#include "skin/skin_image.h"
#include "skin/skinned_check_box.h"
#include "skin/skinned_slider.h"
#include "skin/slider_scale.h"
#include "skin/step_button.h"
#include "skin/window_drag.h"

namespace quillaby::shell {

namespace od = skin::options_dialog;

namespace {

// Rounds a slider value, then clamps it to the int range before the cast, because converting an
// out-of-range double to int is undefined. A shown value of 1e12 becomes INT_MAX and -1e12 becomes
// INT_MIN.
int wholeNumber(double shown) {
    const double whole = skin::nearestWhole(shown);
    if (whole >= double(INT_MAX)) return INT_MAX;
    if (whole <= double(INT_MIN)) return INT_MIN;
    return int(whole);
}

}  // namespace

// Creation order matters. loadSkin paints the close box, buttons, sliders, check boxes, step
// button and index label, so all of them must already exist. readIndexDetails selects from the
// style list that buildIndexDetails created.
OptionsDialog::OptionsDialog(album::AlbumSession& session, skin::ScrollBusy& busy, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::FramelessWindowHint), m_session(session), m_busy(busy) {
    setObjectName("frmOptions");
    setFixedSize(od::windowSize.w, od::windowSize.h);
    setWindowTitle(QString::fromLatin1(od::windowTitle));
    // With no main window, the dialog keeps Qt's default position and icon.
    if (mainWindow) {
        setWindowIcon(mainWindow->windowIcon());
        move(placement(mainWindow->pos(), size(), mainWindow->screen()->geometry()));
    }
    // The default sink uses the window title, which readIndexDetails may later extend with " -
    // Index page of …".
    m_warn = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };

    m_closeBox = new skin::PictureButton(this);
    m_closeBox->setObjectName("PicXit");
    m_closeBox->setGeometry(skin::toQRect(od::closeBox));
    connect(m_closeBox, &skin::PictureButton::clicked, this, &QDialog::reject);

    // Keyboard access: standard buttons beyond the right edge keep Enter, Esc, Alt+O and Alt+C.
    const std::array<const char*, 2> keyCaptions{"&O", "&C"};
    // Index k addresses both arrays. od::okButton and od::cancelButton pick the visible picture
    // button and its hidden command key, whose "&O"/"&C" caption supplies the Alt shortcut.
    for (int k = 0; k < 2; ++k) {
        m_buttons[k] = new skin::PictureButton(this);
        m_buttons[k]->setObjectName(QStringLiteral("Picture3_%1").arg(k));
        m_buttons[k]->setGeometry(skin::toQRect(od::buttons[k]));
        m_buttons[k]->setAccessibleName(QString::fromLatin1(od::buttonCaptionTexts[k]));
        m_keys[k] = skin::makeCommandKey(QString::fromLatin1(keyCaptions[k]),
                                         QStringLiteral("Command1_%1").arg(k), this);
    }
    // Makes Enter press OK anywhere except in the description box, whose Enter the event filter
    // keeps for new lines.
    m_keys[od::okButton]->setDefault(true);
    connect(m_buttons[od::okButton], &skin::PictureButton::clicked, this, &OptionsDialog::accept);
    connect(m_keys[od::okButton], &QPushButton::clicked, this, &OptionsDialog::accept);
    connect(m_buttons[od::cancelButton], &skin::PictureButton::clicked, this, &QDialog::reject);
    connect(m_keys[od::cancelButton], &QPushButton::clicked, this, &QDialog::reject);

    // Each slider receives its own index and the shared ScrollBusy.
    for (int i = 0; i < od::sliderCount; ++i) {
        m_sliders[size_t(i)] =
            new skin::SkinnedSlider(busy, od::sliders[size_t(i)], od::sliderRanges[size_t(i)], i, this);
        m_sliders[size_t(i)]->setAccessibleName(QString::fromLatin1(od::sliderCaptionTexts[size_t(i)]));
    }
    for (int i = 0; i < od::checkBoxCount; ++i) {
        auto* box = new skin::SkinnedCheckBox(od::checkBoxes[size_t(i)], od::checkCaptions[size_t(i)],
                                              QString::fromLatin1(od::checkCaptionTexts[size_t(i)]), this);
        box->setObjectName(QStringLiteral("picCheck1_%1").arg(i));
        box->captionArea()->setObjectName(QStringLiteral("imgCheck1_%1").arg(i));
        m_checks[size_t(i)] = box;
    }
    buildIndexDetails();
    // The drag helper is owned by the dialog through its parent, so no pointer to it is kept.
    new skin::WindowDrag(this);

    loadSkin();
    showSettings();
    readIndexDetails();
    m_title->setFocus();
}

OptionsDialog::~OptionsDialog() = default;

// The offset is applied before the pull-back. A main window at (100, 50) gives a top-left of (148,
// -14), which stays above the screen if the top is off it.
QPoint OptionsDialog::placement(QPoint mainWindow, QSize dialog, QRect screen) {
    return pullBackRightAndBottom(QRect(mainWindow + QPoint(48, -64), dialog), screen);
}

// The step button takes no focus, so Tab runs from the style list to the title and then to the
// description, as set at the end.
void OptionsDialog::buildIndexDetails() {
    // The list sits inside a smaller frame that cuts off its border and its own drop-down button;
    // the skin's step button stands beside it.
    const auto style = skin::ClippedChoice::create(
        this, m_busy, {od::styleChoiceFrame, od::styleChoiceInFrame, od::styleStepButton}, "Picture2",
        "Combo1", "picScrollOptn");
    m_style = style.box;
    m_styleStep = style.step;
    m_styleStep->setFocusPolicy(Qt::NoFocus);
    m_style->setAccessibleName(QString::fromLatin1(od::styleCaption));

    m_title = new QLineEdit(this);
    m_title->setObjectName("Text1");
    m_title->setFrame(false);
    m_title->setTextMargins(0, 0, 0, 0);
    m_title->setContentsMargins(0, 0, 0, 0);
    m_title->setGeometry(skin::toQRect(od::titleBox));
    m_title->setAccessibleName(QString::fromLatin1(od::titleCaption));

    m_description = new DescriptionBox(this);
    m_description->setGeometry(skin::toQRect(od::descriptionBox));
    m_description->setAccessibleName(QString::fromLatin1(od::descriptionCaption));
    // Routes the description's key presses through eventFilter, which handles Enter and
    // Ctrl+Enter.
    m_description->installEventFilter(this);

    // The fields belong to the parent folder's index page, not to the folder open, so the dialog
    // names it where it shows whatever the fields hold.
    m_indexPage = new QLabel(this);
    m_indexPage->setObjectName("lblIndexPage");
    m_indexPage->setGeometry(skin::toQRect(od::indexPageLabel));
    m_indexPage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_indexPage->setTextFormat(Qt::PlainText);
    // The title bar still drags the dialog under it.
    m_indexPage->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont bold = m_indexPage->font();
    bold.setBold(true);
    m_indexPage->setFont(bold);

    setTabOrder(m_style, m_title);
    setTabOrder(m_title, m_description);
}

void OptionsDialog::loadSkin() {
    // A skin that lacks one of the dialog's bitmaps borrows it from the default skin, so the
    // dialog keeps its buttons and stays usable.
    const QString folder = QString::fromStdString(m_session.settings.skinFolder);
    const QString fallback =
        QString::fromStdString(album::defaultSettings(m_session.applicationFolder()).skinFolder);
    // Bitmaps are loaded for the screen's pixel ratio. Colour samples and size checks use the
    // .plain copy, and drawing uses .drawn.
    const qreal ratio = devicePixelRatioF();
    const skin::SkinBitmap frame =
        skin::loadSkinBitmapOr(folder, fallback, QStringLiteral("optnfrm.bmp"), ratio);
    m_background = frame.drawn;
    // Light on a dark bar, dark on a light one, whatever colour the skin draws its own title in.
    const bool darkBar = skin::samplePixel(frame.plain, od::titleBarSample).lightness() < 128;
    skin::setTextColour(m_indexPage, darkBar ? Qt::white : Qt::black);
    const skin::SkinBitmap bitmap =
        skin::loadSkinBitmapOr(folder, fallback, QStringLiteral("optnbtns.bmp"), ratio);
    const QImage& sheet = bitmap.drawn;
    // Schedules a repaint so paintEvent draws the new m_background.
    update();

    m_closeBox->setPieces(sheet, od::closeRest, od::closePressed);
    for (int k = 0; k < 2; ++k)
        m_buttons[size_t(k)]->setPieces(sheet, od::buttonRest[size_t(k)], od::buttonPressed[size_t(k)]);
    // The step button takes three pieces: at rest, with its upper half pressed, and with its lower
    // half pressed.
    m_styleStep->setPieces(sheet,
                           {od::stepButtonRest, od::stepButtonUpperPressed, od::stepButtonLowerPressed});
    for (auto* box : m_checks) box->setPieces(sheet, od::checkBoxImage[0], od::checkBoxImage[1]);

    const QColor back = skin::samplePixel(bitmap.plain, od::fieldBackSample);
    const QColor text = skin::samplePixel(bitmap.plain, od::fieldTextSample);
    // Older skins have no caption bitmap and borrow the default skin's; with neither, or one too
    // small, the captions are drawn as plain text.
    const skin::SkinBitmap captions =
        skin::loadSkinBitmapOr(folder, fallback, QStringLiteral("optncaps.bmp"), ratio);
    // A caption sheet smaller than od::captionSheetSize would cut pieces outside the image. In
    // that case each box gets an empty picture and falls back to text in the field text colour.
    const bool captionsFit =
        captions.plain.width() >= od::captionSheetSize.w && captions.plain.height() >= od::captionSheetSize.h;
    // Caption pieces go to consecutive check boxes, starting at od::firstCaptionPieceBox.
    for (size_t k = 0; k < od::captionPieces.size(); ++k)
        m_checks[od::firstCaptionPieceBox + k]->setCaptionPicture(
            captionsFit ? skin::cutPiece(captions.drawn, od::captionPieces[k]) : QImage(), text);
    for (QWidget* field : std::initializer_list<QWidget*>{m_title, m_description, m_style})
        skin::applyFieldColours(field, back, text);
    const skin::SliderPieces pieces{od::leftArrowRest,     od::leftArrowPressed, od::rightArrowRest,
                                    od::rightArrowPressed, od::thumbRest,        od::thumbPressed};
    for (auto* slider : m_sliders) {
        slider->setPieces(sheet, pieces);
        slider->setTextColour(text);
    }
}

void OptionsDialog::showSettings() {
    const album::Settings& settings = m_session.settings;
    m_checks[0]->setChecked(settings.autoThumbnails);
    m_checks[1]->setChecked(settings.autoIndex);
    m_checks[2]->setChecked(settings.addFileNames);
    m_checks[od::newKindsCheck]->setChecked(settings.newKinds);
    m_checks[od::movieCopiesCheck]->setChecked(settings.movieCopies);

    // The array order must match the od slider indices that applySettings reads, or the settings
    // would be swapped between sliders.
    const std::array<double, od::sliderCount> values{
        double(settings.thumbnailSize), double(settings.photosPerRow), double(settings.indexImageSize),
        double(settings.albumsPerRow)};
    for (size_t i = 0; i < values.size(); ++i) {
        // The update places the thumb within the track; the label then shows the setting as it
        // is, so a value from outside the range survives an OK that did not touch its slider.
        m_busy.clear();
        m_sliders[i]->setShownValue(values[i]);
        m_sliders[i]->updateSlider();
        m_sliders[i]->setShownValue(values[i]);
    }
}

// The list starts with no selection. A style is selected only when the file has at least four
// lines and its style path equals a choice's path.
void OptionsDialog::readIndexDetails() {
    for (const auto& entry : m_session.styleChoices()) m_style->addItem(QString::fromStdString(entry.name));
    m_style->setCurrentIndex(-1);

    QString unavailable;
    if (const auto& collection = m_session.layout().collection) {
        // Says whose index page this is: the fields belong to the parent, not to the folder open.
        const QString whose =
            QStringLiteral("Index page of ") +
            QString::fromLocal8Bit(QByteArray::fromStdString(album::lastName(collection->folder)));
        skin::setElidedText(m_indexPage, whose);
        setWindowTitle(QString::fromLatin1(od::windowTitle) + QStringLiteral(" - ") + whose);
        setAccessibleDescription(whose);
        m_title->setToolTip(whose);
        const std::string& path = collection->infoFile;
        const auto read = album::readPhotoInfo(path);
        if (!read) {
            // Writing over a file that could not be read would lose what it holds.
            unavailable = QStringLiteral("The album index details cannot be read:\n") +
                          QString::fromStdString(read.error());
        } else {
            m_indexDetailsPath = path;
            m_title->setPlaceholderText(whose);
            // When the read succeeds but gives no details, lineCount is 0 and every field stays
            // empty. The path is still kept, so OK writes the file anyway.
            const album::PhotoInfo details = read->value_or(album::PhotoInfo{{}, {}, {}, {}, 0});
            // A file of three lines fills the title and description but leaves the style
            // unselected.
            if (details.lineCount > 0) m_title->setText(QString::fromStdString(details.title));
            if (details.lineCount > 1)
                m_description->setPlainText(QString::fromStdString(details.description));
            if (details.lineCount > 3) {
                const auto& choices = m_session.styleChoices();
                for (size_t k = 0; k < choices.size(); ++k) {
                    if (choices[k].path == details.stylePath) {
                        m_style->setCurrentIndex(int(k));
                        break;
                    }
                }
            }
        }
    } else {
        unavailable = QStringLiteral(
            "The current folder has no parent folder, so there is no album index page to describe here.");
    }
    // On either failure all four fields are disabled and the reason shows as the description's
    // placeholder and tooltip. m_indexDetailsPath stays unset, so OK writes nothing.
    if (unavailable.isEmpty()) return;
    for (QWidget* field : std::initializer_list<QWidget*>{m_style, m_styleStep, m_title, m_description})
        field->setEnabled(false);
    m_description->setPlaceholderText(unavailable);
    m_description->setToolTip(unavailable);
}

bool OptionsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_description && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter starts a new line, as in the main window's description; Ctrl+Enter applies.
            if (!key->modifiers().testFlag(Qt::ControlModifier)) return false;
            // Ctrl+Enter is consumed here, so it never reaches the box.
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void OptionsDialog::accept() {
    // Writing first keeps the settings untouched when the file cannot be saved, and the dialog
    // stays open for another try.
    if (!writeIndexDetails()) return;
    applySettings();
    QDialog::accept();
}

bool OptionsDialog::writeIndexDetails() {
    // With no readable index page there is nothing to write, so OK goes straight on to apply the
    // settings.
    if (!m_indexDetailsPath) return true;
    const auto& choices = m_session.styleChoices();
    const int selected = m_style->currentIndex();
    album::PhotoInfo info;
    info.title = m_title->text().toStdString();
    info.description = m_description->htmlText();
    // A selection of -1 leaves stylePath as a default-constructed PhotoInfo has it.
    if (selected >= 0 && size_t(selected) < choices.size()) info.stylePath = choices[size_t(selected)].path;
    const core::Status written = album::writePhotoInfo(*m_indexDetailsPath, info);
    if (written) return true;
    m_warn(QStringLiteral("The album index details could not be saved, so nothing was changed.\n\n") +
           QString::fromStdString(written.error()));
    return false;
}

void OptionsDialog::applySettings() {
    album::Settings& settings = m_session.settings;
    settings.thumbnailSize = wholeNumber(m_sliders[od::thumbnailSizeSlider]->shownValue());
    settings.photosPerRow = wholeNumber(m_sliders[od::photosPerRowSlider]->shownValue());
    settings.albumsPerRow = wholeNumber(m_sliders[od::albumsPerRowSlider]->shownValue());
    // This value is stored as a float, rounded but not clamped. The other three pass through
    // wholeNumber.
    settings.indexImageSize = float(skin::nearestWhole(m_sliders[od::indexImageSizeSlider]->shownValue()));
    settings.autoThumbnails = m_checks[0]->isChecked();
    settings.autoIndex = m_checks[1]->isChecked();
    settings.addFileNames = m_checks[2]->isChecked();
    settings.newKinds = m_checks[od::newKindsCheck]->isChecked();
    settings.movieCopies = m_checks[od::movieCopiesCheck]->isChecked();
}

void OptionsDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The background is filled first, so any part of the dialog the skin bitmap does not cover
    // shows the window colour instead of stale pixels.
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.drawImage(QPoint(0, 0), m_background);
}

}  // namespace quillaby::shell
