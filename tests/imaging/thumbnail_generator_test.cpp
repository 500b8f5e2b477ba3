#include "imaging/thumbnail_generator.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>

#include "imaging/index_image.h"
#include "tests/imaging/imaging_test_support.h"

namespace quillaby::imaging {
namespace {

namespace fs = std::filesystem;
using test::Rgb;

const Rgb kRed{255, 0, 0};
const Rgb kGreen{0, 255, 0};
const Rgb kBlue{0, 0, 255};
const Rgb kAviColour{250, 160, 0};
const Rgb kMpegColour{120, 0, 200};

// A folder's job laid out as the album layout does: thumbnails in index/, movies from the
// application folder's placeholders, the index image in ../Album/img/.
struct FolderJob {
    std::string imageFolder;  // ends in "/"
    std::string applicationFolder;
    std::vector<std::string> photos;
    std::vector<std::string> movies;
    std::string indexImageSource;
    std::string damagedPlaceholder;
    int thumbnailSize = 160;
    float indexImageSize = 320;

    static std::string thumbnailName(const std::string& name) {
        const size_t dot = name.rfind('.');
        return (dot == std::string::npos ? name + "." : name.substr(0, dot + 1)) + "jpg";
    }
    ThumbnailJob build() const {
        ThumbnailJob job;
        job.thumbnailFolder = imageFolder + "index/";
        for (const auto& name : photos)
            job.photos.push_back(
                {name, imageFolder + name, job.thumbnailFolder + thumbnailName(name), "", ""});
        for (const auto& name : movies) {
            const bool avi = name.size() >= 4 && (name.substr(name.size() - 4) == ".avi" ||
                                                  name.substr(name.size() - 4) == ".AVI");
            job.movies.push_back({name, applicationFolder + (avi ? "/AVI.jpg" : "/MPEG.jpg"),
                                  job.thumbnailFolder + thumbnailName(name), "", ""});
        }
        const fs::path folder = fs::path(imageFolder).parent_path();
        job.indexImage = IndexImageTarget{
            indexImageSource, imageFolder + indexImageSource,
            (folder.parent_path() / "Album/img" / (folder.filename().string() + ".jpg")).string()};
        job.damagedPlaceholder = damagedPlaceholder;
        job.thumbnailSize = thumbnailSize;
        job.indexImageLongSide = indexImageLongSide(indexImageSize);
        return job;
    }
};

// A collection folder with one album folder "Trip/" and an application folder that holds the two
// movie placeholders, each of one colour.
class ThumbnailGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_root.folder() + "Trip");
        fs::create_directories(m_root.folder() + "app");
        test::saveJpeg(test::solidPicture(64, 48, kAviColour), m_root.folder() + "app/AVI.jpg");
        test::saveJpeg(test::solidPicture(64, 48, kMpegColour), m_root.folder() + "app/MPEG.jpg");
        m_job.imageFolder = m_root.folder() + "Trip/";
        m_job.applicationFolder = m_root.folder() + "app";
    }

    std::string photo(const std::string& name) const { return m_job.imageFolder + name; }
    std::string thumbnail(const std::string& name) const { return m_job.imageFolder + "index/" + name; }
    void addPhoto(const std::string& name, Rgb colour, int width = 80, int height = 60) {
        test::saveJpeg(test::solidPicture(width, height, colour), photo(name));
        m_job.photos.push_back(name);
    }
    void addMovie(const std::string& name) {
        test::writeBytes(photo(name), {'R', 'I', 'F', 'F'});
        m_job.movies.push_back(name);
    }
    // The colour in the middle of a written thumbnail.
    Rgb colourOf(const std::string& thumbnailName) const {
        const auto picture = test::load(thumbnail(thumbnailName));
        return test::pixelAt(picture, picture.width() / 2, picture.height() / 2);
    }
    bool looksLike(const std::string& thumbnailName, Rgb colour) const {
        return test::colourDistance(colourOf(thumbnailName), colour) < 12;
    }

    test::TempFolder m_root;
    FolderJob m_job;
};

