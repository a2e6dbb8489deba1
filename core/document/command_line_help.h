// What `quillfold --help` prints, in the interface's language: the program's name as the user
// typed it (not the folder it was started from), the description, the options and the file
// argument.
#pragma once

#include <string>
#include <string_view>

namespace qf {

class S;

// The program's name in its first argument: the file name without folders or ".exe".
std::string programName(std::string_view firstArgument);

// The whole help text, ending in a line break.
std::string windowHelpText(const S& s, std::string_view program);

}  // namespace qf
