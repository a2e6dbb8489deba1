/*
 * Filters typed telephone text one code point at a time, keeping the UTF-8 bytes of each accepted
 * character unchanged and in order.
 */
#include "card/telephone_text.h"

#include "card/name_script.h"

namespace qf {

bool isTelephoneCharacter(char32_t c) {
    // Refuses 0x00–0x1F, DEL with the C1 range 0x7F–0x9F, and U+2028 and U+2029.
    return !(c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029);
}

std::string telephoneText(std::string_view typed) {
    std::string kept;
    kept.reserve(typed.size());
    for (std::size_t i = 0; i < typed.size();) {
        std::size_t length = 1;
        const char32_t c = codePointAt(typed, i, length);
        if (isTelephoneCharacter(c)) kept.append(typed.substr(i, length));
        i += length;
    }
    return kept;
}

}  // namespace qf
