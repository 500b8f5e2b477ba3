#pragma once
// Album styles: HTML files in which ten placeholders mark where a page's own content goes.
//
// Grammar of a style, after its lines are joined with CR LF (a line ends at CR LF or a lone CR;
// a lone LF stays inside its line; the last line gets a CR LF too):
//
//   style := seg0 "{INSERT Page Title}" seg1 "{INSERT Title}" seg2 "{INSERT Description}"
//            seg3 "{INSERT First Photo}" seg4 "{INSERT First Description}" seg5
//            "{INSERT Next Photo}" seg6 "{INSERT Last Description in Row}" seg7
//            "{INSERT New Row Photo}" seg8 "{INSERT Last Description in Table}" seg9
//            "{INSERT Album Information}" seg10
//
// Placeholders are matched exactly (letter case counts), each searched after the previous one, so
// a placeholder that comes again later is ordinary text of the segment it stands in.

#include <array>
#include <optional>
#include <string>

#include "core/result.h"

namespace quillaby::album {

inline constexpr std::array<const char*, 10> kStylePlaceholders{"{INSERT Page Title}",
                                                                "{INSERT Title}",
                                                                "{INSERT Description}",
                                                                "{INSERT First Photo}",
                                                                "{INSERT First Description}",
                                                                "{INSERT Next Photo}",
                                                                "{INSERT Last Description in Row}",
                                                                "{INSERT New Row Photo}",
                                                                "{INSERT Last Description in Table}",
                                                                "{INSERT Album Information}"};

// The eleven texts around the placeholders, in file order.
struct TemplateSegments {
    enum Segment {
        Head = 0,  // before the page title
        AfterPageTitle = 1,
        AfterTitle = 2,
        TableStart = 3,   // opens the picture table and its first cell
        PictureText = 4,  // between a picture and its text
        NextCell = 5,     // between cells of one row
        UnusedRowEnd = 6,
        NewRow = 7,  // between the last cell of a row and the first of the next
        UnusedTableEnd = 8,
        TableEnd = 9,  // closes the table after the last cell
        Tail = 10,
    };
    std::array<std::string, 11> text;

    const std::string& operator[](Segment segment) const { return text[segment]; }
};

// A style read and cut, with the path of the file actually read.
struct AlbumStyle {
    TemplateSegments segments;
    std::string path;
};

// ApplicationFolder/HTML/: the installed styles.
std::string installedStyleFolder(const std::string& applicationFolder);
// ApplicationFolder/HTML/~Default.htm
std::string defaultStylePath(const std::string& applicationFolder);
// A style path as an info.txt records it: a relative one names a file of the installed style
// folder, as the style list does (never one of the working folder); others stay as they are.
std::string recordedStylePath(const std::string& path, const std::string& applicationFolder);

// Joins the lines of a style file's bytes with CR LF as described above; nullopt for no line.
std::optional<std::string> joinStyleLines(const std::string& bytes);
// Cuts joined text at the placeholders; nullopt when one is missing or out of order.
std::optional<TemplateSegments> cutStyle(const std::string& text);

// Reads the style at stylePath, or the default style when stylePath is empty or names no file.
core::Result<AlbumStyle> readAlbumStyle(const std::string& stylePath, const std::string& applicationFolder);

// The style's path up to, not including, its last "." followed by "/".
std::string styleResourceFolder(const std::string& stylePath);

}  // namespace quillaby::album
