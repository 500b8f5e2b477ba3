// Many processes hand folders over at once, the way they do in use: second copies of the program
// (which take the queue lock) and shell appends that write a whole line at a time without it,
// while this process, holding the program's instance lock as a running copy does, takes lines
// as fast as it can. Every line must arrive once, and each writer's lines in its order.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <filesystem>
#include <map>
#include <thread>

#include "services/instance_lock.h"
#include "services/queue_file.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace quillaby::services {
namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 20;
constexpr int kWriters = 50;  // one in ten is a second copy, the others shell appends
constexpr int kLinesPerShellWriter = 3;

pid_t spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// The program in an application folder of the test's own: its folder is where its executable lies.
std::string installProgram(const std::string& appFolder) {
    fs::create_directories(appFolder);
    const std::string program = appFolder + "/quillaby";
    std::error_code error;
    fs::create_hard_link(QUILLABY_PROGRAM, program, error);
    if (error) fs::copy_file(QUILLABY_PROGRAM, program, error);
    return error ? std::string() : program;
}

TEST(QueueRaceTest, EveryHandedOverLineArrivesOnceInItsWritersOrder) {
    test::TempFolder root;
    const std::string appFolder = root.path() + "/app";
    const std::string program = installProgram(appFolder);
    ASSERT_FALSE(program.empty());
    services::InstanceLock runningCopy(QString::fromStdString(appFolder));
    ASSERT_TRUE(runningCopy.take());
    const services::QueueFile queue(services::queueFilePath(appFolder));

    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        // writer -> its lines in the order it writes them
        std::map<std::string, std::vector<std::string>> written;
        std::vector<pid_t> writers;
        for (int i = 0; i < kWriters; ++i) {
            const std::string writer = "w" + std::to_string(run) + "-" + std::to_string(i);
            if (i % 10 == 0) {
                // A second copy with a folder: its line is the folder as given.
                const std::string folder = root.path() + "/photos/" + writer;
                fs::create_directories(folder);
                written[writer] = {folder};
                writers.push_back(spawn({program, folder}));
            } else {
                std::string script;
                for (int k = 0; k < kLinesPerShellWriter; ++k) {
                    const std::string line = "/shell/" + writer + "/" + std::to_string(k);
                    written[writer].push_back(line);
                    script += "echo '" + line + "' >> \"$0\" || exit 1\n";
                }
                writers.push_back(spawn({"/bin/sh", "-c", script, queue.path()}));
            }
            ASSERT_GT(writers.back(), 0);
        }

        std::vector<std::string> taken;
        size_t running = writers.size();
        std::vector<int> statuses;
        for (;;) {
            if (const services::QueueTake take = queue.take(true);
                take.kind == services::QueueTake::Kind::Line) {
                if (!take.line.empty()) taken.push_back(take.line);
                continue;
            }
            int status = 0;
            const pid_t ended = ::waitpid(-1, &status, WNOHANG);
            if (ended > 0) {
                statuses.push_back(status);
                --running;
                continue;
            }
            if (running == 0 && !fs::exists(queue.path())) break;
            // Leaves the processor to the writers; what matters is that nothing is lost, not when.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (int status : statuses) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

        size_t expected = 0;
        for (const auto& [writer, lines] : written) {
            expected += lines.size();
            std::vector<size_t> places;
            for (const std::string& line : lines) {
                EXPECT_EQ(std::count(taken.begin(), taken.end(), line), 1) << line;
                places.push_back(
                    static_cast<size_t>(std::find(taken.begin(), taken.end(), line) - taken.begin()));
            }
            EXPECT_TRUE(std::is_sorted(places.begin(), places.end())) << writer;
        }
        EXPECT_EQ(taken.size(), expected);
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace quillaby::services
