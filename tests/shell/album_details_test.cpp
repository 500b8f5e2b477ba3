// The album details: the title stays on one line however text reaches its box, and the
// description takes its HTML form only when the focus moves on to another control.

#include "shell/album_details.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include "shell/description_box.h"
#include "shell/folder_browser.h"
#include "tests/support/gui_fixture.h"

using namespace quillaby;
using test::GuiFixture;

// Registers the focus reason type so that a QTest data column can carry it.
Q_DECLARE_METATYPE(Qt::FocusReason)

class AlbumDetailsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::useProgramLook(); }

    void titleStaysOnOneLine_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("title");
        // A CRLF counts as one break and a lone CR as another, so each line break becomes exactly
        // one space between the pasted lines.
        QTest::newRow("pasted, three lines")
            << "paste" << QByteArray("Day one\nDay two\r\nDay three") << "Day one Day two Day three";
        QTest::newRow("pasted, lone CR") << "paste" << QByteArray("Zoo\rPark") << "Zoo Park";
        // A lone LF stays inside line 1 of "info.txt".
        QTest::newRow("read from info.txt") << "file" << QByteArray("Beach\nDays") << "Beach Days";
    }
    void titleStaysOnOneLine() {
        QFETCH(QString, way);
        QFETCH(QByteArray, text);
        QFETCH(QString, title);
        GuiFixture fixture;
        const QString folder = fixture.makeFolder("Trip");
        if (way == "file") fixture.writeFile(folder + "/info.txt", text + "\r\n\r\n\r\n\r\n");
        auto window = fixture.openWindow();
        QVERIFY(window);
        QVERIFY(window->folderBrowser().openFolder(folder));
        QLineEdit* box = window->details().titleBox();
        if (way == "paste") {
            QApplication::clipboard()->setText(QString::fromUtf8(text));
            box->setFocus();
            box->clear();
            box->paste();
            // The caret lands after the whole joined text: "Day one Day two Day three" is 7 + 1 +
            // 7 + 1 + 9 = 25 characters.
            QCOMPARE(box->cursorPosition(), title.size());
        }
        QCOMPARE(box->text(), title);
        // The title reaches the shown title text and the window caption after the same prefix, and
        // it reaches the session that commands read with no prefix.
        QCOMPARE(window->titleText(), " Quillaby - " + title);
        QCOMPARE(window->windowTitle(), " Quillaby - " + title);
        QCOMPARE(window->session().title, title.toStdString());
    }

    void pasteInTheMiddleKeepsTheCaretAfterIt() {
        GuiFixture fixture;
        auto window = fixture.openWindow();
        QVERIFY(window);
        QLineEdit* box = window->details().titleBox();
        box->setText("Zoo");
        box->setCursorPosition(1);
        QApplication::clipboard()->setText("a\r\nb");
        box->paste();
        // Pasting "a\r\nb" after the first letter of "Zoo" inserts "a b", which gives "Za boo",
        // and the caret sits after the insertion at 1 + 3 = 4.
        QCOMPARE(box->text(), QString("Za boo"));
        QCOMPARE(box->cursorPosition(), 4);
    }

    void descriptionRuleWaitsForTheFocusToMoveOn_data() {
        QTest::addColumn<Qt::FocusReason>("reason");
        QTest::addColumn<bool>("converts");
        // Only reasons that hand the focus to another control of the window convert the text;
        // losing it to another window or a popup leaves the typed text alone.
        QTest::newRow("Tab") << Qt::TabFocusReason << true;
        QTest::newRow("Shift+Tab") << Qt::BacktabFocusReason << true;
        QTest::newRow("click elsewhere") << Qt::MouseFocusReason << true;
        QTest::newRow("window deactivated") << Qt::ActiveWindowFocusReason << false;
        QTest::newRow("popup") << Qt::PopupFocusReason << false;
    }
    void descriptionRuleWaitsForTheFocusToMoveOn() {
        QFETCH(Qt::FocusReason, reason);
        QFETCH(bool, converts);
        GuiFixture fixture;
        auto window = fixture.openWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        shell::DescriptionBox* box = typeTwoLines(*window);
        const int caret = box->textCursor().position();

        // Sending the event directly tries each focus reason without really moving the focus
        // anywhere.
        QFocusEvent leaving(QEvent::FocusOut, reason);
        QApplication::sendEvent(box, &leaving);
        QCOMPARE(box->toPlainText(),
                 converts ? QString("line one<br>line two") : QString("line one\nline two"));
        // When the text stays as typed, the caret must stay where typing left it as well.
        if (!converts) QCOMPARE(box->textCursor().position(), caret);
        // What a command reads is the HTML form either way.
        QCOMPARE(window->session().description, std::string("line one<br>line two"));
    }

    void descriptionRuleByTheProgramsOwnFocusMoves() {
        GuiFixture fixture;
        auto window = fixture.openWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        shell::DescriptionBox* box = typeTwoLines(*window);
        // The focus cleared, not given to anything: the box is not left for another control.
        box->clearFocus();
        QCOMPARE(box->toPlainText(), QString("line one\nline two"));
        box->setFocus();
        // A focus move made from code with OtherFocusReason still counts as leaving for another
        // control, so it converts.
        window->details().titleBox()->setFocus(Qt::OtherFocusReason);
        QCOMPARE(box->toPlainText(), QString("line one<br>line two"));
    }

    void switchingToAnotherWindowAndBackKeepsTheText() {
        GuiFixture fixture;
        auto window = fixture.openWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        shell::DescriptionBox* box = typeTwoLines(*window);
        const int caret = box->textCursor().position();

        QWidget other;
        other.resize(100, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // Activating another window takes the focus from the box. Activating the main window again
        // gives it back, and neither step converts the text or moves the caret.
        QVERIFY(!box->hasFocus());
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QVERIFY(box->hasFocus());
        QCOMPARE(box->toPlainText(), QString("line one\nline two"));
        QCOMPARE(box->textCursor().position(), caret);
    }

private:
    // Types two lines with Return between them and returns the box still focused, so its plain
    // text holds a newline until a focus change converts it.
    static shell::DescriptionBox* typeTwoLines(shell::MainWindow& window) {
        shell::DescriptionBox* box = window.details().descriptionBox();
        box->setFocus();
        QTest::keyClicks(box, "line one");
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClicks(box, "line two");
        return box;
    }
};

QTEST_MAIN(AlbumDetailsTest)
#include "album_details_test.moc"
