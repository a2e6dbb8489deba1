// What a command-line tool needs from the system beyond files: its arguments as UTF-8 and a
// standard output that passes bytes unchanged.
#pragma once

#include <string>
#include <vector>

namespace qf {

// The program's arguments (argv[0] included) as UTF-8. On Windows argv holds them in the
// ANSI code page, where a Chinese file name turns into "?", so they are read again from the
// UTF-16 command line.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// Makes standard output pass bytes unchanged (on Windows it would turn "\n" into "\r\n").
void useBinaryStandardOutput();

}  // namespace qf
