/*
 * Checks how the settings folder is picked. A table of cases runs through the pure chooser, and
 * then the real lookup runs against temporary folders under a scoped environment variable. It also
 * checks that a user folder the lookup has to create is a private directory.
 */
#include "services/settings_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/album/album_test_support.h"

namespace quillaby::services {
namespace {

using album::test::TempFolder;

TEST(SettingsFolder, ChoosesTheApplicationFolderOnlyWhenItIsWritable) {
    struct Case {
        bool writable;
        std::string xdg;
        std::string home;
        std::string expected;
    };
    // Each row traces one rule. A writable application folder wins. Otherwise an absolute XDG
    // value, with its trailing slashes dropped, gets the program folder appended. An empty or
    // relative value falls back to home plus .config, and a root XDG gives a single slash. With
    // neither set, the application folder is kept anyway.
    const Case cases[] = {
        {true, "/home/ann/.cfg", "/home/ann", "/opt/quillaby"},
        {false, "/home/ann/.cfg", "/home/ann", "/home/ann/.cfg/quillaby"},
        {false, "/home/ann/.cfg//", "/home/ann", "/home/ann/.cfg/quillaby"},
        {false, "", "/home/ann", "/home/ann/.config/quillaby"},
        {false, "relative/cfg", "/home/ann/", "/home/ann/.config/quillaby"},
        {false, "/", "/home/ann", "/quillaby"},
        {false, "", "", "/opt/quillaby"},
    };
    for (const Case& c : cases) {
        const services::SettingsFolderFacts facts{"/opt/quillaby", c.writable, c.xdg, c.home};
        EXPECT_EQ(services::chooseSettingsFolder(facts), c.expected) << "xdg=" << c.xdg << " home=" << c.home;
    }
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    // Restoring here keeps later tests from seeing the changed variable, and an originally unset
    // variable is unset again rather than left empty.
    ~ScopedEnvironment() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(SettingsFolder, KeepsAWritableApplicationFolder) {
    const TempFolder app;
    EXPECT_EQ(services::settingsFolder(app.path()), app.path());
}

TEST(SettingsFolder, MakesAPrivateUserFolderForAnApplicationFolderItCannotWrite) {
    const TempFolder config;
    const ScopedEnvironment xdg("XDG_CONFIG_HOME", config.path() + "/deep/config");
    const std::string folder = services::settingsFolder(config.path() + "/no such app folder");
    EXPECT_EQ(folder, config.path() + "/deep/config/quillaby");
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace quillaby::services
