#pragma once
#include <string>

namespace quillaby::test {

// A fresh folder under the system's temporary folder, removed with everything in it (read-only
// parts included) when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }  // no trailing "/"
    std::string folder() const { return m_path + "/"; }

private:
    std::string m_path;
};

}  // namespace quillaby::test
