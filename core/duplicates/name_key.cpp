#include "duplicates/name_key.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace qf {
namespace {

bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Trims and joins white-space runs into one space, over UTF-8 text whose white space is
// ASCII (what folding has left).
std::string squeezeSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool pendingSpace = false;
    for (char c : text) {
        if (isAsciiSpace(c)) {
            pendingSpace = !out.empty();
            continue;
        }
        if (pendingSpace) out += ' ';
        pendingSpace = false;
        out += c;
    }
    return out;
}

bool isAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

}  // namespace

std::string nameKeyOf(std::string_view name) {
    if (isAscii(name)) {
        std::string lowered(name);
        for (char& c : lowered) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return squeezeSpaces(lowered);
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* fold = icu::Normalizer2::getNFKCCasefoldInstance(status);
    if (U_FAILURE(status) || fold == nullptr) return squeezeSpaces(name);
    const icu::UnicodeString folded =
        fold->normalize(icu::UnicodeString::fromUTF8(
                            icu::StringPiece(name.data(), static_cast<int32_t>(name.size()))),
                        status);
    if (U_FAILURE(status)) return squeezeSpaces(name);
    // Every other white space (U+3000 is already a space after NFKC, U+00A0 too) as a space.
    icu::UnicodeString spaced;
    for (int32_t i = 0; i < folded.length();) {
        const UChar32 c = folded.char32At(i);
        spaced.append(u_isUWhiteSpace(c) ? UChar32(' ') : c);
        i += U16_LENGTH(c);
    }
    std::string utf8;
    spaced.toUTF8String(utf8);
    return squeezeSpaces(utf8);
}

}  // namespace qf
