// The file operations of native_file.h on Windows. Paths arrive as UTF-8 and reach the
// system as UTF-16; descriptors are the C runtime's, opened binary (text mode would turn
// CR LF into LF and stop at byte 0x1A) and not inherited by child processes.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <random>
#include <string>

#include "platform/native_file.h"
#include "text_encoding/utf8.h"

namespace qf::native {
namespace {

// Sets errno from the last Windows error, for the system calls that do not.
void setErrnoFromLastError() {
    switch (::GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
            errno = ENOENT;
            break;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            errno = EACCES;
            break;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
            errno = EEXIST;
            break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            errno = ENOSPC;
            break;
        case ERROR_NOT_SAME_DEVICE:
            errno = EXDEV;
            break;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
            errno = EINVAL;
            break;
        default:
            errno = EIO;
    }
}

// The path as Windows takes it: UTF-16, and past the classic 260-character limit in the
// "\\?\" form of the full path (which names files up to 255 characters in deep folders).
bool toSystemPath(const std::string& path, std::wstring& wide) {
    std::u16string utf16;
    if (!utf8ToUtf16(path, utf16)) {
        errno = EINVAL;
        return false;
    }
    wide.assign(utf16.begin(), utf16.end());
    if (wide.size() < MAX_PATH - 12 || wide.starts_with(L"\\\\?\\")) return true;
    const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) return true;
    std::wstring full(size, L'\0');
    const DWORD written = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (written == 0 || written >= size) return true;
    full.resize(written);
    wide = full.starts_with(L"\\\\") ? L"\\\\?\\UNC\\" + full.substr(2) : L"\\\\?\\" + full;
    return true;
}

// The folder part of path with its trailing separator, or "" for a bare name.
std::string folderOf(const std::string& path) {
    return path.substr(0, path.size() - fileNameOf(path).size());
}

int openWide(const std::string& path, int flags, int mode = 0) {
    std::wstring wide;
    if (!toSystemPath(path, wide)) return -1;
    return ::_wopen(wide.c_str(), flags | _O_BINARY | _O_NOINHERIT, mode);
}

}  // namespace

FileKind kindOf(const std::string& path) {
    std::wstring wide;
    if (!toSystemPath(path, wide)) return FileKind::Regular;
    // Opening without access rights tells a disk file from a device such as NUL or a pipe,
    // which the file attributes do not.
    const HANDLE handle =
        ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return FileKind::Missing;
        }
        const DWORD attributes = ::GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return FileKind::Directory;
        }
        return FileKind::Regular;
    }
    FileKind kind = FileKind::Special;
    if (::GetFileType(handle) == FILE_TYPE_DISK) {
        BY_HANDLE_FILE_INFORMATION info{};
        kind = ::GetFileInformationByHandle(handle, &info) &&
                       (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                   ? FileKind::Directory
                   : FileKind::Regular;
    }
    ::CloseHandle(handle);
    return kind;
}

bool resolveSaveTarget(const std::string& path, std::string& target) {
    // Links on Windows need rights most users lack; the file is replaced as named.
    target = path;
    return true;
}

int openForReading(const std::string& path) { return openWide(path, _O_RDONLY); }

int openForWritingInPlace(const std::string& path) { return openWide(path, _O_WRONLY); }

bool describeOpenFile(int fd, OpenFileInfo& info) {
    struct _stat64 st {};
    if (::_fstat64(fd, &st) != 0) return false;
    const bool regular = (st.st_mode & _S_IFMT) == _S_IFREG;
    info.kind = regular                              ? FileKind::Regular
                : (st.st_mode & _S_IFMT) == _S_IFDIR ? FileKind::Directory
                                                     : FileKind::Special;
    info.size = regular && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    return true;
}

int createTemporaryBeside(const std::string& target, std::string& tempPath) {
    // The C runtime has no mkstemp: try random short names until one is new.
    static std::mt19937 random{std::random_device{}() ^ ::GetCurrentProcessId() ^
                               static_cast<unsigned>(::GetTickCount64())};
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    const std::string folder = folderOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = ".quillfold-";
        for (int i = 0; i < 6; ++i) name += kDigits[random() % 36];
        tempPath = folder + name;
        const int fd = openWide(tempPath, _O_WRONLY | _O_CREAT | _O_EXCL, _S_IREAD | _S_IWRITE);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

std::ptrdiff_t readSome(int fd, void* data, std::size_t size) {
    const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
    return ::_read(fd, data, chunk);
}

std::ptrdiff_t writeSome(int fd, const void* data, std::size_t size) {
    const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
    return ::_write(fd, data, chunk);
}

bool syncToDisk(int fd) { return ::_commit(fd) == 0; }

bool closeFile(int fd) { return ::_close(fd) == 0; }

bool replaceFile(const std::string& from, const std::string& to) {
    // rename() does not replace an existing file on Windows.
    std::wstring wideFrom;
    std::wstring wideTo;
    if (!toSystemPath(from, wideFrom) || !toSystemPath(to, wideTo)) return false;
    if (::MoveFileExW(wideFrom.c_str(), wideTo.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    setErrnoFromLastError();
    return false;
}

bool removeFile(const std::string& path) {
    std::wstring wide;
    return toSystemPath(path, wide) && ::_wunlink(wide.c_str()) == 0;
}

std::string_view fileNameOf(std::string_view path) {
    return path.substr(path.find_last_of("/\\:") + 1);
}

}  // namespace qf::native
