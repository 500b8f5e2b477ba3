#pragma once
#include <string>
#include <vector>

namespace quillaby::imaging {

// A picture made ready to be written: the bytes of a JPEG file, or why it could not be made.
struct EncodedPicture {
    std::vector<unsigned char> jpeg;
    std::string error;    // empty when jpeg holds a picture
    std::string warning;  // damage met in a file that still gave a picture; empty when none

    bool ok() const { return error.empty(); }
    static EncodedPicture failed(std::string why) { return {{}, std::move(why), {}}; }
};

// Writes bytes to path through a temporary file in the same folder renamed over the target, so a
// failed write never leaves half a file or damages the previous one. False when not written.
bool writeFileReplacing(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace quillaby::imaging
