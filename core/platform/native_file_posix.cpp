// The file operations of native_file.h on POSIX systems.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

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

int createTemporaryBeside(const std::string& target, std::string& tempPath) {
    // A short name, so that a final name as long as the folder allows still has a temporary
    // one (a suffix on the final name would make it too long).
    tempPath = folderOf(target) + ".quillfold-XXXXXX";
    const int fd = ::mkostemp(tempPath.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        // Owner and group first: changing them may clear the set-ID bits the mode restores.
        // Only root may give a file away, so this fails quietly for everyone else.
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
        }
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    return fd;
}

std::ptrdiff_t readSome(int fd, void* data, std::size_t size) { return ::read(fd, data, size); }

std::ptrdiff_t writeSome(int fd, const void* data, std::size_t size) {
    return ::write(fd, data, size);
}

bool syncToDisk(int fd) { return ::fsync(fd) == 0; }

bool closeFile(int fd) { return ::close(fd) == 0; }

bool replaceFile(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::string_view fileNameOf(std::string_view path) {
    return path.substr(path.find_last_of('/') + 1);
}

}  // namespace qf::native
