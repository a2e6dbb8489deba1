// charset.h with iconv.
#include <iconv.h>

#include <cerrno>

#include "text_encoding/charset.h"

namespace qf::charset {
namespace {

struct IconvHandle {
    iconv_t cd;
    explicit IconvHandle(const std::string& from) : cd(iconv_open("UTF-8", from.c_str())) {}
    ~IconvHandle() {
        if (valid()) iconv_close(cd);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    bool valid() const { return cd != reinterpret_cast<iconv_t>(-1); }
};

}  // namespace

bool knows(const std::string& encoding) { return IconvHandle(encoding).valid(); }

bool convertToUtf8(std::string_view bytes, const std::string& encoding, std::string& out) {
    IconvHandle handle(encoding);
    if (!handle.valid()) return false;
    // Converted a block at a time and appended: the text grows by what is written, never
    // through a buffer of twice the input that would first be filled with zeros.
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 2 + 16);
    char block[1 << 16];
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    // Two rounds: the bytes, then (with no input) the end of a shift state left open.
    for (const bool ending : {false, true}) {
        for (;;) {
            char* outAt = block;
            std::size_t outLeft = sizeof block;
            const std::size_t done = ending ? iconv(handle.cd, nullptr, nullptr, &outAt, &outLeft)
                                            : iconv(handle.cd, &in, &inLeft, &outAt, &outLeft);
            text.append(block, sizeof block - outLeft);
            if (done != static_cast<std::size_t>(-1)) break;
            if (errno != E2BIG) return false;  // an invalid or incomplete sequence
        }
    }
    out = std::move(text);
    return true;
}

}  // namespace qf::charset
