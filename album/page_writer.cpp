/*
 * Builds one page in a single string: writeHead once, then writeCell for each picture, then
 * finish, which moves the string out and so must come last. setIndexPage has to be called before
 * writeHead, since only the head's segments pass through appendSegment, which drops the album-page
 * parts. Each cell with a sharp thumbnail or web copy adds a member to m_viewerData, and finish
 * writes them all as one JSON block just before the tail. The segments are held by reference and
 * must outlive the writer.
 */
#include "album/page_writer.h"

#include "album/album_layout.h"
#include "album/html_names.h"

namespace quillaby::album {

PageWriter::PageWriter(const TemplateSegments& segments, int cellsPerRow)
    : m_segments(segments), m_cellsPerRow(cellsPerRow) {}

void PageWriter::writeHead(std::string_view pageTitle, std::string_view title, std::string_view description) {
    appendSegment(m_segments[TemplateSegments::Head]);
    m_page += pageTitle;
    appendSegment(m_segments[TemplateSegments::AfterPageTitle]);
    m_page += title;
    appendSegment(m_segments[TemplateSegments::AfterTitle]);
    m_page += description;
    appendSegment(m_segments[TemplateSegments::TableStart]);
}

namespace {

constexpr std::string_view kAlbumPageStart = "<!--album-page-->";
constexpr std::string_view kAlbumPageEnd = "<!--/album-page-->";

// A link as the browser reads the attribute: the character references of the link form undone.
std::string attributeValue(std::string_view link) {
    std::string value;
    value.reserve(link.size());
    for (size_t i = 0; i < link.size(); ++i) {
        bool replaced = false;
        for (const auto& [reference, character] : {std::pair<std::string_view, char>{"&quot;", '"'},
                                                   {"&lt;", '<'},
                                                   {"&gt;", '>'},
                                                   {"&amp;", '&'}}) {
            if (link.substr(i, reference.size()) == reference) {
                value += character;
                // Minus one, because the loop's ++i steps past the reference's last character.
                i += reference.size() - 1;
                replaced = true;
                break;
            }
        }
        if (!replaced) value += link[i];
    }
    return value;
}

// A JSON string that cannot end the script element it stands in, nor open a comment or a tag.
std::string jsonString(std::string_view text) {
    static const char* const kHex = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || c == '<' || c == '>' || c == '&') {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

}  // namespace

void PageWriter::appendSegment(std::string_view segment) {
    if (!m_indexPage) {
        m_page += segment;
        return;
    }
    // Each pass cuts out the first complete marked part. A start mark with no end mark after it,
    // or no start mark at all, ends the loop and leaves the rest as it is.
    for (;;) {
        const size_t start = segment.find(kAlbumPageStart);
        const size_t end = start == std::string_view::npos ? start : segment.find(kAlbumPageEnd, start);
        if (end == std::string_view::npos) break;
        m_page += segment.substr(0, start);
        segment.remove_prefix(end + kAlbumPageEnd.size());
        // The line the part stood on goes with it.
        if (segment.substr(0, 2) == "\r\n")
            segment.remove_prefix(2);
        else if (!segment.empty() && (segment[0] == '\n' || segment[0] == '\r'))
            segment.remove_prefix(1);
    }
    m_page += segment;
}

void PageWriter::noteViewerData(const PictureCell& cell) {
    // A cell with neither a sharp thumbnail nor a web copy tells the viewer nothing and adds no
    // key.
    if (cell.sharpSrc.empty() && cell.webCopy.empty()) return;
    // The key gets "./" exactly as appendLink writes the href, and attributeValue then undoes the
    // references, so it equals the value the browser reads from the link's attribute.
    std::string href = mayReadAsScheme(cell.href) ? "./" : "";
    href += cell.href;
    std::string members;
    auto member = [&](std::string_view key, const std::string& link) {
        if (link.empty()) return;
        if (!members.empty()) members += ',';
        members +=
            jsonString(key) + ':' + jsonString(attributeValue((mayReadAsScheme(link) ? "./" : "") + link));
    };
    member("web", cell.webCopy);
    member("x2", cell.sharpSrc);
    if (!m_viewerData.empty()) m_viewerData += ',';
    m_viewerData += jsonString(attributeValue(href)) + ":{" + members + '}';
}

void PageWriter::appendViewerData() {
    if (m_viewerData.empty()) return;
    m_page += "<script type=\"application/json\" id=\"quillaby-pictures\">{";
    m_page += m_viewerData;
    m_page += "}</script>";
}

void PageWriter::writeCell(const PictureCell& cell) {
    // Every cell but the first is preceded by a separator: NextCell within a row, NewRow once the
    // row holds m_cellsPerRow cells. With 3 per row, cells 2 and 3 get NextCell, and cell 4 gets
    // NewRow and starts the count again at 1.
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
    noteViewerData(cell);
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

// The count and noun come from the caller, not from the cells written. The viewer block sits after
// the date and before Tail. The string is moved out, so the writer holds nothing usable
// afterwards.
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
    appendViewerData();
    m_page += m_segments[TemplateSegments::Tail];
    m_page += kLineEnd;
    m_page += kLineEnd;
    return std::move(m_page);
}

}  // namespace quillaby::album
