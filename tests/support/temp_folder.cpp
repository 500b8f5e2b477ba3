/*
 * Creates a uniquely named folder with mkdtemp. On destruction it makes everything inside writable
 * and removes it.
 */
#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace quillaby::test {

TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "quillaby-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern becomes the created path.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code error;
    // Write permission is added first so read-only folders can be emptied. The error_code
    // overloads keep the destructor from throwing, and links are skipped so their targets stay
    // untouched.
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, error);
    for (const auto& entry : fs::recursive_directory_iterator(m_path, error))
        if (!entry.is_symlink(error))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(m_path, error);
}

}  // namespace quillaby::test
