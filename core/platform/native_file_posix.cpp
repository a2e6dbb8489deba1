// The file operations of native_file.h on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/xattr.h>
#endif

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/native_file.h"

namespace qf::native {
namespace {

FileKind kindOfMode(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Directory;
    return FileKind::Special;
}

// The folder part of path with its trailing '/', or "" for a bare name.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string describeError(int error) { return std::strerror(error); }

#if defined(__linux__)
// Reads an attribute list or value with the size the system reports, again when it grew.
template <typename Read>
bool readSized(std::string& out, Read read) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = read(nullptr, 0);
        if (size < 0) return false;
        out.resize(static_cast<std::size_t>(size));
        const ssize_t got = read(out.data(), out.size());
        if (got >= 0) {
            out.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;
    }
    return false;
}
#endif

// Gives the file open as fd every extended attribute of the file at source (the POSIX ACL
// is one: system.posix_acl_access). Adds a line to notCarried for each one it cannot.
void copyExtendedAttributes(const std::string& source, int fd,
                            std::vector<std::string>& notCarried) {
#if defined(__linux__)
    std::string names;
    if (!readSized(names, [&](char* data, std::size_t size) {
            return ::listxattr(source.c_str(), data, size);
        })) {
        // A file system without extended attributes has none to carry.
        if (errno != ENOTSUP && errno != ENOSYS) {
            notCarried.push_back("extended attributes (" + describeError(errno) + ")");
        }
        return;
    }
    for (std::size_t at = 0; at < names.size();) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        if (name.empty()) continue;
        std::string value;
        if (!readSized(value,
                       [&](char* data, std::size_t size) {
                           return ::getxattr(source.c_str(), name.c_str(), data, size);
                       }) ||
            ::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) {
            notCarried.push_back("the extended attribute " + name + " (" + describeError(errno) +
                                 ")");
        }
    }
#else
    (void)source;
    (void)fd;
    (void)notCarried;
#endif
}

// Takes the claim a running save holds on its temporary file (see removeStaleTemporaries).
bool claim(int fd, bool wait) { return ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0; }

}  // namespace

FileKind kindOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return errno == ENOENT ? FileKind::Missing : FileKind::Regular;
    }
    return kindOfMode(st.st_mode);
}

bool resolveSaveTarget(const std::string& path, std::string& target) {
    // Follows the links one by one rather than with realpath(), which needs the final file
    // to exist: a link to a file not made yet saves into that file.
    target = path;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        if (hops == 40) {
            errno = ELOOP;
            return false;
        }
        std::string link(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : PATH_MAX, '\0');
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0) return false;
        link.resize(static_cast<std::size_t>(n));
        // A relative link is relative to the folder that holds it.
        target = link.starts_with('/') ? link : folderOf(target) + link;
    }
}

int openForReading(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }

int openForWritingInPlace(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
}

bool describeOpenFile(int fd, OpenFileInfo& info) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    info.kind = kindOfMode(st.st_mode);
    info.size = S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    return true;
}

bool mayWrite(const std::string& path) {
    // The effective user's rights, as open() would check them.
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

int createTemporaryBeside(const std::string& target, std::string& tempPath,
                          std::vector<std::string>& notCarried) {
    // A short name, so that a final name as long as the folder allows still has a temporary
    // one (a suffix on the final name would make it too long).
    const std::string pattern = folderOf(target) + temporaryStem(target) + "XXXXXX";
    int fd = -1;
    for (int attempt = 0;; ++attempt) {
        tempPath = pattern;
        fd = ::mkostemp(tempPath.data(), O_CLOEXEC);
        if (fd < 0) return -1;
        // A save that cleans up at the same moment may have taken the new file for a stale
        // one: once the claim is ours, a file that still has its name is safe from it. (On a
        // file system without locks the file stays unclaimed, and no cleanup takes it.)
        claim(fd, true);
        struct stat st {};
        if (::fstat(fd, &st) != 0 || st.st_nlink > 0) break;
        ::close(fd);
        if (attempt == 8) {
            errno = EEXIST;
            return -1;
        }
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        // Owner and group first: changing them may clear the set-ID bits the mode restores.
        // Only a privileged user may give a file away; everyone else keeps only a group
        // they belong to.
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
            if (st.st_uid != ::geteuid()) {
                discardTemporary(fd, tempPath);
                errno = EACCES;
                return -1;
            }
            notCarried.push_back("the group (" + describeError(errno) + ")");
        }
        // The ACL before the mode: setting an ACL sets the group bits to its mask, which the
        // old mode holds too.
        copyExtendedAttributes(target, fd, notCarried);
        if (::fchmod(fd, st.st_mode & 07777) != 0) {
            notCarried.push_back("the permissions (" + describeError(errno) + ")");
        }
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    return fd;
}

bool commitTemporary(int fd, const std::string& tempPath, const std::string& target) {
    // Renamed while still open and claimed, so that no cleanup takes it meanwhile.
    if (::rename(tempPath.c_str(), target.c_str()) != 0) {
        discardTemporary(fd, tempPath);
        return false;
    }
    // Everything was synced before; a close that fails now loses nothing.
    ::close(fd);
    return true;
}

void discardTemporary(int fd, const std::string& tempPath) {
    const int saved = errno;
    ::unlink(tempPath.c_str());
    ::close(fd);
    errno = saved;
}

void removeStaleTemporaries(const std::string& target) {
    const std::string folder = folderOf(target);
    const std::string stem = temporaryStem(target);
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    const int saved = errno;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() != stem.size() + 6 || !name.starts_with(stem)) continue;
        const std::string path = folder + std::string(name);
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // A running save holds the claim on its file until the file has its final name.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            claim(fd, false)) {
            ::unlink(path.c_str());
        }
        ::close(fd);
    }
    ::closedir(dir);
    errno = saved;
}