TEST_F(ThumbnailGeneratorTest, ReportsEachPhotoAndMovieInOrder) {
    addPhoto("b.jpg", kRed);
    addPhoto("Holiday.JPEG", kGreen, 1600, 1200);
    test::saveJpeg(test::solidPicture(50, 100, kBlue),
                   photo("scan.gif"));  // the content decides, not the name
    m_job.photos.push_back("scan.gif");
    addMovie("Clip.AVI");
    addMovie("party.mpeg");
    m_job.indexImageSource = "b.jpg";

    test::RecordingHost host;
    const core::JobResult result = createThumbnails(m_job.build(), host);

    EXPECT_TRUE(result.ok());
    EXPECT_EQ(host.percents, (std::vector<int>{0, 33, 66, 100, 50, 100}));
    EXPECT_EQ(
        host.lines("status:"),
        (std::vector<std::string>{
            "Creating Thumbnails...", "Creating Thumbnails... b.jpg", "Creating Thumbnails... Holiday.JPEG",
            "Creating Thumbnails... scan.gif", "Creating Movie Placeholders... Clip.AVI",
            "Creating Movie Placeholders... party.mpeg", "Creating Index Image... b.jpg"}));
    EXPECT_EQ(host.lines("main:"), std::vector<std::string>{"Thumbnails created!"});
    EXPECT_EQ(host.events.back(), "pump");
    EXPECT_TRUE(looksLike("b.jpg", kRed));
    EXPECT_TRUE(looksLike("Holiday.jpg", kGreen));
    EXPECT_EQ(test::sizeOf(test::load(thumbnail("Holiday.jpg"))), (PixelSize{160, 120}));
    EXPECT_EQ(test::sizeOf(test::load(thumbnail("scan.jpg"))), (PixelSize{80, 160}));
    EXPECT_TRUE(looksLike("Clip.jpg", kAviColour));
    EXPECT_EQ(test::sizeOf(test::load(thumbnail("Clip.jpg"))), (PixelSize{160, 120}));
    EXPECT_TRUE(looksLike("party.jpg", kMpegColour));
    EXPECT_EQ(test::sizeOf(test::load(m_root.folder() + "Album/img/Trip.jpg")), (PixelSize{320, 240}));
    // Nothing but the thumbnails is left in the folder (no temporary files).
    EXPECT_EQ(std::distance(fs::directory_iterator(m_job.imageFolder + "index"), fs::directory_iterator()),
              5);
}

TEST_F(ThumbnailGeneratorTest, EmptyFolderStillMakesTheFolderAndFinishes) {
    test::RecordingHost host;
    EXPECT_TRUE(createThumbnails(m_job.build(), host).ok());
    EXPECT_TRUE(fs::is_directory(m_job.imageFolder + "index"));
    EXPECT_EQ(host.percents, std::vector<int>{0});
    EXPECT_EQ(host.lines("main:"), std::vector<std::string>{"Thumbnails created!"});
    EXPECT_TRUE(fs::is_directory(m_root.folder() + "Album/img"));
}

