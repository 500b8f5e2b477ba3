#pragma once
// The text of the getting-started guide, read forward one line at a time. A line ends at CR LF or
// at a lone CR (a lone LF stays inside the line); a file that ends with a line end has no empty
// line after it. A read that fails reports a number and a description, as the guide shows them.

#include <cstdio>
#include <optional>
#include <string>

namespace quillaby::skin {

class GuideFile {
public:
    struct Failure {
        int number = 0;
        std::string description;
    };

    // Opens the file; a file that cannot be opened makes every read fail with the reason.
    explicit GuideFile(const std::string& path);
    ~GuideFile();
    GuideFile(const GuideFile&) = delete;
    GuideFile& operator=(const GuideFile&) = delete;

    bool isOpen() const { return m_file != nullptr; }
    // The next line without its line end, or nothing when there is none; failure() says why.
    std::optional<std::string> readLine();
    // True when no further line follows (also when the file is not open).
    bool atEnd();
    const Failure& failure() const { return m_failure; }
    void close();

private:
    void fail(int number);

    std::FILE* m_file = nullptr;
    int m_openError = 0;
    Failure m_failure;
};

}  // namespace quillaby::skin
