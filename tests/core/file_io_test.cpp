/*
 * Tests the file layer: reading whole files and pipes up to a size limit, reading UTF-8 with a
 * leading byte order mark removed, and replacing a file atomically through a temporary file beside
 * it. The write tests check what survives a failure: the old bytes, and no stray temporary file.
 * They also check what a replacement keeps: mode, ACL, extended attributes, owner and links. Pipes
 * and devices are written into rather than replaced. The fixture gives each test a fresh folder
 * and lists every entry below it. Some tests swap in a failing low-level write, and some fork to
 * act as an ordinary user when run as root.
 */
#include "platform/file_io.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "../support/run_process.h"
#include "../support/temp_folder.h"
#include "../support/whole_file.h"
#include "platform/native_file.h"

namespace qf {
namespace {

namespace fs = std::filesystem;

// A fresh folder for each test, removed afterwards.
class FileIoTest : public ::testing::Test {
  protected:
    // Joins name to the test's folder. A name may hold slashes for subfolders, as
    // folder/inside.vcf does.
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    static void put(const std::string& file, const std::string& bytes) {
        // Binary mode keeps CRLF and zero bytes as given. The temporary stream closes at the end
        // of the statement, so the bytes are on disk before anything reads them.
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // Every entry of the folder, to see that no temporary file is left behind.
    std::vector<std::string> entries() const { return entriesOf(dir_); }
    // Every entry below folder (links not followed), as UTF-8 paths relative to it.
    static std::vector<std::string> entriesOf(const fs::path& folder) {
        std::vector<std::string> names;
        // Walks recursively, so a stray file in any subfolder is caught too. Links to folders are
        // listed but not entered, which is the iterator's default.
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            // generic_u8string uses forward slashes on every system, so the expected names compare
            // the same on Windows.
            const std::u8string name = entry.path().lexically_relative(folder).generic_u8string();
            names.emplace_back(name.begin(), name.end());
        }
        // Sorted because directory order is unspecified.
        std::sort(names.begin(), names.end());
        return names;
    }

    testing::TempFolder folder_{"quillfold-file-io"};
    const fs::path& dir_ = folder_.path();
};

TEST_F(FileIoTest, ReadsBytesAsTheyAre) {
    // Holds a byte order mark, a byte invalid in UTF-8, a zero byte and CRLF. The length 7 is
    // given so the zero byte does not end the string.
    const std::string bytes("\xEF\xBB\xBF\xFF\x00x\r\n", 7);
    put(path("a.bin"), bytes);
    const FileResult result = readFileBytes(path("a.bin"));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.data, bytes);
}

// Files are read in pieces into room taken once from their size (large pages asked for when
// large): every size around a piece's and a large page's bounds comes back whole.
TEST_F(FileIoTest, ReadsFilesOfEverySizeWhole) {
    // kPiece is 128 KiB. The sizes sit just around one piece, at several pieces plus a remainder,
    // and at 9 MiB plus 3.
    constexpr std::size_t kPiece = std::size_t{128} << 10;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kPiece - 1, kPiece, kPiece + 1,
                                   3 * kPiece + 7, (std::size_t{9} << 20) + 3}) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
        put(path("sized.bin"), bytes);
        const FileResult result = readFileBytes(path("sized.bin"));
        ASSERT_TRUE(result.ok) << size << ": " << result.error;
        EXPECT_EQ(result.data.size(), size);
        // Compares with EXPECT_TRUE on == so that a mismatch of 9 MiB is not printed in full.
        EXPECT_TRUE(result.data == bytes) << "the bytes of a file of " << size << " differ";
    }
#ifndef _WIN32
    // An input whose size is not known up front (a pipe) grows its room as it comes.
    const std::string pipe = path("finite");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string sent(3 * kPiece + 11, '\0');
    for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i % 251);
    // The writer needs its own thread: opening a FIFO for writing blocks until a reader opens it,
    // and readFileBytes does that here.
    std::thread writer([&pipe, &sent] {
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
        std::string_view rest = sent;
        // Loops because a write to a pipe may take fewer bytes than asked. Closing afterwards
        // gives the reader its end of file.
        while (fd >= 0 && !rest.empty()) {
            const ssize_t n = ::write(fd, rest.data(), rest.size());
            if (n <= 0) break;
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
        if (fd >= 0) ::close(fd);
    });
    const FileResult result = readFileBytes(pipe);
    // Joined before any assertion, so an early return cannot destroy a thread that is still
    // joinable.
    writer.join();
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(result.data == sent);
#endif
}

