#include "album/html_names.h"

namespace quillaby::album {

namespace {

bool startsReference(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#';
}

// The length of the well-formed UTF-8 sequence that starts at name[i], or 0 when the byte there
// starts none (a stray continuation byte, an overlong form, a surrogate, a cut sequence).
size_t utf8Length(std::string_view name, size_t i) {
    const auto byte = [&](size_t k) { return k < name.size() ? static_cast<unsigned char>(name[k]) : 0u; };
    const unsigned lead = byte(i);
    const auto continuation = [&](size_t k, unsigned low = 0x80, unsigned high = 0xbf) {
        return byte(k) >= low && byte(k) <= high;
    };
    if (lead < 0x80) return 1;
    if (lead >= 0xc2 && lead <= 0xdf) return continuation(i + 1) ? 2 : 0;
    if (lead >= 0xe0 && lead <= 0xef) {
        const unsigned low = lead == 0xe0 ? 0xa0 : 0x80;
        const unsigned high = lead == 0xed ? 0x9f : 0xbf;
        return continuation(i + 1, low, high) && continuation(i + 2) ? 3 : 0;
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        const unsigned low = lead == 0xf0 ? 0x90 : 0x80;
        const unsigned high = lead == 0xf4 ? 0x8f : 0xbf;
        return continuation(i + 1, low, high) && continuation(i + 2) && continuation(i + 3) ? 4 : 0;
    }
    return 0;
}

void appendPercent(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

enum class Form { Text, Link, KeptBytes };

std::string escape(std::string_view name, Form form) {
    const bool link = form == Form::Link;
    std::string out;
    out.reserve(name.size() + 8);
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            const size_t length = utf8Length(name, i);
            if (length == 0) {
                // A name from an old archive or a FAT card: the link keeps the file system's byte,
                // the text shows the replacement character.
                if (link)
                    appendPercent(out, byte);
                else if (form == Form::KeptBytes)
                    out += c;
                else
                    out += "\xEF\xBF\xBD";
                continue;
            }
            out.append(name.substr(i, length));
            i += length - 1;
            continue;
        }
        // Control characters would end or break the attribute's URL; a backslash is a path
        // separator to a browser.
        if (link && (byte < 0x20 || byte == 0x7f || c == '\\')) {
            appendPercent(out, byte);
            continue;
        }
        switch (c) {
            case '"':
                out += "&quot;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                // A title kept for editing shows the name as it is: "&" there spells no markup.
                // In a link "#" is written %23, so "&#" there no longer starts a reference.
                if (form != Form::KeptBytes && i + 1 < name.size() && startsReference(name[i + 1]) &&
                    !(link && name[i + 1] == '#'))
                    out += "&amp;";
                else
                    out += '&';
                break;
            case '%':
                out += link ? "%25" : "%";
                break;
            case '#':
                out += link ? "%23" : "#";
                break;
            case '?':
                out += link ? "%3F" : "?";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

std::string htmlNameText(std::string_view name) { return escape(name, Form::Text); }

std::string htmlNameTextKeepingBytes(std::string_view name) { return escape(name, Form::KeptBytes); }

std::string htmlNameLink(std::string_view name) { return escape(name, Form::Link); }

bool mayReadAsScheme(std::string_view link) {
    const size_t colon = link.find(':');
    return colon != std::string_view::npos && link.find('/') > colon;
}

}  // namespace quillaby::album
