// Reading and writing the files the user picks. A result is a value the caller tests.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace qf {

struct FileResult {
    bool ok = false;
    std::string data;     // the file's contents on success
    std::string error;    // one line describing the failure otherwise
    int errorNumber = 0;  // the errno of a failed system call, 0 when no call failed
};

// Reads the whole file as bytes.
FileResult readFileBytes(const std::string& path);
// Reads the whole file as UTF-8 text: a byte-order mark at the very start is dropped and
// invalid UTF-8 is a failure.
FileResult readUtf8File(const std::string& path);
// Writes data to a temporary file beside path and renames it over path, so that a failed
// write never damages a file that was there. An existing device or pipe is written in place.
// A symbolic link at path stays: the file it points to is the one replaced. The new file
// keeps the permissions (and, where allowed, the owner) of the file it replaces.
FileResult writeFileAtomically(const std::string& path, std::string_view data);

// Content made while it is written: it hands its pieces, in order, to write and returns false
// as soon as write does (or when it cannot make the rest).
using ContentWriter = std::function<bool(const std::function<bool(std::string_view)>& write)>;
// writeFileAtomically for content that is never held whole in memory.
FileResult writeFileAtomicallyFrom(const std::string& path, const ContentWriter& content);

// The file name in a path: what follows the last folder separator ('/'; on Windows also
// '\\' and the ':' of a drive).
std::string_view fileNameOf(std::string_view path);

// The system call every write above goes through, replaceable so that tests can make a write
// fail part way (a full disk, an I/O error) on any file. Takes and returns what ::write does;
// a failure returns -1 with errno set. Returns the function it replaces.
using LowLevelWrite = std::ptrdiff_t (*)(int fd, const void* data, std::size_t size);
LowLevelWrite setLowLevelWriteForTesting(LowLevelWrite write);

}  // namespace qf