TEST_F(FileIoTest, Utf8ReadDropsOnlyALeadingByteOrderMark) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"\xEF\xBB\xBF"
         "BEGIN:VCARD\r\n",
         "BEGIN:VCARD\r\n"},
        {"\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},  // only the first one
        {"x\xEF\xBB\xBFy", "x\xEF\xBB\xBFy"},            // not at the start: part of the text
        {"\xEF\xBB\xBF", ""},
        {"", ""},
        {"\xE7\x8E\x8B", "\xE7\x8E\x8B"},
    };
    for (const Case& c : cases) {
        put(path("t.vcf"), c.bytes);
        const FileResult result = readUtf8File(path("t.vcf"));
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.data, c.text);
    }
}

TEST_F(FileIoTest, Utf8ReadRejectsInvalidText) {
    // The lone high byte after caf makes the text invalid UTF-8.
    put(path("latin1.vcf"), "BEGIN:VCARD\nN:caf\xE9\n");
    const FileResult result = readUtf8File(path("latin1.vcf"));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.data.empty());
    EXPECT_NE(result.error.find("latin1.vcf"), std::string::npos);
    // The error names the file and stays on one line, and no partial text comes back.
    EXPECT_EQ(result.error.find('\n'), std::string::npos);
}

TEST_F(FileIoTest, ReadFailuresNameTheFile) {
    fs::create_directory(path("folder"));
    for (const std::string& missing : {path("missing.vcf"), path("folder")}) {
        for (const FileResult& result : {readFileBytes(missing), readUtf8File(missing)}) {
            EXPECT_FALSE(result.ok) << missing;
            EXPECT_TRUE(result.data.empty());
            EXPECT_NE(result.error.find(missing), std::string::npos) << result.error;
        }
    }
}

TEST_F(FileIoTest, AtomicWriteCreatesAndReplacesAFile) {
    const std::string target = path("out.vcf");
    // The text is replaced first by a longer one and then by an empty one. This checks that the
    // file is cut to the new length and may end empty, with only out.vcf left.
    FileResult result = writeFileAtomically(target, "first");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(testing::readWholeFile(target), "first");

    result = writeFileAtomically(target, "second, longer than the first");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(testing::readWholeFile(target), "second, longer than the first");

    result = writeFileAtomically(target, "");
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(testing::readWholeFile(target), "");
    EXPECT_EQ(entries(), std::vector<std::string>{"out.vcf"});
}

TEST_F(FileIoTest, AtomicWriteFromPieces) {
    const std::string target = path("out.vcf");
    put(target, "old");
    FileResult result = writeFileAtomicallyFrom(target, [](const auto& write) {
        // Each call to write passes one piece and reports whether it was written; an empty piece
        // is allowed. The save succeeds only if the callback returns true.
        return write("BEGIN:VCARD\n") && write("") && write("TEL:1");
    });
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(testing::readWholeFile(target), "BEGIN:VCARD\nTEL:1");

    // Content that cannot be made whole leaves the file as it was, and no temporary file.
    result = writeFileAtomicallyFrom(target,
                                     [](const auto& write) { return write("partial") && false; });
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(testing::readWholeFile(target), "BEGIN:VCARD\nTEL:1");
    EXPECT_EQ(entries(), std::vector<std::string>{"out.vcf"});
}

TEST_F(FileIoTest, SavedFileKeepsThePermissionsOfTheFileItReplaces) {
    if (testing::kWindows) GTEST_SKIP() << "Windows files have no POSIX mode";
    const std::string target = path("out.vcf");
    // Read-only files are written only by a user the system lets write anything (root); what
    // happens to them is in TheUserMayOnlyReplaceFilesTheUserMayWrite.
    std::vector<unsigned> modes = {0600u, 0644u, 0640u, 0604u, 0755u, 02750u};
    put(target, "old");
    // Sets 0444 as a probe. If this process may still write the file, it runs with rights to write
    // anything, and the read-only modes are tried as well.
    fs::permissions(target, static_cast<fs::perms>(0444));
    if (native::mayWrite(target)) modes.insert(modes.end(), {0444u, 0400u});
    for (const unsigned mode : modes) {
        SCOPED_TRACE(::testing::Message() << std::oct << mode);
        // Removed and made again, so each mode starts from a fresh file rather than from the
        // previous save's result.
        fs::remove(target);
        put(target, "old");
        fs::permissions(target, static_cast<fs::perms>(mode));
        ASSERT_TRUE(writeFileAtomically(target, "new").ok);
        EXPECT_EQ(testing::readWholeFile(target), "new");
        EXPECT_EQ(static_cast<unsigned>(fs::status(target).permissions() & fs::perms::mask), mode);
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"out.vcf"});
}

