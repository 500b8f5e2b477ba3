// What a run notes of its failed and damaged pictures for the message at its end.

#include "core/job_result.h"

#include <gtest/gtest.h>

namespace quillaby::core {

// Pictures end in the order their writes finish; the message names the first by file name, the
// same ones on every run, and still counts them all.
TEST(JobResultTest, NotesKeepTheFirstPicturesByNameWhateverOrderTheyEnd) {
    JobResult result;
    for (const char* name : {"IMG_3.jpg", "IMG_1.jpg", "img_10.jpg", "IMG_2.jpg", "a.jpg"})
        result.noteFailure(name, "cause");
    const std::vector<PictureNote> failed{
        {"a.jpg", "cause"}, {"IMG_1.jpg", "cause"}, {"img_10.jpg", "cause"}};
    EXPECT_EQ(result.failureNotes, failed);
    EXPECT_EQ(result.failedPictures, 5);
    EXPECT_EQ(result.failedThumbnails, 5);

    for (const char* name : {"c.jpg", "B.jpg", "a.jpg"}) result.noteDamage(name, "cut", false);
    result.noteDamage("0.jpg", "told in full", true);
    const std::vector<PictureNote> damaged{{"a.jpg", "cut"}, {"B.jpg", "cut"}, {"c.jpg", "cut"}};
    EXPECT_EQ(result.damageNotes, damaged);
    EXPECT_EQ(result.damagedPictures, 4);
}

}  // namespace quillaby::core
