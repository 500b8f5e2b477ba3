// The getting-started guide: its pages read forward from the guide file, the last page, the
// error pages of a missing or malformed file, and its keys.

#include "skin/guide_window.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "tests/support/gui_fixture.h"

using namespace quillaby;
using test::GuiFixture;

namespace {

// What the window shows after a press of Next: "title|body|enabled" or "title|body|disabled".
QString shown(const skin::GuideWindow& guide) {
    return guide.pageTitle() + "|" + guide.pageBody() + "|" + (guide.nextEnabled() ? "enabled" : "disabled");
}

}  // namespace

class GuideWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { test::useProgramLook(); }

    void pagesAreReadForward_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("presses");  // what each press of Next shows
        const QString endOfFile = "Error! - (61)|No data available|enabled";
        QTest::newRow("six lines, three pages")
            << true << QByteArray("One\r\nFirst body\r\nTwo\r\nSecond body\r\nThree\r\nThird body\r\n")
            << QStringList{"One|First body|enabled", "Two|Second body|enabled", "Three|Third body|disabled"};
        QTest::newRow("no line end after the last body")
            << true << QByteArray("One\r\nFirst body") << QStringList{"One|First body|disabled"};
        QTest::newRow("a lone CR ends a line, a lone LF does not")
            << true << QByteArray("One\rFirst\nbody\r\n") << QStringList{"One|First\nbody|disabled"};
        QTest::newRow("an empty last line is one more title")
            << true << QByteArray("One\r\nFirst body\r\n\r\n")
            << QStringList{"One|First body|enabled", endOfFile, endOfFile};
        QTest::newRow("an odd number of lines")
            << true << QByteArray("One\r\nFirst body\r\nTwo\r\n")
            << QStringList{"One|First body|enabled", endOfFile, endOfFile};
        QTest::newRow("an empty file") << true << QByteArray() << QStringList{endOfFile};
        QTest::newRow("no guide file") << false << QByteArray()
                                       << QStringList{"Error! - (2)|No such file or directory|enabled",
                                                      "Error! - (2)|No such file or directory|enabled"};
    }
    void pagesAreReadForward() {
        QFETCH(bool, exists);
        QFETCH(QByteArray, text);
        QFETCH(QStringList, presses);
        GuiFixture fixture;
        const QString path = fixture.appFolder() + "/getstart.txt";
        if (exists) fixture.writeFile(path, text);
        skin::GuideWindow guide(path);
        QCOMPARE(guide.pageTitle(), QString("Getting Started..."));
        QVERIFY(
            guide.pageBody().startsWith("New to Quillaby? To get started just click the \"Next\" button"));
        QVERIFY(guide.nextEnabled());
        for (const QString& expected : presses) {
            guide.next();
            QCOMPARE(shown(guide), expected);
        }
    }

    void keysPressNextAndClose() {
        GuiFixture fixture;
        const QString path = fixture.appFolder() + "/getstart.txt";
        fixture.writeFile(path, "One\r\nFirst body\r\nTwo\r\nSecond body\r\n");
        skin::GuideWindow guide(path);
        guide.show();
        QVERIFY(QTest::qWaitForWindowActive(&guide));

        QTest::keyClick(&guide, Qt::Key_Return);
        QCOMPARE(guide.pageTitle(), QString("One"));
        auto* next = guide.findChild<QPushButton*>("Command1");
        QSignalSpy nextClicked(next, &QPushButton::clicked);
        QTest::keyClick(&guide, Qt::Key_N, Qt::AltModifier);
        QVERIFY(nextClicked.wait());
        QCOMPARE(guide.pageTitle(), QString("Two"));
        QVERIFY(!guide.nextEnabled());

        auto* close = guide.findChild<QPushButton*>("Command2");
        QSignalSpy closeClicked(close, &QPushButton::clicked);
        QTest::keyClick(&guide, Qt::Key_C, Qt::AltModifier);
        QVERIFY(closeClicked.wait());
        QVERIFY(!guide.isVisible());
        // Esc closes it too.
        guide.show();
        QVERIFY(QTest::qWaitForWindowExposed(&guide));
        QTest::keyClick(&guide, Qt::Key_Escape);
        QVERIFY(!guide.isVisible());
    }
};

QTEST_MAIN(GuideWindowTest)
#include "guide_window_test.moc"