TEST_F(FileIoTest, SavingOntoASymbolicLinkWritesTheFileItPointsToAndKeepsTheLink) {
    if (testing::kWindows) GTEST_SKIP() << "symbolic links need rights most Windows users lack";
    struct Case {
        const char* what;
        // Links made in the case's folder: where each is, and what it points to ("@/" is the
        // case's folder, for absolute links). The first one is saved onto.
        std::vector<std::pair<std::string, std::string>> links;
        std::string real;  // the file the save must write
        // False when the link points to a file not made yet; the save must then create that file.
        bool realExists = true;
    };
    const std::vector<Case> cases = {
        {"beside its file", {{"link.vcf", "real.vcf"}}, "real.vcf"},
        {"into another folder", {{"link.vcf", "data/real.vcf"}}, "data/real.vcf"},
        {"from a folder, relative to that folder", {{"sub/link.vcf", "../real.vcf"}}, "real.vcf"},
        {"absolute", {{"link.vcf", "@/data/real.vcf"}}, "data/real.vcf"},
        {"a chain of links",
         {{"link.vcf", "data/middle.vcf"}, {"data/middle.vcf", "../other/real.vcf"}},
         "other/real.vcf"},
        {"to a file not made yet", {{"link.vcf", "data/new.vcf"}}, "data/new.vcf", false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const fs::path root = dir_ / ("case" + std::to_string(i));
        // All three folders exist in every case, so each link's target folder is present.
        for (const char* folder : {"data", "other", "sub"}) fs::create_directories(root / folder);
        if (c.realExists) {
            put((root / c.real).string(), "old");
            fs::permissions(root / c.real, static_cast<fs::perms>(0640));
        }
        for (const auto& [link, to] : c.links) {
            fs::create_symlink(to.starts_with("@/") ? (root / to.substr(2)).string() : to,
                               root / link);
        }
        // Listed before the save. A save that creates the target adds just that path.
        std::vector<std::string> expected = entriesOf(root);
        if (!c.realExists) {
            expected.push_back(c.real);
            std::sort(expected.begin(), expected.end());
        }

        const FileResult result = writeFileAtomically((root / c.links[0].first).string(), "new");

        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(testing::readWholeFile((root / c.real).string()), "new");
        // Uses symlink_status, so the real file must be a regular file and not a link put in its
        // place.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(root / c.real)));
        if (c.realExists) {
            EXPECT_EQ(fs::status(root / c.real).permissions() & fs::perms::mask,
                      static_cast<fs::perms>(0640));
        }
        for (const auto& [link, to] : c.links) {
            EXPECT_TRUE(fs::is_symlink(root / link)) << link;
        }
        // No temporary file left beside the link or the file.
        EXPECT_EQ(entriesOf(root), expected);
    }
}

TEST_F(FileIoTest, SavingOntoALoopOfLinksFailsAndChangesNothing) {
    if (testing::kWindows) GTEST_SKIP() << "symbolic links need rights most Windows users lack";
    fs::create_symlink("b.vcf", path("a.vcf"));
    fs::create_symlink("a.vcf", path("b.vcf"));
    // The two links point at each other and cannot be resolved. The save must fail, name the path,
    // and leave both links.
    const FileResult result = writeFileAtomically(path("a.vcf"), "new");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(path("a.vcf")), std::string::npos) << result.error;
    EXPECT_TRUE(fs::is_symlink(path("a.vcf")));
    EXPECT_EQ(entries(), (std::vector<std::string>{"a.vcf", "b.vcf"}));
}

