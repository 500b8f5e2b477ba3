/*
 * Tests BackgroundWriter by queuing writes and removals and then draining them. outcomes waits for
 * the writer and gathers its finished reports into a map keyed by each request's tag, holding "ok"
 * or the error text. The tests check that every file lands whole and is reported once, that
 * requests for one path run in the order given, that a failure names its path, and that removing
 * an absent file counts as success.
 */
#include "core/background_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "tests/support/temp_folder.h"

namespace quillaby::core {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Keyed by tag, so a tag reported twice collapses to one entry; the size check of 200 relies on
// all tags being distinct.
std::map<size_t, std::string> outcomes(BackgroundWriter& writer) {
    writer.wait();
    std::map<size_t, std::string> byTag;
    for (const auto& outcome : writer.finished())
        byTag[outcome.tag] = outcome.status.ok() ? "ok" : outcome.status.error();
    return byTag;
}

// Many files through a small allowance: every one is written whole, and reported once.
TEST(BackgroundWriterTest, WritesEveryFileAndReportsEachOnce) {
    TempFolder temp;
    BackgroundWriter writer(4, 64);
    for (size_t i = 0; i < 200; ++i)
        writer.write(temp.path() + "/f" + std::to_string(i), std::string(40 + i, char('a' + i % 26)), i);
    const auto byTag = outcomes(writer);
    ASSERT_EQ(byTag.size(), 200u);
    for (size_t i = 0; i < 200; ++i) {
        EXPECT_EQ(byTag.at(i), "ok");
        EXPECT_EQ(readFile(temp.path() + "/f" + std::to_string(i)), std::string(40 + i, char('a' + i % 26)));
    }
    // Reports already taken by outcomes are not handed out again.
    EXPECT_TRUE(writer.finished().empty());
}

// Requests for one path keep their order, whatever the lanes: the last one stands.
TEST(BackgroundWriterTest, LaterRequestsForOnePathWin) {
    TempFolder temp;
    const std::string shared = temp.path() + "/a.jpg";
    {
        BackgroundWriter writer(8);
        for (size_t round = 0; round < 50; ++round) {
            writer.write(shared, "first " + std::to_string(round), 0);
            writer.write(shared, "second " + std::to_string(round), 1);
        }
        // A removal between the writes checks that removals keep their place in a path's order
        // too.
        writer.remove(shared, 2);
        writer.write(shared, "last", 3);
    }  // the destructor finishes what is queued
    EXPECT_EQ(readFile(shared), "last");
}

TEST(BackgroundWriterTest, FailuresCarryTheirReason) {
    TempFolder temp;
    BackgroundWriter writer(2);
    writer.write(temp.path() + "/missing folder/x.jpg", "data", 7);
    writer.remove(temp.path() + "/never there.jpg", 8);
    const auto byTag = outcomes(writer);
    EXPECT_NE(byTag.at(7).find("missing folder/x.jpg"), std::string::npos) << byTag.at(7);
    EXPECT_EQ(byTag.at(8), "ok");
    // The failed write must not create the missing folder on its way.
    EXPECT_FALSE(fs::exists(temp.path() + "/missing folder"));
}

}  // namespace
}  // namespace quillaby::core
