// Every skin folder under resources/Skins must work in every window: each bitmap has the size the
// window expects, every cut and colour sample lies inside its sheet, pressed images differ from
// resting ones, and every sampled text colour is readable on what it is drawn over.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "skin/skin_geometry.h"

namespace {

using quillaby::skin::fitsIn;
using quillaby::skin::SkinPoint;
using quillaby::skin::SkinRect;
using quillaby::skin::SkinSize;
namespace mw = quillaby::skin::main_window;
namespace pw = quillaby::skin::progress_window;
namespace mb = quillaby::skin::message_box;
namespace od = quillaby::skin::options_dialog;

// QUILLABY_RESOURCES is a string literal, joined to "/Skins" by literal concatenation inside
// QStringLiteral.
QString skinsFolder() { return QStringLiteral(QUILLABY_RESOURCES "/Skins"); }

// Every subfolder, sorted by name, counts as a skin; the list parameterises SkinSheetTest below,
// so a new folder is tested without changing code.
std::vector<std::string> installedSkins() {
    std::vector<std::string> skins;
    for (const QString& name : QDir(skinsFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        skins.push_back(name.toStdString());
    return skins;
}

QString skinFile(const std::string& skin, const char* file) {
    return skinsFolder() + "/" + QString::fromStdString(skin) + "/" + file;
}

// Forces Qt's BMP reader; a missing or unreadable file gives a null QImage, which the tests check
// before using it.
QImage load(const std::string& skin, const char* file) { return QImage(skinFile(skin, file), "BMP"); }

// The header says what a reader that is not Qt will meet: "BM", uncompressed, 24 bits a pixel.
struct BmpHeader {
    // Each field starts at a value no valid header gives, so an unopenable or short file fails all
    // three checks.
    bool magic = false;
    int bitsPerPixel = 0;
    int compression = -1;
};

BmpHeader readHeader(const QString& path) {
    QFile file(path);
    BmpHeader header;
    if (!file.open(QIODevice::ReadOnly)) return header;
    // 34 bytes reach through the compression field: the 14-byte file header, then the info
    // header's width, height and planes, the bit count at offset 28 (2 bytes) and the compression
    // at offset 30 (4 bytes), all little-endian.
    const QByteArray bytes = file.read(34);
    if (bytes.size() < 34) return header;
    header.magic = bytes.startsWith("BM");
    header.bitsPerPixel = qFromLittleEndian<quint16>(bytes.constData() + 28);
    header.compression = int(qFromLittleEndian<quint32>(bytes.constData() + 30));
    return header;
}

// Qt gives 0 to any pixel outside the image, so a cut that misses its sheet still returns an
// image; fitsIn is checked separately.
QImage cut(const QImage& sheet, SkinRect r) { return sheet.copy(r.x, r.y, r.w, r.h); }

// Each channel is linearised (values up to 0.03928 divided by 12.92, higher ones raised through
// the 2.4 power) and then weighted; white gives 1 and black gives 0.
double luminance(QColor c) {
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// Lighter over darker, each plus 0.05, so the argument order does not matter. The result runs from
// 1 for equal colours to 21 for black on white (1.05 / 0.05).
double contrast(QColor a, QColor b) {
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    return la > lb ? la / lb : lb / la;
}

QColor pixel(const QImage& image, SkinPoint p) { return image.pixelColor(p.x, p.y); }
// Integer halves: a 7 x 4 rect at (10, 20) is sampled at (13, 22).
QColor centre(const QImage& image, SkinRect r) { return image.pixelColor(r.x + r.w / 2, r.y + r.h / 2); }

class SkinSheetTest : public ::testing::TestWithParam<std::string> {};

// SkinsLookDifferent below also needs at least two skins.
TEST(SkinFolders, TheDefaultAndAtLeastOneOtherSkinAreInstalled) {
    const auto skins = installedSkins();
    ASSERT_NE(std::find(skins.begin(), skins.end(), "~Default"), skins.end());
    EXPECT_GE(skins.size(), 2u);
}

TEST_P(SkinSheetTest, EveryBitmapIsAnUncompressed24BitBmpOfItsWindowsSize) {
    struct Expect {
        const char* file;
        SkinSize size;
        // Button sheets need only reach their minimum size, since pieces are cut from them.
        bool exact;  // backgrounds are painted unstretched, so they match the window exactly
    };
    const Expect files[] = {
        {"mainfrm.bmp", mw::windowSize, true}, {"mainbtns.bmp", mw::sheetMinSize, false},
        {"optnfrm.bmp", od::windowSize, true}, {"optnbtns.bmp", od::sheetMinSize, false},
        {"progfrm.bmp", pw::windowSize, true}, {"progbtns.bmp", pw::sheetMinSize, false},
        {"msgfrm.bmp", mb::windowSize, true},  {"msgbtns.bmp", mb::sheetMinSize, false},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        // The header is read from the raw file to check its bytes; load then checks that Qt
        // decodes the same file.
        const BmpHeader header = readHeader(skinFile(GetParam(), f.file));
        EXPECT_TRUE(header.magic);
        EXPECT_EQ(header.bitsPerPixel, 24);
        EXPECT_EQ(header.compression, 0);
        const QImage image = load(GetParam(), f.file);
        ASSERT_FALSE(image.isNull());
        if (f.exact) {
            EXPECT_EQ(image.width(), f.size.w);
            EXPECT_EQ(image.height(), f.size.h);
        } else {
            EXPECT_GE(image.width(), f.size.w);
            EXPECT_GE(image.height(), f.size.h);
        }
    }
}

TEST_P(SkinSheetTest, EveryCutAndSampleLiesInsideItsSheet) {
    struct Sheet {
        const char* file;
        std::vector<SkinRect> cuts;
        std::vector<SkinPoint> samples;
    };
    std::vector<Sheet> sheets = {
        {"mainbtns.bmp",
         {mw::toolbarRest, mw::thumbnailsButtonOn, mw::indexButtonOn, mw::stepButtonRest,
          mw::stepButtonUpperPressed, mw::stepButtonLowerPressed, mw::minimiseRest, mw::closeRest,
          mw::minimisePressed, mw::closePressed},
         {mw::fieldBackSample, mw::fieldTextSample, mw::titleTextSample}},
        {"progbtns.bmp",
         {pw::emptyBar, pw::fullBar, pw::cancelRest, pw::cancelPressed},
         {pw::emptyTextSample, pw::fullTextSample, pw::statusTextSample}},
        {"msgbtns.bmp",
         {mb::buttonRest[0], mb::buttonRest[1], mb::buttonPressed[0], mb::buttonPressed[1], mb::closeRest,
          mb::closePressed},
         {mb::messageTextSample, mb::titleTextSample}},
        {"optnbtns.bmp",
         {od::buttonRest[0], od::buttonRest[1], od::buttonPressed[0], od::buttonPressed[1], od::leftArrowRest,
          od::rightArrowRest, od::leftArrowPressed, od::rightArrowPressed, od::thumbRest, od::thumbPressed,
          od::checkBoxImage[0], od::checkBoxImage[1], od::closeRest, od::closePressed, od::stepButtonRest,
          od::stepButtonUpperPressed, od::stepButtonLowerPressed},
         {od::fieldBackSample, od::fieldTextSample}},
    };
    // toolbarButtonPressed is an array, so it is appended in a loop to the main sheet, sheets[0].
    for (const SkinRect& r : mw::toolbarButtonPressed) sheets[0].cuts.push_back(r);
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(sheet.file);
        const QImage image = load(GetParam(), sheet.file);
        ASSERT_FALSE(image.isNull());
        // Cuts are checked against the sheet's actual size, not the minimum from the size test.
        const SkinSize size{image.width(), image.height()};
        for (const SkinRect& r : sheet.cuts)
            EXPECT_TRUE(fitsIn(r, size)) << r.x << "," << r.y << " " << r.w << "x" << r.h;
        for (const SkinPoint& p : sheet.samples) EXPECT_TRUE(fitsIn(p, size)) << p.x << "," << p.y;
    }
}

TEST_P(SkinSheetTest, PressedImagesDifferFromRestingOnes) {
    const QImage main = load(GetParam(), "mainbtns.bmp");
    const QImage progress = load(GetParam(), "progbtns.bmp");
    const QImage message = load(GetParam(), "msgbtns.bmp");
    const QImage options = load(GetParam(), "optnbtns.bmp");
    struct Pair {
        const char* name;
        // A reference to one of the four sheets above, which outlive pairs.
        const QImage& sheet;
        SkinRect rest, pressed;
    };
    std::vector<Pair> pairs = {
        {"step upper", main, mw::stepButtonRest, mw::stepButtonUpperPressed},
        {"step lower", main, mw::stepButtonRest, mw::stepButtonLowerPressed},
        {"main minimise", main, mw::minimiseRest, mw::minimisePressed},
        {"main close", main, mw::closeRest, mw::closePressed},
        {"thumbnails on", main, mw::toolbarButtonRest[mw::thumbnailsButton], mw::thumbnailsButtonOn},
        {"index on", main, mw::toolbarButtonRest[mw::indexButton], mw::indexButtonOn},
        {"progress bar fill", progress, pw::emptyBar, pw::fullBar},
        {"progress cancel", progress, pw::cancelRest, pw::cancelPressed},
        {"message yes", message, mb::buttonRest[0], mb::buttonPressed[0]},
        {"message no", message, mb::buttonRest[1], mb::buttonPressed[1]},
        {"message close", message, mb::closeRest, mb::closePressed},
        {"options ok", options, od::buttonRest[0], od::buttonPressed[0]},
        {"options cancel", options, od::buttonRest[1], od::buttonPressed[1]},
        {"left arrow", options, od::leftArrowRest, od::leftArrowPressed},
        {"right arrow", options, od::rightArrowRest, od::rightArrowPressed},
        {"thumb", options, od::thumbRest, od::thumbPressed},
        {"check box", options, od::checkBoxImage[0], od::checkBoxImage[1]},
        {"options close", options, od::closeRest, od::closePressed},
        {"options step upper", options, od::stepButtonRest, od::stepButtonUpperPressed},
        {"options step lower", options, od::stepButtonRest, od::stepButtonLowerPressed},
    };
    // One pair for each of the toolbarButtonCount buttons.
    for (int i = 0; i < mw::toolbarButtonCount; ++i)
        pairs.push_back({"toolbar button", main, mw::toolbarButtonRest[i], mw::toolbarButtonPressed[i]});
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.name);
        // QImage equality compares the two cuts pixel by pixel; equal rest and pressed cuts fail.
        EXPECT_NE(cut(p.sheet, p.rest), cut(p.sheet, p.pressed));
    }
}

// Text is drawn in a sampled colour over a background the window or the sheet supplies; each
// pair must stay readable (4.5:1, the usual threshold for body text).
TEST_P(SkinSheetTest, SampledTextColoursAreReadableOnWhatTheyAreDrawnOver) {
    const QImage mainFrame = load(GetParam(), "mainfrm.bmp");
    const QImage main = load(GetParam(), "mainbtns.bmp");
    const QImage progressFrame = load(GetParam(), "progfrm.bmp");
    const QImage progress = load(GetParam(), "progbtns.bmp");
    const QImage messageFrame = load(GetParam(), "msgfrm.bmp");
    const QImage message = load(GetParam(), "msgbtns.bmp");
    const QImage optionsFrame = load(GetParam(), "optnfrm.bmp");
    const QImage options = load(GetParam(), "optnbtns.bmp");
    // The row sampled behind the bar text lies 7 pixels below barTextY; for the full bar the same
    // offset is added to fullBar.y.
    const SkinPoint barTextRow{pw::emptyBar.w / 2, pw::barTextY + 7};
    struct Pair {
        const char* name;
        QColor text, back;
    };
    // Text colours come from sample points in the button sheets. Backgrounds come either from a
    // sample point in the same sheet or from the centre of a label rectangle on the frame bitmap.
    const Pair pairs[] = {
        {"main fields", pixel(main, mw::fieldTextSample), pixel(main, mw::fieldBackSample)},
        {"main status", pixel(main, mw::fieldTextSample), centre(mainFrame, mw::statusLabel)},
        {"main title", pixel(main, mw::titleTextSample), centre(mainFrame, mw::titleLabel)},
        {"progress status", pixel(progress, pw::statusTextSample), centre(progressFrame, pw::statusLabel)},
        {"bar text empty", pixel(progress, pw::emptyTextSample), pixel(progress, barTextRow)},
        {"bar text full", pixel(progress, pw::fullTextSample),
         pixel(progress, {barTextRow.x, pw::fullBar.y + barTextRow.y})},
        {"message text", pixel(message, mb::messageTextSample), centre(messageFrame, mb::messageLabel)},
        {"message title", pixel(message, mb::titleTextSample), centre(messageFrame, mb::titleLabel)},
        {"options fields", pixel(options, od::fieldTextSample), pixel(options, od::fieldBackSample)},
        {"options values", pixel(options, od::fieldTextSample),
         centre(optionsFrame, od::sliders[0].valueLabel)},
    };
    // With the ratio above, 4.5 lets mid grey on black pass but not mid grey on white.
    for (const auto& p : pairs)
        EXPECT_GE(contrast(p.text, p.back), 4.5)
            << p.name << ": " << p.text.name().toStdString() << " on " << p.back.name().toStdString();
}

// The preview draws photos over the backdrop under its area, and its own "no picture" mark only
// while empty: a mark painted into the backdrop would show beside or behind a narrow photo.
TEST_P(SkinSheetTest, ThePreviewBackdropIsPlain) {
    const QImage mainFrame = load(GetParam(), "mainfrm.bmp");
    ASSERT_FALSE(mainFrame.isNull());
    // Every pixel of the preview area is compared with its top-left pixel; a single pixel of a
    // drawn mark makes others non-zero.
    const QImage backdrop = cut(mainFrame, mw::previewArea);
    const QRgb well = backdrop.pixel(0, 0);
    int others = 0;
    for (int y = 0; y < backdrop.height(); ++y)
        for (int x = 0; x < backdrop.width(); ++x) others += backdrop.pixel(x, y) != well;
    EXPECT_EQ(others, 0);
}

// The twins a high-density screen draws: the same picture at twice the size. Halved again they
// match the plain bitmap closely (a piece drawn in the wrong place would not), and the colour
// samples cover a whole 2 x 2 block, so a twin sampled anywhere in a skin pixel reads the same.
TEST_P(SkinSheetTest, EveryBitmapHasATwinAtTwiceTheSize) {
    // optncaps.bmp is checked only here; the size and cut tests above do not list it.
    const char* const files[] = {"mainfrm.bmp", "mainbtns.bmp", "optnfrm.bmp", "optnbtns.bmp", "optncaps.bmp",
                                 "progfrm.bmp", "progbtns.bmp", "msgfrm.bmp",  "msgbtns.bmp"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        const QString name = QString::fromLatin1(file);
        const QByteArray twinName = (name.left(name.size() - 4) + QStringLiteral("@2x.bmp")).toLatin1();
        const BmpHeader header = readHeader(skinFile(GetParam(), twinName.constData()));
        EXPECT_TRUE(header.magic);
        EXPECT_EQ(header.bitsPerPixel, 24);
        // Both images are converted to one format, so pixelColor compares like with like.
        const QImage plain = load(GetParam(), file).convertToFormat(QImage::Format_RGB32);
        const QImage twin = load(GetParam(), twinName.constData()).convertToFormat(QImage::Format_RGB32);
        // The pixel loop below reads the halved twin at every plain coordinate, so a wrong twin
        // size stops the case here.
        ASSERT_EQ(twin.size(), plain.size() * 2);
        // Smooth scaling blends each 2 x 2 block of the twin into one pixel.
        const QImage halved = twin.scaled(plain.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        double total = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x) {
                const QColor a = plain.pixelColor(x, y);
                const QColor b = halved.pixelColor(x, y);
                total += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                         std::abs(a.blue() - b.blue());
            }
        // The mean absolute difference per channel, on a 0 to 255 scale, over all pixels; it must
        // stay under 6.
        const double meanDifference = total / (3.0 * plain.width() * plain.height());
        EXPECT_LT(meanDifference, 6.0);
    }
    const std::pair<const char*, std::vector<SkinPoint>> samples[] = {
        {"mainbtns", {mw::fieldBackSample, mw::fieldTextSample, mw::titleTextSample}},
        {"progbtns", {pw::emptyTextSample, pw::fullTextSample, pw::statusTextSample}},
        {"msgbtns", {mb::messageTextSample, mb::titleTextSample}},
        {"optnbtns", {od::fieldBackSample, od::fieldTextSample}},
    };
    for (const auto& [sheet, points] : samples) {
        const QImage plain = load(GetParam(), (std::string(sheet) + ".bmp").c_str());
        const QImage twin = load(GetParam(), (std::string(sheet) + "@2x.bmp").c_str());
        for (const SkinPoint& p : points)
            for (const SkinPoint& d : {SkinPoint{0, 0}, SkinPoint{1, 0}, SkinPoint{0, 1}, SkinPoint{1, 1}})
                EXPECT_EQ(twin.pixelColor(2 * p.x + d.x, 2 * p.y + d.y), plain.pixelColor(p.x, p.y))
                    << sheet << " " << p.x << "," << p.y;
    }
}

// Each skin folder name becomes a test name with every character that is not a letter or digit
// dropped: ~Default becomes Default. A name with nothing left falls back to "Skin" plus its index.
INSTANTIATE_TEST_SUITE_P(Installed, SkinSheetTest, ::testing::ValuesIn(installedSkins()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             std::string name;
                             for (char c : param.param)
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             return name.empty() ? std::string("Skin") + std::to_string(param.index) : name;
                         });

// Each skin is compared only with the first in sorted order, not with every other skin.
TEST(SkinFolders, SkinsLookDifferent) {
    const auto skins = installedSkins();
    ASSERT_GE(skins.size(), 2u);
    for (std::size_t i = 1; i < skins.size(); ++i) {
        EXPECT_NE(load(skins[0], "mainfrm.bmp"), load(skins[i], "mainfrm.bmp")) << skins[i];
        EXPECT_NE(load(skins[0], "mainbtns.bmp"), load(skins[i], "mainbtns.bmp")) << skins[i];
    }
}

}  // namespace