TEST_F(FileIoTest, NamesAsLongAsTheSystemAllowsSave) {
    // 255 bytes is the longest name Linux file systems take; Windows counts 255 UTF-16 units.
    std::string chinese;
    // 82 three-byte characters make 246 bytes, and 12345.vcf brings the name to 255.
    for (int i = 0; i < 82; ++i) chinese += "\xE7\x8E\x8B";
    const std::vector<std::string> names = {std::string(251, 'a') + ".vcf", chinese + "12345.vcf"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_EQ(name.size(), 255u);
        const std::string target = dir_.string() + "/" + name;  // UTF-8 all along
        FileResult result = writeFileAtomically(target, "first");
        ASSERT_TRUE(result.ok) << result.error;
        result = writeFileAtomically(target, "second");
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(readFileBytes(target).data, "second");
        EXPECT_EQ(entries(), std::vector<std::string>{name});
        // Removed so that the next name finds the folder empty, as the entries check expects.
        fs::remove(testing::pathFromUtf8(target));
    }
}

TEST_F(FileIoTest, TheNullDeviceTakesAWriteAndStays) {
    // The device must be written into rather than replaced by a renamed file, so afterwards it is
    // still a character device.
    const FileResult result = writeFileAtomically(testing::kNullDevice, "BEGIN:VCARD\nTEL:1\n");
    EXPECT_TRUE(result.ok) << result.error;
    if (!testing::kWindows) {
        EXPECT_TRUE(fs::is_character_file(testing::kNullDevice));
    }
}

TEST(FileNames, FollowTheLastSeparatorOfTheSystem) {
    struct Case {
        const char* path;
        const char* posix;
        const char* windows;
    };
    // On POSIX only / separates, so backslashes and drive letters stay part of the name. On
    // Windows \, / and a drive's colon all count. A path ending in a separator has no file name.
    for (const Case& c : std::vector<Case>{
             {"people.vcf", "people.vcf", "people.vcf"},
             {"/home/a/people.vcf", "people.vcf", "people.vcf"},
             {"exports.xls.d/people.vcf", "people.vcf", "people.vcf"},
             {"C:\\data.xls\\people.vcf", "C:\\data.xls\\people.vcf", "people.vcf"},
             {"C:people.vcf", "C:people.vcf", "people.vcf"},
             {"a\\b/c.vcf", "c.vcf", "c.vcf"},
             {"folder/", "", ""},
             {"", "", ""},
         }) {
        EXPECT_EQ(fileNameOf(c.path), testing::kWindows ? c.windows : c.posix) << c.path;
    }
}

TEST_F(FileIoTest, FailedWriteLeavesEverythingAsItWas) {
    put(path("plain-file"), "not a folder");
    fs::create_directory(path("folder"));
    put(path("folder/inside.vcf"), "kept");
    const std::vector<std::string> before = entries();

    // Three ways to fail: the target is a folder, its folder is missing, or the path runs through
    // a plain file. Each error names the target on a single line.
    for (const std::string& target :
         {path("folder"), path("no-such-folder/out.vcf"), path("plain-file/out.vcf")}) {
        const FileResult result = writeFileAtomically(target, "new text");
        EXPECT_FALSE(result.ok) << target;
        EXPECT_NE(result.error.find(target), std::string::npos) << result.error;
        EXPECT_EQ(result.error.find('\n'), std::string::npos);
    }
    EXPECT_EQ(testing::readWholeFile(path("plain-file")), "not a folder");
    EXPECT_EQ(testing::readWholeFile(path("folder/inside.vcf")), "kept");
    EXPECT_TRUE(fs::is_directory(path("folder")));
    EXPECT_EQ(entries(), before);
}

// Writers that stand in for the system call: a disk that fills after a few bytes, and a
// device that fails at once.
std::size_t roomOnDisk = 0;
LowLevelWrite systemWrite = nullptr;  // the one in place before a test replaced it

// Passes on at most roomOnDisk bytes per call and counts them down, so a large write first gets a
// short count. Once room reaches 0, every call fails with ENOSPC, as a full disk does. With room
// 4, the first call writes 4 bytes and the next one fails.
std::ptrdiff_t diskThatFills(int fd, const void* data, std::size_t size) {
    if (roomOnDisk == 0) {
        errno = ENOSPC;
        return -1;
    }
    const std::size_t n = std::min(size, roomOnDisk);
    roomOnDisk -= n;
    return systemWrite(fd, data, n);
}

// Fails every call at once with EIO, before any byte is written.
std::ptrdiff_t ioError(int, const void*, std::size_t) {
    errno = EIO;
    return -1;
}

