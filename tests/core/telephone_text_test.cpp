// What a telephone field keeps of typed and pasted text.
#include "card/telephone_text.h"

#include <gtest/gtest.h>

#include <string>

namespace qf {
namespace {

// Each case pairs what is typed with what telephoneText keeps: letters, punctuation, full-width
// forms and other scripts pass unchanged, while line breaks, tabs, DEL and the UTF-8 forms of
// U+0085 and U+2028 are dropped and the text around them closes up.
TEST(TelephoneText, KeepsWhatIsTypedAndPasted) {
    struct Case {
        std::string typed;
        std::string kept;
    } cases[] = {
        {"0912345678", "0912345678"},
        {"(02) 2345-6789 ext. 12", "(02) 2345-6789 ext. 12"},
        {"+44 (0)20 7946 0000", "+44 (0)20 7946 0000"},
        {"1-800-FLOWERS", "1-800-FLOWERS"},
        {"02-2345-6789 分機 12", "02-2345-6789 分機 12"},
        {"+1.650.253.0000 x 12", "+1.650.253.0000 x 12"},
        {"030/1234567", "030/1234567"},
        {"*31#,;0912", "*31#,;0912"},
        {"０９１２　３４５", "０９１２　３４５"},
        // Line breaks and control characters are refused; what stands around them stays.
        {"0912\n345\r\n678", "0912345678"},
        {"09\t12\x7F", "0912"},
        {"12\xC2\x85"
         "34\xE2\x80\xA8"
         "56",
         "123456"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(telephoneText(c.typed), c.kept) << c.typed;
}

// The refused list covers both ends of the C0 and C1 control ranges, plus DEL and U+2028 and
// U+2029, while the kept list includes spaces, a character outside the BMP and other scripts.
TEST(TelephoneText, RefusesControlCharactersOnly) {
    // Each failing character is printed as an unsigned number, so the report shows its code point.
    for (char32_t c :
         {U'\n', U'\r', U'\t', U'\0', U'\x1F', U'\x7F', U'\x85', U'\x9F', U'\u2028', U'\u2029'})
        EXPECT_FALSE(isTelephoneCharacter(c)) << static_cast<unsigned>(c);
    for (char32_t c : {U'0', U'+', U' ', U'-', U'(', U'.', U'/', U'x', U'F', U'分', U'\u00A0',
                       U'\u3000', U'\U0001F4DE'})
        EXPECT_TRUE(isTelephoneCharacter(c)) << static_cast<unsigned>(c);
}

}  // namespace
}  // namespace qf
