// The other data of the application folder: the album styles with their resource folders, the
// getting-started guide and the placeholder pictures.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

QString resources() { return QStringLiteral(QUILLABY_RESOURCES); }

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const char* const placeholders[] = {
    "{INSERT Page Title}",
    "{INSERT Title}",
    "{INSERT Description}",
    "{INSERT First Photo}",
    "{INSERT First Description}",
    "{INSERT Next Photo}",
    "{INSERT Last Description in Row}",
    "{INSERT New Row Photo}",
    "{INSERT Last Description in Table}",
    "{INSERT Album Information}",
};

std::vector<QFileInfo> styles() {
    std::vector<QFileInfo> found;
    const QDir html(resources() + "/HTML");
    for (const QFileInfo& info : html.entryInfoList({QStringLiteral("*.htm")}, QDir::Files, QDir::Name))
        found.push_back(info);
    return found;
}

QDir resourceFolder(const QFileInfo& style) {
    return QDir(style.absolutePath() + "/" + style.completeBaseName());
}

TEST(AlbumStyles, TheDefaultAndTwoMoreAreInstalled) {
    const auto all = styles();
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const QFileInfo& style) {
        return style.fileName() == QStringLiteral("~Default.htm");
    }));
    EXPECT_GE(all.size(), 3u);
}

// Each placeholder once, in order; a second occurrence would reach the page as plain text.
TEST(AlbumStyles, HoldEveryPlaceholderOnceInOrderAsValidUtf8) {
    for (const QFileInfo& style : styles()) {
        SCOPED_TRACE(style.fileName().toStdString());
        const QByteArray text = readAll(style.filePath());
        ASSERT_FALSE(text.isEmpty());
        QStringDecoder utf8(QStringDecoder::Utf8);
        (void)QString(utf8(text));
        EXPECT_FALSE(utf8.hasError());
        qsizetype from = 0;
        for (const char* placeholder : placeholders) {
            const qsizetype at = text.indexOf(placeholder, from);
            ASSERT_GE(at, 0) << placeholder << " missing or out of order";
            from = at + qsizetype(strlen(placeholder));
            EXPECT_EQ(text.indexOf(placeholder, from), -1) << placeholder << " appears twice";
        }
    }
}

// Pages must work offline: nothing may load from the network.
TEST(AlbumStyles, ReferToNothingOutsideTheirResourceFolder) {
    const QRegularExpression external(QStringLiteral(R"((?:src|href|url)\s*[=(]\s*["']?\s*(?:[a-z]+:)?//)"),
                                      QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression imported(QStringLiteral(R"(@import)"));
    const QRegularExpression reference(QStringLiteral(R"(["'(]img/([^"')?#]+))"));
    for (const QFileInfo& style : styles()) {
        SCOPED_TRACE(style.fileName().toStdString());
        const QDir folder = resourceFolder(style);
        ASSERT_TRUE(folder.exists()) << "no resource folder";
        std::vector<QString> files = {style.filePath()};
        for (const QString& name : folder.entryList(QDir::Files)) files.push_back(folder.filePath(name));
        for (const QString& path : files) {
            const QString text = QString::fromUtf8(readAll(path));
            EXPECT_FALSE(external.match(text).hasMatch()) << path.toStdString();
            EXPECT_FALSE(imported.match(text).hasMatch()) << path.toStdString();
        }
        // Every "img/..." the page names is a file the style brings along.
        const QString page = QString::fromUtf8(readAll(style.filePath()));
        for (auto it = reference.globalMatch(page); it.hasNext();) {
            const QString name = it.next().captured(1);
            EXPECT_TRUE(QFileInfo::exists(folder.filePath(name))) << name.toStdString();
        }
    }
}

// Resources of all styles land side by side in one img folder, where an existing file is never
// replaced: two styles may share a file name only when they ship the very same file.
TEST(AlbumStyles, SharedResourceNamesHoldTheSameFile) {
    std::map<QString, std::pair<QString, QByteArray>> first;  // lower-case name -> style, bytes
    for (const QFileInfo& style : styles()) {
        const QDir folder = resourceFolder(style);
        for (const QString& name : folder.entryList(QDir::Files)) {
            const QByteArray bytes = readAll(folder.filePath(name));
            const auto [it, inserted] = first.emplace(name.toLower(), std::pair{style.fileName(), bytes});
            EXPECT_TRUE(inserted || it->second.second == bytes)
                << name.toStdString() << " differs between " << it->second.first.toStdString() << " and "
                << style.fileName().toStdString();
        }
        EXPECT_TRUE(folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
            << "subfolders are not copied with the style";
    }
}

TEST(GettingStartedGuide, IsPairsOfTitleAndBodyLinesEndedByCrLf) {
    const QByteArray text = readAll(resources() + "/getstart.txt");
    ASSERT_TRUE(text.endsWith("\r\n"));
    EXPECT_FALSE(text.endsWith("\r\n\r\n")) << "an empty last line would count as a further title";
    // Lines end at CR LF and at a lone CR; a lone LF would stay inside a line.
    const QList<QByteArray> content = text.chopped(2).split('\n');
    for (QByteArray line : content) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_TRUE(line.endsWith('\r') || line == content.back());
        if (line.endsWith('\r')) line.chop(1);
        EXPECT_FALSE(line.contains('\r'));
        EXPECT_FALSE(line.trimmed().isEmpty());
    }
    EXPECT_EQ(content.size() % 2, 0);
    EXPECT_GE(content.size() / 2, 6);
    EXPECT_LE(content.size() / 2, 10);
}

TEST(PlaceholderPictures, HaveTheirSizes) {
    struct Expect {
        const char* file;
        int width, height;
    };
    const Expect pictures[] = {
        {"AVI.jpg", 640, 480}, {"MPEG.jpg", 640, 480}, {"damaged.jpg", 640, 480}, {"noimage.jpg", 320, 240}};
    for (const auto& p : pictures) {
        const QImage image(resources() + "/" + p.file, "JPG");
        ASSERT_FALSE(image.isNull()) << p.file;
        EXPECT_EQ(image.size(), QSize(p.width, p.height)) << p.file;
    }
}

}  // namespace
