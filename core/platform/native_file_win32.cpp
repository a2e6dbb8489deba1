// The file operations of native_file.h on Windows. Paths arrive as UTF-8 and reach the
// system as UTF-16; descriptors are the C runtime's, opened binary (text mode would turn
// CR LF into LF and stop at byte 0x1A) and not inherited by child processes.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <system_error>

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

bool mayWrite(const std::string& path) {
    std::wstring wide;
    if (!toSystemPath(path, wide)) return false;
    // Write access that the file's read-only attribute or its ACL refuses.
    return ::_waccess(wide.c_str(), 2) == 0;
}

int createTemporaryBeside(const std::string& target, std::string& tempPath,
                          std::vector<std::string>& notCarried) {
    // Windows keeps no owner or mode to carry; the new file takes the folder's ACL, as a
    // file replaced with MoveFileExW does.
    (void)notCarried;
    // The C runtime has no mkstemp: try random short names until one is new.
    static std::mt19937 random{std::random_device{}() ^ ::GetCurrentProcessId() ^
                               static_cast<unsigned>(::GetTickCount64())};
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    const std::string stem = folderOf(target) + temporaryStem(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = stem;
        for (int i = 0; i < 6; ++i) name += kDigits[random() % 36];
        tempPath = name;
        // Opened without sharing its deletion, the file cannot be removed while it is
        // written: that is the claim removeStaleTemporaries respects.
        const int fd = openWide(tempPath, _O_WRONLY | _O_CREAT | _O_EXCL, _S_IREAD | _S_IWRITE);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

bool commitTemporary(int fd, const std::string& tempPath, const std::string& target) {
    // Windows renames no open file; everything was committed to the disk before.
    ::_close(fd);
    // rename() does not replace an existing file on Windows.
    std::wstring wideFrom;
    std::wstring wideTo;
    if (toSystemPath(tempPath, wideFrom) && toSystemPath(target, wideTo) &&
        ::MoveFileExW(wideFrom.c_str(), wideTo.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    if (!wideFrom.empty() && !wideTo.empty()) setErrnoFromLastError();
    const int saved = errno;
    removeFile(tempPath);
    errno = saved;
    return false;
}

void discardTemporary(int fd, const std::string& tempPath) {
    const int saved = errno;
    ::_close(fd);
    removeFile(tempPath);
    errno = saved;
}

void removeStaleTemporaries(const std::string& target) {
    const std::string folder = folderOf(target);
    std::wstring pattern;
    if (!toSystemPath(folder + temporaryStem(target) + "??????", pattern)) return;
    const int saved = errno;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) {
            continue;
        }
        // A file a running save still writes refuses to go.
        removeFile(folder + utf16ToUtf8(reinterpret_cast<const char16_t*>(found.cFileName)));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    errno = saved;
}

std::ptrdiff_t readSome(int fd, void* data, std::size_t size) {
    const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
    return ::_read(fd, data, chunk);
}

// Windows reads: its mappings cannot be told apart from a failed read as simply.
const char* mapFile(int, std::size_t) { return nullptr; }
void unmapFile(const char*, std::size_t) {}

void adviseLargeBuffer(void*, std::size_t) {}

std::ptrdiff_t writeSome(int fd, const void* data, std::size_t size) {
    const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
    return ::_write(fd, data, chunk);
}

bool syncToDisk(int fd) { return ::_commit(fd) == 0; }

bool closeFile(int fd) { return ::_close(fd) == 0; }

bool removeFile(const std::string& path) {
    std::wstring wide;
    return toSystemPath(path, wide) && ::_wunlink(wide.c_str()) == 0;
}

bool sameFile(const std::string& a, const std::string& b) {
    const auto identify = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
        std::wstring wide;
        if (!toSystemPath(path, wide)) return false;
        const HANDLE handle =
            ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return false;
        const bool ok = ::GetFileInformationByHandle(handle, &info) != 0;
        ::CloseHandle(handle);
        return ok;
    };
    BY_HANDLE_FILE_INFORMATION first{};
    BY_HANDLE_FILE_INFORMATION second{};
    return identify(a, first) && identify(b, second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

bool stampOf(const std::string& path, std::uint64_t& device, std::uint64_t& file,
             std::uint64_t& size, std::int64_t& modified) {
    std::wstring wide;
    if (!toSystemPath(path, wide)) return false;
    const HANDLE handle =
        ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = ::GetFileInformationByHandle(handle, &info) != 0;
    ::CloseHandle(handle);
    if (!ok) return false;
    const auto join = [](DWORD high, DWORD low) {
        return (static_cast<std::uint64_t>(high) << 32) | static_cast<std::uint64_t>(low);
    };
    device = info.dwVolumeSerialNumber;
    file = join(info.nFileIndexHigh, info.nFileIndexLow);
    size = join(info.nFileSizeHigh, info.nFileSizeLow);
    modified = static_cast<std::int64_t>(
        join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime));
    return true;
}

bool createPrivateFolder(std::string& path) {
    // The user's temporary folder (under the profile) is the user's own.
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH) {
        setErrnoFromLastError();
        return false;
    }
    const std::string base =
        utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(buffer), length));
    static std::mt19937 random{std::random_device{}() ^ ::GetCurrentProcessId()};
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "quillfold-";
        for (int i = 0; i < 6; ++i) name += kDigits[random() % 36];
        path = base + name;
        std::wstring wide;
        if (!toSystemPath(path, wide)) return false;
        // Fails when the name exists: the folder is new.
        if (::CreateDirectoryW(wide.c_str(), nullptr)) return true;
        if (::GetLastError() != ERROR_ALREADY_EXISTS) {
            setErrnoFromLastError();
            return false;
        }
    }
    errno = EEXIST;
    return false;
}

void removeFolderTree(const std::string& path) {
    std::u16string utf16;
    if (!utf8ToUtf16(path, utf16)) return;
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(std::wstring(utf16.begin(), utf16.end())),
                                ignored);
}

namespace {
std::mutex& captureMutex() {
    static std::mutex mutex;
    return mutex;
}
}  // namespace

StandardErrorCapture::StandardErrorCapture(const std::string& folder) {
    captureMutex().lock();
    file_ = openWide(folder + "\\standard-error", _O_RDWR | _O_CREAT | _O_EXCL | _O_TEMPORARY,
                     _S_IREAD | _S_IWRITE);
    if (file_ < 0) return;
    std::fflush(stderr);
    saved_ = ::_dup(2);
    if (saved_ < 0 || ::_dup2(file_, 2) != 0) {
        if (saved_ >= 0) ::_close(saved_);
        saved_ = -1;
    }
}

void StandardErrorCapture::stop() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::_dup2(saved_, 2);
    ::_close(saved_);
    saved_ = -1;
}

std::string StandardErrorCapture::text() {
    stop();
    std::string out;
    if (file_ < 0) return out;
    char buffer[4096];
    ::_lseek(file_, 0, SEEK_SET);
    for (int n; (n = ::_read(file_, buffer, sizeof buffer)) > 0 && out.size() < (1u << 20);) {
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

StandardErrorCapture::~StandardErrorCapture() {
    stop();
    if (file_ >= 0) ::_close(file_);
    captureMutex().unlock();
}

std::string_view fileNameOf(std::string_view path) {
    return path.substr(path.find_last_of("/\\:") + 1);
}

}  // namespace qf::native
