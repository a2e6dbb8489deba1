// charset.h with iconv.
#include <iconv.h>

#include <cerrno>

#include "platform/charset.h"

namespace qf::charset {
namespace {

// Owns a converter to UTF-8 from the named encoding; cd is (iconv_t)-1 when iconv_open failed, and
// only a valid one is closed.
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
    std::string text;
    // A first guess at the output size, twice the input plus a margin, doubled each time iconv
    // reports E2BIG.
    text.resize(bytes.size() * 2 + 16);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::size_t written = 0;
    for (;;) {
        char* outAt = text.data() + written;
        std::size_t outLeft = text.size() - written;
        const std::size_t done = iconv(handle.cd, &in, &inLeft, &outAt, &outLeft);
        // Output pointers are rebuilt from the written offset on each pass, because resizing text
        // may move its buffer.
        written = text.size() - outLeft;
        if (done != static_cast<std::size_t>(-1)) break;
        if (errno != E2BIG) return false;  // an invalid or incomplete sequence
        text.resize(text.size() * 2);
    }
    // Ends a shift state the encoding may have left open.
    for (;;) {
        char* outAt = text.data() + written;
        std::size_t outLeft = text.size() - written;
        // Null input asks iconv to write the bytes that return the output to its initial shift
        // state.
        const std::size_t done = iconv(handle.cd, nullptr, nullptr, &outAt, &outLeft);
        written = text.size() - outLeft;
        if (done != static_cast<std::size_t>(-1)) break;
        if (errno != E2BIG) return false;
        text.resize(text.size() * 2);
    }
    // Drops the unused room; out is assigned only on success.
    text.resize(written);
    out = std::move(text);
    return true;
}

}  // namespace qf::charset
