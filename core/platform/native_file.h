// The few file operations that differ between systems, below file_io.h. One side implements
// them for POSIX (native_file_posix.cpp) and one for Windows (native_file_win32.cpp); the
// build picks one. Paths are UTF-8. Every function that can fail sets errno on failure, so
// that callers describe failures the same way on every system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

// Creates a new empty file with a short unique name in the folder of target, opened for
// writing; its name goes to tempPath. When target exists the new file gets its permissions
// (and, where allowed, its owner); otherwise the default mode for a new document.
int createTemporaryBeside(const std::string& target, std::string& tempPath);

std::ptrdiff_t readSome(int fd, void* data, std::size_t size);
std::ptrdiff_t writeSome(int fd, const void* data, std::size_t size);
// Pushes what was written to the disk.
bool syncToDisk(int fd);
bool closeFile(int fd);

// Puts the file at from in the place of to, replacing to if it exists, in one step.
bool replaceFile(const std::string& from, const std::string& to);
bool removeFile(const std::string& path);

// The part of a path after its last folder separator ('/', and on Windows also '\\' and
// the ':' of a drive).
std::string_view fileNameOf(std::string_view path);

}  // namespace qf::native
