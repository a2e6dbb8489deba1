// Runs a program as a separate process, its standard output and error sent to files, and
// waits for it: posix_spawn on POSIX systems, CreateProcessW on Windows.
#pragma once

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "text_encoding/utf8.h"
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;
#endif

namespace qf::testing {

// True on Windows, where tests skip what has no meaning there (file modes, FIFOs).
#ifdef _WIN32
inline constexpr bool kWindows = true;
// The device that swallows what is written, like /dev/null.
inline constexpr const char* kNullDevice = "NUL";
#else
inline constexpr bool kWindows = false;
inline constexpr const char* kNullDevice = "/dev/null";
#endif

struct ProcessResult {
    bool started = false;
    int exitCode = -1;  // -1 when the process did not end normally (a crash, a signal)
};

#ifdef _WIN32

inline std::wstring wide(const std::string& utf8) {
    std::u16string utf16;
    utf8ToUtf16(utf8, utf16);
    return std::wstring(utf16.begin(), utf16.end());
}

// Quotes one argument so that CommandLineToArgvW (and the C runtime) read it back as it was.
inline std::wstring quoteArgument(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote is escaped.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

inline HANDLE openForChild(const std::string& path) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return ::CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

inline ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                                const std::string& stdoutPath, const std::string& stderrPath) {
    ProcessResult result;
    std::wstring commandLine = quoteArgument(wide(program));
    for (const std::string& arg : args) commandLine += L" " + quoteArgument(wide(arg));
    const HANDLE out = openForChild(stdoutPath);
    const HANDLE err = openForChild(stderrPath);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    result.started = out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
                     ::CreateProcessW(wide(program).c_str(), commandLine.data(), nullptr, nullptr,
                                      TRUE, 0, nullptr, nullptr, &startup, &process);
    if (out != INVALID_HANDLE_VALUE) ::CloseHandle(out);
    if (err != INVALID_HANDLE_VALUE) ::CloseHandle(err);
    if (!result.started) return result;
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (::GetExitCodeProcess(process.hProcess, &code)) {
        // An unhandled exception ends a process with its NTSTATUS code (0xC0000005, ...).
        result.exitCode = code >= 0xC0000000u ? -1 : static_cast<int>(code);
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return result;
}

#else

inline ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                                const std::string& stdoutPath, const std::string& stderrPath) {
    ProcessResult result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    result.started =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!result.started) return result;
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

#endif

}  // namespace qf::testing
