// What both sides of native_file.h share.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/native_file.h"

namespace qf::native {

std::string temporaryStem(const std::string& target) {
    // Eight hexadecimal digits of a hash (FNV-1a) of the file name: a name as long as the
    // folder allows still leaves a short temporary one.
    std::uint32_t hash = 2166136261u;
    for (const char c : fileNameOf(target)) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    char mark[9];
    std::snprintf(mark, sizeof mark, "%08x", static_cast<unsigned>(hash));
    return std::string(".quillfold-") + mark + "-";
}

}  // namespace qf::native
