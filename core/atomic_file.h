#pragma once
// Every file the program writes (pages, info.txt, settings, thumbnails, index images) is replaced
// the same way: the content goes to a temporary file with a short hidden name in the same folder,
// is flushed to disk and renamed over the old file. On any failure the old file stays as it was
// and no temporary file is left behind. The temporary name does not grow with the target's name,
// so any name the file system allows can be written.
//
// A process killed while writing: where the file system can hold a file without a name (ext4,
// XFS, Btrfs, tmpfs), the temporary file gets its name only for the moment between its content
// reaching the disk and the rename, so a kill almost always leaves nothing. Otherwise, or in that
// moment, a hidden ".qb-<10 letters>.tmp" may stay; no listing takes it, and
// removeAbandonedTemporaryFiles, which every album job runs on the folders it writes, removes it.
// Each temporary file is locked (flock) while its writer lives, so a sweep never takes the file
// of a writer at work, in this process or another.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/result.h"

namespace quillaby::core {

// Writes content to path. A new file gets the usual permissions (0666 less the umask); a replaced
// file keeps its permissions. A target that its owner may not write is not replaced. The reason
// reads "Cannot write <path>: <why>".
Status writeFileAtomically(const std::string& path, std::string_view content);

// The same for a file that other programs append to without asking (the queue file): once content
// is on disk, lateContent is asked for what reached the old file meanwhile; what it gives is
// written and synced too, and it is asked again until it gives nothing. Only then is the file
// renamed into place, so the old file stops taking appends a moment after it was last read.
Status writeFileAtomically(const std::string& path, std::string_view content,
                           const std::function<std::string()>& lateContent);

// Removes the temporary files of writers that are gone from folder (one level, nothing else).
void removeAbandonedTemporaryFiles(const std::string& folder);

// Copies source to target the same way. A source that is a symbolic link is refused, and a new
// copy gets none of the permissions its source lacks.
Status copyFileAtomically(const std::string& source, const std::string& target);

// A file too large to hold in memory, written by a library that opens paths itself (a muxer that
// reads back what it wrote): it is made beside its target under no name where the file system
// allows (else under a hidden temporary name, as above), the library writes to and reads from
// path(), and commit() syncs it and renames it over the target. Destroyed before commit(), it
// leaves nothing behind; a killed process leaves nothing, or a temporary file that
// removeAbandonedTemporaryFiles removes.
class StagedFile {
public:
    static Result<std::unique_ptr<StagedFile>> create(const std::string& target);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Where the content goes: "/proc/self/fd/N" for a file without a name, else the temporary file.
    const std::string& path() const { return m_path; }
    Status commit();

private:
    StagedFile(std::string target, int fd, std::string temporary);

    std::string m_target;
    int m_fd;
    std::string m_temporary;  // empty while the file has no name
    std::string m_path;
};

// Reads a whole regular file of at most maxBytes. Anything else (a folder, a FIFO, a device, a
// larger file) is refused with a reason instead of being read without end.
Result<std::string> readSmallFile(const std::string& path, size_t maxBytes);
// The first maxBytes (at most) of a regular file of any size; anything else is refused as above.
Result<std::string> readFileStart(const std::string& path, size_t maxBytes);

}  // namespace quillaby::core
