#pragma once
#include <string>

namespace quillaby::imaging {

// What a decoder met in a file that it could still read in part. The picture is made from what
// could be read (the missing part grey) and the file is reported with a warning.
enum class Damage { None, EndsEarly, CorruptData };

// The warning text for a picture made from a damaged file; empty for Damage::None.
inline std::string damageWarning(Damage damage) {
    switch (damage) {
        case Damage::EndsEarly:
            return "damaged: the picture ends early; the thumbnail shows what could be read";
        case Damage::CorruptData:
            return "damaged: the picture holds corrupt data; the thumbnail shows what could be read";
        case Damage::None:
            break;
    }
    return {};
}

}  // namespace quillaby::imaging