// Puts a writer in place for the life of the object.
class ReplacedWrite {
  public:
    // setLowLevelWriteForTesting returns the writer it replaced. That writer is kept both to
    // restore later and as systemWrite, which diskThatFills writes through.
    explicit ReplacedWrite(LowLevelWrite write) : previous_(setLowLevelWriteForTesting(write)) {
        systemWrite = previous_;
    }
    // Restores the writer when the scope ends, even when an assertion leaves the test early, so
    // later tests write normally.
    ~ReplacedWrite() { setLowLevelWriteForTesting(previous_); }
    ReplacedWrite(const ReplacedWrite&) = delete;
    ReplacedWrite& operator=(const ReplacedWrite&) = delete;

  private:
    LowLevelWrite previous_;
};

TEST_F(FileIoTest, WriteThatFailsPartWayLeavesThePreviousFileByteForByte) {
    using namespace std::string_literals;
    // The old text holds CRLF, UTF-8 bytes and a zero byte, which the s suffix keeps, so any
    // change to it shows.
    const std::string old = "BEGIN:VCARD\r\nTEL:1\r\nEND:VCARD\r\n\xE7\x8E\x8B\0tail"s;
    struct Case {
        const char* what;
        LowLevelWrite write;
        const char* reason;
    };
    for (const Case& c : {Case{"disk full after four bytes", diskThatFills, "space"},
                          Case{"I/O error", ioError, "error"}}) {
        SCOPED_TRACE(c.what);
        put(path("out.vcf"), old);
        // Reset in every case, because each save counts it down.
        roomOnDisk = 4;
        FileResult replaced;
        FileResult created;
        {
            ReplacedWrite failing(c.write);
            replaced = writeFileAtomically(path("out.vcf"), "a new, longer saved text");
            created = writeFileAtomically(path("new.vcf"), "a new, longer saved text");
        }
        EXPECT_FALSE(replaced.ok);
        EXPECT_NE(replaced.error.find(path("out.vcf")), std::string::npos) << replaced.error;
        // reason must appear in the system's message for the errno set by the failing writer.
        EXPECT_NE(replaced.error.find(c.reason), std::string::npos) << replaced.error;
        // Creating a new file fails as well, and leaves no half-written new.vcf behind.
        EXPECT_FALSE(created.ok);
        EXPECT_EQ(testing::readWholeFile(path("out.vcf")), old);
        // Neither a temporary file nor a half-written new one is left behind.
        EXPECT_EQ(entries(), std::vector<std::string>{"out.vcf"});
    }
    // The writer is back: the next save succeeds.
    ASSERT_TRUE(writeFileAtomically(path("out.vcf"), "new").ok);
    EXPECT_EQ(testing::readWholeFile(path("out.vcf")), "new");
}

