#pragma once
// The folders worked on last, newest first, for the drive choice's shortcuts: one path a CR LF
// line in a small file of the settings folder, written atomically each time a job starts on a
// folder.

#include <string>
#include <vector>

namespace quillaby::shell {

class RecentFolders {
public:
    static constexpr size_t kCount = 5;

    // file: the list's file; nothing is read until load().
    explicit RecentFolders(std::string file) : m_file(std::move(file)) {}

    // Reads the file; a missing or unreadable one is an empty list. Lines with a NUL or not
    // starting with "/" are left out.
    void load();
    // Puts folder first (once), keeps kCount and writes the file; false when it could not be
    // written (the list in memory has it all the same).
    bool add(const std::string& folder);

    const std::vector<std::string>& folders() const { return m_folders; }
    const std::string& file() const { return m_file; }

private:
    std::string m_file;
    std::vector<std::string> m_folders;
};

}  // namespace quillaby::shell
