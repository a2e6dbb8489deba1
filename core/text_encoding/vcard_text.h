// The text of a vCard file made UTF-8 throughout before its cards are built: the file's
// encoding is decided (see decodeVcardText) and every value that named another character set
// is rewritten in UTF-8 and says so, so that a file in a legacy encoding opens as the same
// text as its UTF-8 twin.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text_encoding/text_decoding.h"

namespace qf {

// Decides the encoding of a vCard file's bytes in this order: a byte-order mark, valid UTF-8,
// UTF-16 without mark, UTF-8 that is valid once the folds that cut a character are joined, the
// CHARSET parameters the file declares, the detector. forcedEncoding skips the decision.
// Then values are made UTF-8: in a file that was converted, every CHARSET parameter says UTF-8,
// and quoted-printable values whose declared character set is not UTF-8 (in any file) are
// decoded, converted and encoded again as UTF-8 quoted-printable. A UTF-8 file that declares
// no other character set comes back as the very bytes it was (without a byte-order mark).
// Bytes that were converted but hold no "BEGIN:VCARD" fail with DecodeProblem::wrongContent.
DecodedText decodeVcardText(std::string bytes, std::string_view forcedEncoding = {});

// decodeVcardText of bytes it only reads (a mapped file), for bytes in another encoding than
// UTF-8: the converted text. Nothing where decodeVcardText would give the bytes themselves,
// ask for the encoding or fail, and for the rarer files it converts in pieces: read the file
// then and decode it with decodeVcardText.
std::optional<DecodedText> decodeVcardView(std::string_view bytes);

// Whether text is valid UTF-8, checked in the same pass that looks for a CHARSET parameter
// naming another character set (other tells whether one was found), so that a UTF-8 file is
// read once. The text is cut after line feeds into at most parts shares (0: as many as the
// machine's cores make worth it), each checked on its own thread.
bool isValidUtf8NotingCharsets(std::string_view text, bool& other, unsigned parts = 0);

// The rewriting decodeVcardText applies to text in UTF-8 (exposed for tests). fileEncoding
// is the encoding the text was converted from ("UTF-8" when it was not converted): it is the
// character set of quoted-printable values that declare none, and when it is not UTF-8 every
// CHARSET parameter is made to say UTF-8.
std::string rewriteValuesAsUtf8(std::string_view text, std::string_view fileEncoding);

}  // namespace qf