// Files that share a thumbnail name end as a run in list order leaves them: the last one written
// wins, and a photo that fails leaves no picture of another file under its name.
TEST_F(ThumbnailGeneratorTest, SharedThumbnailNamesEndAsInListOrder) {
    struct Case {
        const char* title;
        bool gifFails;
        bool jpgFails;
        bool movie;
        std::optional<Rgb> expected;
    };
    const Case cases[] = {
        {"jpg after gif", false, false, false, kGreen},
        {"movie replaces both", false, false, true, kAviColour},
        {"failed jpg leaves nothing", false, true, false, std::nullopt},
        {"failed gif then jpg", true, false, false, kGreen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        fs::remove_all(m_job.imageFolder);
        fs::create_directories(m_job.imageFolder);
        m_job.photos.clear();
        m_job.movies.clear();
        // Many photos ahead of the pair so that the workers finish them out of order.
        for (int i = 0; i < 6; ++i) addPhoto("0" + std::to_string(i) + ".jpg", kBlue, 900, 700);
        addPhoto("a.gif", kRed, 900, 700);
        addPhoto("a.jpg", kGreen, 40, 30);
        if (c.gifFails) test::writeBytes(photo("a.gif"), {1, 2, 3});
        if (c.jpgFails) test::writeBytes(photo("a.jpg"), {});
        if (c.movie) addMovie("a.avi");

        test::RecordingHost host;
        const core::JobResult result = createThumbnails(m_job.build(), host);
        EXPECT_EQ(result.failedPictures, int(c.gifFails) + int(c.jpgFails));
        if (c.expected) {
            EXPECT_TRUE(looksLike("a.jpg", *c.expected))
                << colourOf("a.jpg")[0] << "," << colourOf("a.jpg")[1] << "," << colourOf("a.jpg")[2];
        } else {
            EXPECT_FALSE(fs::exists(thumbnail("a.jpg")));
        }
    }
}

// A photo cut short gets the thumbnail of what could be read and is reported as damaged, and the
// run still succeeds; an empty one is reported, counted and gets the damaged-photo picture, or, when the
// job names none, no thumbnail (one left from an earlier run would show a stale picture).
TEST_F(ThumbnailGeneratorTest, DamagedPhotosAreWarnedAboutOrSubstituted) {
    const Rgb kSubstituteColour{90, 90, 90};
    test::saveJpeg(test::solidPicture(64, 48, kSubstituteColour), m_root.folder() + "app/damaged.jpg");
    for (bool substitute : {true, false}) {
        SCOPED_TRACE(substitute ? "with a substitute" : "without one");
        fs::remove_all(m_job.imageFolder);
        fs::create_directories(m_job.imageFolder);
        m_job.photos.clear();
        m_job.damagedPlaceholder = substitute ? m_root.folder() + "app/damaged.jpg" : "";
        addPhoto("a.jpg", kRed);
        addPhoto("b-cut.jpg", kRed, 600, 400);
        addPhoto("c-empty.jpg", kRed);
        addPhoto("d.jpg", kGreen);
        auto bytes = test::readBytes(photo("b-cut.jpg"));
        bytes.resize(bytes.size() / 2);
        test::writeBytes(photo("b-cut.jpg"), bytes);
        test::writeBytes(photo("c-empty.jpg"), {});
        // A thumbnail of an earlier run, when the photo was still whole.
        fs::create_directories(m_job.imageFolder + "index");
        test::saveJpeg(test::solidPicture(16, 12, kBlue), thumbnail("c-empty.jpg"));

        test::RecordingHost host;
        const core::JobResult result = createThumbnails(m_job.build(), host);

        EXPECT_TRUE(result.completed());
        EXPECT_EQ(result.failedPictures, 1);
        EXPECT_EQ(host.lines("failed:"), std::vector<std::string>{photo("c-empty.jpg")});
        EXPECT_EQ(host.failureReasons[photo("c-empty.jpg")], "the file is empty");
        EXPECT_EQ(host.lines("damaged:"), std::vector<std::string>{photo("b-cut.jpg")});
        EXPECT_EQ(host.damageWarnings[photo("b-cut.jpg")],
                  "damaged: the picture ends early; the thumbnail shows what could be read");
        EXPECT_TRUE(host.warnings.empty()) << "one message for the run is the caller's";
        EXPECT_EQ(result.damagedPictures, 1);
        const std::vector<core::PictureNote> notes{
            {"b-cut.jpg", "damaged: the picture ends early; the thumbnail shows what could be read"}};
        EXPECT_EQ(result.damageNotes, notes);
        EXPECT_EQ(host.percents, (std::vector<int>{0, 25, 50, 75, 100}));
        const auto cut = test::load(thumbnail("b-cut.jpg"));
        EXPECT_EQ(test::sizeOf(cut), (PixelSize{160, 107}));
        EXPECT_LT(test::colourDistance(test::pixelAt(cut, 80, 10), kRed), 20)
            << "the part that could be read";
        if (substitute) {
            EXPECT_TRUE(looksLike("c-empty.jpg", kSubstituteColour));
            EXPECT_EQ(test::sizeOf(test::load(thumbnail("c-empty.jpg"))), (PixelSize{160, 120}));
        } else {
            EXPECT_FALSE(fs::exists(thumbnail("c-empty.jpg")));
        }
        EXPECT_TRUE(looksLike("a.jpg", kRed));
        EXPECT_TRUE(looksLike("d.jpg", kGreen));
        EXPECT_EQ(host.lines("main:"), std::vector<std::string>{"Thumbnails created! 1 failed, 1 damaged."});
    }
}

// A movie whose frame cannot be had is shown by its placeholder and reported as damaged, as is a
// photo cut short; a damaged photo whose thumbnail cannot be written is a failure alone, since it
// shows nothing. A movie of sound alone is not damaged: its placeholder stands for it unremarked.
TEST_F(ThumbnailGeneratorTest, DamagedIsReportedOnlyForWhatIsShown) {
    addPhoto("a.jpg", kRed);
    for (const char* name : {"cut.jpg", "blocked.jpg"}) {
        fs::copy_file(std::string(QUILLABY_TEST_DATA) + "/truncated-at-half.jpg", photo(name));
        m_job.photos.push_back(name);
    }
    fs::copy_file(std::string(QUILLABY_TEST_DATA) + "/truncated.mp4", photo("clip.mp4"));
    fs::copy_file(std::string(QUILLABY_TEST_DATA) + "/audio-only.mp4", photo("sound.mp4"));
    m_job.movies.push_back("clip.mp4");
    m_job.movies.push_back("sound.mp4");
    fs::create_directories(thumbnail("blocked.jpg"));  // a folder where the file should go
    ThumbnailJob job = m_job.build();
    job.movies[0].movie = photo("clip.mp4");
    job.movies[1].movie = photo("sound.mp4");

    test::RecordingHost host;
    const core::JobResult result = createThumbnails(job, host);

    EXPECT_TRUE(host.warnings.empty());
    EXPECT_EQ(host.failedPictures, std::vector<std::string>{photo("blocked.jpg")});
    auto damaged = host.lines("damaged:");
    std::sort(damaged.begin(), damaged.end());
    EXPECT_EQ(damaged, (std::vector<std::string>{photo("clip.mp4"), photo("cut.jpg")}));
    EXPECT_TRUE(host.damageWarnings[photo("clip.mp4")].starts_with("no frame could be shown (the picture"))
        << host.damageWarnings[photo("clip.mp4")];
    EXPECT_TRUE(looksLike("sound.jpg", kMpegColour));
    EXPECT_TRUE(host.damageWarnings[photo("clip.mp4")].ends_with("the movie placeholder stands for it."));
    EXPECT_TRUE(looksLike("clip.jpg", kMpegColour));
    EXPECT_EQ(result.damagedPictures, 2);
    EXPECT_EQ(result.damageNotes.size(), 2u);
    EXPECT_EQ(result.failedPictures, 1);
    EXPECT_EQ(host.lines("main:"), std::vector<std::string>{"Thumbnails created! 1 failed, 2 damaged."});

    // Damage alone is no failure; a host that told each picture in full leaves nothing to repeat.
    fs::remove(thumbnail("blocked.jpg"));
    test::RecordingHost terminal;
    terminal.damageToldInFull = true;
    const core::JobResult told = createThumbnails(job, terminal);
    EXPECT_TRUE(told.ok());
    EXPECT_EQ(told.damagedPictures, 3);
    EXPECT_TRUE(told.damageNotes.empty());
    EXPECT_EQ(terminal.lines("main:"),
              std::vector<std::string>{"Thumbnails created! 3 pictures are damaged."});
}

TEST_F(ThumbnailGeneratorTest, UnwritableThumbnailIsReportedWithItsCauseAndGoesOn) {
    addPhoto("a.jpg", kRed);
    addPhoto("b.jpg", kGreen);
    fs::create_directories(thumbnail("a.jpg"));  // a folder where the file should go
    test::RecordingHost host;
    const core::JobResult result = createThumbnails(m_job.build(), host);
    EXPECT_TRUE(host.lines("warning:").empty()) << "one message for the run is the caller's";
    EXPECT_EQ(host.failedPictures, std::vector<std::string>{photo("a.jpg")});
    EXPECT_FALSE(host.failureReasons[photo("a.jpg")].empty());
    EXPECT_EQ(result.failedPictures, 1);
    ASSERT_EQ(result.failureNotes.size(), 1u);
    EXPECT_EQ(result.failureNotes[0].name, "a.jpg");
    EXPECT_EQ(host.lines("main:"), std::vector<std::string>{"Thumbnails created! 1 failed."});
    EXPECT_TRUE(looksLike("b.jpg", kGreen));
}

TEST_F(ThumbnailGeneratorTest, AFileNamedIndexFailsEveryPictureWithThatCause) {
    for (int i = 0; i < 5; ++i) addPhoto("p" + std::to_string(i) + ".jpg", kRed);
    fs::remove_all(fs::path(thumbnail("p0.jpg")).parent_path());
    std::ofstream(fs::path(thumbnail("p0.jpg")).parent_path()) << "in the way";
    test::RecordingHost host;
    const core::JobResult result = createThumbnails(m_job.build(), host);
    EXPECT_TRUE(host.lines("warning:").empty());
    EXPECT_EQ(result.failedPictures, 5);
    EXPECT_EQ(host.failedPictures.size(), 5u);
    // The first by name, whatever order the writes ended in.
    const std::string cause = "Failed to save to JPG: index is a file, not a folder";
    const std::vector<core::PictureNote> first{{"p0.jpg", cause}, {"p1.jpg", cause}, {"p2.jpg", cause}};
    EXPECT_EQ(result.failureNotes, first);
}

// A file size limit holds for root too, so this fault can be made wherever the test runs: the
// index image is written into a full disk, while the thumbnails still fit.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int);
};

