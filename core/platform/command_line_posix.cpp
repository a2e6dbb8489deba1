// command_line.h on POSIX systems: arguments are bytes already, and output is never altered.
#include "platform/command_line.h"

namespace qf {

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

void useBinaryStandardOutput() {}

}  // namespace qf
