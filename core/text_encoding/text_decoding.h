// Text of unknown encoding made UTF-8: the encoding is decided from the bytes (a byte-order
// mark, valid UTF-8, UTF-16 by its zero bytes, the encodings the caller found declared in
// the text, a detector) or forced by the caller, and the bytes are converted with iconv.
// Used by the vCard opening and by the spreadsheet import of text tables.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

// Why a text could not be decoded.
enum class DecodeProblem {
    none,
    unknownEncodingName,  // iconv knows no encoding of the forced name
    invalidForEncoding,   // the bytes are not valid in the forced encoding
    undecided,            // no step decided the encoding: ask, offering the candidates
    wrongContent,         // the text is not of the kind the caller reads (for example no vCard)
    cutShort,             // UTF-16 text that ends in half a character: the file is cut short
};

struct DecodedText {
    bool ok = false;
    DecodeProblem problem = DecodeProblem::none;
    // On success: the text in UTF-8, without byte-order mark. When the encoding is undecided:
    // the bytes as they were given, so that the caller can decode them again with the encoding
    // the user picks without reading the file twice.
    std::string text;
    std::string encoding;  // on success: the encoding read, e.g. "UTF-8", "UTF-16LE", "BIG5"
    // On failure to decide: the likely encodings, most likely first (each converts the bytes
    // without error; ranked by rankEncodings for the interface's language). Empty when none
    // does.
    std::vector<std::string> candidates;
    std::string message;  // on failure: one line saying why
};

// Decides the encoding of bytes and converts them to UTF-8. A forcedEncoding (any name iconv
// knows, case-insensitive) skips the decision. declared lists encodings the text itself names
// (for example CHARSET parameters), tried in order after the byte-order mark, UTF-8 and UTF-16
// and before the detector; UTF-16 and UTF-32 among them are passed over, since a text whose
// bytes name them in ASCII is in neither. Then the detector's answer is taken when its text
// reads as well as any other encoding's; else, when the whole text converts in exactly one
// encoding whose text reads as words, that one; else the encoding is undecided. Valid UTF-8
// without byte-order mark is moved through unchanged.
DecodedText decodeToUtf8(std::string bytes, std::string_view forcedEncoding = {},
                         const std::vector<std::string>& declared = {});

// decodeToUtf8 of bytes without a named encoding, read from a view, for bytes that are not
// UTF-8 as they are: its result, unless the bytes are UTF-8 (with or without mark) or their
// encoding is undecided, whose results hold the bytes themselves (nothing then).
std::optional<DecodedText> decodeConvertedView(std::string_view bytes,
                                               const std::vector<std::string>& declared = {});

// The steps that need no guess: a byte-order mark (UTF-8, UTF-16LE/BE, UTF-32LE/BE), valid
// UTF-8, UTF-16 or UTF-32 without mark recognised by their zero bytes. ok false when none
// applies (problem cutShort for UTF-16 of an odd number of bytes). The bytes move into the
// result when it is valid UTF-8 already, and stay as they were when nothing applies.
DecodedText decodeUnambiguous(std::string& bytes);

// The encodings bytes of no known encoding may be in, each with how well the bytes read in it
// (see readingScore) for a reader of the interface's language ("zh_TW", "zh_CN", "en"; its own
// encodings win a near tie), best first. preferred (the detector's answer, declared encodings)
// are tried first and keep their order on a tie. Only the lines that hold bytes beyond ASCII
// are read, up to some 64 KiB.
struct RankedEncoding {
    std::string name;  // as normalEncodingName writes it
    double score = 0;
};
std::vector<RankedEncoding> rankEncodings(std::string_view bytes,
                                          const std::vector<std::string>& preferred,
                                          std::string_view language);

// Converts bytes in the named encoding to UTF-8; false (and out unchanged) when iconv does not
// know the name or the bytes are not valid in it. The name is mapped to the superset Windows
// uses for it where one exists (SHIFT_JIS reads as CP932, BIG5 as CP950, GB2312 and GBK as
// GB18030, EUC-KR as CP949, ISO-8859-1 as WINDOWS-1252).
bool convertToUtf8(std::string_view bytes, std::string_view encoding, std::string& out);

// The upper-case form of an encoding name as the program reports it ("shift_jis" ->
// "SHIFT_JIS", "utf8" -> "UTF-8"). Empty for an empty name.
std::string normalEncodingName(std::string_view name);
// True for the names of UTF-8 and of its subset US-ASCII.
bool isUtf8Name(std::string_view name);
// True for the names of the encodings of two or four bytes a character (UTF-16, UTF-32,
// UCS-2, UCS-4, with or without byte order).
bool isWideUnicodeName(std::string_view name);
// True when the two names are read as one encoding (GBK and GB2312 both as GB18030).
bool sameEncoding(std::string_view a, std::string_view b);
// True when iconv can convert from the named encoding.
bool isKnownEncoding(std::string_view name);

}  // namespace qf