TEST_F(FileIoTest, WriteToAFullDeviceFails) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // /dev/full takes no bytes. Being a device, it is written in place, so the failure comes from
    // the write itself and the device is left as it was.
    const FileResult result = writeFileAtomically("/dev/full", "BEGIN:VCARD\nTEL:1\n");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("/dev/full"), std::string::npos) << result.error;
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST_F(FileIoTest, WriteToASpecialFileGoesIntoItInsteadOfReplacingIt) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no named pipes in folders (TheNullDeviceTakesAWriteAndStays "
                    "covers the device)";
#else
    // A pipe (like a device such as /dev/null) holds nothing to protect; renaming a temporary
    // file over it would replace the special file itself.
    const std::string pipe = path("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Opening non-blocking returns at once even with no writer. The reader it leaves open lets the
    // save's open for writing succeed without blocking.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    const FileResult result = writeFileAtomically(pipe, "BEGIN:VCARD\nTEL:1");

    std::string received(64, '\0');
    // The 17 bytes fit in the pipe's buffer, so all of them are there to read once the save has
    // returned.
    const ssize_t n = ::read(reader, received.data(), received.size());
    ::close(reader);
    EXPECT_TRUE(result.ok) << result.error;
    received.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    EXPECT_EQ(received, "BEGIN:VCARD\nTEL:1");
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(entries(), std::vector<std::string>{"pipe"});
#endif
}

#ifndef _WIN32
// The user the rights of an ordinary user are tried as when the tests run as root.
constexpr uid_t kNobody = 65534;

// Runs act with the rights of an ordinary user: as nobody in a child process when the tests
// run as root (who may write any file), else here. Returns what act returns, or -1.
int asOrdinaryUser(const std::function<int()>& act) {
    if (::geteuid() != 0) return act();
    const pid_t child = ::fork();
    if (child == 0) {
        // Drops the groups first and sets the group before the user, because after setuid the
        // process may no longer change them. Exit code 99 marks a failed drop.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            ::_exit(99);
        }
        ::_exit(act());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    // A child ended by a signal counts as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

uid_t ownerOf(const std::string& file) {
    struct stat st {};
    // A failed stat gives uid_t(-1).
    return ::stat(file.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}
#endif

TEST_F(FileIoTest, TheUserMayOnlyReplaceFilesTheUserMayWrite) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no POSIX owners and modes";
#else
    const bool root = ::geteuid() == 0;
    const uid_t ordinary = root ? kNobody : ::geteuid();
    struct Case {
        const char* what;
        unsigned folderMode;
        unsigned fileMode;
        bool othersFile;  // the file belongs to another user than the one saving
        bool replaced;
    };
    const std::vector<Case> cases = {
        {"the user's own file, read-only", 0755, 0444, false, false},
        {"another user's file in a folder anyone may write", 0777, 0644, true, false},
        {"another user's file anyone may write: the new file could not keep its owner", 0777, 0666,
         true, false},
        {"the user's own file", 0755, 0644, false, true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        if (c.othersFile && !root) continue;  // only root can give a file to someone else
        const fs::path folder = dir_ / ("case" + std::to_string(i));
        fs::create_directory(folder);
        const std::string target = (folder / "out.vcf").string();
        put(target, "old");
        if (root) {
            // As root, owner 0 gives the file to root, someone other than the saving user nobody.
            // The group is 0 in every case.
            ASSERT_EQ(::chown(folder.c_str(), c.othersFile ? 0 : ordinary, 0), 0);
            ASSERT_EQ(::chown(target.c_str(), c.othersFile ? 0 : ordinary, 0), 0);
        }
        fs::permissions(folder, static_cast<fs::perms>(c.folderMode));
        fs::permissions(target, static_cast<fs::perms>(c.fileMode));
        const uid_t ownerBefore = ownerOf(target);
        const std::vector<std::string> before = entriesOf(folder);

        // Returns 0 on success, 1 for a refusal with EACCES that names the file, and 2 for any
        // other failure. The exit code then tells the parent which one happened.
        const int outcome = asOrdinaryUser([&target] {
            const FileResult result = writeFileAtomically(target, "new");
            if (result.ok) return 0;
            const bool named = result.error.find(target) != std::string::npos;
            return result.errorNumber == EACCES && named ? 1 : 2;
        });

        EXPECT_EQ(outcome, c.replaced ? 0 : 1);
        EXPECT_EQ(testing::readWholeFile(target), c.replaced ? "new" : "old");
        // Owner, mode and folder listing must all be unchanged, whether the save went through or
        // not.
        EXPECT_EQ(ownerOf(target), ownerBefore);
        EXPECT_EQ(static_cast<unsigned>(fs::status(target).permissions() & fs::perms::mask),
                  c.fileMode);
        EXPECT_EQ(entriesOf(folder), before);
    }
#endif
}

#ifndef _WIN32
// A POSIX ACL as the system stores it: a version, then (tag, permissions, id) entries.
std::string aclBlob(
    const std::vector<std::tuple<std::uint16_t, std::uint16_t, std::uint32_t>>& entries) {
    // Builds the blob little-endian: a 4-byte version 2, then for each entry a 2-byte tag, 2-byte
    // permissions and a 4-byte id.
    std::string blob;
    const auto add = [&blob](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) blob += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    add(2, 4);
    for (const auto& [tag, permissions, id] : entries) {
        add(tag, 2);
        add(permissions, 2);
        add(id, 4);
    }
    return blob;
}

std::string attributeOf(const std::string& file, const char* name) {
    // Gives 4096 bytes of room. A longer or missing attribute makes getxattr return -1, and both
    // read as an empty value.
    std::string value(4096, '\0');
    const ssize_t n = ::getxattr(file.c_str(), name, value.data(), value.size());
    value.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return value;
}
#endif

TEST_F(FileIoTest, SavedFileKeepsTheAclAndExtendedAttributesOfTheFileItReplaces) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps its ACLs on a replaced file itself";
#else
    const std::string target = path("out.vcf");
    put(target, "old");
    fs::permissions(target, static_cast<fs::perms>(0640));
    // user::rw-, user:daemon:rw-, group::r--, mask::rw-, other::---: the group bits show the
    // mask (rw), but the group may only read.
    constexpr std::uint32_t kNoId = 0xFFFFFFFF;
    const std::string acl = aclBlob(
        {{0x01, 6, kNoId}, {0x02, 6, 1}, {0x04, 4, kNoId}, {0x10, 6, kNoId}, {0x20, 0, kNoId}});
    if (::setxattr(target.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
        GTEST_SKIP() << "no POSIX ACLs on this file system: " << std::strerror(errno);
    }
    // User attributes may be off on the file system, so they are checked only if setting one
    // worked.
    const bool userAttributes = ::setxattr(target.c_str(), "user.origin", "phone", 5, 0) == 0;
    const auto mode = fs::status(target).permissions() & fs::perms::mask;
    // The ACL's mask shows in the group bits and turns 0640 into 0660, so this is the mode the
    // save must keep.
    ASSERT_EQ(mode, static_cast<fs::perms>(0660));

    const FileResult result = writeFileAtomically(target, "new");

    ASSERT_TRUE(result.ok) << result.error;
    // No warnings means copying the ACL and the attributes succeeded, not merely that it was
    // tried.
    EXPECT_TRUE(result.warnings.empty());
    EXPECT_EQ(testing::readWholeFile(target), "new");
    EXPECT_EQ(attributeOf(target, "system.posix_acl_access"), acl);
    if (userAttributes) {
        EXPECT_EQ(attributeOf(target, "user.origin"), "phone");
    }
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::mask, mode);
    EXPECT_EQ(entries(), std::vector<std::string>{"out.vcf"});
#endif
}

TEST_F(FileIoTest, TemporaryFilesLeftByAStoppedSaveGoAtTheNextSaveOfTheSameFile) {
    // A save killed part way leaves its temporary file, holding contacts. The next save of
    // the same file removes it; those of other files and of saves still running stay.
    const std::string target = path("out.vcf");
    put(target, "old");
    // temporaryStem gives the prefix a save of target uses for its temporary files. Adding a
    // suffix makes a name the next save takes as a leftover of its own file.
    const std::string stale = path(native::temporaryStem(target) + "abc123");
    const std::string otherFiles = path(native::temporaryStem(path("other.vcf")) + "abc123");
    const std::string running = path(native::temporaryStem(target) + "xyz789");
    for (const std::string& file : {stale, otherFiles, running}) put(file, "BEGIN:VCARD");
#ifndef _WIN32
    // A running save holds its claim on the file (here from another open of it).
    const int claim = ::open(running.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(claim, 0);
    // The exclusive flock marks the file as held by a save still running, so the save must leave
    // it alone.
    ASSERT_EQ(::flock(claim, LOCK_EX), 0);
#else
    std::ifstream claim(running);  // an open file cannot be removed on Windows
#endif

    ASSERT_TRUE(writeFileAtomically(target, "new").ok);

#ifndef _WIN32
    ::close(claim);
#endif
    EXPECT_EQ(testing::readWholeFile(target), "new");
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(otherFiles));
    EXPECT_TRUE(fs::exists(running));
}

TEST_F(FileIoTest, ReadingStopsAtTheSizeLimit) {
    put(path("big.vcf"), std::string(5000, 'x'));
    // 5000 bytes against a limit of 4096 fails with EFBIG. A limit equal to the size succeeds, so
    // the limit counts as allowed.
    FileResult result = readFileBytes(path("big.vcf"), 4096);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorNumber, EFBIG);
    EXPECT_NE(result.error.find(path("big.vcf")), std::string::npos) << result.error;
    EXPECT_TRUE(readFileBytes(path("big.vcf"), 5000).ok);
#ifndef _WIN32
    // An endless input (as /dev/zero is) stops at the limit too, instead of filling memory.
    const std::string pipe = path("endless");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ::signal(SIGPIPE, SIG_IGN);
    std::thread writer([&pipe] {
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
        const std::string zeros(65536, '\0');
        // Writes until a write fails, which happens only after readFileBytes stops at the limit
        // and closes its end.
        while (fd >= 0 && ::write(fd, zeros.data(), zeros.size()) > 0) {
        }
        if (fd >= 0) ::close(fd);
    });
    // A limit of 1 MiB. The join that follows returns because the reader has closed by then.
    result = readFileBytes(pipe, std::uint64_t{1} << 20);
    writer.join();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorNumber, EFBIG);
    EXPECT_TRUE(result.data.empty());
#endif
}

