// What a telephone field keeps of the text typed or pasted into it. A number in a vCard is
// text: digits and "+ * # , ;", the spaces, "-", "(", ")", "." and "/" people group digits
// with, extensions ("x 12", "ext. 12", "分機 12") and the letters of vanity numbers
// ("1-800-FLOWERS") all stay as they were typed. Only what would cut the line or cannot be
// seen is refused: line breaks and other control characters.
#pragma once

#include <string>
#include <string_view>

namespace qf {

// False for the characters a telephone field refuses: C0 and C1 control characters (line
// feed and carriage return among them), DEL and the line and paragraph separators.
bool isTelephoneCharacter(char32_t c);

// UTF-8 text without the characters a telephone field refuses, the others in their order.
std::string telephoneText(std::string_view typed);

}  // namespace qf
