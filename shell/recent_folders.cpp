/*
 * Keeps the recent-folder list, newest first, both in memory and in its file. load() rebuilds the
 * list from the file. add() changes the list, then rewrites the whole file atomically from the
 * list.
 */
#include "shell/recent_folders.h"

#include <algorithm>

#include "album/album_layout.h"
#include "album/photo_info.h"
#include "core/atomic_file.h"

namespace quillaby::shell {

void RecentFolders::load() {
    m_folders.clear();
    constexpr size_t kMaxBytes = 64 * 1024;
    const core::Result<std::string> content = core::readSmallFile(m_file, kMaxBytes);
    if (!content) return;
    // Up to kCount * 4 lines are read, so lines that are skipped still leave room for kCount good
    // ones.
    for (std::string& line : album::splitLines(*content, kCount * 4)) {
        if (line.empty() || line.front() != '/' || line.find('\0') != std::string::npos) continue;
        // A repeated path keeps only its first, newest, place.
        if (std::find(m_folders.begin(), m_folders.end(), line) != m_folders.end()) continue;
        m_folders.push_back(std::move(line));
        if (m_folders.size() == kCount) break;
    }
}

bool RecentFolders::add(const std::string& folder) {
    // A CR would end the line early on reading.
    if (folder.empty() || folder.find('\r') != std::string::npos) return true;
    m_folders.erase(std::remove(m_folders.begin(), m_folders.end(), folder), m_folders.end());
    m_folders.insert(m_folders.begin(), folder);
    // A sixth entry drops the oldest one, the last.
    if (m_folders.size() > kCount) m_folders.resize(kCount);
    std::string text;
    for (const std::string& line : m_folders) text += line + album::kLineEnd;
    return core::writeFileAtomically(m_file, text).ok();
}

}  // namespace quillaby::shell