TEST_F(ThumbnailGeneratorTest, UnwritableIndexImageIsAFailedPictureAndKeepsTheEarlierImage) {
    addPhoto("a.jpg", kRed);
    test::saveJpeg(test::photoLikePicture(640, 480), photo("b.jpg"));
    m_job.photos.push_back("b.jpg");
    const std::string indexImage = m_root.folder() + "Album/img/Trip.jpg";

    m_job.indexImageSource = "a.jpg";
    test::RecordingHost first;
    ASSERT_TRUE(createThumbnails(m_job.build(), first).ok());
    ASSERT_TRUE(fs::exists(indexImage));

    // b.jpg becomes the index image, at a size whose picture does not fit under the limit.
    m_job.indexImageSource = "b.jpg";
    m_job.indexImageSize = 640;
    core::JobResult result;
    test::RecordingHost host;
    {
        const FileSizeLimit limit(16 * 1024);
        result = createThumbnails(m_job.build(), host);
    }
    EXPECT_EQ(result.failedPictures, 1);
    EXPECT_FALSE(result.ok());
    // Left for the run's one message at its end, with the cause; no message of its own.
    EXPECT_TRUE(result.indexImageFailure.starts_with("Failed to save to JPG: Cannot write " + indexImage))
        << result.indexImageFailure;
    EXPECT_TRUE(host.lines("warning:").empty());
    // The earlier picture stays, still naming its own photo, so the next run makes it again.
    EXPECT_EQ(indexImageSourceName(indexImage), std::optional<std::string>("a.jpg"));
    EXPECT_TRUE(looksLike("a.jpg", kRed));
    EXPECT_TRUE(fs::exists(thumbnail("b.jpg")));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_root.folder() + "Album/img"), fs::directory_iterator()),
              1);  // no temporary file either
    fs::remove(indexImage);

    // A folder where the picture should go fails the same way and is left alone.
    fs::create_directories(indexImage);
    test::RecordingHost blocked;
    const core::JobResult intoFolder = createThumbnails(m_job.build(), blocked);
    EXPECT_EQ(intoFolder.failedPictures, 1);
    EXPECT_TRUE(intoFolder.indexImageFailure.starts_with("Failed to save to JPG"))
        << intoFolder.indexImageFailure;
    EXPECT_TRUE(blocked.lines("warning:").empty());
    EXPECT_TRUE(fs::is_directory(indexImage));
}

