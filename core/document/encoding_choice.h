// What the encoding question shows of each encoding a file may be in: its name in words in the
// interface's language ("Chinese, Traditional (Big5)") and the first full names of the file's
// cards read in it, in the order rankEncodings gave the candidates (the best first, which the
// question preselects).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

class S;

struct EncodingChoice {
    std::string encoding;            // the name decodeVcardText takes, e.g. "BIG5"
    std::string label;               // e.g. "Chinese, Traditional (Big5)"
    std::vector<std::string> names;  // e.g. {"陳大文", "林美玲"}; empty when no card has one
};

// The usual spelling of an encoding's name: "Big5", "GB18030", "Shift_JIS", "Windows-1252",
// "EUC-KR", "KOI8-R", ...
std::string encodingSpelling(std::string_view encoding);

// The encoding named in words in the language s speaks, with its usual spelling in brackets:
// "Chinese, Simplified (GB18030)", "Japanese (Shift_JIS)", "Cyrillic (Windows-1251)". An
// encoding of no known language is named by its spelling alone.
std::string encodingLabel(const S& s, std::string_view encoding);

// The rows of the question for the vCard bytes and the candidates of their undecided
// decoding (DecodedText::candidates), each with at most names full names.
std::vector<EncodingChoice> encodingChoices(const S& s, std::string_view bytes,
                                            const std::vector<std::string>& candidates,
                                            std::size_t names);

// The same rows for the bytes of a CSV table, each previewing the first lines (at most lines)
// under the title line read in the encoding, blank lines left out and each cut to a length
// that fits a row of the question. No lines where the bytes are not valid in the encoding.
std::vector<EncodingChoice> csvEncodingChoices(const S& s, std::string_view bytes,
                                               const std::vector<std::string>& candidates,
                                               std::size_t lines);

}  // namespace qf