TEST_F(FileIoTest, SameFileThroughLinks) {
    put(path("a.csv"), "a");
    put(path("b.csv"), "a");
    // Identity follows the file, not the path. A dotted path and a hard link match, while equal
    // content and a missing file do not.
    EXPECT_TRUE(isSameFile(path("a.csv"), path("a.csv")));
    EXPECT_TRUE(isSameFile(path("a.csv"), dir_.string() + "/./a.csv"));
    EXPECT_FALSE(isSameFile(path("a.csv"), path("b.csv")));
    EXPECT_FALSE(isSameFile(path("a.csv"), path("missing.csv")));
    fs::create_hard_link(path("a.csv"), path("hard.csv"));
    EXPECT_TRUE(isSameFile(path("a.csv"), path("hard.csv")));
    if (!testing::kWindows) {
        fs::create_symlink("a.csv", path("soft.csv"));
        EXPECT_TRUE(isSameFile(path("soft.csv"), path("a.csv")));
    }
}

TEST_F(FileIoTest, StampTellsEveryWriteOrReplacementApart) {
    // Each change keeps what the others would show, so that only the part of the stamp it
    // names can tell it: the size, the time of the last write, or which file the name holds.
    using Change = std::function<void(const std::string& file, fs::file_time_type written)>;
    const std::pair<const char*, Change> changes[] = {
        {"rewritten in place, same size, later time",
         [](const std::string& file, fs::file_time_type written) {
             put(file, "BEGIN:VCARD\nFN:Bob\nEND:VCARD\n");
             // Same size as before, so only the later time tells this change apart.
             fs::last_write_time(file, written + std::chrono::seconds(2));
         }},
        {"grown, its time set back",
         [](const std::string& file, fs::file_time_type written) {
             std::ofstream(file, std::ios::binary | std::ios::app) << "BEGIN:VCARD\nEND:VCARD\n";
             // Time set back to what it was, so only the size tells this change apart.
             fs::last_write_time(file, written);
         }},
        {"replaced by another file of the same size and time",
         [this](const std::string& file, fs::file_time_type written) {
             put(path("other.vcf"), "BEGIN:VCARD\nFN:Ann\nEND:VCARD\n");
             fs::last_write_time(path("other.vcf"), written);
             fs::rename(path("other.vcf"), file);
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        const std::string file = path("watched.vcf");
        put(file, "BEGIN:VCARD\nFN:Ann\nEND:VCARD\n");
        const std::optional<FileStamp> before = fileStampOf(file);
        ASSERT_TRUE(before);
        // The text written above is 29 bytes long.
        EXPECT_EQ(before->size, 29u);
        (void)readFileBytes(file);
        EXPECT_EQ(fileStampOf(file), before) << "reading changed the stamp";
        change(file, fs::last_write_time(file));
        const std::optional<FileStamp> after = fileStampOf(file);
        ASSERT_TRUE(after);
        EXPECT_NE(*after, *before);
        // Removed so that the next change starts from a newly written file.
        fs::remove(file);
    }
    EXPECT_EQ(fileStampOf(path("missing.vcf")), std::nullopt);
}

TEST(PrivateFolder, IsNewAndOnlyTheUsersOwn) {
    std::string first;
    std::string second;
    // Each call must make a new folder, and on POSIX only the owner may enter it (mode 0700).
    // removeFolderTree deletes each one with everything inside it.
    ASSERT_TRUE(native::createPrivateFolder(first));
    ASSERT_TRUE(native::createPrivateFolder(second));
    EXPECT_NE(first, second);
    EXPECT_TRUE(fs::is_directory(testing::pathFromUtf8(first)));
    if (!testing::kWindows) {
        EXPECT_EQ(fs::status(first).permissions() & fs::perms::mask, fs::perms::owner_all);
    }
    std::ofstream(testing::pathFromUtf8(first + "/inside")) << "x";
    native::removeFolderTree(first);
    native::removeFolderTree(second);
    EXPECT_FALSE(fs::exists(testing::pathFromUtf8(first)));
    EXPECT_FALSE(fs::exists(testing::pathFromUtf8(second)));
}

}  // namespace
}  // namespace qf
