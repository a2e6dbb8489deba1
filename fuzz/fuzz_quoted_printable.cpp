// Decodes arbitrary text as quoted-printable: never fails, and a text without "=" comes
// back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "card/simple_vcard_parser.h"
#include "platform/file_io.h"
#include "text_encoding/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string decoded = qf::Svcard::decodeQuotedPrintable(text);
    if (text.find('=') == std::string_view::npos && decoded != text) std::abort();
    // A changed result is always valid UTF-8: decoding either succeeds or gives the input.
    if (decoded != text && !qf::isValidUtf8(decoded)) std::abort();
    return 0;
}