TEST_F(ThumbnailGeneratorTest, CancelStopsBeforeTheNextPhoto) {
    for (int i = 0; i < 8; ++i) addPhoto("p" + std::to_string(i) + ".jpg", kRed, 1200, 900);
    addMovie("m.avi");
    m_job.indexImageSource = "p0.jpg";
    for (int cancelAfter : {1, 3}) {
        SCOPED_TRACE(cancelAfter);
        fs::remove_all(m_job.imageFolder + "index");
        test::RecordingHost host(cancelAfter + 1);  // the first doPercent is the 0 at the start
        const core::JobResult result = createThumbnails(m_job.build(), host);
        EXPECT_EQ(result.status, core::JobResult::Status::Cancelled);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(fs::exists(thumbnail("p" + std::to_string(i) + ".jpg")), i < cancelAfter) << i;
        EXPECT_FALSE(fs::exists(thumbnail("m.jpg")));
        EXPECT_FALSE(fs::exists(m_root.folder() + "Album"));
        EXPECT_TRUE(host.lines("main:").empty());
        EXPECT_EQ(host.lines("status:").back(),
                  "Creating Thumbnails... p" + std::to_string(cancelAfter - 1) + ".jpg");
    }
}

TEST_F(ThumbnailGeneratorTest, CancelDuringMoviesStopsBeforeTheNextMovie) {
    addPhoto("p.jpg", kRed);
    addMovie("m1.avi");
    addMovie("m2.mpg");
    test::RecordingHost host(3);  // 0, the photo, the first movie
    EXPECT_EQ(createThumbnails(m_job.build(), host).status, core::JobResult::Status::Cancelled);
    EXPECT_TRUE(fs::exists(thumbnail("m1.jpg")));
    EXPECT_FALSE(fs::exists(thumbnail("m2.jpg")));
    EXPECT_TRUE(host.lines("main:").empty());
}

