#include "album/page_writer.h"

#include "album/album_layout.h"
#include "album/html_names.h"

namespace quillaby::album {

PageWriter::PageWriter(const TemplateSegments& segments, int cellsPerRow)
    : m_segments(segments), m_cellsPerRow(cellsPerRow) {}

void PageWriter::writeHead(std::string_view pageTitle, std::string_view title, std::string_view description) {
    m_page += m_segments[TemplateSegments::Head];
    m_page += pageTitle;
    m_page += m_segments[TemplateSegments::AfterPageTitle];
    m_page += title;
    m_page += m_segments[TemplateSegments::AfterTitle];
    m_page += description;
    m_page += m_segments[TemplateSegments::TableStart];
}

void PageWriter::writeCell(const PictureCell& cell) {
    if (m_column > 0) {
        if (m_column >= m_cellsPerRow) {
            m_page += m_segments[TemplateSegments::NewRow];
            m_column = 0;
        } else {
            m_page += m_segments[TemplateSegments::NextCell];
        }
    }
    ++m_column;

    m_page += "<a href=\"";
    appendLink(cell.href);
    m_page += cell.movie ? "\" data-movie" : "\"";
    if (!cell.motion.empty()) {
        m_page += " data-motion=\"";
        appendLink(cell.motion);
        m_page += '"';
    }
    m_page += "><img src=\"";
    appendLink(cell.src);
    m_page += "\" width=\"";
    m_page += std::to_string(cell.box.width);
    m_page += "\" height=\"";
    m_page += std::to_string(cell.box.height);
    m_page += "\" alt=\"";
    m_page += cell.alt;
    m_page += "\" align=\"middle\" border=\"0\"></a>";
    if (!cell.original.empty()) {
        m_page += " <a class=\"original\" href=\"";
        appendLink(cell.original);
        m_page += "\" download>original</a>";
    }
    appendMotionBadge(cell);
    m_page += m_segments[TemplateSegments::PictureText];
    m_page += cell.caption;
}

void PageWriter::appendLink(std::string_view link) {
    if (mayReadAsScheme(link)) m_page += "./";
    m_page += link;
}

// Without script the badge opens the motion itself; the viewer takes it over.
void PageWriter::appendMotionBadge(const PictureCell& cell) {
    if (cell.motion.empty()) return;
    m_page += " <a class=\"motion\" href=\"";
    appendLink(cell.motion);
    m_page += "\" title=\"Live photo: press and hold the photo to play\">LIVE</a>";
}

std::string PageWriter::finish(size_t count, std::string_view noun, std::string_view date) {
    m_page += m_segments[TemplateSegments::TableEnd];
    m_page += kLineEnd;
    m_page += std::to_string(count);
    m_page += ' ';
    m_page += noun;
    m_page += ", created with ";
    m_page += kApplicationTitle;
    m_page += " on ";
    m_page += date;
    m_page += m_segments[TemplateSegments::Tail];
    m_page += kLineEnd;
    m_page += kLineEnd;
    return std::move(m_page);
}

}  // namespace quillaby::album
