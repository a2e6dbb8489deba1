/*
 * Builds the help text: programName strips folders and a ".exe" ending in any case from the first
 * argument, and windowHelpText sets the options and the file argument in two columns aligned by
 * terminal width.
 */
#include "document/command_line_help.h"

#include <algorithm>
#include <array>
#include <utility>

#include "l10n/l10n.h"
#include "platform/file_io.h"

namespace qf {
namespace {

// The width a text takes in a terminal: East Asian wide characters take two columns.
std::size_t columnsOf(std::string_view text) {
    std::size_t columns = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // UTF-8 continuation bytes add nothing, so each character counts once at its lead byte; a
        // lead byte of 0xE1 or above counts two columns.
        if ((c & 0xC0) == 0x80) continue;
        columns += c >= 0xE1 ? 2 : 1;
    }
    return columns;
}

}  // namespace

std::string programName(std::string_view firstArgument) {
    std::string name(fileNameOf(firstArgument));
    // Over four characters only, so a name that is just ".exe" stays as it is; "QUILLFOLD.EXE"
    // becomes "QUILLFOLD".
    if (name.size() > 4) {
        std::string ending = name.substr(name.size() - 4);
        std::transform(ending.begin(), ending.end(), ending.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
        if (ending == ".exe") name.resize(name.size() - 4);
    }
    return name.empty() ? "quillfold" : name;
}

std::string windowHelpText(const S& s, std::string_view program) {
    const std::array<std::pair<std::string, std::string>, 2> options = {{
        {"-h, --help", s.cli_help_option()},
        {"-v, --version", s.cli_version_option()},
    }};
    const std::pair<std::string, std::string> file = {"FILE", s.cli_file()};
    // The widest label sets the column: "-v, --version" is 13 columns, so "-h, --help" (10) gets
    // 13 + 2 - 10 = 5 spaces.
    std::size_t width = columnsOf(file.first);
    for (const auto& option : options) width = std::max(width, columnsOf(option.first));
    const auto row = [width](const std::pair<std::string, std::string>& item) {
        return "  " + item.first + std::string(width + 2 - columnsOf(item.first), ' ') +
               item.second + "\n";
    };
    std::string text = s.cli_usage(program) + "\n" + s.cli_description() + "\n\n";
    text += s.cli_options() + "\n";
    for (const auto& option : options) text += row(option);
    text += "\n" + s.cli_arguments() + "\n" + row(file);
    return text;
}

}  // namespace qf
