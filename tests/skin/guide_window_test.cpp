// The getting-started guide: its pages read forward from the guide file, the last page, the
// error pages of a missing or malformed file, its keys, and the shipped guide's fit on its pages.

#include "skin/guide_window.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

#include "tests/support/gui_fixture.h"

using namespace quillaby;
using test::GuiFixture;

namespace {

// Why the page shown does not fit its window (a title wider than its label, a body taller than
// its label at its width), or an empty text.
QString overflow(const skin::GuideWindow& guide) {
    const auto* title = guide.findChild<QLabel*>("Label3");
    const auto* body = guide.findChild<QLabel*>("Label2");
    const QFontMetricsF metrics(title->font());
    // An italic title's last letter may reach past its advance.
    const qreal titleWidth =
        std::max(metrics.horizontalAdvance(title->text()), metrics.boundingRect(title->text()).right());
    if (titleWidth > title->width() || metrics.height() > title->height())
        return QString("title \"%1\" needs %2 of %3 pixels")
            .arg(title->text())
            .arg(titleWidth)
            .arg(title->width());
    const int bodyHeight = body->heightForWidth(body->width());
    if (bodyHeight > body->height())
        return QString("body of \"%1\" needs %2 of %3 pixels")
            .arg(title->text())
            .arg(bodyHeight)
            .arg(body->height());
    return {};
}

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

    // The guide the program ships: every page's title and body fit their labels, at whatever
    // scale the run has (the 2x run has QT_SCALE_FACTOR=2).
    void theShippedGuideFitsItsPages() {
        skin::GuideWindow guide(QStringLiteral(QUILLABY_RESOURCES) + "/getstart.txt");
        guide.show();
        QVERIFY(QTest::qWaitForWindowExposed(&guide));
        int pages = 1;
        QCOMPARE(overflow(guide), QString());
        while (guide.nextEnabled()) {
            guide.next();
            QVERIFY2(!guide.pageTitle().startsWith("Error!"), qPrintable(guide.pageBody()));
            QCOMPARE(overflow(guide), QString());
            ++pages;
        }
        QVERIFY(pages > 6);
    }
};

QTEST_MAIN(GuideWindowTest)
#include "guide_window_test.moc"
