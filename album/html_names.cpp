#include "album/html_names.h"

namespace quillaby::album {

namespace {

bool startsReference(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#';
}

std::string escape(std::string_view name, bool link) {
    std::string out;
    out.reserve(name.size() + 8);
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        switch (c) {
            case '"': out += "&quot;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&':
                // In a link "#" is written %23, so "&#" there no longer starts a reference.
                if (i + 1 < name.size() && startsReference(name[i + 1]) && !(link && name[i + 1] == '#'))
                    out += "&amp;";
                else
                    out += '&';
                break;
            case '%': out += link ? "%25" : "%"; break;
            case '#': out += link ? "%23" : "#"; break;
            case '?': out += link ? "%3F" : "?"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

std::string htmlNameText(std::string_view name) { return escape(name, false); }

std::string htmlNameLink(std::string_view name) { return escape(name, true); }

}  // namespace quillaby::album
