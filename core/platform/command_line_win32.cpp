// command_line.h on Windows.
// windows.h first: shellapi.h needs what it defines.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <string_view>

#include "platform/command_line.h"
#include "text_encoding/utf8.h"

namespace qf {

// Parses the process's own UTF-16 command line; argc and argv are used only when that parsing
// fails.
std::vector<std::string> commandLineArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::wstring_view arg(wide[i]);
        // Each wchar_t is copied as one char16_t, which keeps the UTF-16 code units unchanged
        // because wchar_t is 16 bits on Windows.
        arguments.push_back(utf16ToUtf8(std::u16string(arg.begin(), arg.end())));
    }
    ::LocalFree(wide);
    return arguments;
}

void useBinaryStandardOutput() { ::_setmode(::_fileno(stdout), _O_BINARY); }

}  // namespace qf