std::ptrdiff_t readSome(int fd, void* data, std::size_t size) { return ::read(fd, data, size); }

const char* mapFile(int fd, std::size_t size) {
    if (size == 0) return nullptr;
    int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
    flags |= MAP_POPULATE;
#endif
    void* data = ::mmap(nullptr, size, PROT_READ, flags, fd, 0);
    if (data == MAP_FAILED) return nullptr;
    return static_cast<const char*>(data);
}

void unmapFile(const char* data, std::size_t size) {
    if (data) ::munmap(const_cast<char*>(data), size);
}

void adviseLargeBuffer(void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
    // Only the whole large pages inside the buffer, which no other allocation shares.
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    if (size < 4 * kLargePage) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t last = (begin + size) & ~(kLargePage - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

std::ptrdiff_t writeSome(int fd, const void* data, std::size_t size) {
    return ::write(fd, data, size);
}

bool syncToDisk(int fd) { return ::fsync(fd) == 0; }

bool closeFile(int fd) { return ::close(fd) == 0; }

bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool stampOf(const std::string& path, std::uint64_t& device, std::uint64_t& file,
             std::uint64_t& size, std::int64_t& modified) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return false;
    device = static_cast<std::uint64_t>(status.st_dev);
    file = static_cast<std::uint64_t>(status.st_ino);
    size = static_cast<std::uint64_t>(status.st_size);
    modified = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 +
               static_cast<std::int64_t>(status.st_mtim.tv_nsec);
    return true;
}

bool createPrivateFolder(std::string& path) {
    std::error_code error;
    std::string base = std::filesystem::temp_directory_path(error).string();
    if (error || base.empty()) base = "/tmp";
    if (base.back() != '/') base += '/';
    // mkdtemp makes the folder new, with mode 0700.
    path = base + "quillfold-XXXXXX";
    return ::mkdtemp(path.data()) != nullptr;
}

void removeFolderTree(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

namespace {
std::mutex& captureMutex() {
    static std::mutex mutex;
    return mutex;
}
}  // namespace

StandardErrorCapture::StandardErrorCapture(const std::string& folder) {
    captureMutex().lock();
    const std::string name = folder + "/standard-error";
    file_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file_ < 0) return;
    ::unlink(name.c_str());
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    if (saved_ < 0 || ::dup2(file_, STDERR_FILENO) < 0) {
        if (saved_ >= 0) ::close(saved_);
        saved_ = -1;
    }
}

void StandardErrorCapture::stop() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
}

std::string StandardErrorCapture::text() {
    stop();
    std::string out;
    if (file_ < 0) return out;
    char buffer[4096];
    ::lseek(file_, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(file_, buffer, sizeof buffer)) > 0 && out.size() < (1u << 20);) {
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

StandardErrorCapture::~StandardErrorCapture() {
    stop();
    if (file_ >= 0) ::close(file_);
    captureMutex().unlock();
}

std::string_view fileNameOf(std::string_view path) {
    return path.substr(path.find_last_of('/') + 1);
}

}  // namespace qf::native
