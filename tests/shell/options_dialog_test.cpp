// The options dialog: placement, what it shows at opening, OK writing the parent folder's
// info.txt and applying the settings, Cancel in all its forms dropping everything, the folder
// without a parent collection, a parent that cannot be written, and the keyboard.

#include "shell/options_dialog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

#include "album/album_session.h"
#include "services/settings_file.h"
#include "shell/description_box.h"
#include "shell/folder_browser.h"
#include "shell/main_window.h"
#include "skin/choice_box.h"
#include "skin/options_captions.h"
#include "skin/picture_button.h"
#include "skin/skin_control.h"
#include "skin/skin_image.h"
#include "skin/skinned_check_box.h"
#include "skin/skinned_slider.h"
#include "tests/support/gui_fixture.h"

using namespace quillaby;
namespace od = skin::options_dialog;
namespace mw = skin::main_window;
using shell::OptionsDialog;
using test::GuiFixture;

namespace {

// Returns a marker when the file cannot be read, so a comparison against expected contents fails
// with readable output.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A main window on the folder photos/Trip (with a second installed style), and the dialog over it.
struct Scene {
    // Installs a second style, Zen, makes the folder and opens it. openFolder runs only when the
    // window opened; each test then verifies the window.
    explicit Scene(const QString& folder = QStringLiteral("Trip")) {
        fixture.writeStyle(fixture.appFolder() + "/HTML", "Zen");
        fixture.makeFolder(folder);
        window = fixture.openWindow();
        if (window) window->folderBrowser().openFolder(fixture.photos(folder));
    }
    album::AlbumSession& session() { return window->session(); }
    // info.txt in the photos folder, the parent of the opened folder; the dialog edits this file.
    QString infoPath() const { return fixture.photos("info.txt"); }
    std::string stylePath(const char* name) const {
        return (fixture.appFolder() + "/HTML/" + name + ".htm").toStdString();
    }
    // Builds a new dialog on each call. Warnings go into the list instead of being shown, and
    // opened records whether the dialog was exposed.
    OptionsDialog& open() {
        dialog = std::make_unique<OptionsDialog>(session(), busy, window.get());
        dialog->setWarningSink([this](const QString& text) { warnings << text; });
        dialog->show();
        opened = QTest::qWaitForWindowExposed(dialog.get());
        return *dialog;
    }
    // The text of a slider's value label, the number the user sees.
    QString shown(int slider) const { return dialog->slider(slider).valueLabel()->text(); }

    GuiFixture fixture;
    std::unique_ptr<shell::MainWindow> window;
    // Members are destroyed in reverse order, so the dialog goes before the busy object and the
    // window it was given.
    skin::ScrollBusy busy;
    std::unique_ptr<OptionsDialog> dialog;
    QStringList warnings;
    bool opened = false;
};

template <typename T>
T* child(QWidget* parent, const char* name) {
    return parent->findChild<T*>(QString::fromLatin1(name));
}

}  // namespace

class OptionsDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::useProgramLook(); }

    void placement_data() {
        QTest::addColumn<QPoint>("mainWindow");
        QTest::addColumn<QPoint>("dialog");
        // The dialog goes 48 right and 64 up from the main window: 100,200 gives 148,136.
        QTest::newRow("48 right, 64 up") << QPoint(100, 200) << QPoint(148, 136);
        // 600+48 would overrun a 1024-wide screen with a 561-wide dialog, so x is pulled back to
        // 1024-561=463.
        QTest::newRow("pulled back at the right edge") << QPoint(600, 200) << QPoint(463, 136);
        // 700-64 would overrun 768 with a 371-high dialog, so y becomes 768-371=397.
        QTest::newRow("pulled back at the bottom edge") << QPoint(100, 700) << QPoint(148, 397);
        // Only the right and bottom edges pull back: -300+48=-252 and 30-64=-34 are kept.
        QTest::newRow("left and top off the screen stay") << QPoint(-300, 30) << QPoint(-252, -34);
    }
    void placement() {
        QFETCH(QPoint, mainWindow);
        QFETCH(QPoint, dialog);
        QCOMPARE(OptionsDialog::placement(mainWindow, QSize(561, 371), QRect(0, 0, 1024, 768)), dialog);
    }

    void opensWithTheSettingsInTheSkinInForce() {
        Scene scene;
        QVERIFY(scene.window);
        OptionsDialog& dialog = scene.open();
        QVERIFY(scene.opened);
        QCOMPARE(dialog.size(), QSize(561, 371));
        QCOMPARE(dialog.windowTitle(), "Quillaby Options - Index page of photos");
        // The index page edited is the parent's: its name shows in the empty title field.
        QCOMPARE(dialog.titleBox()->placeholderText(), QString("Index page of photos"));
        // Default slider values and the thumb positions drawn for them.
        const QStringList values{"160", "6", "320", "3"};
        const int thumbs[] = {87, 84, 147, 53};
        for (int i = 0; i < od::sliderCount; ++i) {
            QCOMPARE(scene.shown(i), values[i]);
            QCOMPARE(dialog.slider(i).thumbLeft(), thumbs[i]);
        }
        // Every switch is on by default but browser copies of movies.
        for (int i = 0; i < od::checkBoxCount; ++i)
            QCOMPARE(dialog.checkBox(i).isChecked(), i != od::movieCopiesCheck);

        // Pictures and colours come from the skin named by the settings.
        const QImage sheet = GuiFixture::optionsSheet(1, GuiFixture::kDefaultColours);
        // Picture3_0 is the OK picture button; its face must be the rest piece from the default
        // options sheet.
        auto* ok = child<skin::PictureButton>(&dialog, "Picture3_0");
        QVERIFY(test::samePixels(ok->face(), skin::cutPiece(sheet, od::buttonRest[0])));
        QCOMPARE(dialog.titleBox()->palette().color(QPalette::Base), GuiFixture::kDefaultColours.back);
        QCOMPARE(dialog.titleBox()->palette().color(QPalette::Text), GuiFixture::kDefaultColours.text);
        QCOMPARE(dialog.slider(0).valueLabel()->palette().color(QPalette::WindowText),
                 GuiFixture::kDefaultColours.text);
        QCOMPARE(dialog.styleChoice()->count(), 2);
        // With no info.txt the style box starts with nothing chosen among the two installed
        // styles.
        QCOMPARE(dialog.styleChoice()->currentIndex(), -1);
    }

    // A control the keyboard reaches is named with the words the skin draws beside it.
    void everyControlIsNamedAsItsSkinCaptionReads() {
        Scene scene;
        QVERIFY(scene.window);
        OptionsDialog& dialog = scene.open();
        QStringList drawn;
        for (const char* text : od::sliderCaptionTexts) drawn << text;
        for (const char* text : od::checkCaptionTexts) drawn << text;
        for (const char* text : od::buttonCaptionTexts) drawn << text;
        drawn << od::styleCaption << od::titleCaption << od::descriptionCaption;
        QStringList named;
        for (QWidget* control : dialog.findChildren<QWidget*>()) {
            // The keys beyond the right edge are reached by their Alt letters, not by Tab.
            const QRect place(control->mapTo(&dialog, QPoint(0, 0)), control->size());
            // Skips controls without Tab focus and those outside the dialog's rectangle.
            if (!(control->focusPolicy() & Qt::TabFocus) || !dialog.rect().intersects(place)) continue;
            QVERIFY2(drawn.contains(control->accessibleName()),
                     qPrintable(control->objectName() + ": \"" + control->accessibleName() + "\""));
            named << control->accessibleName();
        }
        for (int i = 0; i < od::sliderCount; ++i)
            QCOMPARE(dialog.slider(i).accessibleName(), od::sliderCaptionTexts[i]);
        for (int i = 0; i < od::checkBoxCount; ++i) {
            QCOMPARE(dialog.checkBox(i).accessibleName(), od::checkCaptionTexts[i]);
            QCOMPARE(dialog.checkBox(i).captionArea()->accessibleName(), od::checkCaptionTexts[i]);
        }
        // The three extra names are those of the style box, the title box and the description box.
        QCOMPARE(named.size(), od::sliderCount + od::checkBoxCount + 3);
    }

    void opensInTheSkinChosenLast() {
        Scene scene;
        QVERIFY(scene.window);
        // Set before open, since the dialog reads the skin when it is built.
        scene.session().settings.skinFolder = scene.fixture.skinFolder("Second").toStdString();
        OptionsDialog& dialog = scene.open();
        const QImage sheet = GuiFixture::optionsSheet(2, GuiFixture::kSecondColours);
        auto* close = child<skin::PictureButton>(&dialog, "PicXit");
        QVERIFY(test::samePixels(close->face(), skin::cutPiece(sheet, od::closeRest)));
        QCOMPARE(dialog.titleBox()->palette().color(QPalette::Base), GuiFixture::kSecondColours.back);
    }

    void okRewritesTheParentsInfoFileAndAppliesTheSettings() {
        Scene scene;
        QVERIFY(scene.window);
        const std::string zen = scene.stylePath("Zen");
        // info.txt lines in order: title, description, a third line and the style's path, each
        // ended by CRLF.
        scene.fixture.writeFile(scene.infoPath(), QByteArray("Holidays\r\nSea<br>and sun\r\nbeach.jpg\r\n") +
                                                      zen.c_str() + "\r\n");
        OptionsDialog& dialog = scene.open();
        QCOMPARE(dialog.indexDetailsPath().value_or(""), scene.infoPath().toStdString());
        QCOMPARE(dialog.titleBox()->text(), "Holidays");
        QCOMPARE(dialog.descriptionBox()->toPlainText(), "Sea<br>and sun");
        QCOMPARE(dialog.styleChoice()->currentText(), "Zen");
        // With a title set, the title bar still names the collection, in a colour that stands
        // out on the bar.
        QLabel* whose = dialog.indexPageLabel();
        QCOMPARE(whose->text(), "Index page of photos");
        QVERIFY(whose->isVisible());
        QVERIFY(dialog.rect().contains(whose->geometry()));
        // A pixel of the title bar at 300,9. A lightness difference over 100, on a 0 to 255 scale,
        // keeps the label readable on the bar.
        const QColor bar = test::grabImage(&dialog, QRect(300, 9, 1, 1)).pixelColor(0, 0);
        QVERIFY(std::abs(bar.lightness() - whose->palette().color(QPalette::WindowText).lightness()) > 100);

        // One step up on photos per row, the index switch off, then OK by its picture button.
        QTest::mouseClick(dialog.slider(od::photosPerRowSlider).rightArrow(), Qt::LeftButton);
        // Check box 1, clicked on its caption, turns the index switch off.
        QTest::mouseClick(dialog.checkBox(1).captionArea(), Qt::LeftButton);
        // The phone kinds off by their caption, browser copies on by their box.
        QTest::mouseClick(dialog.checkBox(od::newKindsCheck).captionArea(), Qt::LeftButton);
        QTest::mouseClick(&dialog.checkBox(od::movieCopiesCheck), Qt::LeftButton);
        QTest::mouseClick(child<skin::PictureButton>(&dialog, "Picture3_0"), Qt::LeftButton);

        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(readFile(scene.infoPath()),
                 QByteArray("Holidays\r\nSea<br>and sun\r\n\r\n") + zen.c_str() + "\r\n");
        const album::Settings& settings = scene.session().settings;
        QCOMPARE(settings.photosPerRow, 7);
        // Sliders left alone keep their values.
        QCOMPARE(settings.thumbnailSize, 160);
        QCOMPARE(settings.indexImageSize, 320.0f);
        QCOMPARE(settings.albumsPerRow, 3);
        QVERIFY(settings.autoThumbnails);
        QVERIFY(!settings.autoIndex);
        QVERIFY(settings.addFileNames);
        QVERIFY(!settings.newKinds);
        QVERIFY(settings.movieCopies);
        QVERIFY(scene.warnings.isEmpty());

        // Both are kept in the settings file.
        QVERIFY(scene.window->saveSettings());
        album::Settings reread;
        services::SettingsFileListener listener;
        services::loadSettingsFile(scene.window->settingsPath(), reread, listener);
        QVERIFY(!reread.newKinds);
        QVERIFY(reread.movieCopies);
    }

    void newerCaptionsComeFromTheCaptionBitmapOrArePlainText() {
        // A skin without the caption bitmap, its default too: the captions are drawn as text
        // over the background.
        Scene plain;
        QVERIFY(plain.window);
        OptionsDialog& drawn = plain.open();
        auto* area = drawn.checkBox(od::movieCopiesCheck).captionArea();
        // The plain dialog background at the caption's place; a difference from it shows the
        // caption was drawn as text.
        const QImage backdrop =
            GuiFixture::background(301, QSize(od::windowSize.w, od::windowSize.h)).copy(area->geometry());
        QVERIFY(!test::samePixels(test::grabImage(&drawn, area->geometry()), backdrop));

        // The default skin's caption bitmap serves a skin without one.
        Scene scene;
        QVERIFY(scene.window);
        // A caption bitmap unlike any background: a solid colour with a dotted red line four rows
        // into the second caption piece.
        QImage captions(od::captionSheetSize.w, od::captionSheetSize.h, QImage::Format_RGB888);
        captions.fill(Qt::darkCyan);
        for (int x = 0; x < captions.width(); x += 3)
            captions.setPixelColor(x, od::captionPieces[1].y + 4, Qt::red);
        // Saved into the default skin; the scene then uses the Second skin, which has no caption
        // bitmap.
        QVERIFY(captions.save(scene.fixture.skinFolder("~Default") + "optncaps.bmp"));
        scene.session().settings.skinFolder = scene.fixture.skinFolder("Second").toStdString();
        OptionsDialog& dialog = scene.open();
        for (size_t k = 0; k < od::captionPieces.size(); ++k)
            QVERIFY(test::samePixels(dialog.checkBox(od::firstCaptionPieceBox + int(k)).captionArea()->face(),
                                     skin::cutPiece(captions, od::captionPieces[k])));
    }

    void okWithoutChangesWritesTheFileWithAnEmptyThirdLine() {
        Scene scene;
        QVERIFY(scene.window);
        OptionsDialog& dialog = scene.open();
        QVERIFY(!QFile::exists(scene.infoPath()));
        // Return in the title box accepts the dialog.
        QTest::keyClick(dialog.titleBox(), Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        // Even with nothing entered and no file before, all four lines are written empty.
        QCOMPARE(readFile(scene.infoPath()), QByteArray("\r\n\r\n\r\n\r\n"));
    }

    void aStyleThatIsNoLongerInstalledSelectsNothing() {
        Scene scene;
        QVERIFY(scene.window);
        // The style path points to a style that is not installed.
        scene.fixture.writeFile(scene.infoPath(), "Title\r\n\r\n\r\n/gone/Old.htm\r\n");
        OptionsDialog& dialog = scene.open();
        QCOMPARE(dialog.styleChoice()->currentIndex(), -1);
        dialog.accept();
        // The style line is written empty, not the old path.
        QCOMPARE(readFile(scene.infoPath()), QByteArray("Title\r\n\r\n\r\n\r\n"));
    }

    void cancelDropsEverything_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel button") << "button";
        QTest::newRow("Esc") << "esc";
        QTest::newRow("close box") << "close";
    }
    void cancelDropsEverything() {
        QFETCH(QString, how);
        Scene scene;
        QVERIFY(scene.window);
        const album::Settings before = scene.session().settings;
        OptionsDialog& dialog = scene.open();
        // Every slider is stepped down and every switch toggled, so any change that leaks through
        // Cancel shows; slider 0 goes from 160 to 159.
        for (int i = 0; i < od::sliderCount; ++i)
            QTest::mouseClick(dialog.slider(i).leftArrow(), Qt::LeftButton);
        for (int i = 0; i < od::checkBoxCount; ++i) QTest::mouseClick(&dialog.checkBox(i), Qt::LeftButton);
        dialog.titleBox()->setText("Changed");
        QCOMPARE(scene.shown(0), "159");

        if (how == "button")
            QTest::mouseClick(child<skin::PictureButton>(&dialog, "Picture3_1"), Qt::LeftButton);
        else if (how == "esc")
            QTest::keyClick(dialog.titleBox(), Qt::Key_Escape);
        else
            QTest::mouseClick(child<skin::PictureButton>(&dialog, "PicXit"), Qt::LeftButton);

        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // No info file, and every setting equal to its value before the dialog.
        QVERIFY(!QFile::exists(scene.infoPath()));
        const album::Settings& after = scene.session().settings;
        QCOMPARE(after.thumbnailSize, before.thumbnailSize);
        QCOMPARE(after.photosPerRow, before.photosPerRow);
        QCOMPARE(after.indexImageSize, before.indexImageSize);
        QCOMPARE(after.albumsPerRow, before.albumsPerRow);
        QCOMPARE(after.autoThumbnails, before.autoThumbnails);
        QCOMPARE(after.autoIndex, before.autoIndex);
        QCOMPARE(after.addFileNames, before.addFileNames);
        QCOMPARE(after.newKinds, before.newKinds);
        QCOMPARE(after.movieCopies, before.movieCopies);
    }

    void aSettingOutsideItsRangeStaysUntilItsSliderIsUsed() {
        Scene scene;
        QVERIFY(scene.window);
        // Values outside the sliders' ranges are set before opening.
        scene.session().settings.thumbnailSize = 1000;
        scene.session().settings.albumsPerRow = 0;
        OptionsDialog& dialog = scene.open();
        QCOMPARE(scene.shown(od::thumbnailSizeSlider), "1000");
        // The label keeps 1000 while the thumb is drawn at 267.
        QCOMPARE(dialog.slider(od::thumbnailSizeSlider).thumbLeft(), 267);
        QCOMPARE(scene.shown(od::albumsPerRowSlider), "0");
        QCOMPARE(dialog.slider(od::albumsPerRowSlider).thumbLeft(), 33);
        // Any use of a slider clamps its value: 0 - 1 becomes the minimum 1.
        QTest::mouseClick(dialog.slider(od::albumsPerRowSlider).leftArrow(), Qt::LeftButton);
        dialog.accept();
        QCOMPARE(scene.session().settings.thumbnailSize, 1000);
        // The untouched thumbnail size keeps its out-of-range 1000; the used slider was clamped.
        QCOMPARE(scene.session().settings.albumsPerRow, 1);
    }

    void enterInTheDescriptionMakesALineAndCtrlEnterApplies() {
        Scene scene;
        QVERIFY(scene.window);
        OptionsDialog& dialog = scene.open();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.descriptionBox()->setFocus();
        QTest::keyClicks(dialog.descriptionBox(), "Day one");
        // Plain Return adds a line and leaves the dialog open; Ctrl+Return accepts below.
        QTest::keyClick(dialog.descriptionBox(), Qt::Key_Return);
        QTest::keyClicks(dialog.descriptionBox(), "Day two");
        QVERIFY(dialog.isVisible());
        QTest::keyClick(dialog.descriptionBox(), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!dialog.isVisible());
        // The line break is written as <br> on the second, description line.
        QCOMPARE(readFile(scene.infoPath()), QByteArray("\r\nDay one<br>Day two\r\n\r\n\r\n"));
    }

    void pastedLineBreaksBecomeBreakTags() {
        Scene scene;
        QVERIFY(scene.window);
        OptionsDialog& dialog = scene.open();
        // Both "\n" and "\r\n" turn into a single <br>.
        dialog.descriptionBox()->insertPlainText("First\nSecond\r\nThird");
        dialog.accept();
        QCOMPARE(readFile(scene.infoPath()), QByteArray("\r\nFirst<br>Second<br>Third\r\n\r\n\r\n"));
    }

    void altKeysPressTheHiddenButtons_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("Alt+O") << int(Qt::Key_O) << int(QDialog::Accepted);
        QTest::newRow("Alt+C") << int(Qt::Key_C) << int(QDialog::Rejected);
    }
    void altKeysPressTheHiddenButtons() {
        QFETCH(int, key);
        QFETCH(int, result);
        Scene scene;
        QVERIFY(scene.window);
        OptionsDialog& dialog = scene.open();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Command1_0 accepts and Command1_1 cancels; both lie beyond the dialog's right edge.
        auto* button = child<QPushButton>(&dialog, result == QDialog::Accepted ? "Command1_0" : "Command1_1");
        QVERIFY(button->x() > dialog.width());
        QSignalSpy clicked(button, &QPushButton::clicked);
        QTest::keyClick(&dialog, Qt::Key(key), Qt::AltModifier);
        QVERIFY(clicked.wait());  // a mnemonic animates the click before it arrives
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), result);
        // info.txt is written only on accept.
        QCOMPARE(QFile::exists(scene.infoPath()), result == QDialog::Accepted);
    }

    // A press on any part of a slider gives it the keys: Home then goes to the slider, not to the
    // title box that had the focus.
    void aPressOnASliderGivesItTheKeys() {
        Scene scene;
        QVERIFY(scene.window);
        OptionsDialog& dialog = scene.open();
        dialog.titleBox()->setText("Trips");
        skin::SkinnedSlider& thumbnails = dialog.slider(od::thumbnailSizeSlider);
        skin::SkinnedSlider& perRow = dialog.slider(od::photosPerRowSlider);
        QCOMPARE(dialog.focusWidget(), dialog.titleBox());
        // A press on the thumb itself, 6 pixels into it.
        QTest::mouseClick(thumbnails.thumb(), Qt::LeftButton, {}, QPoint(6, 6));
        QCOMPARE(dialog.focusWidget(), thumbnails.track());
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Home);
        // Home moves the thumbnail slider to its minimum, 16.
        QCOMPARE(scene.shown(od::thumbnailSizeSlider), "16");
        QTest::mouseClick(perRow.rightArrow(), Qt::LeftButton);
        QCOMPARE(dialog.focusWidget(), perRow.track());
        QTest::keyClick(dialog.focusWidget(), Qt::Key_End);
        // End moves photos per row to its maximum, 24, while the title box text is untouched.
        QCOMPARE(scene.shown(od::photosPerRowSlider), "24");
        QCOMPARE(dialog.titleBox()->text(), "Trips");
    }

    // The style box with no style chosen has no text to highlight; its focus still shows.
    void anEmptyStyleBoxShowsItsFocus() {
        Scene scene;
        QVERIFY(scene.window);
        OptionsDialog& dialog = scene.open();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(dialog.styleChoice()->currentIndex(), -1);
        QWidget* frame = dialog.styleChoice()->parentWidget();
        // The frame is grabbed before focus so the picture after focus can be compared with it.
        const QImage unfocused = frame->grab().toImage();
        dialog.styleChoice()->setFocus(Qt::TabFocusReason);
        QVERIFY(dialog.styleChoice()->hasFocus());
        QVERIFY(frame->grab().toImage() != unfocused);
    }

    void styleStepButtonStopsAtBothEnds() {
        Scene scene;
        QVERIFY(scene.window);
        OptionsDialog& dialog = scene.open();
        auto* step = child<skin::SkinControl>(&dialog, "picScrollOptn");
        // The step button is 17 by 19; the clicks below are at column 8 and rows of its height.
        QCOMPARE(step->geometry(), QRect(529, 64, 17, 19));
        auto click = [&](int y) { QTest::mouseClick(step, Qt::LeftButton, {}, QPoint(8, y)); };
        // Row 12 steps forward: from nothing chosen to 0, then 1, then it stays on 1, the last of
        // the two styles.
        click(12);
        QCOMPARE(dialog.styleChoice()->currentIndex(), 0);
        click(12);
        QCOMPARE(dialog.styleChoice()->currentIndex(), 1);
        click(12);
        QCOMPARE(dialog.styleChoice()->currentIndex(), 1);
        click(8);  // the halfway row steps back on release
        QCOMPARE(dialog.styleChoice()->currentIndex(), 0);
        // Row 3 steps back but stops at 0.
        click(3);
        QCOMPARE(dialog.styleChoice()->currentIndex(), 0);
    }

    void theMainWindowOpensItModalAndThenShowsTheSwitchesOnItsToolbar() {
        Scene scene;
        QVERIFY(scene.window);
        shell::MainWindow& window = *scene.window;
        const QImage sheet = GuiFixture::sheet(1, GuiFixture::kDefaultColours);
        // The index cell at x 58 on the toolbar row, 25 by 25.
        auto indexCell = [&] { return test::grabImage(&window, QRect(8 + 50, 24, 25, 25)); };
        QVERIFY(test::samePixels(indexCell(), sheet.copy(skin::toQRect(mw::indexButtonOn))));

        // Acts once the dialog runs modal: the constructor lets events run before that.
        bool acted = false;
        // A zero-interval timer polls until the modal dialog is active, because openOptions blocks
        // until the dialog closes.
        QTimer poll;
        poll.setInterval(0);
        connect(&poll, &QTimer::timeout, &window, [&] {
            auto* dialog = qobject_cast<OptionsDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            poll.stop();
            acted = true;
            // Turns the index switch off and accepts.
            QTest::mouseClick(dialog->checkBox(1).captionArea(), Qt::LeftButton);
            dialog->accept();
        });
        poll.start();
        window.openOptions();
        QVERIFY(acted);
        QVERIFY(!scene.session().settings.autoIndex);
        QVERIFY(
            test::samePixels(indexCell(), sheet.copy(skin::toQRect(mw::toolbarButtonRest[mw::indexButton]))));
    }

    void aFolderWithoutParentCollectionDisablesTheIndexDetails() {
        Scene scene;
        QVERIFY(scene.window);
        // The root folder has no parent collection.
        QVERIFY(scene.window->folderBrowser().openFolder("/"));
        // Notes whether /info.txt existed, so the final check holds on any machine.
        const bool rootInfoExisted = QFile::exists("/info.txt");
        OptionsDialog& dialog = scene.open();
        QVERIFY(!dialog.indexDetailsPath());
        QVERIFY(!dialog.titleBox()->isEnabled());
        QVERIFY(!dialog.descriptionBox()->isEnabled());
        QVERIFY(!dialog.styleChoice()->isEnabled());
        QVERIFY(!dialog.descriptionBox()->placeholderText().isEmpty());
        QVERIFY(dialog.indexPageLabel()->text().isEmpty());
        // The slider still applies: 160 becomes 161.
        QTest::mouseClick(dialog.slider(0).rightArrow(), Qt::LeftButton);
        dialog.accept();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(scene.session().settings.thumbnailSize, 161);
        QCOMPARE(QFile::exists("/info.txt"), rootInfoExisted);
    }

    void aParentThatCannotBeWrittenKeepsTheDialogOpen() {
        // A nested folder whose parent, Album one, is then removed.
        Scene scene("Album one/Trip");
        QVERIFY(scene.window);
        OptionsDialog& dialog = scene.open();
        dialog.titleBox()->setText("Kept");
        QTest::mouseClick(&dialog.checkBox(0), Qt::LeftButton);
        // The parent folder vanishes while the dialog is open.
        QVERIFY(QDir(scene.fixture.photos("Album one")).removeRecursively());
        // The write fails: the dialog stays open with one warning naming the path, the text is
        // kept, and no setting is applied even though check box 0 was turned off.
        dialog.accept();
        QVERIFY(dialog.isVisible());
        QCOMPARE(scene.warnings.size(), 1);
        QVERIFY(scene.warnings[0].contains("Album one/info.txt"));
        QCOMPARE(dialog.titleBox()->text(), "Kept");
        QVERIFY(scene.session().settings.autoThumbnails);
        QVERIFY(!dialog.checkBox(0).isChecked());
    }
};

QTEST_MAIN(OptionsDialogTest)
#include "options_dialog_test.moc"
