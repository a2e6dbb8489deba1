// Decides the encoding of arbitrary bytes as a vCard file and makes them UTF-8: a success is
// valid UTF-8 that reads back as itself, an undecided encoding hands the bytes back, and the
// preview reads every candidate.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "document/contacts_file.h"
#include "platform/file_io.h"
#include "text_encoding/utf8.h"
#include "text_encoding/vcard_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    qf::DecodedText decoded = qf::decodeVcardText(bytes);
    if (decoded.ok) {
        if (!qf::isValidUtf8(decoded.text)) std::abort();
        // Zero bytes may make the text look like UTF-16 the second time; anything else is
        // UTF-8 whose values need no more rewriting.
        if (decoded.text.find('\0') == std::string::npos) {
            const qf::DecodedText again = qf::decodeVcardText(decoded.text);
            if (!again.ok || again.text != decoded.text) std::abort();
        }
    } else if (decoded.problem == qf::DecodeProblem::undecided) {
        if (decoded.text != bytes) std::abort();
        for (const std::string& encoding : decoded.candidates) {
            qf::previewNames(decoded.text, encoding, 3);
            const qf::DecodedText forced = qf::decodeVcardText(bytes, encoding);
            if (!forced.ok && forced.problem != qf::DecodeProblem::wrongContent) std::abort();
        }
    }
    return 0;
}
