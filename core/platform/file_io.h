// Reading and writing the files the user picks. A result is a value the caller tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

struct FileResult {
    bool ok = false;
    std::string data;     // the file's contents on success
    std::string error;    // one line describing the failure otherwise
    int errorNumber = 0;  // the errno of a failed system call, 0 when no call failed
    // A save that succeeded without keeping everything of the file it replaced: one line
    // each naming what it could not keep (an extended attribute, the group, ...).
    std::vector<std::string> warnings;
};

// The largest file the reading functions read: more than any contact list holds, and a
// bound for an endless input (a device, a pipe) too.
inline constexpr std::uint64_t kMaxReadSize = std::uint64_t{1} << 30;

// Reads the whole file as bytes. A file of more than maxSize bytes fails (EFBIG), as soon as
// so much has been read.
FileResult readFileBytes(const std::string& path, std::uint64_t maxSize = kMaxReadSize);
// The bytes of a file mapped into memory, kept while owner (or a copy of it) lives.
struct MappedFile {
    std::shared_ptr<const void> owner;
    std::string_view bytes;
};
// Maps the whole of a regular file of at least one byte and at most maxSize bytes for reading;
// nothing when it is none or the system cannot map it: read it then (readFileBytes), which
// also says why it cannot be read. Mapping spares the copy into fresh memory that reading
// makes; a file shortened by another program while mapped loses its bytes under the mapping,
// so only a short run that reads it once (the command-line converter) maps it.
std::optional<MappedFile> mapFileBytes(const std::string& path,
                                       std::uint64_t maxSize = kMaxReadSize);
// Reads the whole file as UTF-8 text: a byte-order mark at the very start is dropped and
// invalid UTF-8 is a failure.
FileResult readUtf8File(const std::string& path);
// Writes data to a temporary file beside path and renames it over path, so that a failed
// write never damages a file that was there. An existing device or pipe is written in place.
// A symbolic link at path stays: the file it points to is the one replaced. A file the user
// may not write is not replaced (EACCES), nor is another user's file that the new one could
// not keep the owner of. The new file keeps the owner, the permissions and the extended
// attributes (POSIX ACLs among them) of the file it replaces; what it cannot keep is named
// in warnings (and written to the debug console). Temporary files that an earlier save of
// the same file left behind when it was stopped part way are removed.
FileResult writeFileAtomically(const std::string& path, std::string_view data);

// Content made while it is written: it hands its pieces, in order, to write and returns false
// as soon as write does (or when it cannot make the rest).
using ContentWriter = std::function<bool(const std::function<bool(std::string_view)>& write)>;
// writeFileAtomically for content that is never held whole in memory.
FileResult writeFileAtomicallyFrom(const std::string& path, const ContentWriter& content);

// True when both paths name one existing file, through symbolic and hard links.
bool isSameFile(const std::string& a, const std::string& b);

// One state of a file on disk, told from another without reading it: which file the path
// names (a file renamed over the path is another file), its size and the time it was last
// written, as finely as the system keeps it. Two stamps of one path differ when the file
// was written or replaced in between.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    bool operator==(const FileStamp&) const = default;
};
// The stamp of the file at path (through symbolic links); nullopt when there is none.
std::optional<FileStamp> fileStampOf(const std::string& path);

// The file name in a path: what follows the last folder separator ('/'; on Windows also
// '\\' and the ':' of a drive).
std::string_view fileNameOf(std::string_view path);

// The system call every write above goes through, replaceable so that tests can make a write
// fail part way (a full disk, an I/O error) on any file. Takes and returns what ::write does;
// a failure returns -1 with errno set. Returns the function it replaces.
using LowLevelWrite = std::ptrdiff_t (*)(int fd, const void* data, std::size_t size);
LowLevelWrite setLowLevelWriteForTesting(LowLevelWrite write);

}  // namespace qf
