#pragma once
// How much of a queue file has been taken. Lines are taken in place: while lines remain the file
// is never rewritten, so a writer that keeps it open (`exec 3>>queue.ini`) goes on appending to
// the file that is served. This record beside it ("<queue file>.taken") says up to which byte the
// file has been taken; each take replaces it atomically, so a crash leaves the old or the new one.
//
// The record names the file it belongs to (device and inode) and keeps the last bytes taken. A
// record that does not match the file (left behind by a crash between removing the emptied queue
// file and its record, with a new queue file since) counts as nothing taken.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "core/result.h"

namespace quillaby::services {

class QueueRecord {
public:
    // The record of the queue file at queuePath.
    explicit QueueRecord(const std::string& queuePath);

    const std::string& path() const { return m_path; }

    // Where taking goes on in the queue file open as fd: 0 without a matching record.
    off_t takenOffset(int fd, const struct stat& info) const;

    // Records that the file open as fd is taken up to offset.
    core::Status store(int fd, const struct stat& info, off_t offset) const;

    void remove() const;

private:
    std::string m_path;
};

}  // namespace quillaby::services
