// The few file operations that differ between systems, below file_io.h. One side implements
// them for POSIX (native_file_posix.cpp) and one for Windows (native_file_win32.cpp); the
// build picks one. Paths are UTF-8. Every function that can fail sets errno on failure, so
// that callers describe failures the same way on every system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qf::native {

enum class FileKind {
    Missing,
    Regular,  // a file on a disk: saved by a temporary file renamed over it
    Directory,
    Special,  // a device or a pipe (/dev/null, NUL): written in place
};

// What path names (following symbolic links), without opening it. A path that cannot be
// examined for another reason than its absence counts as Regular: the save then reports
// the real failure.
FileKind kindOf(const std::string& path);

// The file a save of path really writes: path itself, or the file a symbolic link (or a
// chain of them) at path points to, which may not exist yet. Fails (ELOOP) on a loop.
bool resolveSaveTarget(const std::string& path, std::string& target);

// Opens an existing file for reading or for writing in place, in binary and not inherited by
// child processes. Returns a descriptor, or -1.
int openForReading(const std::string& path);
int openForWritingInPlace(const std::string& path);

struct OpenFileInfo {
    FileKind kind = FileKind::Regular;
    std::uint64_t size = 0;  // meaningful for a regular file only
};
bool describeOpenFile(int fd, OpenFileInfo& info);

// Whether the user may write the existing file at path, as the system would answer an open
// for writing (the mode, ACLs, a read-only file system). Sets errno (EACCES, EROFS, ...)
// when not.
bool mayWrite(const std::string& path);

// ".quillfold-MARK-": how the names of target's temporary files start, MARK being eight
// hexadecimal digits drawn from target's file name.
std::string temporaryStem(const std::string& target);

// Creates a new empty file with a short unique name in the folder of target, opened for
// writing; its name goes to tempPath: temporaryStem(target) and six random characters, so
// that the temporary files of one target can be found again. When target exists the new file gets
// its owner, its extended attributes (POSIX ACLs among them) and its permissions; what cannot be
// carried is described in notCarried, one line each. A target that belongs to another user whose
// owner the new file cannot take fails with EACCES and leaves nothing behind: replacing it would
// give it away. Otherwise the new file has the default mode for a new document. The file stays
// claimed (see removeStaleTemporaries) until commitTemporary or discardTemporary.
int createTemporaryBeside(const std::string& target, std::string& tempPath,
                          std::vector<std::string>& notCarried);

// Puts the temporary file (open as fd) in the place of target, replacing target if it
// exists, in one step, and closes fd. On failure the temporary file is removed.
bool commitTemporary(int fd, const std::string& tempPath, const std::string& target);
// Closes fd and removes the temporary file; errno stays as it was.
void discardTemporary(int fd, const std::string& tempPath);

// Removes the temporary files that saves onto target left behind when they were stopped
// part way (the program killed, the machine off): those of target's mark that belong to
// the user and that no running save claims.
void removeStaleTemporaries(const std::string& target);

// True when both paths name one existing file (through links and hard links too): the same
// device and file number, or on Windows the same volume and file index.
bool sameFile(const std::string& a, const std::string& b);

// Which file path names (through symbolic links), its size and the time it was last written:
// device (or volume) and file number (or index), so that a file renamed over path counts as
// another file, and the time in the finest unit the system keeps (nanoseconds since 1970 on
// POSIX, 100 ns since 1601 on Windows). False when path names nothing or cannot be examined.
bool stampOf(const std::string& path, std::uint64_t& device, std::uint64_t& file,
             std::uint64_t& size, std::int64_t& modified);

// Creates a new folder only the user can enter, in the system's temporary folder, for
// scratch files no other user may read or replace; its path (without a trailing separator)
// goes to path. Remove it with removeFolderTree.
bool createPrivateFolder(std::string& path);
// Removes a folder and everything in it, without following links.
void removeFolderTree(const std::string& path);

// While it lives, what the process writes to standard error (a library's own messages)
// goes to a file instead; text() gives it back. One at a time in the whole process.
class StandardErrorCapture {
  public:
    // folder: where the capture's file is made (a private one).
    explicit StandardErrorCapture(const std::string& folder);
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // Ends the capture (if it still runs) and returns what was written meanwhile.
    std::string text();

  private:
    void stop();
    int saved_ = -1;
    int file_ = -1;
};

std::ptrdiff_t readSome(int fd, void* data, std::size_t size);
// Maps size bytes of the open regular file fd for reading, its pages read in at once; null
// where the system cannot (then read it). The mapping shows the file as it is on the disk:
// a program that shortens the file meanwhile takes the bytes from under it, so only a short
// run that reads the file once maps it. Undo with unmapFile.
const char* mapFile(int fd, std::size_t size);
void unmapFile(const char* data, std::size_t size);
// Tells the system that a large buffer about to be filled is best backed by large pages, so
// that filling it takes a few hundred page faults in place of tens of thousands. Only advice:
// does nothing where the system has no such thing or the buffer is small.
void adviseLargeBuffer(void* data, std::size_t size);
std::ptrdiff_t writeSome(int fd, const void* data, std::size_t size);
// Pushes what was written to the disk.
bool syncToDisk(int fd);
bool closeFile(int fd);

bool removeFile(const std::string& path);

// The part of a path after its last folder separator ('/', and on Windows also '\\' and
// the ':' of a drive).
std::string_view fileNameOf(std::string_view path);

}  // namespace qf::native
