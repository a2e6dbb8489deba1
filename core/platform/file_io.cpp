#include "platform/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "log.h"
#include "platform/native_file.h"
#include "text_encoding/utf8.h"

namespace qf {
namespace {

LowLevelWrite lowLevelWrite = native::writeSome;

std::string describe(std::string_view what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// Makes result a failure described by what, the path and errno, which it keeps.
void fail(FileResult& result, std::string_view what, const std::string& path) {
    result.errorNumber = errno;
    result.error = describe(what, path);
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const std::ptrdiff_t n = lowLevelWrite(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Writes the content to fd, then syncs it when asked, then closes it; on failure errno tells
// the first thing that failed.
bool writeAndClose(int fd, const ContentWriter& content, bool sync) {
    const bool written = content([fd](std::string_view piece) { return writeAll(fd, piece); }) &&
                         (!sync || native::syncToDisk(fd));
    const int savedErrno = errno;
    const bool closed = native::closeFile(fd);
    if (!written) errno = savedErrno;
    return written && closed;
}

// Writes into an existing special file (a device, a pipe) in place.
FileResult writeInPlace(const std::string& path, const std::string& target,
                        const ContentWriter& content) {
    FileResult result;
    const int fd = native::openForWritingInPlace(target);
    if (fd < 0 || !writeAndClose(fd, content, false)) {
        fail(result, "Cannot write", path);
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace

std::optional<MappedFile> mapFileBytes(const std::string& path, std::uint64_t maxSize) {
    const int fd = native::openForReading(path);
    if (fd < 0) return std::nullopt;
    native::OpenFileInfo info;
    const char* data = nullptr;
    std::size_t size = 0;
    if (native::describeOpenFile(fd, info) && info.kind == native::FileKind::Regular &&
        info.size > 0 && info.size <= maxSize) {
        size = static_cast<std::size_t>(info.size);
        data = native::mapFile(fd, size);
    }
    native::closeFile(fd);  // the mapping stays
    if (!data) return std::nullopt;
    MappedFile mapped;
    mapped.owner = std::shared_ptr<const void>(data, [size](const void* bytes) {
        native::unmapFile(static_cast<const char*>(bytes), size);
    });
    mapped.bytes = std::string_view(data, size);
    return mapped;
}

FileResult readFileBytes(const std::string& path, std::uint64_t maxSize) {
    FileResult result;
    const int fd = native::openForReading(path);
    if (fd < 0) {
        fail(result, "Cannot open", path);
        return result;
    }
    native::OpenFileInfo info;
    if (!native::describeOpenFile(fd, info) || info.kind == native::FileKind::Directory) {
        if (info.kind == native::FileKind::Directory) errno = EISDIR;
        fail(result, "Cannot read", path);
        native::closeFile(fd);
        return result;
    }
    if (info.size > maxSize) {
        errno = EFBIG;
        fail(result, "Cannot read", path);
        native::closeFile(fd);
        return result;
    }
    // Room for the whole file is taken once, from its size (one byte more, to see the end
    // without growing), and never zero-filled: the bytes come through a small buffer that
    // stays in the processor's cache. Anything else (a device, a pipe, a file that grows
    // meanwhile) gets more room as it comes.
    if (info.size > 0) result.data.reserve(static_cast<std::size_t>(info.size) + 1);
    // Large pages take a tenth of the processor time off reading a file of 300 MB (measured:
    // the page faults of filling the buffer are most of it); the import's buffers, where it
    // showed no gain and cost memory, go without.
    native::adviseLargeBuffer(result.data.data(), result.data.capacity());
    constexpr std::size_t kPiece = std::size_t{128} << 10;
    const std::unique_ptr<char[]> piece(new char[kPiece]);
    std::size_t size = 0;
    for (;;) {
        if (size > maxSize) {
            // An endless input (a device, a pipe) or a file that grew past the limit.
            errno = EFBIG;
            fail(result, "Cannot read", path);
            std::string().swap(result.data);
            native::closeFile(fd);
            return result;
        }
        const std::ptrdiff_t n = native::readSome(fd, piece.get(), kPiece);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(result, "Cannot read", path);
            result.data.clear();
            native::closeFile(fd);
            return result;
        }
        if (n == 0) break;
        result.data.append(piece.get(), static_cast<std::size_t>(n));
        size += static_cast<std::size_t>(n);
    }
    native::closeFile(fd);
    result.ok = true;
    return result;
}

FileResult readUtf8File(const std::string& path) {
    FileResult result = readFileBytes(path);
    if (!result.ok) return result;
    if (result.data.starts_with("\xEF\xBB\xBF")) result.data.erase(0, 3);
    if (!isValidUtf8(result.data)) {
        result.ok = false;
        result.data.clear();
        result.error = "Not valid UTF-8 text: " + path;
    }
    return result;
}

FileResult writeFileAtomically(const std::string& path, std::string_view data) {
    return writeFileAtomicallyFrom(
        path, [data](const std::function<bool(std::string_view)>& write) { return write(data); });
}

FileResult writeFileAtomicallyFrom(const std::string& path, const ContentWriter& content) {
    FileResult result;
    // Saving onto a symbolic link writes the file it points to and keeps the link.
    std::string target;
    if (!native::resolveSaveTarget(path, target)) {
        fail(result, "Cannot write", path);
        return result;
    }
    const native::FileKind kind = native::kindOf(target);
    switch (kind) {
        case native::FileKind::Directory:
            errno = EISDIR;
            fail(result, "Cannot write", path);
            return result;
        case native::FileKind::Special:
            // A device or a pipe holds no content to protect, and renaming over it would
            // replace the special file itself (for root even /dev/null).
            return writeInPlace(path, target, content);
        case native::FileKind::Missing:
        case native::FileKind::Regular:
            break;
    }
    // A file the user may not write is not replaced, though the folder would allow it.
    if (kind == native::FileKind::Regular && !native::mayWrite(target)) {
        fail(result, "Cannot write", path);
        return result;
    }
    native::removeStaleTemporaries(target);
    std::string temp;
    const int fd = native::createTemporaryBeside(target, temp, result.warnings);
    if (fd < 0) {
        fail(result, "Cannot write", path);
        return result;
    }
    if (!content([fd](std::string_view piece) { return writeAll(fd, piece); }) ||
        !native::syncToDisk(fd)) {
        native::discardTemporary(fd, temp);
        fail(result, "Cannot write", path);
        result.warnings.clear();
        return result;
    }
    if (!native::commitTemporary(fd, temp, target)) {
        fail(result, "Cannot replace", path);
        result.warnings.clear();
        return result;
    }
    for (std::string& warning : result.warnings) {
        warning = "Saved " + path + " without " + warning;
        log::write(warning);
    }
    result.ok = true;
    return result;
}

std::string_view fileNameOf(std::string_view path) { return native::fileNameOf(path); }

bool isSameFile(const std::string& a, const std::string& b) { return native::sameFile(a, b); }

std::optional<FileStamp> fileStampOf(const std::string& path) {
    FileStamp stamp;
    if (!native::stampOf(path, stamp.device, stamp.file, stamp.size, stamp.modified))
        return std::nullopt;
    return stamp;
}

LowLevelWrite setLowLevelWriteForTesting(LowLevelWrite write) {
    const LowLevelWrite previous = lowLevelWrite;
    lowLevelWrite = write ? write : native::writeSome;
    return previous;
}

}  // namespace qf
