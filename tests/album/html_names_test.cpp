/*
 * Checks file names against a table of expected HTML forms: htmlNameText gives the form for alt
 * and visible text, and htmlNameLink the form for href and src. It also checks mayReadAsScheme,
 * which tells whether a link could be taken for a URL scheme.
 */
#include "album/html_names.h"

#include <gtest/gtest.h>

namespace quillaby::album {
namespace {

TEST(HtmlNamesTest, OddFileNames) {
    struct Case {
        const char* name;
        const char* text;  // alt and visible text
        const char* link;  // href and src
    };
    // In text, the table expects an ampersand to be escaped only when something other than a space
    // follows it. Quotes and angle brackets are escaped in both forms, while #, %, ?, backslash
    // and control characters are percent-encoded only in links.
    const Case cases[] = {
        {"my photo.jpg", "my photo.jpg", "my photo.jpg"},
        {"Tom & Jerry.jpg", "Tom & Jerry.jpg", "Tom & Jerry.jpg"},
        {"a&b.jpg", "a&amp;b.jpg", "a&amp;b.jpg"},
        {"a&amp;b.jpg", "a&amp;amp;b.jpg", "a&amp;amp;b.jpg"},
        {"a&1.jpg", "a&amp;1.jpg", "a&amp;1.jpg"},
        {"a&#65;.jpg", "a&amp;#65;.jpg", "a&%2365;.jpg"},
        {"end&", "end&", "end&"},
        {"#1.jpg", "#1.jpg", "%231.jpg"},
        {"100%.jpg", "100%.jpg", "100%25.jpg"},
        {"why?.jpg", "why?.jpg", "why%3F.jpg"},
        {"say \"hi\".jpg", "say &quot;hi&quot;.jpg", "say &quot;hi&quot;.jpg"},
        {"<b>x.jpg", "&lt;b&gt;x.jpg", "&lt;b&gt;x.jpg"},
        {"caf\xC3\xA9 \xE6\x97\xA5.jpg", "caf\xC3\xA9 \xE6\x97\xA5.jpg", "caf\xC3\xA9 \xE6\x97\xA5.jpg"},
        {"back\\slash.jpg", "back\\slash.jpg", "back%5Cslash.jpg"},
        {"tab\tcr\rlf\n.jpg", "tab\tcr\rlf\n.jpg", "tab%09cr%0Dlf%0A.jpg"},
        {"Z\xFCrich.jpg", "Z\xEF\xBF\xBDrich.jpg", "Z%FCrich.jpg"},                // Latin-1
        {"cut\xE6\x97.jpg", "cut\xEF\xBF\xBD\xEF\xBF\xBD.jpg", "cut%E6%97.jpg"},   // a sequence cut short
        {"\xC0\xAF.jpg", "\xEF\xBF\xBD\xEF\xBF\xBD.jpg", "%C0%AF.jpg"},            // an overlong "/"
        {"\xF0\x9F\x93\xB7.jpg", "\xF0\x9F\x93\xB7.jpg", "\xF0\x9F\x93\xB7.jpg"},  // camera emoji
    };
    for (const Case& c : cases) {
        EXPECT_EQ(htmlNameText(c.name), c.text) << c.name;
        EXPECT_EQ(htmlNameLink(c.name), c.link) << c.name;
    }
}

// A link counts as a possible scheme when a colon comes before any forward slash;
// "../java:script/a.jpg" has its slash first, so it gives false.
TEST(HtmlNamesTest, LinksThatCouldReadAsAScheme) {
    const std::pair<const char*, bool> cases[] = {
        {"Trip.htm", false},
        {"javascript:alert(1).htm", true},
        {"C:", true},
        {"img\\a:b.jpg", true},  // a backslash is no separator before the scheme is read
        {"../java:script/a.jpg", false},
        {"a/b:c.jpg", false},
    };
    for (const auto& [link, scheme] : cases) EXPECT_EQ(mayReadAsScheme(link), scheme) << link;
}

}  // namespace
}  // namespace quillaby::album
