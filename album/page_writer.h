#pragma once
// Writes a page from a style's segments: the head, the picture cells with their row breaks, and
// the tail with the information line. Both the album page and the album index page are made by it.
//
//   page := seg0 pageTitle seg1 title seg2 description seg3
//           cell (rowBreak cell)*  seg9 CRLF information seg10 CRLF CRLF
//   cell := picture seg4 caption
//   rowBreak := seg7 after the last cell of a full row, else seg5
//
// The information line ends with what the page's viewer is told of its pictures, when there is
// anything to tell: one JSON block, keyed by each cell's href as the browser reads it,
//   <script type="application/json" id="quillaby-pictures">{"HREF":{"web":"...","x2":"..."}}</script>
// "web" the web copy the viewer shows in place of HREF, "x2" the sharp thumbnail. The cells stay
// as they are; a page read without script shows what it always showed.
//
// On the album index page, the head leaves out what a style marks as the album pages' own:
//   <!--album-page-->...<!--/album-page-->   (the link back to the index page)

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
    // Told to the viewer, not written into the cell (link form, relative to the page): the sharp
    // thumbnail it swaps in on screens of more than one device pixel per pixel, and the web copy
    // it shows in place of href. Empty where there is none.
    std::string sharpSrc{};
    std::string webCopy{};
};

class PageWriter {
public:
    PageWriter(const TemplateSegments& segments, int cellsPerRow);

    // The page is the album index page: its head leaves out the album pages' own parts.
    void setIndexPage() { m_indexPage = true; }

    void writeHead(std::string_view pageTitle, std::string_view title, std::string_view description);
    void writeCell(const PictureCell& cell);
    // Closes the page with "<count> <noun>, created with Quillaby on <date>" and hands it over.
    std::string finish(size_t count, std::string_view noun, std::string_view date);

    void reserve(size_t bytes) { m_page.reserve(bytes); }

private:
    void appendLink(std::string_view link);
    void appendMotionBadge(const PictureCell& cell);
    void appendSegment(std::string_view segment);
    void noteViewerData(const PictureCell& cell);
    void appendViewerData();

    const TemplateSegments& m_segments;
    int m_cellsPerRow;
    int m_column = 0;  // cells in the current row so far
    std::string m_page;
    bool m_indexPage = false;
    std::string m_viewerData;  // the JSON block's members so far
};

}  // namespace quillaby::album
