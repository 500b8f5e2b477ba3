#pragma once
// Writes a page from a style's segments: the head, the picture cells with their row breaks, and
// the tail with the information line. Both the album page and the album index page are made by it.
//
//   page := seg0 pageTitle seg1 title seg2 description seg3
//           cell (rowBreak cell)*  seg9 CRLF information seg10 CRLF CRLF
//   cell := picture seg4 caption
//   rowBreak := seg7 after the last cell of a full row, else seg5

#include <string>
#include <string_view>

#include "album/album_style.h"
#include "imaging/image_size.h"

namespace quillaby::album {

struct PictureCell {
    // Link form (see html_names.h), relative to the page; written after "./" where a browser
    // could take its start for a URL scheme.
    std::string href;
    std::string src;
    std::string alt;  // text form
    core::PixelSize box;
    std::string caption;  // as it goes into the page
    // The photo or movie itself when href links a copy made for browsers (link form; written
    // as a small download link beside the picture); empty when href is the original.
    std::string original;
    bool movie = false;  // href is a movie a browser plays: the viewer plays it in place
    // A live photo's motion (link form): marked on the picture's link for the viewer, which plays
    // it while the still is held, and linked from a small badge beside it. Empty for other cells.
    std::string motion;
};

class PageWriter {
public:
    PageWriter(const TemplateSegments& segments, int cellsPerRow);

    void writeHead(std::string_view pageTitle, std::string_view title, std::string_view description);
    void writeCell(const PictureCell& cell);
    // Closes the page with "<count> <noun>, created with Quillaby on <date>" and hands it over.
    std::string finish(size_t count, std::string_view noun, std::string_view date);

    void reserve(size_t bytes) { m_page.reserve(bytes); }

private:
    void appendLink(std::string_view link);
    void appendMotionBadge(const PictureCell& cell);

    const TemplateSegments& m_segments;
    int m_cellsPerRow;
    int m_column = 0;  // cells in the current row so far
    std::string m_page;
};

}  // namespace quillaby::album
