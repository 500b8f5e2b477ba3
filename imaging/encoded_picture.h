#pragma once
#include <string>
#include <vector>

namespace quillaby::imaging {

// What the user is told when a finished picture cannot be written to its file.
inline constexpr const char* kSaveFailedMessage = "Failed to save to JPG";

// A picture made ready to be written: the bytes of a JPEG file, or why it could not be made.
struct EncodedPicture {
    std::vector<unsigned char> jpeg;
    std::string error;    // empty when jpeg holds a picture
    std::string warning;  // damage met in a file that still gave a picture; empty when none

    bool ok() const { return error.empty(); }
    static EncodedPicture failed(std::string why) { return {{}, std::move(why), {}}; }
};

}  // namespace quillaby::imaging