// A photo rewritten under the same name, even at the same size, gets a fresh thumbnail, through
// the JPEG decoder and through libvips alike.
TEST_F(ThumbnailGeneratorTest, RewrittenPhotoGetsANewThumbnail) {
    addPhoto("same.jpg", kRed);
    test::solidPicture(80, 60, kRed).gifsave(photo("same2.gif").c_str());
    m_job.photos.push_back("same2.gif");
    test::RecordingHost first;
    createThumbnails(m_job.build(), first);
    ASSERT_TRUE(looksLike("same.jpg", kRed));
    ASSERT_TRUE(looksLike("same2.jpg", kRed));
    test::saveJpeg(test::solidPicture(80, 60, kBlue), photo("same.jpg"));
    test::solidPicture(80, 60, kBlue).gifsave(photo("same2.gif").c_str());
    test::RecordingHost second;
    createThumbnails(m_job.build(), second);
    EXPECT_TRUE(looksLike("same.jpg", kBlue));
    EXPECT_TRUE(looksLike("same2.jpg", kBlue));
}

TEST_F(ThumbnailGeneratorTest, MissingPlaceholderIsReported) {
    fs::remove(m_root.folder() + "app/MPEG.jpg");
    addMovie("a.mpg");
    addMovie("b.avi");
    test::RecordingHost host;
    const core::JobResult result = createThumbnails(m_job.build(), host);
    EXPECT_EQ(result.failedPictures, 1);
    EXPECT_EQ(host.lines("failed:"), std::vector<std::string>{m_root.folder() + "app/MPEG.jpg"});
    EXPECT_FALSE(fs::exists(thumbnail("a.jpg")));
    EXPECT_TRUE(looksLike("b.jpg", kAviColour));
}

}  // namespace
}  // namespace quillaby::imaging
