#pragma once
// File and folder names as they are written into generated pages. A name stays as it is (spaces,
// a lone "&" and non-ASCII bytes included) except for the characters that would change the markup
// or the link: a name can never end an attribute, open a tag or spell a character reference, and
// in a link it can never start a fragment or query or a percent escape.

#include <string>
#include <string_view>

namespace quillaby::album {

// For text and attribute values: `"` `<` `>` become &quot; &lt; &gt;, and an "&" followed by a
// letter, a digit or "#" becomes &amp;.
std::string htmlNameText(std::string_view name);
// For text that is kept and edited further (a title made from a folder name), where the user's
// own bytes must not be lost: only `"` `<` `>` become &quot; &lt; &gt;; "&" and bytes that are not
// UTF-8 stay as they stand.
std::string htmlNameTextKeepingBytes(std::string_view name);

// For href and src values: additionally "%" -> %25, "#" -> %23, "?" -> %3F, and percent-escapes
// for a backslash, control characters and bytes that are not UTF-8 (kept as the file's bytes).
// In text form such bytes show as U+FFFD.
std::string htmlNameLink(std::string_view name);

// Whether a browser could read the relative link as starting with a URL scheme: its first path
// segment holds a ":" ("javascript:x.htm"). Such a link is written after "./".
bool mayReadAsScheme(std::string_view link);

}  // namespace quillaby::album
